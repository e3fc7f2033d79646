// The --report file: written as the script is (a partial file beside it,
// renamed into place at the end, see OutputTarget.h), and checked before the
// run begins, so that a report that cannot be written stops the run before
// anything else is.
//
// Refused, by identity (device and inode, or the resolved name of a file
// not made yet) and not by spelling: a source database or its -wal, -shm or
// -journal file, the script (or the standard output it goes to), a file the
// run reads (the plan, a password or option file), a name inside the dump
// directory, a symbolic link to a file or to nothing (never followed into
// replacing another file; one to a device or pipe, as /dev/stdout, is written
// through), a read-only file, a folder, a block device and "-".
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zvdump {

class OutputTarget;

struct ReportGuards {
  std::vector<std::string> sources;  // SQLite databases the run reads
  std::string output;                // the script: a file, "-" or empty
  std::string directory;             // the dump directory, or empty
  std::vector<std::string> inputs;   // other files the run reads
};

class ReportFile {
 public:
  // Checks `path` against `guards` and opens its partial file. Throws
  // ConversionError with a one-line message naming the report.
  ReportFile(const std::string& path, const ReportGuards& guards);
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  // Without Write: the partial file goes.
  ~ReportFile();

  // Writes `text` and puts the report in place. Throws ConversionError.
  void Write(const std::string& text);

 private:
  std::string m_path;
  std::unique_ptr<OutputTarget> m_target;
};

}  // namespace zvdump
