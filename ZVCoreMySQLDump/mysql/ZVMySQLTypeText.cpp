// The readers of MySQL type and default texts.
#include "ZVCoreMySQLDump/mysql/ZVMySQLTypeText.h"

#include <locale.h>
#include <stdlib.h>

#include "platform/ZVString.h"

namespace zv {
namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool IsQuote(char16_t c) {
  return c == u'\'' || c == u'"';
}

// The result is a view into the same characters, so it lives only as long as they do; a text of
// nothing but blanks gives an empty view.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The position just after the quoted text that starts at text[i] (a quote),
// or the end of the text when it is not closed. Appends the unescaped
// characters to `value` when given, and tells whether the quote was closed.
size_t SkipQuoted(std::u16string_view text, size_t i, std::u16string* value,
                  bool* closed = nullptr) {
  // Cleared first, so that running off the end of the text reports an open quote without a line of
  // its own.
  if (closed) *closed = false;
  const char16_t quote = text[i++];
  while (i < text.size()) {
    const char16_t c = text[i];
    // Tested before the closing quote, so that \' does not end the text. A backslash that is the
    // very last character has nothing to escape: it falls through to the last branch and is kept
    // as it is.
    if (c == u'\\' && i + 1 < text.size()) {
      if (value) {
        // MySQL's escapes of a string literal; any other character stands
        // for itself.
        static constexpr struct {
          char16_t letter;
          char16_t means;
        } kEscapes[] = {{u'0', u'\0'}, {u'b', u'\b'}, {u'n', u'\n'},
                        {u'r', u'\r'}, {u't', u'\t'}, {u'Z', u'\x1a'}};
        // Starts as the character itself and changes only when the table has its letter: \n gives
        // a line feed, \% gives a plain %.
        char16_t means = text[i + 1];
        for (const auto& e : kEscapes) {
          if (e.letter == text[i + 1]) means = e.means;
        }
        value->push_back(means);
      }
      i += 2;
    } else if (c == quote && i + 1 < text.size() && text[i + 1] == quote) {
      // Two quotes in a row give one and the text goes on: 'it''s' yields it's. The other kind of
      // quote is an ordinary character here.
      if (value) value->push_back(quote);
      i += 2;
    } else if (c == quote) {
      if (closed) *closed = true;
      return i + 1;
    } else {
      if (value) value->push_back(c);
      ++i;
    }
  }
  return text.size();
}

}  // namespace

// Takes the text in alternating runs, quoted ones copied and the rest upper-cased: int comment
// 'Abc' becomes INT COMMENT 'Abc'. Both kinds of run move i forward by at least one character, so
// the loop ends.
std::u16string UpperOutsideQuotes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (IsQuote(text[i])) {
      const size_t end = SkipQuoted(text, i, nullptr);
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !IsQuote(text[end])) ++end;
    out += ToUpper(text.substr(i, end - i));
    i = end;
  }
  return out;
}

TypeTextParts SplitTypeText(std::u16string_view text) {
  TypeTextParts parts;
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  // The first character belongs to the keyword whatever it is, so that the
  // keyword is never empty.
  size_t i = start;
  // Since the first character is taken unseen, a text such as (5) becomes the keyword as a whole
  // and has no parenthesised part.
  if (i < text.size()) i = IsQuote(text[i]) ? SkipQuoted(text, i, nullptr) : i + 1;
  while (i < text.size() && text[i] != u'(' && !IsBlank(text[i])) {
    i = IsQuote(text[i]) ? SkipQuoted(text, i, nullptr) : i + 1;
  }
  // The parts are views into the caller's text, which must outlive them.
  parts.keyword = text.substr(start, i - start);
  size_t next = i;
  while (next < text.size() && IsBlank(text[next])) ++next;
  if (next < text.size() && text[next] == u'(' && !parts.keyword.empty()) {
    parts.hasParentheses = true;
    const size_t open = next + 1;
    // Counts open parentheses, so that a nested pair does not end the part early. From
    // decimal(10,2) unsigned come the keyword decimal, the inner text 10,2 and the modifiers
    // unsigned.
    size_t depth = 1;
    size_t j = open;
    while (j < text.size()) {
      const char16_t c = text[j];
      if (IsQuote(c)) {
        // A parenthesis within quotes does not count: enum('a)','b') keeps both values in the
        // inner text.
        j = SkipQuoted(text, j, nullptr);
        continue;
      }
      if (c == u'(') ++depth;
      if (c == u')' && --depth == 0) break;
      ++j;
    }
    parts.inner = text.substr(open, j - open);
    // Without a closing parenthesis j is the text's end; stepping past it would make the substr
    // below throw.
    next = j < text.size() ? j + 1 : j;
  }
  parts.modifiers = Trim(text.substr(next));
  return parts;
}

std::optional<std::vector<std::u16string>> ReadValueList(std::u16string_view text) {
  std::vector<std::u16string> values;
  size_t i = 0;
  while (true) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Reached at the start and after each comma, so an empty text and a trailing comma, as in 'a',
    // with nothing behind it, are both refused.
    if (i >= text.size() || !IsQuote(text[i])) return std::nullopt;
    std::u16string value;
    bool closed = false;
    i = SkipQuoted(text, i, &value, &closed);
    if (!closed) return std::nullopt;
    values.push_back(std::move(value));
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) return values;
    if (text[i] != u',') return std::nullopt;
    ++i;
  }
}

bool IsTimeText(std::u16string_view text) {
  text = Trim(text);
  size_t i = 0;
  // The sign is only stepped over; the limits at the end apply to the size of the time, whichever
  // its direction.
  if (i < text.size() && text[i] == u'-') ++i;
  // Reads up to `most` digits into `value`; false when there is none.
  auto digits = [&](size_t most, long& value) {
    const size_t first = i;
    value = 0;
    // The cap also keeps value small: at most seven digits are asked for, so it cannot overflow.
    while (i < text.size() && IsDigit(text[i]) && i - first < most) {
      value = value * 10 + (text[i++] - u'0');
    }
    return i > first;
  };
  auto fraction = [&] {
    if (i < text.size() && text[i] == u'.') {
      ++i;
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
    // Nothing may follow the fraction, so this also refuses leftover characters when there is no
    // point. A point with no digits after it passes.
    return i == text.size();
  };
  long hours = 0;
  long minutes = 0;
  long seconds = 0;
  if (text.find(u':') == std::u16string_view::npos) {
    long packed = 0;
    // Seven digits are enough for the largest time, 8385959; an eighth is left unread and makes
    // fraction() fail.
    if (!digits(7, packed) || !fraction()) return false;
    // Split from the right, so short numbers are minutes and seconds: 1234 gives 0 hours, 12
    // minutes and 34 seconds.
    hours = packed / 10000;
    minutes = packed / 100 % 100;
    seconds = packed % 100;
  } else {
    long days = 0;
    const size_t save = i;
    // The number is a day count only when a blank follows. In 12:30 the 12 is followed by a colon,
    // so the reader goes back and takes it as hours.
    if (digits(2, days) && i < text.size() && text[i] == u' ') {
      ++i;
      // 34 days are 816 hours and leave room for 22 more; 35 would be 840, past the limit of 838.
      if (days > 34) return false;
    } else {
      i = save;
      days = 0;
    }
    // Beside a day count the hours must fit in a day; without one, or with 0 days, up to three
    // digits are taken and the final check limits them.
    if (!digits(3, hours) || (days != 0 && hours > 23)) return false;
    hours += 24 * days;
    if (i >= text.size() || text[i] != u':') return false;
    ++i;
    if (!digits(2, minutes)) return false;
    if (i < text.size() && text[i] == u':') {
      ++i;
      if (!digits(2, seconds)) return false;
    }
    if (!fraction()) return false;
  }
  return minutes < 60 && seconds < 60 && hours <= 838;
}

long double ReadNumericLiteral(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (char16_t c : text) {
    // Stops at the first character outside ASCII, which no number holds and which the narrowing
    // cast would garble.
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  // Made once and kept for the life of the program. The C locale makes the decimal separator a
  // point whatever locale the process has set.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  // Characters after the number are ignored and a text without one gives 0, so the caller must
  // have checked that it is a literal.
  return strtold_l(ascii.c_str(), nullptr, c_locale);
}

std::size_t CountCharacters(std::u16string_view text) {
  std::size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a high surrogate directly followed by a low one is taken as a pair; a lone surrogate
    // counts as one character.
    if (text[i] >= 0xd800 && text[i] <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
        text[i + 1] <= 0xdfff) {
      ++i;
    }
    ++count;
  }
  return count;
}

}  // namespace zv
