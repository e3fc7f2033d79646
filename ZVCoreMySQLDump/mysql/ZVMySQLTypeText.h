// Reading the pieces of MySQL type and default texts: the split of a type
// string into keyword, parenthesised part and modifiers, the quoted value list
// of ENUM and SET, and the literal forms MySQL takes for numbers and times.
// Internal to the column description; every reader stays within its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// A type string split at its first parenthesis outside quotes.
struct TypeTextParts {
  std::u16string_view keyword;    // up to the first blank or "(" (after leading blanks)
  bool hasParentheses = false;    // a "(" followed the keyword (blanks allowed between)
  std::u16string_view inner;      // between "(" and its matching ")" (or the end)
  std::u16string_view modifiers;  // what follows, without blanks around it
};

// Quotes (' and ") hide parentheses and blanks; inside them a backslash takes
// the next character and a doubled quote stands for one, as in MySQL.
TypeTextParts SplitTypeText(std::u16string_view text);

// The text upper-cased but for its quoted texts (as SplitTypeText finds
// them), which keep every character: keywords are normalised, a COMMENT
// 'Abc' is not.
std::u16string UpperOutsideQuotes(std::u16string_view text);

// The values of an ENUM or SET list such as 'a','it''s',"b\\c" with their
// escapes resolved; none when the text is not a non-empty list of quoted texts.
std::optional<std::vector<std::u16string>> ReadValueList(std::u16string_view text);

// True for a TIME value MySQL takes: [-][D ]H:MM[:SS[.fraction]] or
// [-]HHMMSS[.fraction], with minutes and seconds below 60 and at most
// 838:59:59 in all.
bool IsTimeText(std::u16string_view text);

// The number a numeric literal (zv::IsNumericLiteral) stands for, in the
// widest floating type, so that 64-bit limits compare exactly.
long double ReadNumericLiteral(std::u16string_view text);

// Characters of UTF-16 text: a surrogate pair counts once.
std::size_t CountCharacters(std::u16string_view text);

}  // namespace zv
