// The string table of the driver: parsed from the text of the resource file,
// whether that text is read from disk or compiled into the library.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace zv {

class StringTable {
 public:
  // Reads "id text" lines (UTF-8; lines that are empty or start with "#" are
  // skipped; \\ \r \n \t are the escapes). Returns false, leaving the table
  // empty, for any line that does not parse, a repeated id or bad UTF-8.
  bool Parse(std::string_view text);
  // The text of `id`, or null when the table has no such id.
  const std::u16string* Find(unsigned id) const;
  std::size_t Size() const { return m_texts.size(); }

 private:
  std::unordered_map<unsigned, std::u16string> m_texts;
};

// The resource file's text as compiled into the library (generated at build time).
std::string_view CompiledStringTableText();

// Forgets the name set by ZVMySQLDumpInit, so that an empty path loads the
// compiled-in table again. Not exported; tests use it to start afresh.
void ResetResourceModuleName();

}  // namespace zv
