// Date and time texts that MySQL stores and gives back unchanged, so a column
// holding only such texts can become DATE, DATETIME(n) or TIME(n).
#pragma once

#include <string_view>

namespace zvdump {

enum class TemporalShape { kNone, kDate, kDateTime, kTime };

struct TemporalText {
  TemporalShape shape = TemporalShape::kNone;
  int fraction = 0;  // digits after the seconds' point, 0 to 6 (DATETIME and TIME)
};

// What `text` is to MySQL, if it is one of the forms a DATE, DATETIME(n) or
// TIME(n) column gives back byte for byte:
//   "YYYY-MM-DD": a real day of the Gregorian calendar in the years 1000 to
//   9999, the range MySQL supports;
//   "YYYY-MM-DD HH:MM:SS" with such a date and a time of day (00:00:00 to
//   23:59:59), optionally "." and 1 to 6 digits; no 'T', no time zone;
//   "HH:MM:SS", a time of day, with the same optional fraction.
// The column gives the text back when its n equals the fraction digits.
TemporalText ReadTemporalText(std::string_view text);

}  // namespace zvdump
