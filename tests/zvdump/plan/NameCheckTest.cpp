/*
 * Runs CheckName over sound and faulty names and compares the NameFault it returns, at first with
 * the name alone and then with a predicate that says whether a text fits the script's code page.
 * The rows sit on both sides of the 64-character limit, in one-byte and two-byte letters, so a
 * count of bytes would fail them. DescribeNameFault is then held to a different phrase for each
 * fault.
 */
#include "zvdump/plan/NameCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace zvdump {
namespace {

std::string Repeat(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

TEST(NameCheckTest, FindsTheNamesMySqlRefuses) {
  static const struct {
    // A std::string, not a char pointer, because the row with a NUL carries its length of 3; read
    // as a C string it would be the sound name a.
    std::string name;
    NameFault fault;
  } kRows[] = {
      {"customers", NameFault::kNone},
      {"order lines", NameFault::kNone},
      {"select", NameFault::kNone},  // reserved words are fine between backquotes
      {"a`b", NameFault::kNone},
      {" leading", NameFault::kNone},
      {"caf\xc3\xa9", NameFault::kNone},
      {Repeat("\xc3\xa9", 64), NameFault::kNone},  // 64 characters, 128 bytes
      {Repeat("a", 64), NameFault::kNone},
      {"", NameFault::kEmpty},
      {Repeat("\xc3\xa9", 65), NameFault::kTooLong},
      {Repeat("a", 65), NameFault::kTooLong},
      {"trailing ", NameFault::kTrailingBlank},
      {"smile\xf0\x9f\x98\x80", NameFault::kBeyondBmp},
      {std::string("a\0b", 3), NameFault::kNul},
      {"\xff", NameFault::kInvalidUtf8},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    EXPECT_EQ(CheckName(row.name), row.fault);
  }
}

TEST(NameCheckTest, NamesMustSurviveTheScriptsCodePage) {
  const auto noEuro = [](std::string_view text) { return text.find("\xe2\x82\xac") == text.npos; };
  EXPECT_EQ(CheckName("price \xe2\x82\xac", noEuro), NameFault::kNotInScriptPage);
  EXPECT_EQ(CheckName("caf\xc3\xa9", noEuro), NameFault::kNone);
  // ASCII passes every page; the predicate is not even asked.
  EXPECT_EQ(CheckName("plain", [](std::string_view) { return false; }), NameFault::kNone);
}

TEST(NameCheckTest, EveryFaultHasItsOwnPhrase) {
  const NameFault faults[] = {
      NameFault::kEmpty, NameFault::kTooLong,     NameFault::kTrailingBlank,  NameFault::kBeyondBmp,
      NameFault::kNul,   NameFault::kInvalidUtf8, NameFault::kNotInScriptPage};
  for (size_t i = 0; i < std::size(faults); ++i) {
    // j stops short of i, so no fault meets itself.
    for (size_t j = 0; j < i; ++j) {
      EXPECT_NE(DescribeNameFault(faults[i]), DescribeNameFault(faults[j]));
    }
  }
}

}  // namespace
}  // namespace zvdump
