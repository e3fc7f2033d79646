#include "platform/ZVFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/ZVString.h"

CZVFileException::~CZVFileException() = default;

namespace zv {
namespace {

const struct {
  int err;
  int cause;
} kErrnoCauses[] = {
    {ENOSPC, kFileDiskFull},
    {EDQUOT, kFileDiskFull},
    {EFBIG, kFileDiskFull},
    {EACCES, kFileAccessDenied},
    {EPERM, kFileAccessDenied},
    {EROFS, kFileAccessDenied},
    {EISDIR, kFileAccessDenied},
    {ENOENT, kFileNotFound},
    {ENOTDIR, kFileBadPath},
    {ENAMETOOLONG, kFileBadPath},
    {ELOOP, kFileBadPath},
    {EMFILE, kFileTooManyOpen},
    {ENFILE, kFileTooManyOpen},
    {EBADF, kFileInvalidHandle},
    {ESPIPE, kFileBadSeek},
    {EIO, kFileHardIO},
    {EWOULDBLOCK, kFileSharingViolation},
};

// The folder part of a UTF-8 path: "." without a slash, "/" for a root entry.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

[[noreturn]] void ThrowErrno(int err) {
  throw new CZVFileException(FileCauseFromErrno(err), err);
}

// An open that fails with ENOENT while creating means the name or a folder
// of it is missing; a missing folder is a bad path.
[[noreturn]] void ThrowOpenErrno(int err, const std::string& path) {
  if (err == ENOENT && access(FolderOf(path).c_str(), F_OK) != 0) {
    throw new CZVFileException(kFileBadPath, err);
  }
  ThrowErrno(err);
}

// The write fault in force; read from the environment at the first write.
struct FaultState {
  std::mutex mutex;
  WriteFault fault;
  std::uint64_t calls = 0;
  std::uint64_t syncs = 0;
  bool loaded = false;
};

FaultState& Faults() {
  static FaultState state;
  return state;
}

WriteFault FaultFromEnvironment() {
  static const struct {
    const char* name;
    WriteFault::Kind kind;
  } kKinds[] = {{"enospc:", WriteFault::kNoSpace},
                {"eio:", WriteFault::kIoError},
                {"short:", WriteFault::kShortWrite},
                {"fsync:", WriteFault::kSyncError}};
  const char* text = std::getenv("ZV_WRITE_FAULT");
  if (!text) return {};
  for (const auto& entry : kKinds) {
    const std::size_t length = std::strlen(entry.name);
    if (std::strncmp(text, entry.name, length) != 0) continue;
    char* end = nullptr;
    const unsigned long long nth = std::strtoull(text + length, &end, 10);
    if (end != text + length && *end == '\0' && nth > 0) return {entry.kind, nth};
  }
  return {};
}

// The fault in force and the number of this call: of writes, or of syncs.
WriteFault CountCall(bool sync, std::uint64_t& call) {
  FaultState& state = Faults();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.loaded) {
    state.fault = FaultFromEnvironment();
    state.loaded = true;
  }
  call = sync ? ++state.syncs : ++state.calls;
  return state.fault;
}

// write(2), unless the fault in force says otherwise for this call.
ssize_t WriteToKernel(int fd, const char* data, std::size_t size) {
  std::uint64_t call = 0;
  const WriteFault fault = CountCall(false, call);
  if (fault.kind == WriteFault::kNone || fault.kind == WriteFault::kSyncError || call < fault.nth) {
    return write(fd, data, size);
  }
  switch (fault.kind) {
    case WriteFault::kIoError:
      errno = EIO;
      return -1;
    case WriteFault::kShortWrite:
      if (call == fault.nth && size > 1) return write(fd, data, size / 2);
      break;
    default:
      break;
  }
  errno = ENOSPC;
  return -1;
}

}  // namespace

void SetWriteFault(WriteFault fault) {
  FaultState& state = Faults();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.fault = fault;
  state.calls = 0;
  state.syncs = 0;
  state.loaded = true;
}

int SyncToDisk(int fd) {
  std::uint64_t call = 0;
  const WriteFault fault = CountCall(true, call);
  if (fault.kind == WriteFault::kSyncError && call >= fault.nth) {
    errno = EIO;
    return -1;
  }
  return fsync(fd);
}

std::uint64_t WriteCallCount() {
  FaultState& state = Faults();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.calls;
}

int FileCauseFromErrno(int err) {
  for (const auto& entry : kErrnoCauses) {
    if (entry.err == err) return entry.cause;
  }
  return kFileGeneric;
}

}  // namespace zv

CZVFile::~CZVFile() {
  Close();
}

void CZVFile::Open(std::u16string_view path, OpenMode mode) {
  Close();
  const std::string utf8 = zv::Utf16ToUtf8(path);
  // An empty name, or one with a NUL that would cut it short, names no file.
  if (utf8.empty() || utf8.find('\0') != std::string::npos) {
    throw new CZVFileException(zv::kFileBadPath);
  }
  int fd;
  do {
    fd = open(utf8.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) zv::ThrowOpenErrno(errno, utf8);

  // Lock before emptying, so a file someone else holds is never truncated.
  // Devices such as /dev/null are shared by nature and are not locked.
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    int rc;
    do {
      rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0 && mode == kCreateTruncate) rc = ftruncate(fd, 0);
    if (rc != 0) {
      const int err = errno;
      close(fd);
      zv::ThrowErrno(err);
    }
  }
  m_fd = fd;
  m_position = 0;
}

void CZVFile::Write(const char* data, std::size_t size) {
  if (m_fd < 0) throw new CZVFileException(zv::kFileInvalidHandle, EBADF);
  while (size > 0) {
    const ssize_t written = zv::WriteToKernel(m_fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      zv::ThrowErrno(errno);
    }
    if (written == 0) throw new CZVFileException(zv::kFileGeneric);
    data += written;
    size -= static_cast<std::size_t>(written);
    m_position += written;
  }
}

void CZVFile::Attach(int fd) {
  Close();
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) zv::ThrowErrno(errno);
  m_fd = copy;
  // Where the caller left it; a pipe or a device has no position.
  const off_t position = lseek(copy, 0, SEEK_CUR);
  m_position = position < 0 ? 0 : position;
}

std::int64_t CZVFile::SeekToEnd() {
  if (m_fd < 0) throw new CZVFileException(zv::kFileInvalidHandle, EBADF);
  const off_t position = lseek(m_fd, 0, SEEK_END);
  if (position < 0) {
    const int err = errno;
    throw new CZVFileException(err == EBADF ? zv::kFileInvalidHandle : zv::kFileBadSeek, err);
  }
  m_position = position;
  return position;
}

bool CZVFile::TruncateTo(std::int64_t size) {
  if (m_fd < 0 || size < 0) return false;
  int rc;
  do {
    rc = ftruncate(m_fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || lseek(m_fd, static_cast<off_t>(size), SEEK_SET) < 0) return false;
  m_position = size;
  return true;
}

void CZVFile::Close() {
  if (m_fd < 0) return;
  // The lock goes with the descriptor. close is not retried on EINTR: Linux
  // releases the descriptor whatever it returns.
  close(m_fd);
  m_fd = -1;
}
