// What MySQL accepts of a column: the ranges of a type's length, scale and
// values, and the defaults it takes for each type, as a strict server judges
// them; and how default texts are read by the column's data kind.
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLKeywords.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLTypeText.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "platform/ZVDateTime.h"
#include "platform/ZVString.h"

namespace {

using zv::KeywordProperties;
using zv::NumberRule;

bool IsBlank(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The trailing blanks MySQL drops from CHAR values, ENUM values and the
// members of an ENUM or SET type before it compares or measures them.
std::u16string_view TrimTrailingSpaces(std::u16string_view text) {
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// |value| rounded to `scale` decimals fits `width` digits in all.
bool FitsDigits(long double value, int width, int scale) {
  const long double scaled = std::round(std::fabs(value) * std::pow(10.0L, scale));
  return scaled < std::pow(10.0L, width);
}

// The value of a bit or hexadecimal literal (b'101' or B'101', x'1F' or
// X'1F', 0b101, 0x1F: MySQL takes no 0B or 0X) of at most 64 bits, as MySQL
// reads it in a number's place.
std::optional<unsigned long long> ReadBitOrHexLiteral(std::u16string_view text) {
  int radix = 0;
  std::u16string_view digits;
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
  if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'b' || text[1] == u'x')) {
    radix = text[1] == u'b' ? 2 : 16;
    digits = text.substr(2);
  } else if (text.size() >= 3 && (lower(text[0]) == u'b' || lower(text[0]) == u'x') &&
             text[1] == u'\'' && text.back() == u'\'') {
    radix = lower(text[0]) == u'b' ? 2 : 16;
    digits = text.substr(2, text.size() - 3);
  }
  if (radix == 0 || digits.empty()) return std::nullopt;
  unsigned long long value = 0;
  for (char16_t c : digits) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (lower(c) >= u'a' && lower(c) <= u'f') digit = lower(c) - u'a' + 10;
    if (digit < 0 || digit >= radix) return std::nullopt;
    const auto d = static_cast<unsigned long long>(digit);
    if (value > (ULLONG_MAX - d) / static_cast<unsigned>(radix)) return std::nullopt;
    value = value * static_cast<unsigned>(radix) + d;
  }
  return value;
}

bool IsMember(const std::vector<std::u16string>& values, std::u16string_view text) {
  for (const std::u16string& value : values) {
    if (zv::EqualsNoCase(TrimTrailingSpaces(value), text)) return true;
  }
  return false;
}

}  // namespace

bool CZVMySQLDumpFieldInfo::TypeIsAccepted() const {
  const KeywordProperties* entry = zv::FindKeyword(SQLType);
  if (!entry) return true;  // a type of its own: MySQL is the judge
  if (HaveLength()) {
    const bool floatWidth = WritesScale() && entry->numberRule == NumberRule::kFloat;
    const int maxLength = floatWidth ? zv::kLargestWidth : entry->maxLength;
    if (SQLLength < 0 || SQLLength > maxLength) return false;
  }
  if (WritesScale() && (SQLScale < 0 || SQLScale > zv::kLargestScale || SQLScale > SQLLength)) {
    return false;
  }
  if (HaveValue()) {
    const auto values = zv::ReadValueList(SQLTypeValues);
    if (!values) return false;
    // A comma would split a SET member in two.
    if (zv::EqualsNoCase(SQLType, u"SET")) {
      for (const std::u16string& value : *values) {
        if (zv::Contains(value, u",")) return false;
      }
    }
  }
  return true;
}

bool CZVMySQLDumpFieldInfo::DefaultIsAccepted() const {
  if (!HaveDefault() || Default.IsNULL()) return true;
  const char16_t* text = Default.GetWideString();
  if (!text) return true;
  switch (GetDataType()) {
    case zv::kDataTypeNumber:
    case zv::kDataTypeBoolean:
      return NumberDefaultIsAccepted(text);
    case zv::kDataTypeText:
      return TextDefaultIsAccepted(text);
    case zv::kDataTypeDateTime:
      return ReadsAsDateTime(text);
    default:
      return true;
  }
}

bool CZVMySQLDumpFieldInfo::NumberDefaultIsAccepted(std::u16string_view text) const {
  text = TrimBlanks(text);
  if (!zv::IsNumericLiteral(text)) return false;
  const long double value = zv::ReadNumericLiteral(text);
  if (!std::isfinite(value)) return false;
  const KeywordProperties* entry = zv::FindKeyword(SQLType);
  if (!entry) return true;
  const long double rounded = std::round(value);
  if (GetUnsigned() && rounded < 0) return false;
  switch (entry->numberRule) {
    case NumberRule::kInteger: {
      const int bits = 8 * entry->integerBytes;
      if (GetUnsigned()) return rounded <= std::ldexp(1.0L, bits) - 1;
      return rounded >= -std::ldexp(1.0L, bits - 1) && rounded <= std::ldexp(1.0L, bits - 1) - 1;
    }
    case NumberRule::kBit:
      return rounded >= 0 && rounded <= std::ldexp(1.0L, SQLLength > 0 ? SQLLength : 1) - 1;
    case NumberRule::kYear:
      return rounded == 0 || (rounded >= 1 && rounded <= 99) ||
             (rounded >= 1901 && rounded <= 2155);
    case NumberRule::kDecimal:
      // DECIMAL alone is DECIMAL(10,0).
      return FitsDigits(value, SQLLength > 0 ? SQLLength : 10, SQLScale) &&
             !(GetUnsigned() && value < 0);
    case NumberRule::kFloat:
      if (WritesScale()) return FitsDigits(value, SQLLength, SQLScale);
      return std::fabs(value) <= (SQLLength <= 24 ? FLT_MAX : DBL_MAX);
    case NumberRule::kDouble:
      if (WritesScale()) return FitsDigits(value, SQLLength, SQLScale);
      return std::fabs(value) <= DBL_MAX;
    case NumberRule::kNone:
      break;
  }
  return true;
}

bool CZVMySQLDumpFieldInfo::TextDefaultIsAccepted(std::u16string_view text) const {
  if (HaveValue()) {
    const auto values = zv::ReadValueList(SQLTypeValues);
    if (!values) return true;  // the type itself is refused (TypeIsAccepted)
    if (!zv::EqualsNoCase(SQLType, u"SET")) return IsMember(*values, TrimTrailingSpaces(text));
    // A SET default is a comma-separated list of members, possibly empty,
    // each as it stands.
    for (size_t start = 0; start <= text.size();) {
      size_t comma = text.find(u',', start);
      if (comma == std::u16string_view::npos) comma = text.size();
      const std::u16string_view member = text.substr(start, comma - start);
      if (!(text.empty() || IsMember(*values, member))) return false;
      start = comma + 1;
    }
    return true;
  }
  // CHAR and VARCHAR lengths count characters; only CHAR drops the blanks
  // at the end of a value.
  if (HaveLength() && NeedLength()) {
    const bool fixed = zv::EqualsNoCase(SQLType, u"CHAR") || zv::EqualsNoCase(SQLType, u"NCHAR");
    const std::u16string_view kept = fixed ? TrimTrailingSpaces(text) : text;
    return zv::CountCharacters(kept) <= static_cast<size_t>(SQLLength);
  }
  return true;
}

bool CZVMySQLDumpFieldInfo::ReadsAsDateTime(std::u16string_view text) const {
  if (zv::EqualsNoCase(SQLType, u"TIME")) return zv::IsTimeText(text);
  return CZVDateTime::Parse(text).GetStatus() == CZVDateTime::kValid;
}

std::u16string CZVMySQLDumpFieldInfo::NumberDefaultText(std::u16string_view text) {
  text = TrimBlanks(text);
  // MySQL reads TRUE and FALSE as 1 and 0, and bit and hexadecimal literals
  // as their numbers; quoted, it refuses them all.
  if (zv::EqualsNoCase(text, u"TRUE")) return u"1";
  if (const auto literal = ReadBitOrHexLiteral(text)) {
    return zv::Widen(std::to_string(*literal));
  }
  if (zv::EqualsNoCase(text, u"FALSE") || zv::ParseDouble(text) == 0.0) return u"0";
  return std::u16string(text);
}
