/*
 * Checks how a date and time value is built, parsed and written. A value carries a status, null,
 * valid or invalid, and bad input is reported through it instead of by an exception, so Format
 * gives text for valid values and nothing for the other two. The tables feed the constructor and
 * Parse with good and bad input, and the last test joins both directions by parsing what Format
 * wrote.
 */
#include "platform/ZVDateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(CZVDateTimeTest, DefaultIsNullAndFormatsAsNothing) {
  CZVDateTime value;
  EXPECT_EQ(value.GetStatus(), CZVDateTime::kNull);
  EXPECT_EQ(value.Format(), "");
  EXPECT_EQ(CZVDateTime::Invalid().GetStatus(), CZVDateTime::kInvalid);
  EXPECT_EQ(CZVDateTime::Invalid().Format(), "");
}

TEST(CZVDateTimeTest, FieldsOutOfRangeGiveInvalid) {
  // 2000 has a leap day because it divides by 400; 1900 has none because it divides by 100 but not
  // by 400. Years 0 to 9999 are accepted, the range that fits the four digits Format writes.
  static const struct {
    const char* label;
    int year, month, day, hour, minute, second;
    bool valid;
  } kRows[] = {
      {"ordinary", 2024, 5, 17, 13, 45, 9, true},
      {"leap day", 2024, 2, 29, 0, 0, 0, true},
      {"leap day of a 400th year", 2000, 2, 29, 0, 0, 0, true},
      {"no leap day in a 100th year", 1900, 2, 29, 0, 0, 0, false},
      {"no leap day", 2023, 2, 29, 0, 0, 0, false},
      {"31 February", 2024, 2, 31, 0, 0, 0, false},
      {"31 April", 2024, 4, 31, 0, 0, 0, false},
      {"31 December", 2024, 12, 31, 23, 59, 59, true},
      {"day 0", 2024, 1, 0, 0, 0, 0, false},
      {"month 0", 2024, 0, 1, 0, 0, 0, false},
      {"month 13", 2024, 13, 1, 0, 0, 0, false},
      {"hour 24", 2024, 1, 1, 24, 0, 0, false},
      {"minute 60", 2024, 1, 1, 0, 60, 0, false},
      {"second 60", 2024, 1, 1, 0, 0, 60, false},
      {"negative second", 2024, 1, 1, 0, 0, -1, false},
      {"year 0", 0, 1, 1, 0, 0, 0, true},
      {"year 9999", 9999, 12, 31, 0, 0, 0, true},
      {"year 10000", 10000, 1, 1, 0, 0, 0, false},
      {"negative year", -1, 1, 1, 0, 0, 0, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVDateTime value(row.year, row.month, row.day, row.hour, row.minute, row.second);
    EXPECT_EQ(value.GetStatus(), row.valid ? CZVDateTime::kValid : CZVDateTime::kInvalid);
  }
}

TEST(CZVDateTimeTest, FormatsWithFixedWidths) {
  EXPECT_EQ(CZVDateTime(2024, 5, 17, 13, 45, 9).Format(), "2024-05-17 13:45:09");
  EXPECT_EQ(CZVDateTime(7, 1, 2, 3, 4, 5).Format(), "0007-01-02 03:04:05");
  EXPECT_EQ(CZVDateTime(9999, 12, 31, 23, 59, 59).Format(), "9999-12-31 23:59:59");
}

TEST(CZVDateTimeTest, ParsesTheWrittenDateOnlyAndIsoForms) {
  // Month and day may have one digit, the year needs four. Seconds may be missing, but minutes may
  // not once an hour is given. A fraction is read and dropped, though a dot needs digits after it.
  // 0000-00-00 fails on its month and day, since year 0 itself is valid.
  static const struct {
    std::u16string text;
    const char* formatted;  // empty: invalid
  } kRows[] = {
      {u"2024-05-17 13:45:09", "2024-05-17 13:45:09"},
      {u"2024-05-17", "2024-05-17 00:00:00"},
      {u"2024-05-17T13:45:09", "2024-05-17 13:45:09"},
      {u"2024-05-17T13:45", "2024-05-17 13:45:00"},
      {u"2024-5-7 3:04:05", "2024-05-07 03:04:05"},
      {u"2024-05-17 13:45:09.250", "2024-05-17 13:45:09"},
      {u"  2024-05-17 13:45:09\t", "2024-05-17 13:45:09"},
      {u"2024-05-17  13:45:09", "2024-05-17 13:45:09"},
      {u"2024-02-31", ""},
      {u"0000-00-00 00:00:00", ""},
      {u"2024-05-17 24:00:00", ""},
      {u"2024-05-17 13:45:09.", ""},
      {u"2024-05-17 13:45:09Z", ""},
      {u"2024-05-17 13", ""},
      {u"2024-05-17T", ""},
      {u"24-05-17", ""},
      {u"2024/05/17", ""},
      {u"2024-005-17", ""},
      {u"Invalid DateTime", ""},
      {u"", ""},
  };
  for (const auto& row : kRows) {
    // Narrowing unit by unit is enough for the trace, as the row texts are all ASCII.
    SCOPED_TRACE(std::string(row.text.begin(), row.text.end()));
    CZVDateTime value = CZVDateTime::Parse(row.text);
    if (*row.formatted == '\0') {
      EXPECT_EQ(value.GetStatus(), CZVDateTime::kInvalid);
    } else {
      EXPECT_EQ(value.GetStatus(), CZVDateTime::kValid);
      EXPECT_EQ(value.Format(), row.formatted);
    }
  }
}

TEST(CZVDateTimeTest, FormattedTextParsesBackToTheSameValue) {
  const CZVDateTime value(1999, 12, 31, 23, 59, 58);
  const std::string text = value.Format();
  EXPECT_EQ(CZVDateTime::Parse(std::u16string(text.begin(), text.end())), value);
}

}  // namespace
