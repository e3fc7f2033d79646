// The report's checks against the run's other files, and its writing.
#include "zvdump/output/ReportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zvdump/output/FilePaths.h"
#include "zvdump/output/OutputTarget.h"
#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

// Vets the report's path against the run's other files, opens a target for it, then writes and
// commits the text. The constructor runs Check before it creates the OutputTarget, so a clash is
// thrown while no partial file exists yet. Write sends the text to the target's descriptor and
// commits last. Failures of the target are caught on the way and reworded, so that the message
// speaks of the report.
std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// Whether `a` and `b` are one file: by device and inode where both exist,
// else by their resolved names.
bool SameFile(const std::string& a, const std::string& b) {
  // stat follows symbolic links, so a link and the file it points to compare as one, and so do two
  // hard links.
  struct stat first;
  struct stat second;
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  return ResolvedName(a) == ResolvedName(b);
}

void Refuse(const std::string& path, const std::string& why) {
  throw ConversionError("the report " + Quoted(path) + " " + why + "; nothing is written");
}

void Check(const std::string& path, const ReportGuards& guards) {
  if (path == "-") Refuse(path, "would be the standard output; name a file");
  if (guards.output == "-") {
    // With "-" the script has no path to compare, so descriptor 1 itself is examined. This catches
    // a shell redirection into the file that is also named as the report. A report that does not
    // exist yet fails stat and passes.
    struct stat out;
    struct stat own;
    if (fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &own) == 0 &&
        out.st_dev == own.st_dev && out.st_ino == own.st_ino) {
      Refuse(path, "is the standard output, where the script goes");
    }
  } else if (!guards.output.empty() && SameFile(path, guards.output)) {
    Refuse(path, "is the script " + Quoted(guards.output));
  }
  for (const std::string& input : guards.inputs) {
    if (!input.empty() && SameFile(path, input))
      Refuse(path, "is " + Quoted(input) + ", read by the run");
  }
  if (!guards.directory.empty()) {
    const std::string folder = ResolvedName(guards.directory);
    const std::string own = ResolvedName(path);
    // The added slash keeps the match to whole folder names: for "/a/dump", "/a/dump/r" is inside
    // but "/a/dump2/r" is not. The root already ends in its slash.
    if (own == folder || own.starts_with(folder == "/" ? folder : folder + "/")) {
      Refuse(path, "is inside the dump directory " + Quoted(guards.directory));
    }
  }
}

}  // namespace

ReportFile::ReportFile(const std::string& path, const ReportGuards& guards) : m_path(path) {
  Check(path, guards);
  TargetRules rules;
  // Check does not compare the databases; they go to the target with its rules.
  rules.sources = guards.sources;
  rules.followLinks = false;
  rules.report = true;
  rules.what = "the report";
  try {
    m_target = std::make_unique<OutputTarget>(path, rules);
  } catch (const ConversionError& error) {
    // The target names the file alone; here it is the report.
    const std::string text = error.what();
    // "cannot write 'r.txt'..." becomes "cannot write the report 'r.txt'...". A message that
    // starts with the quoted path gets the words in front, and one of another form is passed on
    // unchanged.
    const std::string plain = "cannot write ";
    if (text.starts_with(plain + Quoted(path))) {
      throw ConversionError(plain + "the report " + text.substr(plain.size()));
    }
    if (text.starts_with(Quoted(path))) throw ConversionError("the report " + text);
    throw;
  }
}

// Defined here because unique_ptr needs the complete OutputTarget to delete it, and the header
// only declares that class.
ReportFile::~ReportFile() = default;

void ReportFile::Write(const std::string& text) {
  const int fd = m_target->Descriptor();
  // A write may take only part of the text, so `done` advances by what was taken. Empty text skips
  // the loop and commits an empty report.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      throw ConversionError("cannot write the report " + Quoted(m_path) + ": " +
                            std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
  try {
    // Reached only once every byte was taken; a write error above throws past it.
    m_target->Commit();
  } catch (const ConversionError& error) {
    throw ConversionError(std::string("the report: ") + error.what());
  }
}

}  // namespace zvdump
