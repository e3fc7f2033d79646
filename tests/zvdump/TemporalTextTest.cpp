/*
 * Pins which texts count as a MySQL DATE, DATETIME or TIME. Each row puts one text to all three
 * checks, and none passes more than one of them: a date with a time is no date. The shape must be
 * exact, with two-digit months, a space before the time, no fraction and no offset.
 */
#include "zvdump/TemporalText.h"

#include <gtest/gtest.h>

namespace zvdump {
namespace {

TEST(TemporalTextTest, OnlyTextsMySqlGivesBackUnchanged) {
  static const struct {
    const char* text;
    // The year starts at 1000 and the day is checked against its month: 0999-12-31 and 2024-04-31
    // both fail.
    bool date;
    bool dateTime;
    // Only times of day pass. 24:00:00 is refused, although MySQL's TIME can hold longer spans.
    bool time;
  } kRows[] = {
      {"2024-01-31", true, false, false},
      {"2024-02-29", true, false, false},  // leap year
      {"2023-02-29", false, false, false},
      {"1900-02-29", false, false, false},  // a century, no leap year
      {"2000-02-29", true, false, false},
      {"2024-04-31", false, false, false},
      {"1000-01-01", true, false, false},
      {"0999-12-31", false, false, false},
      {"9999-12-31", true, false, false},
      {"2024-1-01", false, false, false},
      {"2024-00-10", false, false, false},
      {"2024-01-01 10:20:30", false, true, false},
      {"2024-01-01 00:00:00", false, true, false},
      {"2024-01-01 23:59:59", false, true, false},
      {"2024-01-01T10:20:30", false, false, false},
      {"2024-01-01 24:00:00", false, false, false},
      {"2024-01-01 10:60:00", false, false, false},
      {"2024-01-01 10:20:30.5", false, false, false},
      {"2024-01-01 10:20:30+02:00", false, false, false},
      {"2024-02-30 10:20:30", false, false, false},
      {"10:20:30", false, false, true},
      {"24:00:00", false, false, false},
      {"1700000000", false, false, false},
      {"", false, false, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(IsMySqlDate(row.text), row.date);
    EXPECT_EQ(IsMySqlDateTime(row.text), row.dateTime);
    EXPECT_EQ(IsMySqlTime(row.text), row.time);
  }
}

}  // namespace
}  // namespace zvdump
