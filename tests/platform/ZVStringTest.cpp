/*
 * Pins down the text helpers with literal inputs and results: conversion between UTF-8 and UTF-16,
 * number parsing and saturation, hex text, formatting, case, trimming and replacing. The tests
 * share no state, and the table-driven ones name the failing row through SCOPED_TRACE.
 */
#include "platform/ZVString.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ZVStringTest, Utf8RoundTripKeepsAstralCharacters) {
  static const struct {
    const char* label;
    std::string utf8;
    std::u16string utf16;
  } kRows[] = {
      {"ascii", "abc", u"abc"},
      {"two bytes", "\xc3\xa9", u"\u00e9"},
      {"three bytes", "\xe2\x82\xac", u"\u20ac"},
      {"emoji", "\xf0\x9f\x98\x80", u"\U0001F600"},
      {"empty", "", u""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(zv::Utf8ToUtf16(row.utf8), row.utf16);
    EXPECT_EQ(zv::Utf16ToUtf8(row.utf16), row.utf8);
  }
}

TEST(ZVStringTest, MalformedUtf8BecomesReplacementCharacter) {
  // A lead byte with nothing after it; the next line has the reverse, a continuation byte without
  // a lead.
  EXPECT_EQ(zv::Utf8ToUtf16("a\xc3"), u"a\ufffd");
  EXPECT_EQ(zv::Utf8ToUtf16("\x80z"), u"\ufffdz");
  EXPECT_EQ(zv::Utf8ToUtf16("\xc0\xaf"), u"\ufffd\ufffd");  // overlong
  // Half a surrogate pair has no UTF-8 form and comes out as U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(zv::Utf16ToUtf8(std::u16string(1, 0xd800)), "\xef\xbf\xbd");
}

TEST(ZVStringTest, NumbersFollowTheCLibraryRule) {
  EXPECT_EQ(zv::ParseLong(u"  -42abc"), -42);
  EXPECT_EQ(zv::ParseLong(u"abc"), 0);
  EXPECT_EQ(zv::ParseLong(u"+7"), 7);
  EXPECT_EQ(zv::ParseLong(std::string_view("123 ")), 123);
  EXPECT_DOUBLE_EQ(zv::ParseDouble(u" 1.50e2x"), 150.0);
  EXPECT_DOUBLE_EQ(zv::ParseDouble(u"abc"), 0.0);
  // The smallest value is written as a subtraction because 9223372036854775808 alone does not fit
  // a long long.
  EXPECT_EQ(zv::FromInt(-9223372036854775807LL - 1), u"-9223372036854775808");
}

// Beyond the range the result saturates in the direction of the sign, as
// strtol does; the limits themselves still read exactly.
TEST(ZVStringTest, IntegersSaturateBeyondTheirRange) {
  // The values need a 64-bit long. 4294967297 is 2^32 + 1, so plain narrowing to int would give 1
  // instead of INT_MAX; 18446744073709551617 does the same to a 64-bit type.
  static const struct {
    std::u16string_view text;
    long asLong;
    int asInt;
  } kRows[] = {
      {u"4294967297", 4294967297L, INT_MAX},
      {u"2147483647", 2147483647L, INT_MAX},
      {u"2147483648", 2147483648L, INT_MAX},
      {u"-2147483648", -2147483648L, INT_MIN},
      {u"-2147483649", -2147483649L, INT_MIN},
      {u"9223372036854775807", LONG_MAX, INT_MAX},
      {u"9223372036854775808", LONG_MAX, INT_MAX},
      {u"-9223372036854775808", LONG_MIN, INT_MIN},
      {u" -99999999999999999999999x", LONG_MIN, INT_MIN},
      {u"+18446744073709551617", LONG_MAX, INT_MAX},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(zv::Utf16ToUtf8(row.text));
    EXPECT_EQ(zv::ParseLong(row.text), row.asLong);
    EXPECT_EQ(zv::ParseLong(zv::Utf16ToUtf8(row.text)), row.asLong);
    EXPECT_EQ(zv::ParseInt(row.text), row.asInt);
  }
}

TEST(ZVStringTest, HexTextReadsBackAndRefusesWhatIsNone) {
  // The length is given because the first byte is zero and would end a C string. The blank ends
  // the \xff escape; without it the `a` would be read as another hex digit.
  const std::string bytes("\x00\x7f\x80\xff a", 6);
  EXPECT_EQ(zv::ToHex(bytes.data(), bytes.size()), u"007F80FF2061");
  std::string back = "junk";
  EXPECT_TRUE(zv::ReadHex(u"007f80FF2061", back));
  EXPECT_EQ(back, bytes);
  EXPECT_TRUE(zv::ReadHex(u"", back));
  EXPECT_EQ(back, "");
  // In turn an odd length, a letter past F, a blank within an even length, and full-width digits.
  // `back` starts as junk to show that a refusal empties it.
  for (std::u16string_view bad : {u"0", u"0g", u"00 1", u"\uff10\uff10"}) {
    back = "junk";
    EXPECT_FALSE(zv::ReadHex(bad, back));
    EXPECT_EQ(back, "");
  }
}

TEST(ZVStringTest, FormatFillsTextAndNumbersInOrder) {
  EXPECT_EQ(zv::Format(u"USE `%s`;", {u"shop"}), u"USE `shop`;");
  EXPECT_EQ(zv::Format(u"%s(%d,%d) %ld%%", {u"DECIMAL", 10, 2, 5L}), u"DECIMAL(10,2) 5%");
  EXPECT_EQ(zv::Format(u"Table%d", {3}), u"Table3");
  // A placeholder without an argument becomes empty text, while one of an unknown kind stays as
  // written.
  EXPECT_EQ(zv::Format(u"%s and %s", {u"one"}), u"one and ");
  EXPECT_EQ(zv::Format(u"%x", {}), u"%x");
}

TEST(ZVStringTest, CaseTrimAndReplace) {
  EXPECT_EQ(zv::ToLower(u"OrderLines \u00c9"), u"orderlines \u00e9");
  EXPECT_EQ(zv::ToUpper(u"auto_increment"), u"AUTO_INCREMENT");
  EXPECT_TRUE(zv::EqualsNoCase(u"Customers", u"CUSTOMERS"));
  EXPECT_FALSE(zv::EqualsNoCase(u"Customer", u"CUSTOMERS"));
  EXPECT_EQ(zv::TrimRight(u"a b  \r\n"), u"a b");
  EXPECT_EQ(zv::ReplaceAll(u"a\\nb\\n", u"\\n", u"\r\n"), u"a\r\nb\r\n");
  // Text just put in must not be searched again: three letters become six, and a rescan would
  // never end.
  EXPECT_EQ(zv::ReplaceAll(u"aaa", u"a", u"aa"), u"aaaaaa");
  EXPECT_TRUE(zv::ContainsAnyOf(u"a/b", u"|/"));
  EXPECT_FALSE(zv::ContainsAnyOf(u"ab", u""));
}

}  // namespace
