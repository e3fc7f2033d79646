// README: output/ takes the bytes the writers make and gives them a place:
// a script file, the standard output, a device, or a dump directory
// (DumpDirectory.h, DumpFileNames.h), compressed on the way where asked
// (CompressingPipe.h), with the signals that end a run undoing what it began
// (Interrupts.h). It never changes the bytes it is given, never replaces a
// file before the run succeeded, and never writes over the source.
//
// Where the script goes, and the promise that a run which fails or is
// interrupted leaves it as it was.
//
// - A regular file (or a name not yet taken) is replaced: the script is
//   written to a partial file beside it, created with O_CREAT|O_EXCL|
//   O_NOFOLLOW under a name that fits the folder's 255-byte limit, given the
//   replaced file's mode (and owner, where the user may), flushed to the disk
//   with its folder, and renamed over the file only when all succeeded.
// - A symbolic link is followed: the file it points to is replaced, the link
//   stays.
// - A character device, FIFO or socket is written straight, and "-" is the
//   standard output: no partial file, no rename (a regular file behind the
//   standard output is cut back to where the run began when it fails).
// - With append, a regular file is continued in place, only when it is a
//   script (text ending with a line feed, as this tool leaves one), and cut
//   back to its old end when the run fails.
// Refused before anything is written: the source database or its -wal, -shm
// or -journal file (by identity and by name), a folder, a block device, and a
// file nobody may write (mode without write bits, even for root) or that the
// user may not write.
//
// The target is opened before the source, so that no descriptor of a file
// that could be the source is ever closed while the source is read (see
// SqliteSource.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zvdump {

// What a target may be and how it tells of itself.
struct TargetRules {
  // The databases whose files (and -wal, -shm, -journal) it may not be.
  std::vector<std::string> sources;
  bool append = false;      // continue a script in place
  bool followLinks = true;  // false: a symbolic link is refused, not followed
  // Its partial file is undone apart from the script's (the report's, see
  // Interrupts.h).
  bool report = false;
  std::string what = "the script";  // for messages
};

class OutputTarget {
 public:
  // Checks and opens the target of `output` for a conversion of `source`
  // (arms the interrupt handler's undo, see Interrupts.h). Throws
  // ConversionError with a one-line message naming the file.
  OutputTarget(const std::string& output, const std::string& source, bool append);
  // The same under `rules`.
  OutputTarget(const std::string& output, const TargetRules& rules);
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;
  // Without Commit: removes the partial file (or a file this run created), or
  // cuts a continued script back to its old end.
  ~OutputTarget();

  // The descriptor to write the script to; owned by the target.
  int Descriptor() const { return m_fd; }
  // Puts the script in place: flushes it to the disk and, for a replaced file,
  // renames the partial file over it and flushes the folder. Throws
  // ConversionError.
  void Commit();
  // The bytes this run wrote, as far as the file tells (0 for a stream).
  int64_t BytesWritten() const;
  // Whether the file cannot tell the bytes written (a pipe or a device): the
  // writer counts them.
  bool CountedByWriter() const;

 private:
  enum class Kind { kReplace, kAppend, kStream };

  void Open();
  void OpenStream(const std::string& path, const struct stat& info);
  // `existing` is the file to continue or replace, null when there is none.
  void OpenAppend(const struct stat* existing);
  void OpenPartial(const struct stat* existing);
  // Undoes what an unfinished run wrote (once armed), then closes.
  void Release();
  void Arm(const char* path);
  void DisarmOwn();

  TargetRules m_rules;
  std::string m_output;   // as the user named it
  std::string m_target;   // the file behind it, links followed
  std::string m_partial;  // kReplace: the partial file
  Kind m_kind = Kind::kReplace;
  int m_fd = -1;
  bool m_created = false;  // kAppend: the file did not exist before
  off_t m_start = 0;       // where this run's part begins
  bool m_armed = false;    // this run's writes are undone unless done
  bool m_done = false;
};

}  // namespace zvdump
