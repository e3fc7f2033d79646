// Strict forms of MySQL date and time texts.
#include "zvdump/TemporalText.h"

namespace zvdump {
namespace {

// The number written by `count` digits at `at`, or -1 when one is not a digit.
int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  // Nothing here checks the length of `text`, so callers make sure that `at + count` lies inside
  // it.
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Reads eight bytes from `at`; both callers compare the size first. A non-digit comes back from
// Digits as -1 and fails the `>= 0` tests, and a leap second such as 23:59:60 is refused.
bool IsTimeOfDay(std::string_view text, size_t at) {
  if (text[at + 2] != ':' || text[at + 5] != ':') return false;
  const int hour = Digits(text, at, 2);
  const int minute = Digits(text, at + 3, 2);
  const int second = Digits(text, at + 6, 2);
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool IsDatePart(std::string_view text) {
  if (text[4] != '-' || text[7] != '-') return false;
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 5, 2);
  const int day = Digits(text, 8, 2);
  // The lower bounds also catch the -1 of a non-digit, and the month's range keeps the index
  // `month - 1` inside kDays.
  if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000-02-29 passes (divisible by 400), 1900-02-29 does not (by 100 only).
  const int last = month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
  return day <= last;
}

}  // namespace

bool IsMySqlDate(std::string_view text) {
  return text.size() == 10 && IsDatePart(text);
}

bool IsMySqlDateTime(std::string_view text) {
  // The size test stands first because the tests after it index fixed positions.
  return text.size() == 19 && text[10] == ' ' && IsDatePart(text) && IsTimeOfDay(text, 11);
}

bool IsMySqlTime(std::string_view text) {
  return text.size() == 8 && IsTimeOfDay(text, 0);
}

}  // namespace zvdump
