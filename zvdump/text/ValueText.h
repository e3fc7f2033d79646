// How each stored value reaches the script: its form (number, quoted text or
// raw bytes), chosen by the value's own storage class and the column it goes
// to, and the exact texts of numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"

namespace zvdump {

// What the MySQL column holds, as far as the form of a value is concerned.
enum class ValueKind { kNumber, kDecimal, kText, kBinary };

// The form of one cell in an INSERT statement.
enum class CellForm { kNull, kNumber, kText, kBytes };

// The decimal text of an integer.
std::string IntegerText(int64_t value);

// The shortest text that reads back to exactly `value` (as strtod reads it);
// with `fixed` it has no exponent, as a DECIMAL column wants. Empty for NaN
// and the infinities, which MySQL cannot hold.
std::optional<std::string> RealText(double value, bool fixed = false);

// The same texts put into `out`, whose capacity is kept, so that reading
// cell after cell allocates nothing. AssignRealText returns false and leaves
// `out` empty for NaN and the infinities.
void AssignIntegerText(std::string& out, int64_t value);
bool AssignRealText(std::string& out, double value, bool fixed = false);

// Digits before and after the point in the shortest exact form of a finite
// `value` (0.5 has 0 and 1, 1e20 has 21 and 0).
struct DecimalDigits {
  int intDigits = 0;
  int fracDigits = 0;
};
DecimalDigits ShortestDigits(double value);

// The digits and the length of RealText(value) for a finite `value`, from
// one conversion.
struct RealShape {
  DecimalDigits digits;
  int64_t chars = 0;
};
RealShape ShortestShape(double value);

// The script's code page: UTF-8, or a single-byte page that may lack some
// characters. `fits` tells whether a valid UTF-8 text survives the page.
struct ScriptPage {
  bool utf8 = true;
  std::function<bool(std::string_view)> fits;
};

// INTEGER and REAL cells: a number into a numeric column, the number's text
// into any other; NaN and infinities become NULL.
CellForm NumberCellForm(ValueKind column);
CellForm RealCellForm(double value, ValueKind column);
// TEXT cells: quoted text when the script carries the text unchanged (valid
// UTF-8 without NUL, within the code page, or raw bytes for a binary column
// in a non-UTF-8 script); otherwise the raw bytes in hexadecimal, which a
// utf8mb4 text column stores as they are.
CellForm TextCellForm(std::string_view bytes, ValueKind column, const ScriptPage& page);

// Script bytes of a literal: quoted text with its escapes, as the library
// counts them, and the hexadecimal form of `length` bytes.
inline int64_t QuotedLiteralBytes(std::string_view text) {
  return static_cast<int64_t>(zv::QuotedLiteralBytes(text));
}
inline int64_t HexLiteralBytes(int64_t length) {
  return length == 0 ? 3 : 2 + 2 * length;
}

}  // namespace zvdump
