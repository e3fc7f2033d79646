/*
 * Checks how numbers and texts become literals of the script: the digits of integers and reals,
 * the form a cell takes for its column's kind, and the size of a literal in bytes. Reals get the
 * most care: their text must read back to the same bits, and the shape computed for them must
 * agree with the text written. A second way of counting digits, ScientificDigits, serves as the
 * reference there.
 */
#include "zvdump/text/ValueText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <regex>
#include <vector>

namespace zvdump {
namespace {

// Compares the bytes because == takes 0.0 and -0.0 for equal and would let a lost sign pass.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The numeric literal the script may write unquoted: sign, digits, an
// optional fraction and an optional exponent.
bool IsNumericLiteral(const std::string& text) {
  // Refuses ".5", "5.", "+1", "inf" and a capital E. The expression is compiled once, as the
  // helper runs for each value and form.
  static const std::regex kLiteral(R"(-?[0-9]+(\.[0-9]+)?(e[+-]?[0-9]+)?)");
  return std::regex_match(text, kLiteral);
}

TEST(ValueTextTest, IntegersAtTheEndsOfTheirRange) {
  // The magnitude of the minimum does not fit in int64_t, so code that negates before it prints
  // would fail here.
  EXPECT_EQ(IntegerText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(IntegerText(std::numeric_limits<int64_t>::max()), "9223372036854775807");
  EXPECT_EQ(IntegerText(0), "0");
  EXPECT_EQ(IntegerText(-1), "-1");
}

TEST(ValueTextTest, RealsReadBackToTheSameBits) {
  static const double kValues[] = {
      0.1,
      1.0 / 3,
      -2.5,
      DBL_MAX,
      -DBL_MAX,
      DBL_MIN,
      -DBL_MIN,
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      1e300,
      1e-300,
      9007199254740993.0,  // 2^53 + 1 rounds to 2^53
      123456789012345678.0,
      0.0,
      std::nextafter(1.0, 2.0),
      4.35,
  };
  for (double value : kValues) {
    // Both forms must read back exactly; the fixed one differs by having no exponent, so DBL_MAX
    // takes 309 digits there.
    for (bool fixed : {false, true}) {
      SCOPED_TRACE(testing::Message() << value << (fixed ? " fixed" : ""));
      const std::optional<std::string> text = RealText(value, fixed);
      ASSERT_TRUE(text.has_value());
      EXPECT_TRUE(SameBits(std::strtod(text->c_str(), nullptr), value)) << *text;
      EXPECT_TRUE(IsNumericLiteral(*text)) << *text;
      if (fixed) {
        EXPECT_EQ(text->find('e'), std::string::npos) << *text;
      }
    }
  }
}

TEST(ValueTextTest, RealsTakeTheirShortestForm) {
  static const struct {
    double value;
    const char* text;
    // Null where the fixed form would run to hundreds of digits and is not compared.
    const char* fixed;
  } kRows[] = {
      {0.1, "0.1", "0.1"},         {100, "100", "100"},
      {1.5, "1.5", "1.5"},         {1e300, "1e+300", nullptr},
      {5e-324, "5e-324", nullptr}, {1e-7, "1e-07", "0.0000001"},
      {-0.25, "-0.25", "-0.25"},   {1.7976931348623157e308, "1.7976931348623157e+308", nullptr},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    // RealText returns an optional, so this fails on a missing text as well as on a different one.
    EXPECT_EQ(RealText(row.value), row.text);
    if (row.fixed) {
      EXPECT_EQ(RealText(row.value, true), row.fixed);
    }
  }
}

TEST(ValueTextTest, NanAndInfinitiesHaveNoTextAndBecomeNull) {
  for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_FALSE(RealText(value).has_value());
    EXPECT_FALSE(RealText(value, true).has_value());
    EXPECT_EQ(RealCellForm(value, ValueKind::kNumber), CellForm::kNull);
    // A text column makes no difference: a value without a text is written as NULL there too.
    EXPECT_EQ(RealCellForm(value, ValueKind::kText), CellForm::kNull);
  }
  EXPECT_EQ(RealCellForm(1.5, ValueKind::kDecimal), CellForm::kNumber);
}

// A zero before the point is not counted, so 0.5 has no integer digits, but the value 0 itself has
// one. 1.5e-7 is 0.00000015 and has 8 fraction digits; 0.1 + 0.2 is 0.30000000000000004 and has
// 17.
TEST(ValueTextTest, DigitsOfTheShortestForm) {
  static const struct {
    double value;
    int intDigits;
    int fracDigits;
  } kRows[] = {
      {0.5, 0, 1},    {12.34, 2, 2}, {1e20, 21, 0},      {0, 1, 0},
      {1.5e-7, 0, 8}, {-123, 3, 0},  {0.1 + 0.2, 0, 17},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.value);
    const DecimalDigits digits = ShortestDigits(row.value);
    EXPECT_EQ(digits.intDigits, row.intDigits);
    EXPECT_EQ(digits.fracDigits, row.fracDigits);
  }
}

// The digits as the scientific form tells them: significant digits and the
// exponent, independently of how the general form is read.
DecimalDigits ScientificDigits(double value) {
  // Catches -0.0 as well, which compares equal to 0.
  if (value == 0) return {1, 0};
  char buffer[64];
  // Without a precision, to_chars writes the fewest digits that read back exactly. It adds no
  // closing NUL, so the string is cut at the returned end.
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string text(buffer, end.ptr);
  const size_t e = text.find('e');
  int significant = 0;
  // Counts the digits before the 'e' and passes over the sign and the point.
  for (size_t i = 0; i < e; ++i) significant += text[i] >= '0' && text[i] <= '9';
  const int exponent = std::atoi(text.c_str() + e + 1);
  // For 1.5e-07 there are 2 significant digits and the exponent is -7, giving 0 integer digits and
  // 2 - 1 + 7 = 8 fraction digits. For 1e+20 the integer part has 21 digits and the negative
  // fraction count is raised to 0.
  return {exponent >= 0 ? exponent + 1 : 0, std::max(0, significant - 1 - exponent)};
}

TEST(ValueTextTest, TheShapeOfARealIsThatOfItsText) {
  // The standard fixes the output of this engine for a given seed, so a failing value comes back
  // on the next run.
  std::mt19937_64 bits(20240501);
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                100,
                                123000,
                                1e15,
                                1e16,
                                1e21,
                                1e22,
                                0.001234,
                                1e-5,
                                1e-7,
                                5e-324,
                                DBL_MAX,
                                -DBL_MIN,
                                0.1 + 0.2,
                                9007199254740993.0};
  // Random bit patterns reach all exponents, with NaN and infinities left out. The second value
  // divides a 44-bit integer by 1000, which gives short decimals up to about 1.76e10, a range the
  // raw patterns seldom hit.
  while (values.size() < 20000) {
    const uint64_t word = bits();
    double value;
    std::memcpy(&value, &word, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
    values.push_back(static_cast<double>(static_cast<int64_t>(word >> 20)) / 1000.0);
  }
  // One string serves all values, so anything left over from a longer text before it would show.
  std::string assigned = "a long text that the assignment replaces";
  for (double value : values) {
    SCOPED_TRACE(testing::Message() << value);
    const RealShape shape = ShortestShape(value);
    // The length covers the whole general form, with its sign, point and exponent.
    ASSERT_EQ(shape.chars, static_cast<int64_t>(RealText(value)->size()));
    const DecimalDigits digits = ScientificDigits(value);
    ASSERT_EQ(shape.digits.intDigits, digits.intDigits);
    ASSERT_EQ(shape.digits.fracDigits, digits.fracDigits);
    ASSERT_TRUE(AssignRealText(assigned, value, true));
    ASSERT_EQ(assigned, *RealText(value, true));
  }
  EXPECT_FALSE(AssignRealText(assigned, std::nan("")));
  // A refused value leaves the string empty, not with the number assigned before.
  EXPECT_EQ(assigned, "");
  AssignIntegerText(assigned, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(assigned, "-9223372036854775808");
}

TEST(ValueTextTest, NumbersAreQuotedOutsideNumericColumns) {
  EXPECT_EQ(NumberCellForm(ValueKind::kNumber), CellForm::kNumber);
  EXPECT_EQ(NumberCellForm(ValueKind::kDecimal), CellForm::kNumber);
  EXPECT_EQ(NumberCellForm(ValueKind::kText), CellForm::kText);
  EXPECT_EQ(NumberCellForm(ValueKind::kBinary), CellForm::kText);
}

TEST(ValueTextTest, TextsThatTheScriptWouldChangeAreWrittenAsBytes) {
  const ScriptPage utf8;
  // A script page that is not UTF-8. Its fits refuses just those texts that hold the euro sign.
  ScriptPage cp1252;
  cp1252.utf8 = false;
  // As if the page had the e with acute accent and nothing else beyond ASCII.
  cp1252.fits = [](std::string_view text) { return text.find("\xe2\x82\xac") == text.npos; };
  // The same accented text in a binary column is kText in a UTF-8 script but kBytes in the other,
  // while in a text column it stays kText in both. A NUL or invalid UTF-8 leads to kBytes even in
  // a UTF-8 script.
  static const struct {
    std::string text;
    ValueKind column;
    bool utf8Script;
    CellForm form;
  } kRows[] = {
      {"abc", ValueKind::kText, true, CellForm::kText},
      {"", ValueKind::kText, true, CellForm::kText},
      {std::string("a\0b", 3), ValueKind::kText, true, CellForm::kBytes},
      {"\xff\xfe", ValueKind::kText, true, CellForm::kBytes},
      {"caf\xc3\xa9", ValueKind::kBinary, true, CellForm::kText},
      {"caf\xc3\xa9", ValueKind::kText, false, CellForm::kText},
      {"caf\xc3\xa9", ValueKind::kBinary, false, CellForm::kBytes},
      {"\xe2\x82\xac 5", ValueKind::kText, false, CellForm::kBytes},
      {"abc", ValueKind::kBinary, false, CellForm::kText},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(TextCellForm(row.text, row.column, row.utf8Script ? utf8 : cp1252), row.form);
  }
}

TEST(ValueTextTest, LiteralSizes) {
  EXPECT_EQ(QuotedLiteralBytes("O'Neil"), 9);
  // Two quotes, eight characters and five escapes: for the backslash, CR, LF, 0x1a and the double
  // quote.
  EXPECT_EQ(QuotedLiteralBytes("a\\b\r\n\x1a\"c"), 2 + 8 + 5);
  EXPECT_EQ(QuotedLiteralBytes(""), 2);
  EXPECT_EQ(QuotedLiteralBytes(std::string(64, '\'')), 2 + 128);  // every lane escaped
  // Long texts are counted in blocks: every escape counts wherever it stands.
  for (size_t length : {15, 16, 17, 31, 32, 33, 100}) {
    // The lengths lie just below, at and just above 16 and 32, where a block ends and the rest is
    // counted apart.
    std::string text;
    int64_t escapes = 0;
    for (size_t i = 0; i < length; ++i) {
      // Ten bytes in turn, six of which need an escape; 0xe4 and the NUL count as one byte each.
      // Length 15 has 9 escapes and so takes 2 + 15 + 9 = 26 bytes.
      const char c = "ab'\\\"\n\r\x1a\xe4\x00"[i % 10];
      text.push_back(c);
      escapes += c == '\'' || c == '\\' || c == '"' || c == '\n' || c == '\r' || c == '\x1a';
    }
    EXPECT_EQ(QuotedLiteralBytes(text), 2 + static_cast<int64_t>(length) + escapes) << length;
  }
  EXPECT_EQ(HexLiteralBytes(0), 3);  // X''
  // Two bytes for the 0x and two for each byte of data; the empty value has a form of its own.
  EXPECT_EQ(HexLiteralBytes(3), 8);  // 0x000102
}

}  // namespace
}  // namespace zvdump
