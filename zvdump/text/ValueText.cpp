// Number texts and the choice of each cell's form.
#include "zvdump/text/ValueText.h"

#include <charconv>
#include <cmath>

#include "zvdump/text/Utf8Text.h"

namespace zvdump {

namespace {

// Fixed notation of a double needs at most 309 + 17 characters and a sign.
constexpr size_t kRealChars = 400;

size_t WriteReal(char* buffer, double value, bool fixed) {
  // Shortest round trip, as the C++ library guarantees for to_chars without a
  // precision.
  const auto result =
      fixed ? std::to_chars(buffer, buffer + kRealChars, value, std::chars_format::fixed)
            : std::to_chars(buffer, buffer + kRealChars, value);
  return static_cast<size_t>(result.ptr - buffer);
}

// Digits on each side of the point, read from a shortest text: either the
// scientific form d.ddde±x (significant digits and exponent tell), or the
// fixed form, whose shortest digits carry no zeros beyond the last one.
DecimalDigits DigitsOfText(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  DecimalDigits digits;
  const size_t e = text.find('e');
  if (e != std::string_view::npos) {
    int significant = 0;
    for (size_t i = 0; i < e; ++i) {
      if (text[i] >= '0' && text[i] <= '9') ++significant;
    }
    std::string_view exponentText = text.substr(e + 1);
    if (!exponentText.empty() && exponentText[0] == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    digits.intDigits = exponent >= 0 ? exponent + 1 : 0;
    digits.fracDigits = significant - 1 - exponent > 0 ? significant - 1 - exponent : 0;
    return digits;
  }
  const size_t point = text.find('.');
  const std::string_view integer = text.substr(0, point);
  digits.intDigits = integer == "0" ? 0 : static_cast<int>(integer.size());
  digits.fracDigits =
      point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
  return digits;
}

}  // namespace

std::string IntegerText(int64_t value) {
  std::string text;
  AssignIntegerText(text, value);
  return text;
}

void AssignIntegerText(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.assign(buffer, result.ptr);
}

std::optional<std::string> RealText(double value, bool fixed) {
  std::string text;
  if (!AssignRealText(text, value, fixed)) return std::nullopt;
  return text;
}

bool AssignRealText(std::string& out, double value, bool fixed) {
  out.clear();
  if (!std::isfinite(value)) return false;
  char buffer[kRealChars];
  out.assign(buffer, WriteReal(buffer, value, fixed));
  return true;
}

DecimalDigits ShortestDigits(double value) {
  return ShortestShape(value).digits;
}

RealShape ShortestShape(double value) {
  char buffer[kRealChars];
  const size_t length = WriteReal(buffer, value, false);
  RealShape shape;
  shape.chars = static_cast<int64_t>(length);
  shape.digits = value == 0 ? DecimalDigits{1, 0} : DigitsOfText(std::string_view(buffer, length));
  return shape;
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

}  // namespace zvdump
