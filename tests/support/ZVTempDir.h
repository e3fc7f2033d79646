// A temporary folder that lives as long as the fixture, and reading and
// writing whole files as bytes, for tests that compare written output exactly.
#pragma once

#include <string>
#include <string_view>

namespace zvtest {

class ZVTempDir {
 public:
  // Creates a fresh folder under $TMPDIR (or /tmp); aborts the test program
  // when that fails.
  ZVTempDir();
  ZVTempDir(const ZVTempDir&) = delete;
  ZVTempDir& operator=(const ZVTempDir&) = delete;
  // Removes the folder and everything in it.
  ~ZVTempDir();

  // The folder, UTF-8, without a trailing slash.
  const std::string& Path() const { return m_path; }
  // `name` inside the folder, UTF-8 and UTF-16.
  std::string File(std::string_view name) const;
  std::u16string WideFile(std::string_view name) const;

 private:
  std::string m_path;
};

// The whole content of the file at `path`; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Creates or replaces the file at `path` with `bytes`; false on failure.
bool WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace zvtest
