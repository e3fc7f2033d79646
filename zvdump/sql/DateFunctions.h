// SQLite's date and time functions, in one place for every translation that
// meets them: the text each writes and the strftime() format it stands for,
// the keywords and modifiers that read the current time, the strftime()
// conversions that MySQL's DATE_FORMAT writes alike, and MySQL's functions
// that write the current time in each form. Views translate the functions of
// a column; defaults translate the clock that stamps a new row.
#pragma once

#include <string_view>

#include "zvdump/sql/SqlTree.h"

namespace zvdump::sql {

// The text a date and time function writes: YYYY-MM-DD, YYYY-MM-DD
// HH:MM:SS, HH:MM:SS, or the seconds since 1970 (in UTC).
enum class DateShape { kDate, kDateTime, kTime, kEpoch };

// date(), time(), datetime() and unixepoch() write the text of strftime()
// with a fixed format; strftime() takes its format as its first argument.
struct DateFunction {
  std::string_view name;    // lower case
  std::string_view format;  // the strftime() format it stands for; empty for strftime()
  DateShape shape;          // strftime()'s comes from its format
  bool TakesFormat() const { return format.empty(); }
};

// The function named `lowerName` (folded to lower case by the caller), or
// null: julianday() and the rest have no table row, since no translation
// gives them an equal form.
const DateFunction* FindDateFunction(std::string_view lowerName);

// A strftime() format whose text MySQL's clock functions write too.
struct ClockFormat {
  std::string_view format;
  DateShape shape;
  int fraction;  // digits after the seconds' point (%f: 3)
};
const ClockFormat* FindClockFormat(std::string_view format);

// The keywords CURRENT_DATE, CURRENT_TIME and CURRENT_TIMESTAMP: the clock
// read in UTC, to the whole second.
struct ClockKeyword {
  Literal::Type literal;
  DateShape shape;
};
// The keyword `expr` is, or null.
const ClockKeyword* FindClockKeyword(const Expr& expr);
const ClockKeyword* FindClockKeyword(Literal::Type literal);

// The time value that reads the clock, lower case; 'now' is UTC.
inline constexpr std::string_view kNow = "now";

// The modifiers that move a time into local time or back into UTC.
struct ZoneModifier {
  std::string_view text;  // lower case
  bool local;
};
// The modifier `lowerText` (folded by the caller), or null.
const ZoneModifier* FindZoneModifier(std::string_view lowerText);

// A strftime() conversion ("%Y") that DATE_FORMAT writes alike.
struct DateConversion {
  char sqlite;             // the letter after %
  std::string_view mysql;  // DATE_FORMAT's conversion
  bool datePart;           // of the date, which a time of day lacks
};
// The conversion of `letter`, or null.
const DateConversion* FindDateConversion(char letter);

// MySQL's functions that write the current time in `shape`: in UTC, and in
// the session's time zone (none for an epoch).
struct MySqlClock {
  DateShape shape;
  std::string_view utc;
  std::string_view session;
  bool takesFraction;  // takes the digits of fraction as its argument
  int chars;           // of its text without a fraction
};
const MySqlClock& MySqlClockOf(DateShape shape);

}  // namespace zvdump::sql
