/*
 * Runs ReadTemporalText over a table of texts and compares the shape and the number of fraction
 * digits it reports. Accepted and refused texts stand side by side at the limits of calendar,
 * clock and fraction, so a check that moves by one shows up as a failing row.
 */
#include "zvdump/text/TemporalText.h"

#include <gtest/gtest.h>

namespace zvdump {
namespace {

using Shape = TemporalShape;

// The rows pin the borders: year 1000 is in and 0999 is out, 23:59:59 is in and 24:00:00 is out,
// six fraction digits are in and seven are out. Signs, zone offsets and one-digit months are
// refused too.
TEST(TemporalTextTest, OnlyTextsMySqlGivesBackUnchanged) {
  static const struct {
    const char* text;
    Shape shape;
    // Counts the digits as written, not their value: ".000" gives 3. Refused texts expect 0, even
    // "2001-02-29 00:00:00.123", whose fraction is well formed but whose day does not exist.
    int fraction;
  } kRows[] = {
      {"2024-01-31", Shape::kDate, 0},
      {"2024-02-29", Shape::kDate, 0},  // leap year
      {"2023-02-29", Shape::kNone, 0},
      {"1900-02-29", Shape::kNone, 0},  // a century, no leap year
      {"2000-02-29", Shape::kDate, 0},
      {"2024-04-31", Shape::kNone, 0},
      {"1000-01-01", Shape::kDate, 0},
      {"0999-12-31", Shape::kNone, 0},
      {"9999-12-31", Shape::kDate, 0},
      {"2024-1-01", Shape::kNone, 0},
      {"2024-00-10", Shape::kNone, 0},
      {"2024-01-01 10:20:30", Shape::kDateTime, 0},
      {"2024-01-01 00:00:00", Shape::kDateTime, 0},
      {"2024-01-01 23:59:59", Shape::kDateTime, 0},
      {"2024-01-01T10:20:30", Shape::kNone, 0},
      {"2024-01-01 24:00:00", Shape::kNone, 0},
      {"2024-01-01 10:60:00", Shape::kNone, 0},
      {"2024-01-01 10:20:30+02:00", Shape::kNone, 0},
      {"2024-02-30 10:20:30", Shape::kNone, 0},
      {"2024-01-01  10:20:30", Shape::kNone, 0},
      {"2024-01-01 10:20", Shape::kNone, 0},
      // Fractions of one to six digits, as MySQL keeps them.
      {"2024-01-01 10:20:30.5", Shape::kDateTime, 1},
      {"2001-01-01 00:00:00.000", Shape::kDateTime, 3},
      {"2001-01-01 00:00:00.000000", Shape::kDateTime, 6},
      {"2001-01-01 00:00:00.1234567", Shape::kNone, 0},
      {"2001-01-01 00:00:00.", Shape::kNone, 0},
      {"2001-01-01 00:00:00.12a", Shape::kNone, 0},
      {"2001-01-01 00:00:00,123", Shape::kNone, 0},
      {"2001-02-29 00:00:00.123", Shape::kNone, 0},
      {"10:20:30", Shape::kTime, 0},
      {"12:34:56.000000", Shape::kTime, 6},
      {"12:34:56.25", Shape::kTime, 2},
      {"12:34:56.", Shape::kNone, 0},
      {"12:34:56.1234567", Shape::kNone, 0},
      {"24:00:00", Shape::kNone, 0},
      {"-01:00:00", Shape::kNone, 0},
      {"1700000000", Shape::kNone, 0},
      {"1700-00-00", Shape::kNone, 0},
      {"", Shape::kNone, 0},
  };
  for (const auto& row : kRows) {
    // Names the text in a failure message, as the rows share the same two checks.
    SCOPED_TRACE(row.text);
    const TemporalText temporal = ReadTemporalText(row.text);
    EXPECT_EQ(temporal.shape, row.shape);
    EXPECT_EQ(temporal.fraction, row.fraction);
  }
}

}  // namespace
}  // namespace zvdump
