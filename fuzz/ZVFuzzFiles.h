// Files for the fuzz targets that read their input from a file: a private
// folder of the process, removed with its files at exit, and writing the
// input into it.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/ZVFuzzTarget.h"

namespace zvfuzz {

class WorkFolder {
 public:
  explicit WorkFolder(const char* purpose) {
    const char* tmp = std::getenv("TMPDIR");
    m_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv-fuzz-" + purpose + ".XXXXXX";
    Check(::mkdtemp(m_path.data()) != nullptr, "a temporary folder");
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  // Its files (SQLite's journals beside a database too), then itself.
  ~WorkFolder() {
    if (DIR* dir = ::opendir(m_path.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ::unlink((m_path + "/" + name).c_str());
      }
      ::closedir(dir);
    }
    ::rmdir(m_path.c_str());
  }
  std::string File(const char* name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(fd >= 0, "the input file opens");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    Check(n > 0, "the input file takes the input");
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace zvfuzz
