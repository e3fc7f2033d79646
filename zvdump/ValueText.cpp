// Number texts and the choice of each cell's form.
#include "zvdump/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "zvdump/Utf8Text.h"

namespace zvdump {

std::string IntegerText(int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<std::string> RealText(double value, bool fixed) {
  if (!std::isfinite(value)) return std::nullopt;
  // Shortest round trip, as the C++ library guarantees for to_chars without a
  // precision; fixed notation of a double needs at most 309 + 17 characters.
  char buffer[400];
  const auto result =
      fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
            : std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

DecimalDigits ShortestDigits(double value) {
  // Scientific form d.ddde±x: the significant digits and the exponent tell
  // how many places lie on each side of the point.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e = text.find('e');
  int significant = 0;
  for (size_t i = 0; i < e; ++i) {
    if (text[i] >= '0' && text[i] <= '9') ++significant;
  }
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  DecimalDigits digits;
  digits.intDigits = exponent >= 0 ? exponent + 1 : 0;
  digits.fracDigits = significant - 1 - exponent > 0 ? significant - 1 - exponent : 0;
  if (value == 0) digits = DecimalDigits{1, 0};
  return digits;
}

CellForm NumberCellForm(ValueKind column) {
  return column == ValueKind::kNumber || column == ValueKind::kDecimal ? CellForm::kNumber
                                                                       : CellForm::kText;
}

CellForm RealCellForm(double value, ValueKind column) {
  return std::isfinite(value) ? NumberCellForm(column) : CellForm::kNull;
}

CellForm TextCellForm(std::string_view bytes, ValueKind column, const ScriptPage& page) {
  const Utf8Scan scan = ScanUtf8(bytes);
  if (!scan.valid || scan.hasNul) return CellForm::kBytes;
  if (page.utf8 || scan.maxCodePoint < 0x80) return CellForm::kText;
  // A single-byte page would give a binary column other bytes than stored.
  if (column == ValueKind::kBinary) return CellForm::kBytes;
  return page.fits && page.fits(bytes) ? CellForm::kText : CellForm::kBytes;
}

int64_t QuotedLiteralBytes(std::string_view text) {
  int64_t bytes = 2 + static_cast<int64_t>(text.size());
  for (char c : text) {
    if (c == '\\' || c == '\'' || c == '"' || c == '\n' || c == '\r' || c == '\x1a') ++bytes;
  }
  return bytes;
}

}  // namespace zvdump
