// From a SQLite column (its declared type and what it stores) to the MySQL
// type that holds every stored value unchanged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/scan/ColumnStats.h"
#include "zvdump/source/DeclaredType.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {

enum class MySqlKind {
  kInteger,
  kBoolean,
  kDecimal,
  kDouble,
  kDate,
  kDateTime,
  kTime,
  kText,
  kBinary
};

struct MySqlType {
  MySqlKind kind = MySqlKind::kText;
  std::string keyword;  // BIGINT, TINYINT, DECIMAL, DOUBLE, DATE, VARCHAR, LONGTEXT, VARBINARY, ...
  int length = 0;  // VARCHAR and VARBINARY length, DECIMAL precision, display width; 0 for none
  int scale = 0;
  bool isUnsigned = false;
  std::string charset;  // a text column's own character set when it differs from the table's
  TextCollation collation = TextCollation::kBinary;  // of a text column

  // The keyword with its length, as the library parses it: "VARCHAR(255)",
  // "DECIMAL(10,2)", "TINYINT(1)", "LONGTEXT".
  std::string TypeText() const;
  // What follows the type: "UNSIGNED", or a text column's collation (binary
  // and without padding, so keys compare as SQLite does, or the set's
  // case-insensitive or padding one) and own character set.
  std::string Modifiers(const CharsetInfo& table) const;
  // Of the TEXT or BLOB family (LONGTEXT, MEDIUMTEXT, TEXT, BLOB, ...): kept
  // off the row, taken by a key only in part.
  bool IsLong() const { return keyword.ends_with("TEXT") || keyword.ends_with("BLOB"); }
  bool IsString() const { return kind == MySqlKind::kText || kind == MySqlKind::kBinary; }
  ValueKind Values() const;
  bool operator==(const MySqlType&) const = default;
};

// The bytes a type takes in a key (the whole column; LONGTEXT and LONGBLOB
// count as unbounded) and in a row, under MySQL's 65535-byte limit and
// InnoDB's inline limit. `table` is the table's character set.
int64_t KeyBytes(const MySqlType& type, const CharsetInfo& table);
int64_t RowBytes(const MySqlType& type, const CharsetInfo& table);
int64_t InlineBytes(const MySqlType& type, const CharsetInfo& table);
// Whether an integer column of `type` holds `value`.
bool IntegerFits(const MySqlType& type, int64_t value);
// Bytes per character of a text column (its own set or the table's).
int CharBytes(const MySqlType& type, const CharsetInfo& table);

struct MapContext {
  CharsetInfo charset;  // the table's
  bool autoIncrement = false;
  // Whether every stored text of the column is in the table's set; asked only
  // for a set with a known repertoire and texts beyond what it holds for
  // sure. Null: not known, so such a column gets utf8mb4.
  std::function<bool()> textsFitCharset;
  // A text column whose every value is one date or time shape becomes that
  // type; false: it stays text, and the mapping notes that it could.
  bool detectDates = false;
};

struct ColumnMapping {
  MySqlType type;
  std::string change;   // why the type differs from the declared one, for the summary
  std::string warning;  // a risk the plan cannot rule out, for the summary
  std::string note;     // what another choice could give, for the summary
};

// The type for `declared` that holds every value `stats` saw. Integers stay
// in a narrower declared type only when they fit; REAL becomes DOUBLE; text
// becomes VARCHAR(n) where declared and long enough, else LONGTEXT; dates
// and times only when every text is one MySQL gives back unchanged (for a
// column declared as text only with `detectDates`); a column
// holding values its declaration cannot take is widened (TEXT, BLOB) and the
// change says why.
ColumnMapping MapColumn(const DeclaredType& declared, const ColumnStats& stats,
                        const MapContext& context);

// The string type that a key column of the given kind and length needs
// (VARCHAR(n) or VARBINARY(n)), keeping its character set.
MySqlType KeyString(const MySqlType& type, int64_t length);

}  // namespace zvdump
