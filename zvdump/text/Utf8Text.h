// UTF-8 text as the host meets it in SQLite: a scan that judges it as MySQL
// will, and case handling over the shared wide-string helpers.
//
// README: text/ holds the text rules every stage uses and none owns: UTF-8
// judged as MySQL judges it (this header), how a stored value becomes the
// text of a literal (ValueText.h), and the date and time texts MySQL gives
// back unchanged (TemporalText.h). It knows nothing of tables or plans.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zvdump {

// What one pass over bytes finds. Valid means well-formed UTF-8 without
// overlong forms, surrogates or code points beyond U+10FFFF, which is what
// utf8mb4 accepts. The counts cover the valid prefix when the text is invalid.
struct Utf8Scan {
  bool valid = true;
  bool hasNul = false;
  int64_t chars = 0;
  char32_t maxCodePoint = 0;
};
Utf8Scan ScanUtf8(std::string_view bytes);

// ASCII letters alone changed: SQLite's own folding, in the names of
// functions, collations and types, in LIKE and in NOCASE.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// Upper case and case-insensitive comparison of UTF-8 text, by the shared
// wide-character rules of platform/ZVString.h.
std::string UpperUtf8(std::string_view text);
std::string LowerUtf8(std::string_view text);
bool EqualsNoCaseUtf8(std::string_view a, std::string_view b);

// The code point that starts at text[at], stepping `at` past it. A byte that
// starts no whole sequence stands alone, as its own value.
char32_t NextCodePoint(std::string_view text, size_t& at);

// The longest prefix of `text` with at most `maxChars` characters, never
// cutting a UTF-8 sequence.
std::string_view PrefixChars(std::string_view text, int64_t maxChars);

// `text` safe to show on a terminal: C0 and C1 control characters (escape
// sequences among them, and line feeds) become \xNN or \u00NN, and so do
// bytes that are not UTF-8; everything else stays. Showing a shown text again
// changes nothing.
std::string Printable(std::string_view text);

}  // namespace zvdump
