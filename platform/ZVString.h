// The one home of wide-string helpers: UTF-8 <-> UTF-16, case, trimming,
// replacing, C-library-style number reading and the fixed "%s"/"%d" formats.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ZVExport.h"

namespace zv {

// UTF-8 <-> UTF-16 for paths, tests and host text. Characters beyond U+FFFF
// become surrogate pairs and back; malformed input becomes U+FFFD.
ZV_EXPORT std::u16string Utf8ToUtf16(std::string_view text);
ZV_EXPORT std::string Utf16ToUtf8(std::u16string_view text);
// Widens 8-bit text unit by unit (ASCII and Latin-1 literals).
ZV_EXPORT std::u16string Widen(std::string_view text);

// Case mapping of single UTF-16 units by the C library's wide-character rules.
ZV_EXPORT char16_t ToLowerChar(char16_t c);
ZV_EXPORT char16_t ToUpperChar(char16_t c);
ZV_EXPORT std::u16string ToLower(std::u16string_view text);
ZV_EXPORT std::u16string ToUpper(std::u16string_view text);
ZV_EXPORT bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// Replaces every occurrence of `from` (non-empty) by `to`, scanning left to right
// without rescanning replaced text.
ZV_EXPORT std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                                    std::u16string_view to);
// Removes trailing blanks, tabs, CR, LF, VT and FF.
ZV_EXPORT std::u16string TrimRight(std::u16string_view text);
ZV_EXPORT std::u16string TrimLeft(std::u16string_view text);
ZV_EXPORT bool ContainsAnyOf(std::u16string_view text, std::u16string_view chars);
ZV_EXPORT bool Contains(std::u16string_view text, std::u16string_view part);

// C library reading rules: leading white space, optional sign, digits up to the
// first other character; no digits give 0; a number beyond the result's range
// gives the limit in its direction (as strtol, and atoi of a 32-bit int, do).
// ParseDouble uses the point as decimal separator whatever the locale.
ZV_EXPORT long ParseLong(std::u16string_view text);
ZV_EXPORT int ParseInt(std::u16string_view text);
ZV_EXPORT long ParseLong(std::string_view text);
ZV_EXPORT double ParseDouble(std::u16string_view text);
ZV_EXPORT double ParseDouble(std::string_view text);

// Two upper-case hexadecimal digits for each of `length` bytes, and back:
// ReadHex gives false (and leaves `bytes` empty) for text of odd length or
// with a character that is no hexadecimal digit.
ZV_EXPORT std::u16string ToHex(const void* data, size_t length);
ZV_EXPORT bool ReadHex(std::u16string_view text, std::string& bytes);

// Decimal text of an integer.
ZV_EXPORT std::u16string FromInt(long long value);
ZV_EXPORT void AppendInt(std::u16string& out, long long value);

// One argument of Format: a text or an integer.
class ZV_EXPORT FormatArg {
 public:
  FormatArg(std::u16string_view text) : text_(text), is_number_(false), number_(0) {}
  FormatArg(const std::u16string& text) : text_(text), is_number_(false), number_(0) {}
  FormatArg(const char16_t* text) : text_(text), is_number_(false), number_(0) {}
  FormatArg(int number) : is_number_(true), number_(number) {}
  FormatArg(long number) : is_number_(true), number_(number) {}
  FormatArg(long long number) : is_number_(true), number_(number) {}

  void AppendTo(std::u16string& out) const;

 private:
  std::u16string_view text_;
  bool is_number_;
  long long number_;
};

// Fills the fixed formats of the system: "%s" takes a text, "%d", "%ld" and
// "%hd" an integer, "%%" is a percent sign. Arguments are used in order; a
// missing argument leaves nothing. Any other "%" sequence is copied as it is.
ZV_EXPORT std::u16string Format(std::u16string_view format, std::initializer_list<FormatArg> args);
ZV_EXPORT void AppendFormat(std::u16string& out, std::u16string_view format,
                            std::initializer_list<FormatArg> args);

}  // namespace zv
