// The output's checks, the partial file, the rename and the undo.
#include "zvdump/output/OutputTarget.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ZVFile.h"
#include "zvdump/output/FilePaths.h"
#include "zvdump/output/Interrupts.h"
#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

// As the kernel counts symbolic links in one path.
constexpr int kMaxLinks = 40;
// The partial file's name keeps a name up to this long, so that with its
// suffix (".xxxxxx.partial") it stays within the 255 bytes of a file name.
constexpr size_t kMaxKeptName = 200;
// How much of each end of a file to continue is read to judge it.
constexpr size_t kSampleBytes = 64 * 1024;
// The first 16 bytes of a SQLite database, NUL included.
constexpr char kSqliteMagic[] = "SQLite format 3";

[[noreturn]] void Fail(const std::string& text) {
  throw ConversionError(text);
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

[[noreturn]] void FailWrite(const std::string& output, int err) {
  Fail("cannot write " + Quoted(output) + ": " + std::strerror(err));
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The text of symbolic link `path`; empty when it is none.
std::string LinkText(const std::string& path) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = readlink(path.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<size_t>(length) >= text.size()) return {};
  text.resize(static_cast<size_t>(length));
  return text;
}

// The path of the file `output` stands for, its symbolic links followed (the
// last one may point at a name not taken yet).
std::string FollowLinks(const std::string& output) {
  std::string path = output;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    const std::string target = LinkText(path);
    if (target.empty()) FailWrite(output, errno ? errno : ENAMETOOLONG);
    path = target[0] == '/' ? target : InFolder(FolderOf(path), target);
  }
  FailWrite(output, ELOOP);
}

// `path` with its folder resolved; `path` itself when the folder is missing.
std::string CanonicalName(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> folder(realpath(FolderOf(path).c_str(), nullptr),
                                                     &std::free);
  return folder ? InFolder(folder.get(), NameOf(path)) : path;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Refuses an output that is one of the sources or one of the files SQLite
// keeps beside them, by identity (`existing`) and, for a file not made yet,
// by name.
void RefuseSourceFiles(const std::string& output, const std::string& target,
                       const struct stat* existing, const std::vector<std::string>& sources) {
  static const struct {
    const char* suffix;
    const char* what;
  } kFiles[] = {
      {"", "the source database itself"},
      {"-wal", "the source database's WAL file"},
      {"-shm", "the source database's shared-memory file"},
      {"-journal", "the source database's rollback journal"},
  };
  const std::string targetName = target.empty() ? std::string() : CanonicalName(target);
  for (const std::string& source : sources) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(source.c_str(), nullptr), &std::free);
    const std::string sourceName = real ? std::string(real.get()) : CanonicalName(source);
    for (const auto& file : kFiles) {
      const std::string name = sourceName + file.suffix;
      struct stat info;
      const bool same = (!targetName.empty() && name == targetName) ||
                        (existing && stat(name.c_str(), &info) == 0 && SameFile(info, *existing));
      if (same) Fail(Quoted(output) + " is " + file.what);
    }
  }
}

// A file nobody may write is refused even where the user could (root).
void RefuseReadOnly(const std::string& output, const std::string& path, const struct stat& info,
                    const std::string& what) {
  if ((info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
    Fail(Quoted(output) + " is read-only; " + what + " is not written");
  }
}

// Why the file open on `fd`, `size` bytes long, is no script a conversion may
// continue; empty when it is one.
std::string NotAScript(int fd, off_t size) {
  if (size == 0) return {};
  const size_t length = static_cast<size_t>(std::min<off_t>(size, kSampleBytes));
  std::string head(length, '\0');
  std::string tail(length, '\0');
  if (pread(fd, head.data(), length, 0) != static_cast<ssize_t>(length) ||
      pread(fd, tail.data(), length, size - static_cast<off_t>(length)) !=
          static_cast<ssize_t>(length)) {
    return std::string("it cannot be read: ") + std::strerror(errno ? errno : EIO);
  }
  if (head.compare(0, sizeof kSqliteMagic, kSqliteMagic, sizeof kSqliteMagic) == 0) {
    return "it is a SQLite database";
  }
  if (head.find('\0') != std::string::npos || tail.find('\0') != std::string::npos) {
    return "it holds binary data";
  }
  if (tail.back() != '\n') return "it does not end with a line feed, as a finished script does";
  return {};
}

}  // namespace

OutputTarget::OutputTarget(const std::string& output, const std::string& source, bool append)
    : OutputTarget(output, TargetRules{.sources = {source}, .append = append}) {}

OutputTarget::OutputTarget(const std::string& output, const TargetRules& rules)
    : m_rules(rules), m_output(output) {
  try {
    Open();
  } catch (...) {
    Release();
    throw;
  }
}

void OutputTarget::Arm(const char* path) {
  if (m_rules.report) {
    ArmReportRemoval(path);
  } else {
    ArmRemoval(path);
  }
}

void OutputTarget::DisarmOwn() {
  if (m_rules.report) {
    DisarmReportRemoval();
  } else {
    Disarm();
  }
}

void OutputTarget::Open() {
  const std::string& output = m_output;
  const std::string& what = m_rules.what;
  if (output == "-") {
    struct stat info;
    if (fstat(STDOUT_FILENO, &info) != 0) FailWrite("the standard output", errno);
    RefuseSourceFiles("the standard output", {}, &info, m_rules.sources);
    m_kind = Kind::kStream;
    m_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) FailWrite("the standard output", errno);
    // A file behind it is cut back to where this run began when it fails.
    const off_t start = S_ISREG(info.st_mode) ? lseek(m_fd, 0, SEEK_CUR) : -1;
    if (start >= 0) {
      InterruptsHeld held;
      m_start = start;
      ArmTruncation(m_fd, m_start);
      m_armed = true;
    }
    return;
  }
  struct stat own;
  struct stat followed;
  const bool reached = stat(output.c_str(), &followed) == 0;
  // A link to a device or a pipe (/dev/stdout) replaces nothing.
  if (!m_rules.followLinks && lstat(output.c_str(), &own) == 0 && S_ISLNK(own.st_mode) &&
      (!reached || S_ISREG(followed.st_mode))) {
    Fail(Quoted(output) + " is a symbolic link; " + what + " is not written through it");
  }
  if (reached && !S_ISREG(followed.st_mode)) {
    if (S_ISDIR(followed.st_mode)) {
      Fail("cannot replace " + Quoted(output) + " by " + what + ": Is a directory");
    }
    if (S_ISBLK(followed.st_mode)) {
      Fail(Quoted(output) + " is a block device; " + what + " is not written onto it");
    }
    RefuseSourceFiles(output, {}, &followed, m_rules.sources);
    RefuseReadOnly(output, output, followed, what);
    OpenStream(output, followed);
    return;
  }
  m_target = FollowLinks(output);
  struct stat info;
  const bool exists = lstat(m_target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) Fail(Quoted(output) + " changed while it was opened");
  RefuseSourceFiles(output, m_target, exists ? &info : nullptr, m_rules.sources);
  if (exists) RefuseReadOnly(output, m_target, info, what);
  if (m_rules.append) {
    OpenAppend(exists ? &info : nullptr);
  } else {
    OpenPartial(exists ? &info : nullptr);
  }
}

void OutputTarget::OpenStream(const std::string& path, const struct stat& info) {
  m_kind = Kind::kStream;
  if (S_ISSOCK(info.st_mode)) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) FailWrite(m_output, ENAMETOOLONG);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) FailWrite(m_output, errno);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      FailWrite(m_output, errno);
    }
    return;
  }
  // A FIFO waits here for its reader, as any writer of one does.
  do {
    m_fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (m_fd < 0 && errno == EINTR);
  if (m_fd < 0) FailWrite(m_output, errno);
  struct stat opened;
  if (fstat(m_fd, &opened) != 0 || !SameFile(opened, info)) {
    Fail(Quoted(m_output) + " changed while it was opened");
  }
}

void OutputTarget::OpenAppend(const struct stat* existing) {
  m_kind = Kind::kAppend;
  if (!existing) {
    InterruptsHeld held;
    m_fd = open(m_target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0) FailWrite(m_output, errno);
    m_created = true;
    Arm(m_target.c_str());
    m_armed = true;
    return;
  }
  m_fd = open(m_target.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (m_fd < 0) FailWrite(m_output, errno);
  struct stat opened;
  if (fstat(m_fd, &opened) != 0 || !SameFile(opened, *existing)) {
    Fail(Quoted(m_output) + " changed while it was opened");
  }
  if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) Fail(Quoted(m_output) + " is being written by another run");
    FailWrite(m_output, errno);
  }
  const off_t end = lseek(m_fd, 0, SEEK_END);
  if (end < 0) FailWrite(m_output, errno);
  const std::string why = NotAScript(m_fd, end);
  if (!why.empty()) {
    Fail(Quoted(m_output) + " is not a script to continue (" + why + "); it is left as it was");
  }
  InterruptsHeld held;
  m_start = end;
  ArmTruncation(m_fd, m_start);
  m_armed = true;
}

void OutputTarget::OpenPartial(const struct stat* existing) {
  m_kind = Kind::kReplace;
  const std::string folder = FolderOf(m_target);
  const std::string name = NameOf(m_target);
  const std::string kept = name.size() <= kMaxKeptName ? name : std::string("zvdump");
  for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
    const std::string partial = InFolder(folder, kept + "." + RandomSuffix() + ".partial");
    InterruptsHeld held;
    m_fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
      m_partial = partial;
      Arm(m_partial.c_str());
      m_armed = true;
    } else if (errno != EEXIST) {
      FailWrite(m_output, errno);
    }
  }
  if (m_fd < 0) FailWrite(m_output, EEXIST);
  // The replaced file's owner (where the user may give it) and mode.
  if (existing) {
    if (fchown(m_fd, existing->st_uid, existing->st_gid) != 0) {
      [[maybe_unused]] const int ignored = fchown(m_fd, static_cast<uid_t>(-1), existing->st_gid);
    }
    fchmod(m_fd, existing->st_mode & 0777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(m_fd, 0666 & ~mask);
  }
}

void OutputTarget::Commit() {
  if (zv::SyncToDisk(m_fd) != 0 &&
      !(m_kind == Kind::kStream && (errno == EINVAL || errno == EROFS))) {
    FailWrite(m_output, errno);
  }
  if (m_kind != Kind::kReplace) {
    InterruptsHeld held;
    DisarmOwn();
    m_done = true;
    return;
  }
  const std::string folder = FolderOf(m_target);
  if (!SyncFolder(folder)) FailWrite(m_output, errno);
  {
    InterruptsHeld held;
    if (rename(m_partial.c_str(), m_target.c_str()) != 0) {
      Fail("cannot replace " + Quoted(m_output) + " by the script: " + std::strerror(errno));
    }
    DisarmOwn();
    m_done = true;
  }
  // The new script is in place; a failed flush here can only lose the rename,
  // which leaves the old script whole.
  SyncFolder(folder);
}

int64_t OutputTarget::BytesWritten() const {
  struct stat info;
  if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<int64_t>(info.st_size - m_start);
}

bool OutputTarget::CountedByWriter() const {
  struct stat info;
  return fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode);
}

void OutputTarget::Release() {
  if (m_armed && !m_done) {
    InterruptsHeld held;
    if (m_kind == Kind::kReplace) {
      unlink(m_partial.c_str());
    } else if (m_created) {
      unlink(m_target.c_str());
    } else if (ftruncate(m_fd, m_start) == 0) {
      // Back to the cut, for whoever writes on through the same open file.
      lseek(m_fd, m_start, SEEK_SET);
      fsync(m_fd);
    }
    DisarmOwn();
    m_armed = false;
  }
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

OutputTarget::~OutputTarget() {
  Release();
}

}  // namespace zvdump
