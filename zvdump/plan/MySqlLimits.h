// The MySQL and MariaDB limits a conversion plans against: character sets,
// storage engines, key and row sizes, identifier length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zvdump/run/Target.h"

namespace zvdump {

// How a text column compares: byte by byte (SQLite's BINARY), ignoring ASCII
// case (NOCASE) or ignoring trailing blanks (RTRIM).
enum class TextCollation { kBinary, kNoCase, kRtrim };

// A character set as the server knows it.
struct CharsetInfo {
  std::string name;                  // as the server names it ("utf8mb4")
  int maxBytesPerChar = 4;           // bytes a key or row reserves per character
  char32_t certainUpTo = 0x7f;       // every character up to this one is held for sure
  char32_t possibleUpTo = 0x10ffff;  // no character above this one is held
  std::string binaryCollation;       // the binary collation, empty when the set has none
  std::string padBinaryCollation;    // binary, trailing blanks ignored (SQLite's RTRIM)
  std::string noCaseCollation;       // case-insensitive (SQLite's NOCASE on ASCII)
  // Whether binaryCollation and noCaseCollation keep trailing blanks apart
  // (NO PAD); MySQL has such collations for utf8mb4 alone.
  bool noPad = true;
  // Whether noCaseCollation also takes the control characters U+0000-U+0008,
  // U+000E-U+001F and U+007F as absent (a collation of the Unicode
  // algorithm, where they weigh nothing).
  bool noCaseIgnoresControls = false;
  Target target = Target::kMariaDb;  // whose names these are
  bool known = false;                // one of the server's sets
};

// The entry for `name` on `target` (case-insensitive; "utf8" is utf8mb3). A
// set MySQL warns of as deprecated is not known for MySQL. An unknown set is planned as four bytes
// per character, no collation and ASCII held for sure, and reported as not known.
CharsetInfo LookupCharset(std::string_view name, Target target);
// The names LookupCharset knows for `target`, ", "-separated, for a message:
// for MySQL not the sets it warns of as deprecated.
std::string KnownCharsets(Target target);

// The collation of `charset` that compares as SQLite's `collation` does: the
// one place where a SQLite collation becomes a MySQL collation's name. Empty
// when the set has none.
const std::string& CollationName(const CharsetInfo& charset, TextCollation collation);

// What an engine allows: the longest key in bytes, whether InnoDB's limit on
// the inline part of a row applies, and how many columns a table may have.
struct EngineInfo {
  std::string name;
  int64_t maxKeyBytes = 1000;
  bool innodbRowLimit = false;
  int maxColumns = 4096;
  // Whether the server enforces a unique key longer than maxKeyBytes (over
  // LONGTEXT or LONGBLOB) through a hash of its values.
  bool hashUniqueKeys = false;
  bool known = false;     // one of the engines planned for
  bool takesLobs = true;  // whether a table may have TEXT and BLOB columns
  int64_t heapBytes = 0;  // the rows a table may hold in memory by default; 0: no such limit
};
EngineInfo LookupEngine(std::string_view name, Target target);
// The names LookupEngine knows for `target`, ", "-separated, for a message.
std::string KnownEngines(Target target);

// Identifiers: at most this many characters (tables, columns, keys, databases).
inline constexpr int kMaxNameChars = 64;
// The longest name of a table's or view's file as the server encodes it (see
// FileNameBytes): the 255 bytes of a file name less its extension (".ibd").
inline constexpr int kMaxFileNameBytes = 251;
// The longest row of a table, not counting what TEXT and BLOB keep apart.
inline constexpr int64_t kMaxRowBytes = 65535;
// InnoDB's inline row limit (16 KiB pages) less the record's own overhead.
inline constexpr int64_t kMaxInnodbInlineBytes = 8126 - 24;
// What InnoDB keeps inline for a TEXT or BLOB column, and for a VARCHAR that
// may move off the page (more than 255 bytes).
inline constexpr int64_t kInnodbOffPageBytes = 21;
// The default packet limit of the server and the client.
inline constexpr int64_t kDefaultMaxPacketBytes = 16 * 1024 * 1024;
// The largest max_allowed_packet either server (and its client) takes.
inline constexpr int64_t kLargestMaxPacketBytes = int64_t{1} << 30;
// DECIMAL limits.
inline constexpr int kMaxDecimalPrecision = 65;
inline constexpr int kMaxDecimalScale = 30;
// Fraction digits of DATETIME(n) and TIME(n).
inline constexpr int kMaxFractionDigits = 6;

}  // namespace zvdump
