/*
 * Converts, compares, trims, parses and formats text for callers that hold UTF-16 or UTF-8. Case
 * functions all go through the two single-unit mappers, number reading through two templates
 * shared by the 16-bit and 8-bit overloads, and Format through AppendFormat, which lets each
 * argument append itself. Results are fresh strings or are appended to the caller's, so views
 * passed in need to live only for the call. The lasting state is two locale objects, made on first
 * use and kept for the life of the process.
 */
#include "platform/ZVString.h"

#include <locale.h>
#include <wctype.h>
#include <cstdlib>

#include <cwctype>
#include <limits>
#include <string>
#include <type_traits>

namespace zv {
namespace {

// Case mapping by a UTF-8 C locale, so that it does not depend on the
// process locale (which is "C" in most hosts and maps ASCII only).
locale_t CaseLocale() {
  // The static is set once, even with several threads calling. A system without C.UTF-8 falls back
  // to "C", where letters beyond ASCII keep their case.
  static locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return l ? l : newlocale(LC_CTYPE_MASK, "C", nullptr);
  }();
  return locale;
}

// The range covers tab, LF, VT, FF and CR (9 to 13). Other Unicode spaces, such as U+00A0, do not
// count, so trimming and number reading stop at them.
bool IsSpace(char32_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads as strtol does: a value beyond the range of `Int` gives its limit in
// the direction of the sign.
template <typename Int, typename Char>
Int ParseIntegerImpl(std::basic_string_view<Char> text) {
  using Limits = std::numeric_limits<Int>;
  size_t i = 0;
  while (i < text.size() && IsSpace(static_cast<char32_t>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The magnitude is kept within the limit of its sign, so it never wraps.
  using Unsigned = std::make_unsigned_t<Int>;
  // The negative side reaches one further: for a 32-bit int the limit is 2147483648 with a minus
  // sign and 2147483647 without. Subtracting in the unsigned type avoids overflow on negating the
  // minimum.
  const Unsigned limit = negative ? Unsigned(0) - static_cast<Unsigned>(Limits::min())
                                  : static_cast<Unsigned>(Limits::max());
  Unsigned value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<Unsigned>(text[i] - '0');
    // Tested before multiplying, so nothing overflows. With limit 2147483647 and value 214748364,
    // digit 7 passes since (limit - 7) / 10 is 214748364, while digit 8 gives 214748363 and
    // returns the limit.
    if (value > (limit - digit) / 10) return negative ? Limits::min() : Limits::max();
    value = value * 10 + digit;
  }
  // Negated while unsigned, because the magnitude of the minimum does not fit in the signed type.
  return negative ? static_cast<Int>(Unsigned(0) - value) : static_cast<Int>(value);
}

template <typename Char>
double ParseDoubleImpl(std::basic_string_view<Char> text) {
  // Copy the part that can belong to a number into ASCII, then let strtod read
  // it; strtod_l with the C locale keeps the point as separator.
  std::string ascii;
  ascii.reserve(text.size());
  for (Char c : text) {
    // A negative char converts to a huge char32_t, so bytes from 0x80 up stop the copy for 8-bit
    // text too.
    if (static_cast<char32_t>(c) >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  // The copy also supplies the terminating zero that strtod_l needs and a view does not promise.
  return strtod_l(ascii.c_str(), nullptr, c_locale);
}

// Expects a code point up to U+10FFFF that is no surrogate; Utf16ToUtf8 replaces lone ones first.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: a sequence of one to three bytes gives one unit, four bytes give two,
  // and a malformed byte gives one.
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b;
      // Lead bytes C0 and C1 are left out below because they could only start overlong forms, and
      // F5 and up because they would pass U+10FFFF.
      len = 1;
    } else if (b >= 0xc2 && b <= 0xdf) {
      cp = b & 0x1f;
      len = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
      cp = b & 0x0f;
      len = 3;
    } else if (b >= 0xf0 && b <= 0xf4) {
      cp = b & 0x07;
      len = 4;
    } else {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text fails here, which also keeps the loop from reading
    // past the view.
    bool ok = i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xc0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3f);
    }
    // Smallest code point allowed for each length, indexed by `len`. It rejects overlong forms: E0
    // 80 80 decodes to 0, below 0x800.
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
      out.push_back(0xfffd);
      // Only the lead byte is skipped, so the bytes after it are examined again and valid text
      // among them survives: E2 82 41 gives U+FFFD, U+FFFD, "A".
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // A single unit needs at most three bytes and a surrogate pair four, so the string does not grow
  // again.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xd800 && u <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
        text[i + 1] <= 0xdfff) {
      u = 0x10000 + ((u - 0xd800) << 10) + (text[i + 1] - 0xdc00);
      ++i;
    } else if (u >= 0xd800 && u <= 0xdfff) {
      // A surrogate without its partner has no valid UTF-8 form.
      u = 0xfffd;
    }
    AppendUtf8(out, u);
  }
  return out;
}

std::u16string Widen(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  // Going through unsigned char keeps byte E9 as U+00E9; a signed char would be extended to
  // U+FFE9.
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
  return out;
}

char16_t ToLowerChar(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
  // Half of a surrogate pair is not a character, so pairs pass through unchanged.
  if (c >= 0xd800 && c <= 0xdfff) return c;
  wint_t r = towlower_l(static_cast<wint_t>(c), CaseLocale());
  // A mapping that does not fit one unit is dropped, so changing case keeps the length of a text.
  // EqualsNoCase relies on this when it compares sizes first.
  return r <= 0xffff ? static_cast<char16_t>(r) : c;
}

char16_t ToUpperChar(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xd800 && c <= 0xdfff) return c;
  wint_t r = towupper_l(static_cast<wint_t>(c), CaseLocale());
  return r <= 0xffff ? static_cast<char16_t>(r) : c;
}

std::u16string ToLower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = ToLowerChar(c);
  return out;
}

std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = ToUpperChar(c);
  return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && ToLowerChar(a[i]) != ToLowerChar(b[i])) return false;
  }
  return true;
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to) {
  // An empty `from` would be found at `pos` again and again without moving on, and the loop would
  // not end.
  if (from.empty()) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(from, pos);
    if (hit == std::u16string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // Continues after the match in the source text, so "aaa" with "aa" replaced by "b" becomes
    // "ba".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::u16string TrimRight(std::u16string_view text) {
  size_t end = text.size();
  while (end > 0 && IsSpace(text[end - 1])) --end;
  return std::u16string(text.substr(0, end));
}

std::u16string TrimLeft(std::u16string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsSpace(text[begin])) ++begin;
  return std::u16string(text.substr(begin));
}

bool ContainsAnyOf(std::u16string_view text, std::u16string_view chars) {
  return !chars.empty() && text.find_first_of(chars) != std::u16string_view::npos;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
  // An empty `part` is found in every text, whereas an empty set in ContainsAnyOf matches nothing.
  return text.find(part) != std::u16string_view::npos;
}

long ParseLong(std::u16string_view text) {
  return ParseIntegerImpl<long>(text);
}
int ParseInt(std::u16string_view text) {
  return ParseIntegerImpl<int>(text);
}
long ParseLong(std::string_view text) {
  return ParseIntegerImpl<long>(text);
}
double ParseDouble(std::u16string_view text) {
  return ParseDoubleImpl(text);
}
double ParseDouble(std::string_view text) {
  return ParseDoubleImpl(text);
}

std::u16string ToHex(const void* data, size_t length) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::u16string out(2 * length, u'0');
  for (size_t i = 0; i < length; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return out;
}

bool ReadHex(std::u16string_view text, std::string& bytes) {
  // Cleared before the length test, so odd-length text also leaves no old content behind.
  bytes.clear();
  auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  if (text.size() % 2 != 0) return false;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) {
      bytes.clear();
      return false;
    }
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

void AppendInt(std::u16string& out, long long value) {
  // The longest value has 19 digits and a sign, so 24 units are enough. Digits are filled in from
  // the end.
  char16_t buffer[24];
  char16_t* end = buffer + sizeof(buffer) / sizeof(buffer[0]);
  char16_t* p = end;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  // The body runs at least once, so zero gives "0".
  do {
    *--p = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = u'-';
  out.append(p, end);
}

std::u16string FromInt(long long value) {
  std::u16string out;
  AppendInt(out, value);
  return out;
}

void FormatArg::AppendTo(std::u16string& out) const {
  if (is_number_) {
    AppendInt(out, number_);
  } else {
    out.append(text_);
  }
}

void AppendFormat(std::u16string& out, std::u16string_view format,
                  std::initializer_list<FormatArg> args) {
  auto next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    char16_t c = format[i];
    if (c != u'%' || i + 1 >= format.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    char16_t spec = format[i + 1];
    size_t skip = 2;
    // Only "d" may follow the length letter. For "%lu" the "%l" is copied as an unknown sequence
    // and "u" follows as ordinary text.
    if ((spec == u'l' || spec == u'h') && i + 2 < format.size() && format[i + 2] == u'd') {
      spec = u'd';
      skip = 3;
    }
    if (spec == u'%') {
      out.push_back(u'%');
    } else if (spec == u's' || spec == u'd') {
      // The argument's own type decides what is written, not the letter: a number given for "%s"
      // still comes out in decimal.
      if (next != args.end()) (next++)->AppendTo(out);
    } else {
      out.append(format.substr(i, skip));
    }
    i += skip;
  }
}

std::u16string Format(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  out.reserve(format.size() + 32);
  AppendFormat(out, format, args);
  return out;
}

}  // namespace zv
