// Tables of the character sets and engines the host plans for.
#include "zvdump/MySqlLimits.h"

#include "zvdump/Utf8Text.h"

namespace zvdump {
namespace {

struct CharsetRow {
  std::string_view name;
  std::string_view serverName;
  int maxBytes;
  char32_t certainUpTo;
  char32_t possibleUpTo;
};

// Unicode sets hold what their encoding reaches; the others hold ASCII for
// sure and, at most, characters of the Basic Multilingual Plane (latin1 is
// the Windows-1252 set, whose highest character is U+2122).
constexpr CharsetRow kCharsets[] = {
    {"utf8mb4", "utf8mb4", 4, 0x10ffff, 0x10ffff},
    {"utf8mb3", "utf8mb3", 3, 0xffff, 0xffff},
    {"utf8", "utf8mb3", 3, 0xffff, 0xffff},
    {"ucs2", "ucs2", 2, 0xffff, 0xffff},
    {"utf16", "utf16", 4, 0x10ffff, 0x10ffff},
    {"utf16le", "utf16le", 4, 0x10ffff, 0x10ffff},
    {"utf32", "utf32", 4, 0x10ffff, 0x10ffff},
    {"ascii", "ascii", 1, 0x7f, 0x7f},
    {"latin1", "latin1", 1, 0x7f, 0x2122},
    {"latin2", "latin2", 1, 0x7f, 0xffff},
    {"latin5", "latin5", 1, 0x7f, 0xffff},
    {"latin7", "latin7", 1, 0x7f, 0xffff},
    {"cp1250", "cp1250", 1, 0x7f, 0xffff},
    {"cp1251", "cp1251", 1, 0x7f, 0xffff},
    {"cp1256", "cp1256", 1, 0x7f, 0xffff},
    {"cp1257", "cp1257", 1, 0x7f, 0xffff},
    {"cp850", "cp850", 1, 0x7f, 0xffff},
    {"cp852", "cp852", 1, 0x7f, 0xffff},
    {"cp866", "cp866", 1, 0x7f, 0xffff},
    {"greek", "greek", 1, 0x7f, 0xffff},
    {"hebrew", "hebrew", 1, 0x7f, 0xffff},
    {"koi8r", "koi8r", 1, 0x7f, 0xffff},
    {"koi8u", "koi8u", 1, 0x7f, 0xffff},
    {"big5", "big5", 2, 0x7f, 0xffff},
    {"gbk", "gbk", 2, 0x7f, 0xffff},
    {"gb2312", "gb2312", 2, 0x7f, 0xffff},
    {"euckr", "euckr", 2, 0x7f, 0xffff},
    {"sjis", "sjis", 2, 0x7f, 0xffff},
    {"cp932", "cp932", 2, 0x7f, 0xffff},
    {"ujis", "ujis", 3, 0x7f, 0xffff},
    {"eucjpms", "eucjpms", 3, 0x7f, 0xffff},
};

struct EngineRow {
  std::string_view name;
  // In bytes, not characters: 3072 bytes are 768 characters at four bytes each.
  int64_t maxKeyBytes;
  bool innodbRowLimit;
  int maxColumns;
};

// Key limits as MariaDB 10.11 enforces them (InnoDB with its default DYNAMIC
// rows, MyISAM, Aria and MEMORY).
constexpr EngineRow kEngines[] = {
    {"InnoDB", 3072, true, 1017},  {"MyISAM", 1000, false, 4096}, {"Aria", 2000, false, 4096},
    {"MEMORY", 3072, false, 4096}, {"HEAP", 3072, false, 4096},
};

}  // namespace

CharsetInfo LookupCharset(std::string_view name) {
  for (const auto& row : kCharsets) {
    if (EqualsNoCaseUtf8(row.name, name)) {
      CharsetInfo info;
      info.name = std::string(row.serverName);
      info.maxBytesPerChar = row.maxBytes;
      info.certainUpTo = row.certainUpTo;
      info.possibleUpTo = row.possibleUpTo;
      info.binaryCollation = std::string(row.serverName) + "_nopad_bin";
      return info;
    }
  }
  CharsetInfo unknown;
  unknown.name = std::string(name);
  return unknown;
}

EngineInfo LookupEngine(std::string_view name) {
  for (const auto& row : kEngines) {
    if (EqualsNoCaseUtf8(row.name, name)) {
      return EngineInfo{std::string(row.name), row.maxKeyBytes, row.innodbRowLimit, row.maxColumns};
    }
  }
  return EngineInfo{std::string(name), 1000, false, 4096};
}

}  // namespace zvdump
