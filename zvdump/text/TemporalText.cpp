// Strict forms of MySQL date and time texts.
#include "zvdump/text/TemporalText.h"

namespace zvdump {
namespace {

constexpr size_t kDateChars = 10;       // YYYY-MM-DD
constexpr size_t kTimeChars = 8;        // HH:MM:SS
constexpr int kMostFractionDigits = 6;  // what MySQL keeps

// The number written by `count` digits at `at`, or -1 when one is not a digit.
int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsDatePart(std::string_view text) {
  if (text[4] != '-' || text[7] != '-') return false;
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 5, 2);
  const int day = Digits(text, 8, 2);
  if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
  return day <= last;
}

// The fraction digits of the time of day that `text` holds from `at` to its
// end ("HH:MM:SS" and an optional fraction), or -1 when it holds none.
int TimeOfDayFraction(std::string_view text, size_t at) {
  const size_t size = text.size() - at;
  if (size < kTimeChars || text[at + 2] != ':' || text[at + 5] != ':') return -1;
  const int hour = Digits(text, at, 2);
  const int minute = Digits(text, at + 3, 2);
  const int second = Digits(text, at + 6, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return -1;
  if (size == kTimeChars) return 0;
  const int fraction = static_cast<int>(size - kTimeChars - 1);
  if (text[at + kTimeChars] != '.' || fraction < 1 || fraction > kMostFractionDigits) return -1;
  return Digits(text, at + kTimeChars + 1, static_cast<size_t>(fraction)) < 0 ? -1 : fraction;
}

}  // namespace

TemporalText ReadTemporalText(std::string_view text) {
  TemporalText result;
  int fraction = -1;
  if (text.size() >= kDateChars && text[4] == '-') {
    if (!IsDatePart(text)) return result;
    if (text.size() == kDateChars) {
      result.shape = TemporalShape::kDate;
      return result;
    }
    if (text[kDateChars] != ' ') return result;
    fraction = TimeOfDayFraction(text, kDateChars + 1);
    if (fraction >= 0) result.shape = TemporalShape::kDateTime;
  } else {
    fraction = TimeOfDayFraction(text, 0);
    if (fraction >= 0) result.shape = TemporalShape::kTime;
  }
  if (fraction > 0) result.fraction = fraction;
  return result;
}

}  // namespace zvdump
