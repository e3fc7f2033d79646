/*
 * Checks the UTF-8 helpers: the scan that validates and measures a text, the cut to a number of
 * characters, case mapping and comparison, and the escaping of control characters. Fixed tables
 * cover the single cases. Where a faster way through the code may exist, the tests compare it with
 * a slower reference: long scans with the sum of their pieces, ASCII case with the UTF-16
 * functions of zv.
 */
#include "zvdump/text/Utf8Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/ZVString.h"

namespace zvdump {
namespace {

TEST(Utf8TextTest, ScanJudgesTextAsUtf8mb4Does) {
  static const struct {
    // A std::string and not a char pointer, so that a row can hold a NUL: built with an explicit
    // length, "a\0b" keeps its three bytes.
    std::string text;
    bool valid;
    bool nul;
    // For an invalid text this and maxCodePoint cover what came before the fault: "ab" followed by
    // a cut sequence gives 2 and 'b'.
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

// Long texts are judged in blocks: a NUL, a high ASCII byte or a sequence
// anywhere in them counts as it does alone.
TEST(Utf8TextTest, LongTextsScanAsTheirPiecesDo) {
  // Each piece is one whole character or, as "\xff", a byte that is invalid anywhere. No two can
  // merge into another sequence, so the results of the pieces add up to that of the whole text.
  static const std::string kPieces[] = {
      "a",   "Z", std::string(1, '\0'), "\x7f", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80",
      "\xff"};
  // A fixed seed gives the same texts on each run. The generator wraps in 32 bits, and its upper
  // half is used because the low bits of such a generator repeat quickly.
  uint32_t seed = 7;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    Utf8Scan expected;
    // From 0 to 79 pieces, so the empty text can occur as well.
    const int count = static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 80;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245 + 12345;
      const uint32_t pick = (seed >> 16) % 100;
      // Mostly letters, so that whole blocks of ASCII occur.
      const std::string& piece = kPieces[pick < 85 ? pick % 2 : 2 + pick % 6];
      text += piece;
      const Utf8Scan alone = ScanUtf8(piece);
      // The first bad piece settles the verdict. The text still grows after it, so that a fault is
      // also met in the middle of a long text.
      if (!expected.valid) continue;
      expected.valid = alone.valid;
      expected.hasNul = expected.hasNul || alone.hasNul;
      expected.chars += alone.chars;
      expected.maxCodePoint = std::max(expected.maxCodePoint, alone.maxCodePoint);
    }
    const Utf8Scan scan = ScanUtf8(text);
    SCOPED_TRACE("round " + std::to_string(round));
    // Stops the whole test at the first wrong verdict. The counts below are compared for valid
    // texts alone.
    ASSERT_EQ(scan.valid, expected.valid);
    if (!expected.valid) continue;
    EXPECT_EQ(scan.hasNul, expected.hasNul);
    EXPECT_EQ(scan.chars, expected.chars);
    EXPECT_EQ(scan.maxCodePoint, expected.maxCodePoint);
  }
}

// The limit counts characters, not bytes: two characters of the first text take three bytes. A
// limit beyond the end gives the whole text.
TEST(Utf8TextTest, PrefixNeverCutsASequence) {
  EXPECT_EQ(PrefixChars("h\xc3\xa9llo", 2), "h\xc3\xa9");
  EXPECT_EQ(PrefixChars("\xf0\x9f\x98\x80x", 1), "\xf0\x9f\x98\x80");
  EXPECT_EQ(PrefixChars("abc", 5), "abc");
  EXPECT_EQ(PrefixChars("abc", 0), "");
}

TEST(Utf8TextTest, CaseGoesBeyondAscii) {
  EXPECT_EQ(UpperUtf8("decimal(10,2)"), "DECIMAL(10,2)");
  EXPECT_EQ(LowerUtf8("\xc3\x89T\xc3\x89"), "\xc3\xa9t\xc3\xa9");
  EXPECT_TRUE(EqualsNoCaseUtf8("\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89"));
  // Case is ignored but accents are not.
  EXPECT_FALSE(EqualsNoCaseUtf8("e", "\xc3\xa9"));
}

// ASCII text takes a shorter way; it must map case just as the wide one
// does, every byte and every pairing with text that is not ASCII alike.
TEST(Utf8TextTest, AsciiCaseIsTheWideCase) {
  // All 128 ASCII bytes, the NUL among them, which stays inside because the string is grown byte
  // by byte.
  std::string every;
  for (int c = 0; c < 0x80; ++c) every += static_cast<char>(c);
  EXPECT_EQ(LowerUtf8(every), zv::Utf16ToUtf8(zv::ToLower(zv::Utf8ToUtf16(every))));
  EXPECT_EQ(UpperUtf8(every), zv::Utf16ToUtf8(zv::ToUpper(zv::Utf8ToUtf16(every))));
  // U+0130 and the Kelvin sign U+212A are not ASCII but have i and k as simple lower case, so they
  // may match ASCII names. '@' and '[' are the neighbours of 'A' and 'Z', where a range check
  // could slip. The Kelvin literal is split because the 'e' after it would be read as a hex digit.
  const char* const kNames[] = {"PRIMARY",
                                "primary",
                                "Primary",
                                "PRIMAR",
                                "PRIMARYx",
                                "PR\xc4\xb0MARY",
                                "\xe2\x84\xaa"
                                "ey",
                                "key",
                                "KEY",
                                "",
                                "t_1",
                                "T_1",
                                "a@b",
                                "A[B"};
  // Runs each pair in both orders and each name with itself, so a comparison that treats its two
  // sides differently is noticed.
  for (const char* a : kNames) {
    for (const char* b : kNames) {
      SCOPED_TRACE(std::string(a) + " / " + b);
      EXPECT_EQ(EqualsNoCaseUtf8(a, b), zv::EqualsNoCase(zv::Utf8ToUtf16(a), zv::Utf8ToUtf16(b)));
    }
  }
}

TEST(Utf8TextTest, ControlCharactersAreShownEscaped) {
  static const struct {
    std::string text;
    std::string shown;
  } kRows[] = {
      {"plain 'name' \\ x", "plain 'name' \\ x"},
      {"red\x1b[31m", "red\\x1b[31m"},
      {"two\nlines\r\t", "two\\x0alines\\x0d\\x09"},
      {"del\x7f", "del\\x7f"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"c1 \xc2\x9b", "c1 \\u009b"},       // CSI as a character
      {"raw \x9b\xff", "raw \\x9b\\xff"},  // bytes that are not UTF-8
      {"cut \xe2\x82", "cut \\xe2\\x82"},  // a sequence cut short
      {"\xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x98", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x98"},  // kept
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(Printable(row.text), row.shown);
    // Holds because a backslash is left as it is; doubling it would make the text grow with each
    // pass.
    EXPECT_EQ(Printable(row.shown), row.shown);  // shown once, stays shown
  }
}

}  // namespace
}  // namespace zvdump
