// Column defaults: a SQLite DEFAULT expression read as a constant, and the
// MySQL default it becomes (or why it is dropped).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zvdump/plan/TypeMapper.h"
#include "zvdump/scan/ColumnStats.h"

namespace zvdump {

// A DEFAULT expression as SQLite wrote it down, read as a constant.
struct SqliteDefault {
  enum class Kind {
    kNone,
    kNull,
    kInteger,
    kReal,
    kText,
    kBlob,
    kCurrentTimestamp,
    kCurrentDate,
    kCurrentTime,
    kExpression,  // anything else: a function call, an operator, ...
  };
  Kind kind = Kind::kNone;
  std::string value;  // integer or real text, the text (UTF-8), the blob's bytes,
                      // or the expression as written
  int64_t integer = 0;
  double real = 0;
};

// Reads the text of PRAGMA table_xinfo's dflt_value: NULL, TRUE/FALSE,
// numbers (also hexadecimal and signed), 'text' with doubled quotes, "text",
// X'hex', the CURRENT_ keywords, any of them in parentheses.
SqliteDefault ReadSqliteDefault(const std::optional<std::string>& sql);

// A SQLite numeric literal with optional signs: decimal, or with
// `hexadecimal` also 0x... (SQL text has those; a stored text, which SQLite's
// affinity never reads as hexadecimal, does not). Integers too long for 64
// bits become reals, as in SQLite. kNone when `text` is something else.
SqliteDefault ReadSqliteNumber(std::string_view text, bool hexadecimal);

// Counts the default as one more stored value when it is of a kind the
// column's type holds, so that mapping again widens the type to fit it.
// False when the default has no such kind (it will be dropped or kept as it is).
bool AddDefaultToStats(const SqliteDefault& value, MySqlKind kind, ColumnStats& stats);

// Where a MySQL default goes. The library writes a default for the types
// that take one (numbers, VARCHAR); TEXT and BLOB types get theirs as a
// "DEFAULT literal" after the type (the literal made by the library's value
// rendering from `value` as text or bytes); the expression defaults and date
// texts, which need no escapes and nothing that upper case changes, go into
// the extra attributes.
struct DefaultPlan {
  enum class Placement { kNone, kLibrary, kTypeSuffix, kExtra };
  Placement placement = Placement::kNone;
  bool isNull = false;  // kLibrary: a NULL default
  std::string value;    // kLibrary: the text for SetDefault; kTypeSuffix: the text
                        // or bytes of the literal; kExtra: the whole clause
  bool bytes = false;   // kTypeSuffix: `value` is raw bytes
  // kTypeSuffix: the literal stands as an expression, DEFAULT (literal): a
  // server that takes no literal default for TEXT and BLOB takes that.
  bool expression = false;
  std::string dropped;  // why a default was not kept, for the summary
  std::string changed;  // how a kept default changed its form, for the summary
};

// SQLite's clocks (CURRENT_TIMESTAMP, datetime('now'), ...) become MySQL's
// UTC clocks, or the session's where SQLite reads the local time, in the
// column's shape; constant arithmetic is kept as an expression; what MySQL
// has no equal for is dropped.
DefaultPlan PlaceDefault(const SqliteDefault& value, const MySqlType& type, bool nullable,
                         bool autoIncrement, Target target);

}  // namespace zvdump
