// SQLite DEFAULT expressions that MySQL can compute too: the clock functions
// that stamp a row with the current time, and constant arithmetic. Each is
// read from its tree and written anew in MySQL's words; no source text is
// passed through.
#pragma once

#include <string>

#include "zvdump/plan/DefaultMapper.h"
#include "zvdump/plan/TypeMapper.h"
#include "zvdump/sql/DateFunctions.h"

namespace zvdump {

// A default that stamps a row with the current time, as SQLite computes it.
struct Clock {
  using Shape = sql::DateShape;
  Shape shape = Shape::kDateTime;
  bool local = false;         // 'localtime': the local time, else UTC
  int fraction = 0;           // digits after the seconds' point in SQLite's text (%f: 3)
  bool wholeSeconds = false;  // the time value is CURRENT_TIMESTAMP: its fraction digits are zeros
};

// What a SQLite default (a CURRENT_ keyword or an expression) computes.
struct ReadExpression {
  enum class Kind { kNone, kClock, kConstant };
  Kind kind = Kind::kNone;
  Clock clock;          // kClock
  SqliteDefault value;  // kConstant: its value, an integer or a real
  std::string mysql;    // kConstant: the same computation in MySQL's words, in parentheses
  std::string why;      // kNone: why MySQL has no equal form
};

// Reads `value` (of kind kCurrentTimestamp, kCurrentDate, kCurrentTime or
// kExpression). Clocks: CURRENT_TIMESTAMP, CURRENT_DATE, CURRENT_TIME, and
// date(), time(), datetime(), unixepoch() and strftime() (with a date, time,
// date-time or epoch format) of 'now' or CURRENT_TIMESTAMP with the
// modifiers 'localtime' and 'utc'. Constants: numbers with + - * / % and
// parentheses, where no step overflows or divides by zero.
ReadExpression ReadDefaultExpression(const SqliteDefault& value);

// The MySQL default expression that stamps a new row of a `type` column as
// `clock` does, whatever the session's time zone: "(UTC_TIMESTAMP())" for
// SQLite's UTC, "CURRENT_TIMESTAMP(3)" for its local time, "(UTC_DATE())"
// on a DATE column; `why` says why there is none.
struct ClockForm {
  std::string expression;
  std::string why;
};
ClockForm ClockDefault(const Clock& clock, const MySqlType& type);

}  // namespace zvdump
