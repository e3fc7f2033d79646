// Range checks, the fixed text form and the reading of date-times.
#include "platform/ZVDateTime.h"

namespace {

// Century years count only when divisible by 400: 1900 is not a leap year, 2000 is, and so is year
// 0.
bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must already be 1 to 12, as it indexes kDays; the constructor tests it earlier in the
// same && chain.
int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

// Reads the fields of a date-time text from left to right.
class DateTimeReader {
 public:
  // Trims blanks at both ends, so AtEnd means the last non-blank unit was read. Only a view is
  // kept: the text must outlive the reader.
  explicit DateTimeReader(std::u16string_view text) : m_text(text) {
    while (!m_text.empty() && IsBlank(m_text.front())) m_text.remove_prefix(1);
    while (!m_text.empty() && IsBlank(m_text.back())) m_text.remove_suffix(1);
  }

  bool AtEnd() const { return m_pos == m_text.size(); }

  // Between minDigits and maxDigits decimal digits.
  bool Number(std::size_t minDigits, std::size_t maxDigits, int* value) {
    // Stops at maxDigits and leaves further digits unread, so in "2024-123-01" the month reads 12
    // and the following Skip fails on "3". With at most nine digits the value fits an int.
    std::size_t count = 0;
    int v = 0;
    while (m_pos < m_text.size() && count < maxDigits && m_text[m_pos] >= u'0' &&
           m_text[m_pos] <= u'9') {
      v = v * 10 + (m_text[m_pos] - u'0');
      ++m_pos;
      ++count;
    }
    *value = v;
    return count >= minDigits;
  }

  // Moves only on a match, so callers can also use it to test for an optional part.
  bool Skip(char16_t c) {
    if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
  }

  // The blank or "T" between date and time.
  bool SkipDateTimeSeparator() {
    if (Skip(u'T')) return true;
    if (m_pos >= m_text.size() || !IsBlank(m_text[m_pos])) return false;
    while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
    return true;
  }

  // An optional point and one or more digits, read only to be dropped.
  bool SkipFraction() {
    if (!Skip(u'.')) return true;
    int ignored;
    if (!Number(1, 9, &ignored)) return false;
    // Takes longer fractions in runs of up to nine digits; ten digits are read as nine and one,
    // then a call that finds none ends the loop.
    while (Number(1, 9, &ignored)) {
    }
    return true;
  }

 private:
  std::u16string_view m_text;
  std::size_t m_pos = 0;
};

// Fills from the right, padding with zeros: 7 in width 2 gives "07". `width` may be at most 4, the
// size of the buffer.
void AppendDigits(std::string& out, int value, int width) {
  char digits[4];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

CZVDateTime::CZVDateTime(int year, int month, int day, int hour, int minute, int second) {
  const bool valid = year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                     day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
                     minute <= 59 && second >= 0 && second <= 59;
  if (!valid) {
    // The fields stay 0, so all invalid values compare equal.
    m_status = kInvalid;
    return;
  }
  m_status = kValid;
  m_year = year;
  m_month = month;
  m_day = day;
  m_hour = hour;
  m_minute = minute;
  m_second = second;
}

CZVDateTime CZVDateTime::Invalid() {
  CZVDateTime value;
  value.m_status = kInvalid;
  return value;
}

CZVDateTime CZVDateTime::Parse(std::u16string_view text) {
  DateTimeReader reader(text);
  int year, month, day;
  if (!reader.Number(4, 4, &year) || !reader.Skip(u'-') || !reader.Number(1, 2, &month) ||
      !reader.Skip(u'-') || !reader.Number(1, 2, &day)) {
    return Invalid();
  }
  int hour = 0, minute = 0, second = 0;
  // A date alone means midnight.
  if (!reader.AtEnd()) {
    if (!reader.SkipDateTimeSeparator() || !reader.Number(1, 2, &hour) || !reader.Skip(u':') ||
        !reader.Number(1, 2, &minute)) {
      return Invalid();
    }
    // A fraction is accepted only after seconds: "10:20.5" leaves ".5" unread and fails the AtEnd
    // test below.
    if (reader.Skip(u':')) {
      if (!reader.Number(1, 2, &second) || !reader.SkipFraction()) return Invalid();
    }
    if (!reader.AtEnd()) return Invalid();
  }
  // Ranges are checked here: "2023-02-29" reads well but comes out invalid.
  return CZVDateTime(year, month, day, hour, minute, second);
}

std::string CZVDateTime::Format() const {
  std::string out;
  if (m_status != kValid) return out;
  out.reserve(19);
  AppendDigits(out, m_year, 4);
  out.push_back('-');
  AppendDigits(out, m_month, 2);
  out.push_back('-');
  AppendDigits(out, m_day, 2);
  out.push_back(' ');
  AppendDigits(out, m_hour, 2);
  out.push_back(':');
  AppendDigits(out, m_minute, 2);
  out.push_back(':');
  AppendDigits(out, m_second, 2);
  return out;
}
