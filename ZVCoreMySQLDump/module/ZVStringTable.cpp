/*
 * Turns the text of a string resource into a map from numeric id to UTF-16 text. Parse cuts the
 * input into lines, ParseLine splits a line into its id and unescaped bytes, and Parse converts
 * and stores the result for Find. Loading is all or nothing: the first bad line empties the table
 * and ends the parse.
 */
#include "ZVCoreMySQLDump/module/ZVStringTable.h"

#include <limits>

#include "platform/ZVString.h"

namespace zv {
namespace {

// One "id text" line into `id` and the unescaped UTF-8 `bytes`.
bool ParseLine(std::string_view line, unsigned& id, std::string& bytes) {
  std::size_t i = 0;
  unsigned long long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned>(line[i] - '0');
    // Checked after each digit, so `value` stops growing long before 64 bits could wrap.
    if (value > std::numeric_limits<unsigned>::max()) return false;
  }
  if (i == 0) return false;
  id = static_cast<unsigned>(value);
  // An id alone gives an empty text. One separator is consumed; further blanks belong to the text,
  // so "7", two blanks and "a" give " a".
  if (i < line.size()) {
    if (line[i] != ' ' && line[i] != '\t') return false;
    ++i;
  }
  bytes.clear();
  for (; i < line.size(); ++i) {
    if (line[i] != '\\') {
      bytes.push_back(line[i]);
      continue;
    }
    if (++i == line.size()) return false;
    switch (line[i]) {
      case '\\':
        bytes.push_back('\\');
        break;
      case 'n':
        bytes.push_back('\n');
        break;
      case 'r':
        bytes.push_back('\r');
        break;
      case 't':
        bytes.push_back('\t');
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

bool StringTable::Parse(std::string_view text) {
  m_texts.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string bytes;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Real line breaks inside a text are escaped, so a CR here ends the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    unsigned id;
    std::u16string wide;
    bool ok = ParseLine(line, id, bytes);
    if (ok) {
      wide = Utf8ToUtf16(bytes);
      // Malformed UTF-8 does not survive the round trip unchanged, which exposes it; emplace
      // reports a repeated id.
      ok = Utf16ToUtf8(wide) == bytes && m_texts.emplace(id, std::move(wide)).second;
    }
    if (!ok) {
      m_texts.clear();
      return false;
    }
  }
  return true;
}

// The pointer leads into the map, so the next Parse invalidates it.
const std::u16string* StringTable::Find(unsigned id) const {
  auto it = m_texts.find(id);
  return it == m_texts.end() ? nullptr : &it->second;
}

}  // namespace zv
