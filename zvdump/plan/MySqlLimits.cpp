// Tables of the character sets and engines the host plans for.
#include "zvdump/plan/MySqlLimits.h"

#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

struct CharsetRow {
  std::string_view name;
  std::string_view serverName;
  int maxBytes;
  char32_t certainUpTo;
  char32_t possibleUpTo;
  std::string_view noCase;  // the set's case-insensitive no-pad collation
};

// Every set of MariaDB 10.11 but binary. Unicode sets hold what their encoding
// reaches; the others hold ASCII for sure (swe7 only up to "?": it puts
// Swedish letters where ASCII has @ [ \ ] ^ ` { | } ~) and, at most,
// characters of the Basic Multilingual Plane (latin1 is the Windows-1252 set,
// whose highest character is U+2122).
constexpr CharsetRow kCharsets[] = {
    {"utf8mb4", "utf8mb4", 4, 0x10ffff, 0x10ffff, "utf8mb4_general_nopad_ci"},
    {"utf8mb3", "utf8mb3", 3, 0xffff, 0xffff, "utf8mb3_general_nopad_ci"},
    {"utf8", "utf8mb3", 3, 0xffff, 0xffff, "utf8mb3_general_nopad_ci"},
    {"ucs2", "ucs2", 2, 0xffff, 0xffff, "ucs2_general_nopad_ci"},
    {"utf16", "utf16", 4, 0x10ffff, 0x10ffff, "utf16_general_nopad_ci"},
    {"utf16le", "utf16le", 4, 0x10ffff, 0x10ffff, "utf16le_general_nopad_ci"},
    {"utf32", "utf32", 4, 0x10ffff, 0x10ffff, "utf32_general_nopad_ci"},
    {"ascii", "ascii", 1, 0x7f, 0x7f, "ascii_general_nopad_ci"},
    {"latin1", "latin1", 1, 0x7f, 0x2122, "latin1_swedish_nopad_ci"},
    {"latin2", "latin2", 1, 0x7f, 0xffff, "latin2_general_nopad_ci"},
    {"latin5", "latin5", 1, 0x7f, 0xffff, "latin5_turkish_nopad_ci"},
    {"latin7", "latin7", 1, 0x7f, 0xffff, "latin7_general_nopad_ci"},
    {"cp1250", "cp1250", 1, 0x7f, 0xffff, "cp1250_general_nopad_ci"},
    {"cp1251", "cp1251", 1, 0x7f, 0xffff, "cp1251_general_nopad_ci"},
    {"cp1256", "cp1256", 1, 0x7f, 0xffff, "cp1256_general_nopad_ci"},
    {"cp1257", "cp1257", 1, 0x7f, 0xffff, "cp1257_general_nopad_ci"},
    {"cp850", "cp850", 1, 0x7f, 0xffff, "cp850_general_nopad_ci"},
    {"cp852", "cp852", 1, 0x7f, 0xffff, "cp852_general_nopad_ci"},
    {"cp866", "cp866", 1, 0x7f, 0xffff, "cp866_general_nopad_ci"},
    {"greek", "greek", 1, 0x7f, 0xffff, "greek_general_nopad_ci"},
    {"hebrew", "hebrew", 1, 0x7f, 0xffff, "hebrew_general_nopad_ci"},
    {"koi8r", "koi8r", 1, 0x7f, 0xffff, "koi8r_general_nopad_ci"},
    {"koi8u", "koi8u", 1, 0x7f, 0xffff, "koi8u_general_nopad_ci"},
    {"dec8", "dec8", 1, 0x7f, 0xffff, "dec8_swedish_nopad_ci"},
    {"hp8", "hp8", 1, 0x7f, 0xffff, "hp8_english_nopad_ci"},
    {"swe7", "swe7", 1, 0x3f, 0xffff, "swe7_swedish_nopad_ci"},
    {"tis620", "tis620", 1, 0x7f, 0xffff, "tis620_thai_nopad_ci"},
    {"armscii8", "armscii8", 1, 0x7f, 0xffff, "armscii8_general_nopad_ci"},
    {"keybcs2", "keybcs2", 1, 0x7f, 0xffff, "keybcs2_general_nopad_ci"},
    {"macce", "macce", 1, 0x7f, 0xffff, "macce_general_nopad_ci"},
    {"macroman", "macroman", 1, 0x7f, 0xffff, "macroman_general_nopad_ci"},
    {"geostd8", "geostd8", 1, 0x7f, 0xffff, "geostd8_general_nopad_ci"},
    {"big5", "big5", 2, 0x7f, 0xffff, "big5_chinese_nopad_ci"},
    {"gbk", "gbk", 2, 0x7f, 0xffff, "gbk_chinese_nopad_ci"},
    {"gb2312", "gb2312", 2, 0x7f, 0xffff, "gb2312_chinese_nopad_ci"},
    {"euckr", "euckr", 2, 0x7f, 0xffff, "euckr_korean_nopad_ci"},
    {"sjis", "sjis", 2, 0x7f, 0xffff, "sjis_japanese_nopad_ci"},
    {"cp932", "cp932", 2, 0x7f, 0xffff, "cp932_japanese_nopad_ci"},
    {"ujis", "ujis", 3, 0x7f, 0xffff, "ujis_japanese_nopad_ci"},
    {"eucjpms", "eucjpms", 3, 0x7f, 0xffff, "eucjpms_japanese_nopad_ci"},
};

struct EngineRow {
  std::string_view name;
  int64_t maxKeyBytes;
  bool innodbRowLimit;
  int maxColumns;
  bool onMySql;           // MySQL has it too, with the same limits
  bool takesLobs = true;  // MEMORY keeps no TEXT or BLOB column (on either server)
  // MEMORY keeps a table's rows, each at its longest, within the session's
  // max_heap_table_size, 16 MiB by default on both servers.
  int64_t heapBytes = 0;
};

// Key limits as MariaDB 10.11 enforces them (InnoDB with its default DYNAMIC
// rows, MyISAM, Aria and MEMORY); MySQL 9.7's are the same for the engines
// it has (the key bytes and the columns a table may have, as its CREATE
// TABLE refuses one more).
constexpr EngineRow kEngines[] = {
    {"InnoDB", 3072, true, 1017, true},
    {"MyISAM", 1000, false, 4096, true},
    {"Aria", 2000, false, 4096, false},
    {"MEMORY", 3072, false, 4096, true, false, 16 << 20},
    {"HEAP", 3072, false, 4096, true, false, 16 << 20},
};

bool OnTarget(const EngineRow& row, Target target) {
  return target == Target::kMariaDb || row.onMySql;
}

// MariaDB enforces a unique key longer than the engine's limit through a
// hash of its values; MySQL refuses such a key (error 1170).
bool HashesLongUniqueKeys(Target target) {
  return target == Target::kMariaDb;
}

// MySQL's names for a set whose NO PAD collations MariaDB names: utf8mb4 has
// NO PAD collations of the Unicode algorithm; every other set pads, and its
// case-insensitive collation is MariaDB's without "_nopad".
void UseMySqlCollations(CharsetInfo& info) {
  info.target = Target::kMySql;
  if (info.name == "utf8mb4") {
    info.binaryCollation = "utf8mb4_0900_bin";
    info.noCaseCollation = "utf8mb4_0900_as_ci";
    info.noCaseIgnoresControls = true;
    return;
  }
  info.noPad = false;
  info.binaryCollation = info.padBinaryCollation;
  const size_t nopad = info.noCaseCollation.find("_nopad");
  if (nopad != std::string::npos) info.noCaseCollation.erase(nopad, 6);
}

// The sets MySQL 9.7 warns of as deprecated wherever a table names them.
constexpr std::string_view kDeprecatedOnMySql[] = {"dec8",     "hp8",  "macce",
                                                   "macroman", "ucs2", "utf8mb3"};

bool OnTarget(const CharsetRow& row, Target target) {
  if (target == Target::kMariaDb) return true;
  for (std::string_view deprecated : kDeprecatedOnMySql) {
    if (row.serverName == deprecated) return false;
  }
  return true;
}

}  // namespace

CharsetInfo LookupCharset(std::string_view name, Target target) {
  for (const auto& row : kCharsets) {
    if (OnTarget(row, target) && EqualsNoCaseUtf8(row.name, name)) {
      CharsetInfo info;
      info.name = std::string(row.serverName);
      info.maxBytesPerChar = row.maxBytes;
      info.certainUpTo = row.certainUpTo;
      info.possibleUpTo = row.possibleUpTo;
      info.binaryCollation = std::string(row.serverName) + "_nopad_bin";
      info.padBinaryCollation = std::string(row.serverName) + "_bin";
      info.noCaseCollation = std::string(row.noCase);
      info.known = true;
      if (target == Target::kMySql) UseMySqlCollations(info);
      return info;
    }
  }
  CharsetInfo unknown;
  unknown.name = std::string(name);
  unknown.target = target;
  return unknown;
}

EngineInfo LookupEngine(std::string_view name, Target target) {
  for (const auto& row : kEngines) {
    if (OnTarget(row, target) && EqualsNoCaseUtf8(row.name, name)) {
      return EngineInfo{std::string(row.name),
                        row.maxKeyBytes,
                        row.innodbRowLimit,
                        row.maxColumns,
                        HashesLongUniqueKeys(target),
                        true,
                        row.takesLobs,
                        row.heapBytes};
    }
  }
  return EngineInfo{std::string(name), 1000, false, 4096, HashesLongUniqueKeys(target), false};
}

std::string KnownCharsets(Target target) {
  std::string names;
  for (const auto& row : kCharsets) {
    if (OnTarget(row, target)) names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names;
}

const std::string& CollationName(const CharsetInfo& charset, TextCollation collation) {
  switch (collation) {
    case TextCollation::kNoCase:
      return charset.noCaseCollation;
    case TextCollation::kRtrim:
      return charset.padBinaryCollation;
    case TextCollation::kBinary:
      break;
  }
  return charset.binaryCollation;
}

std::string KnownEngines(Target target) {
  std::string names;
  for (const auto& row : kEngines) {
    if (OnTarget(row, target)) names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names;
}

}  // namespace zvdump
