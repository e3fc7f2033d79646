// Where a dump directory goes, and the promise that a run which fails or is
// interrupted leaves no directory that looks finished and OUT as it was.
//
// The files are written into a partial folder beside OUT
// ("OUT.xxxxxx.partial", made afresh), which Commit flushes to the disk and
// puts in place: renamed to OUT, or exchanged with an earlier dump at OUT in
// one step (the earlier dump is then removed). Without Commit, and on SIGINT,
// SIGTERM or SIGHUP, the partial folder goes with its files.
//
// Refused before anything is written: an OUT that is not a folder, a folder
// that holds anything but a dump (files named "metadata" or ending in ".sql":
// no one's other files are ever removed), and a folder that holds the source.
// A symbolic link is followed: the folder it points to is replaced, the link
// stays.
#pragma once

#include <cstdint>
#include <string>

namespace zvdump {

class DumpDirectory {
 public:
  // Checks `output` for a conversion of `source` and makes the partial
  // folder (arms the interrupt handler, see Interrupts.h). Throws
  // ConversionError with a one-line message naming the folder.
  DumpDirectory(const std::string& output, const std::string& source);
  DumpDirectory(const DumpDirectory&) = delete;
  DumpDirectory& operator=(const DumpDirectory&) = delete;
  // Without Commit: removes the partial folder and its files.
  ~DumpDirectory();

  // OUT as the user named it, for messages.
  const std::string& Output() const { return m_output; }
  // Creates the file `name` in the partial folder (never through a link, never
  // one that exists) and returns its descriptor, which the caller closes.
  // Throws ConversionError. Safe to call from several threads.
  int CreateFile(const std::string& name) const;
  // Flushes the partial folder's entries and puts it in place of OUT. Throws
  // ConversionError; OUT is then as it was.
  void Commit();
  // The bytes of the files written, as the folder tells.
  int64_t BytesWritten() const;

 private:
  std::string m_output;     // as the user named it
  std::string m_target;     // the folder behind it, links followed
  std::string m_partial;    // the partial folder
  bool m_replaces = false;  // an earlier dump stands at m_target
  bool m_done = false;
};

}  // namespace zvdump
