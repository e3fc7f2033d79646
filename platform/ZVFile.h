// Raw-byte output file (open, write, move to the end, close) and the file-layer
// exception that carries the cause code of a failed operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ZVExport.h"

// A failed file operation. Thrown as a pointer made with `new`; whoever catches
// it owns it (CZVMySQLDumpException's constructor takes it over and deletes it).
class ZV_EXPORT CZVFileException {
 public:
  // Cause codes 0 to 14; `osError` is the errno behind it (0 when none).
  explicit CZVFileException(int cause, int osError = 0) : m_cause(cause), m_osError(osError) {}
  virtual ~CZVFileException();

  int GetCause() const { return m_cause; }
  int GetOsError() const { return m_osError; }

 private:
  int m_cause;
  int m_osError;
};

namespace zv {

// The cause codes of a failed file operation.
enum FileCause : int {
  kFileNone = 0,
  kFileGeneric = 1,
  kFileNotFound = 2,
  kFileBadPath = 3,
  kFileTooManyOpen = 4,
  kFileAccessDenied = 5,
  kFileInvalidHandle = 6,
  kFileRemoveCurrentDir = 7,
  kFileDirectoryFull = 8,
  kFileBadSeek = 9,
  kFileHardIO = 10,
  kFileSharingViolation = 11,
  kFileLockViolation = 12,
  kFileDiskFull = 13,
  kFileEndOfFile = 14,
};

// The cause code for an errno value; ENOENT gives kFileNotFound (the open
// refines it to kFileBadPath when a folder of the path is missing).
ZV_EXPORT int FileCauseFromErrno(int err);

// A test hook of the file layer: makes CZVFile::Write's calls of write(2), the
// point where bytes go to the kernel, fail from the `nth` call on (counted
// over all files of the process, 1 for the first call after the fault is
// set), so that callers' error paths can be tried on real files. kShortWrite
// hands only half of the nth call's bytes to the kernel and fails the later
// calls with ENOSPC, as a disk that fills up does. Unset, nothing changes.
//
// kSyncError fails the nth call of SyncToDisk (and those after it) with EIO
// instead, counted apart from the writes.
//
// A program picks it up from the environment, read once at its first write
// or flush: ZV_WRITE_FAULT=enospc:N, eio:N, short:N or fsync:N. SetWriteFault
// overrides that and restarts the counts.
struct WriteFault {
  enum Kind { kNone, kNoSpace, kIoError, kShortWrite, kSyncError };
  Kind kind = kNone;
  std::uint64_t nth = 0;
};
ZV_EXPORT void SetWriteFault(WriteFault fault);
// The calls of write(2) counted since the fault was set (or the first write).
ZV_EXPORT std::uint64_t WriteCallCount();
// fsync(2) of `fd` through the fault hook: 0, or -1 with errno.
ZV_EXPORT int SyncToDisk(int fd);

}  // namespace zv

// A file opened for writing. Not copyable; closes itself when destroyed.
class ZV_EXPORT CZVFile {
 public:
  enum OpenMode {
    kCreateTruncate,  // an existing file is emptied
    kCreateKeep,      // an existing file keeps its contents
  };

  CZVFile() = default;
  CZVFile(const CZVFile&) = delete;
  CZVFile& operator=(const CZVFile&) = delete;
  ~CZVFile();

  // Opens `path` (UTF-16, opened by its UTF-8 form) for writing, creating it
  // when missing, and takes an exclusive lock on a regular file so that no one
  // else writes it while it is open. A file locked by someone else is left
  // untouched. Closes a file already open first. Throws CZVFileException*.
  void Open(std::u16string_view path, OpenMode mode);
  // Writes to a duplicate of `fd`, a descriptor the caller opened (and keeps
  // owning), from where it stands: nothing is locked, emptied or moved.
  // Closes a file already open first. Throws CZVFileException* when `fd`
  // cannot be duplicated.
  void Attach(int fd);
  bool IsOpen() const { return m_fd >= 0; }
  // Hands all `size` bytes to the kernel at the current position before it
  // returns. Throws CZVFileException* (kFileInvalidHandle when not open).
  void Write(const char* data, std::size_t size);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  // Moves the position to the end; returns the new position.
  // Throws CZVFileException* (kFileBadSeek for a failed seek).
  std::int64_t SeekToEnd();
  // The write position: 0 after Open, the descriptor's after Attach (0 for a
  // pipe or device), the end after SeekToEnd, plus every
  // byte Write handed to the kernel (a failed Write included).
  std::int64_t GetPosition() const { return m_position; }
  // Cuts the file back to `size` bytes and writes on from there, so that a
  // failed write leaves no part of what it wrote. Never throws; false when
  // the file cannot be cut (a device or a pipe keeps what it was given).
  bool TruncateTo(std::int64_t size);
  // Releases the lock and the descriptor; never throws.
  void Close();
  // The descriptor, -1 while closed.
  int GetHandle() const { return m_fd; }

 private:
  int m_fd = -1;
  std::int64_t m_position = 0;
};
