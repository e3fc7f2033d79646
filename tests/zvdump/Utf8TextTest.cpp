/*
 * Pins the UTF-8 helpers: a scan that judges a text and measures it, a cut to a number of
 * characters, and case conversion and comparison beyond ASCII. Lengths are in code points, not
 * bytes.
 */
#include "zvdump/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace zvdump {
namespace {

TEST(Utf8TextTest, ScanJudgesTextAsUtf8mb4Does) {
  static const struct {
    // A std::string rather than a C string, which would end at the NUL that one row holds.
    std::string text;
    bool valid;
    bool nul;
    // The scan stops at the first bad sequence and keeps what it had counted: "ab" before a cut
    // sequence gives 2, with 'b' as the highest code point.
    int64_t chars;
    char32_t maxCodePoint;
  } kRows[] = {
      {"", true, false, 0, 0},
      {"abc", true, false, 3, 'c'},
      {"caf\xc3\xa9", true, false, 4, 0xe9},
      {"\xd0\xbf\xd1\x80\xd0\xb8", true, false, 3, 0x440},   // Cyrillic
      {"\xe4\xb8\xad\xe6\x96\x87", true, false, 2, 0x6587},  // CJK
      {"a\xf0\x9f\x98\x80", true, false, 2, 0x1f600},        // emoji
      {std::string("a\0b", 3), true, true, 3, 'b'},
      {"\xc0\x80", false, false, 0, 0},          // overlong NUL
      {"\xe0\x80\xaf", false, false, 0, 0},      // overlong slash
      {"\xed\xa0\x80", false, false, 0, 0},      // surrogate
      {"\xf4\x90\x80\x80", false, false, 0, 0},  // beyond U+10FFFF
      {"ab\xe2\x82", false, false, 2, 'b'},      // cut short
      {"\x80", false, false, 0, 0},              // stray continuation
      {"\xff", false, false, 0, 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    const Utf8Scan scan = ScanUtf8(row.text);
    EXPECT_EQ(scan.valid, row.valid);
    EXPECT_EQ(scan.hasNul, row.nul);
    EXPECT_EQ(scan.chars, row.chars);
    EXPECT_EQ(scan.maxCodePoint, row.maxCodePoint);
  }
}

TEST(Utf8TextTest, PrefixNeverCutsASequence) {
  // The two characters take three bytes; a cut after two bytes would split the second one.
  EXPECT_EQ(PrefixChars("h\xc3\xa9llo", 2), "h\xc3\xa9");
  EXPECT_EQ(PrefixChars("\xf0\x9f\x98\x80x", 1), "\xf0\x9f\x98\x80");
  EXPECT_EQ(PrefixChars("abc", 5), "abc");
  EXPECT_EQ(PrefixChars("abc", 0), "");
}

TEST(Utf8TextTest, CaseGoesBeyondAscii) {
  EXPECT_EQ(UpperUtf8("decimal(10,2)"), "DECIMAL(10,2)");
  EXPECT_EQ(LowerUtf8("\xc3\x89T\xc3\x89"), "\xc3\xa9t\xc3\xa9");
  EXPECT_TRUE(EqualsNoCaseUtf8("\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89"));
  // Only case is ignored, not accents.
  EXPECT_FALSE(EqualsNoCaseUtf8("e", "\xc3\xa9"));
}

}  // namespace
}  // namespace zvdump
