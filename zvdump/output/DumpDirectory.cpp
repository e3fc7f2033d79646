// The partial folder of a dump directory, its checks and the exchange.
#include "zvdump/output/DumpDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ZVFile.h"
#include "zvdump/output/FilePaths.h"
#include "zvdump/output/Interrupts.h"
#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

// The partial folder keeps a name up to this long, so that with its suffix
// it stays within the 255 bytes of a file name.
constexpr size_t kMaxKeptName = 200;

[[noreturn]] void Fail(const std::string& text) {
  throw ConversionError(text);
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// A lone "/" is kept, while "out//" becomes "out". With a slash left at the end, NameOf would
// return an empty name and lstat would look through a link instead of at it.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Empty when realpath fails. errno then still holds its cause, because a null pointer is not
// passed to free, and the constructor puts that cause in its message.
std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// The length test refuses a file named just ".sql"; "a.sql" passes.
bool IsDumpFileName(const std::string& name) {
  const size_t length = name.size();
  return name == "metadata" || (length > 4 && name.compare(length - 4, 4, ".sql") == 0);
}

// Why folder `path` is no dump this run may replace; empty when it is one
// (or empty).
std::string NotADump(const std::string& path) {
  // Stops at the first entry that does not belong. The entry itself is examined, not what a link
  // points to, so a link or subfolder named "x.sql" is refused too. That is what lets
  // RemoveFlatFolder do without recursion.
  DIR* folder = opendir(path.c_str());
  if (!folder) return std::string("it cannot be read: ") + std::strerror(errno);
  std::string why;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || !IsDumpFileName(name)) {
      why = "it holds '" + name + "', which is no file of a dump";
      break;
    }
  }
  closedir(folder);
  return why;
}

// Removes the files of folder `path` (a dump: no subfolders), then the folder.
void RemoveFlatFolder(const std::string& path) {
  // Failures are passed over: an entry that cannot be unlinked, such as a subfolder, makes the
  // final rmdir fail, and the folder stays with what is left in it.
  if (DIR* folder = opendir(path.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        unlinkat(dirfd(folder), entry->d_name, 0);
      }
    }
    closedir(folder);
  }
  rmdir(path.c_str());
}

}  // namespace

DumpDirectory::DumpDirectory(const std::string& output, const std::string& source)
    : m_output(output) {
  const std::string named = WithoutTrailingSlashes(output);
  struct stat info;
  if (stat(named.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) {
      Fail(Quoted(output) + " exists and is not a folder; --dir takes a folder for the dump");
    }
    m_target = RealPath(named);
    if (m_target.empty()) Fail("cannot use " + Quoted(output) + ": " + std::strerror(errno));
    const std::string realSource = RealPath(source);
    // The slash is part of the comparison, so for a target "/a/out" the source "/a/out/db" is
    // refused while "/a/output/db" is not. A source that does not resolve skips this check.
    if (!realSource.empty() && realSource.compare(0, m_target.size() + 1, m_target + "/") == 0) {
      Fail(Quoted(output) + " holds the source database; the dump goes elsewhere");
    }
    const std::string why = NotADump(m_target);
    if (!why.empty()) {
      Fail(Quoted(output) + " is not a dump directory to replace (" + why +
           "); it is left as it was");
    }
    // Commit unlinks the earlier dump's files after the exchange, which needs write permission on
    // that folder, so this is found out before any work is done.
    if (access(m_target.c_str(), W_OK) != 0) {
      Fail("cannot replace " + Quoted(output) + ": " + std::strerror(errno));
    }
    m_replaces = true;
  } else if (lstat(named.c_str(), &info) == 0) {
    Fail(Quoted(output) + " is a symbolic link to nothing; the dump is not written");
  } else {
    m_target = named;
  }
  // The partial folder shares the target's parent because a rename works only within one file
  // system.
  const std::string folder = FolderOf(m_target);
  const std::string name = NameOf(m_target);
  const std::string kept = name.size() <= kMaxKeptName ? name : std::string("zvdump");
  for (int attempt = 0; attempt < 100 && m_partial.empty(); ++attempt) {
    const std::string partial =
        (folder == "/" ? "" : folder) + "/" + kept + "." + RandomSuffix() + ".partial";
    // Held from before mkdir until the path is armed, so that an interruption taken by this thread
    // cannot fall between the two and leave a folder nobody removes. The handler keeps the bare
    // pointer, so m_partial must not change while armed.
    InterruptsHeld held;
    // mkdir itself decides whether the name is free. Only a name already taken leads to another
    // suffix; any other error would meet every attempt alike.
    if (mkdir(partial.c_str(), 0777) == 0) {
      m_partial = partial;
      ArmFolderRemoval(m_partial.c_str());
    } else if (errno != EEXIST) {
      Fail("cannot write " + Quoted(output) + ": " + std::strerror(errno));
    }
  }
  if (m_partial.empty()) Fail("cannot write " + Quoted(output) + ": " + std::strerror(EEXIST));
}

int DumpDirectory::CreateFile(const std::string& name) const {
  const std::string path = m_partial + "/" + name;
  // Only strings fixed by the constructor are read here, and O_EXCL leaves it to the kernel which
  // of two callers gets a name.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail("cannot write " + Quoted(m_output + "/" + name) + ": " + std::strerror(errno));
  }
  return fd;
}

void DumpDirectory::Commit() {
  // The entries reach the disk before the folder takes its final name, so that a crash does not
  // show a dump at OUT whose files are not listed.
  if (!SyncFolder(m_partial)) {
    Fail("cannot write " + Quoted(m_output) + ": " + std::strerror(errno));
  }
  {
    InterruptsHeld held;
    // An exchange needs both names to exist. Without an earlier dump, RENAME_NOREPLACE makes the
    // call fail if something has appeared at the target since the constructor looked.
    const unsigned flags = m_replaces ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, m_partial.c_str(), AT_FDCWD, m_target.c_str(), flags) != 0) {
      Fail("cannot put the dump in place at " + Quoted(m_output) + ": " + std::strerror(errno));
    }
    // Set while the interrupts are still held. From here the destructor leaves both folders alone,
    // and BytesWritten looks at the target.
    m_done = true;
    // The earlier dump now stands at the partial name: an interruption from
    // here on removes that one.
    if (!m_replaces) Disarm();
  }
  // Flushes the rename before the earlier dump is deleted, so that a crash does not lose both. The
  // result is not checked, since the dump is already in place.
  SyncFolder(FolderOf(m_target));
  if (m_replaces) {
    RemoveFlatFolder(m_partial);
    InterruptsHeld held;
    Disarm();
  }
}

int64_t DumpDirectory::BytesWritten() const {
  // Commit moves the files, so the folder to list depends on whether it has run. A folder that
  // cannot be opened counts as 0 bytes.
  const std::string folder = m_done ? m_target : m_partial;
  int64_t bytes = 0;
  if (DIR* listing = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      struct stat info;
      if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(info.st_mode)) {
        bytes += static_cast<int64_t>(info.st_size);
      }
    }
    closedir(listing);
  }
  return bytes;
}

DumpDirectory::~DumpDirectory() {
  if (m_partial.empty() || m_done) return;
  // Disarm has to come before m_partial is destroyed, because the handler would otherwise read a
  // freed path.
  InterruptsHeld held;
  RemoveFlatFolder(m_partial);
  Disarm();
}

}  // namespace zvdump
