// A calendar date and time of day with a status: valid, invalid or null.
#pragma once

#include <string>
#include <string_view>

#include "platform/ZVExport.h"

class ZV_EXPORT CZVDateTime {
 public:
  enum DateTimeStatus { kValid = 0, kInvalid = 1, kNull = 2 };

  // A null date-time.
  CZVDateTime() = default;
  // Valid when every field is in range (year 0 to 9999, a day that the month
  // has in the Gregorian calendar, 0:00:00 to 23:59:59); invalid otherwise.
  CZVDateTime(int year, int month, int day, int hour, int minute, int second);

  static CZVDateTime Invalid();
  // Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" and the same with "T" in place
  // of the blank; month, day and time fields may have one digit, digits of a
  // fraction of a second are read and dropped, blanks around the text are
  // allowed. Anything else, or a date out of range, gives an invalid value.
  static CZVDateTime Parse(std::u16string_view text);

  DateTimeStatus GetStatus() const { return m_status; }
  int GetYear() const { return m_year; }
  int GetMonth() const { return m_month; }
  int GetDay() const { return m_day; }
  int GetHour() const { return m_hour; }
  int GetMinute() const { return m_minute; }
  int GetSecond() const { return m_second; }

  // "%Y-%m-%d %H:%M:%S" of a valid value (four-digit year, two-digit fields,
  // 24-hour clock); empty for an invalid or null one.
  std::string Format() const;

  bool operator==(const CZVDateTime& other) const = default;

 private:
  DateTimeStatus m_status = kNull;
  int m_year = 0;
  int m_month = 0;
  int m_day = 0;
  int m_hour = 0;
  int m_minute = 0;
  int m_second = 0;
};
