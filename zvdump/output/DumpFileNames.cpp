// Escaping names for the files of a dump directory.
#include "zvdump/output/DumpFileNames.h"

#include <cstdio>

namespace zvdump {
namespace {

// The longest file name, and the longest ending a prefix gets
// ("-schema-triggers.sql", or a chunk number of up to 10 digits and ".sql").
constexpr size_t kMaxFileName = 255;
constexpr size_t kLongestEnding = 20;

bool MustEscape(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '.' || c == '-' || c == '/' || c == '`' || c == '@';
}

// `escaped` cut to at most `bytes`, never inside an escape or a UTF-8
// sequence.
std::string CutAt(const std::string& escaped, size_t bytes) {
  size_t end = 0;
  for (size_t at = 0; at < escaped.size();) {
    const unsigned char c = static_cast<unsigned char>(escaped[at]);
    size_t length = 1;
    if (c == '@') {
      length = 5;
    } else if (c >= 0xf0) {
      length = 4;
    } else if (c >= 0xe0) {
      length = 3;
    } else if (c >= 0xc0) {
      length = 2;
    }
    if (at + length > bytes) break;
    at += length;
    end = at;
  }
  return escaped.substr(0, end);
}

// `escaped` within `bytes`, cut short and marked with `index` when longer.
std::string Fit(const std::string& escaped, size_t bytes, size_t index) {
  if (escaped.size() <= bytes) return escaped;
  const std::string mark = "@@" + std::to_string(index);
  return CutAt(escaped, bytes > mark.size() ? bytes - mark.size() : 0) + mark;
}

}  // namespace

std::string EscapeDumpName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t at = 0;
  while (at < name.size()) {
    const unsigned char c = static_cast<unsigned char>(name[at]);
    if (!MustEscape(c)) {
      out += static_cast<char>(c);
      ++at;
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "@%04x", c);
    out += code;
    ++at;
  }
  return out;
}

DumpFileNames::DumpFileNames(std::string_view database) {
  const std::string escaped = EscapeDumpName(database);
  // Half a file name at most, so that every table keeps room of its own.
  m_database = Fit(escaped, (kMaxFileName - kLongestEnding) / 2, 0);
  m_databaseKept = m_database == database;
}

std::string DumpFileNames::Prefix(std::string_view object, size_t index) const {
  const size_t room = kMaxFileName - kLongestEnding - m_database.size() - 1;
  return m_database + "." + Fit(EscapeDumpName(object), room, index);
}

std::string DumpFileNames::TableSchema(std::string_view table, size_t index) const {
  return Prefix(table, index) + "-schema.sql";
}

std::string DumpFileNames::ViewSchema(std::string_view view, size_t index) const {
  return Prefix(view, index) + "-schema-view.sql";
}

std::string DumpFileNames::Triggers(std::string_view table, size_t index) const {
  return Prefix(table, index) + "-schema-triggers.sql";
}

std::string DumpFileNames::Chunk(std::string_view table, size_t index, int64_t chunk) const {
  char number[24];
  std::snprintf(number, sizeof number, ".%05lld.sql", static_cast<long long>(chunk));
  return Prefix(table, index) + number;
}

}  // namespace zvdump
