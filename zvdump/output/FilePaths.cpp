// Path pieces and folder flushes shared by the script target and the dump
// directory.
#include "zvdump/output/FilePaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>

#include "platform/ZVFile.h"

namespace zvdump {

// Splits paths at their last slash, resolves them through realpath, makes random suffixes and
// flushes folders. Splitting works on the text alone, so "a/" has the folder "a" and an empty
// name. ResolvedName builds on both halves, climbing folder by folder until one resolves.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// With only "/a" existing, "/a/b/c" climbs to "/a" and gets "b" and "c" appended again. The climb
// ends where a path is its own folder or has no name.
std::string ResolvedName(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> whole(realpath(path.c_str(), nullptr), &std::free);
  if (whole) return whole.get();
  const std::string folder = FolderOf(path);
  if (folder == path || NameOf(path).empty()) return path;
  const std::string base = ResolvedName(folder);
  return (base == "/" ? "/" : base + "/") + NameOf(path);
}

std::string RandomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = zv::SyncToDisk(fd) == 0 || errno == EINVAL;
  // close may overwrite errno, which callers put in their messages.
  const int err = errno;
  close(fd);
  errno = err;
  return synced;
}

}  // namespace zvdump
