/*
 * Makes a uniquely named folder for a test and deletes it with the object, and moves whole files
 * in and out in binary mode so that no byte is translated.
 */
#include "support/ZVTempDir.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ZVString.h"

namespace zvtest {

ZVTempDir::ZVTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zvtest-XXXXXX";
  // mkdtemp writes the chosen name over the six X in place, so `pattern` must be writable and is
  // the real path only afterwards.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  m_path = pattern;
}

ZVTempDir::~ZVTempDir() {
  // With an error code remove_all reports failures instead of throwing from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string ZVTempDir::File(std::string_view name) const {
  return m_path + "/" + std::string(name);
}

std::u16string ZVTempDir::WideFile(std::string_view name) const {
  return zv::Utf8ToUtf16(File(name));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Buffered bytes may fail only when flushed, so the stream is tested after that.
  return static_cast<bool>(out.flush());
}

}  // namespace zvtest
