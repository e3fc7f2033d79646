// Code page conversion: the Windows-1252 table, UTF-8, surrogates, names, environment.
#include "platform/ZVCodePage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

using zv::AnsiCodePage;

// Puts back the code page a test changed.
class ZVCodePageTest : public testing::Test {
 protected:
  // The code page is one setting for the whole process, so a test that left it changed would alter
  // the results of later ones.
  void TearDown() override { zv::SetAnsiCodePage(m_saved); }

 private:
  // Read when the fixture is built, before the test body can change anything.
  AnsiCodePage m_saved = zv::GetAnsiCodePage();
};

std::string Convert(std::u16string_view text, AnsiCodePage page) {
  std::string out;
  zv::AppendAnsiText(out, text, page);
  return out;
}

TEST_F(ZVCodePageTest, ConvertsEachCharacterOrSubstitutesQuestionMark) {
  // In Windows-1252 byte 0x80 is the euro sign, so U+0080 has no byte left and becomes a question
  // mark, while U+0081 keeps 0x81 because the set assigns nothing there. A surrogate pair is one
  // character and gives one question mark; a lone surrogate gives one under UTF-8 as well. The
  // UTF-8 text of the pair is split before b, or the hex escape would swallow that letter.
  static const struct {
    const char* label;
    std::u16string text;
    std::string cp1252;
    std::string utf8;
  } kRows[] = {
      {"empty", u"", "", ""},
      {"ascii", u"USE `shop`;\r\n", "USE `shop`;\r\n", "USE `shop`;\r\n"},
      {"zero unit", std::u16string(u"a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
      {"latin-1", u"caf\u00e9 \u00a0\u00ff", "caf\xe9 \xa0\xff", "caf\xc3\xa9 \xc2\xa0\xc3\xbf"},
      {"windows-1252 extras", u"\u20ac\u2122\u0178\u201a", "\x80\x99\x9f\x82",
       "\xe2\x82\xac\xe2\x84\xa2\xc5\xb8\xe2\x80\x9a"},
      {"unassigned bytes keep their controls", u"\u0081\u009d", "\x81\x9d", "\xc2\x81\xc2\x9d"},
      {"control the set replaced", u"\u0080", "?", "\xc2\x80"},
      {"cyrillic", u"\u0416x", "?x", "\xd0\x96x"},
      {"two and three byte limits", u"\u07ff\u0800\uffff", "???",
       "\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      {"surrogate pair is one character", u"a\U0001F600b", "a?b",
       "a\xf0\x9f\x98\x80"
       "b"},
      {"lone high surrogate at the end", std::u16string{u'a', 0xD83D}, "a?", "a?"},
      {"lone low surrogate", std::u16string{0xDE00, u'x'}, "?x", "?x"},
      {"high surrogate before a letter", std::u16string{0xD83D, u'a'}, "?a", "?a"},
      {"high surrogate before a pair", std::u16string{0xD83D, 0xD83D, 0xDE00}, "??",
       "?\xf0\x9f\x98\x80"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Convert(row.text, AnsiCodePage::kWindows1252), row.cp1252);
    EXPECT_EQ(Convert(row.text, AnsiCodePage::kUtf8), row.utf8);
  }
}

// Every byte of the set is the image of exactly one UTF-16 unit (the "?"
// byte of U+003F included), so no two characters collapse into one byte.
TEST_F(ZVCodePageTest, Windows1252MapsOneUnitToEachByte) {
  std::array<int, 256> hits{};
  for (unsigned u = 0; u < 0x10000; ++u) {
    const std::u16string unit(1, static_cast<char16_t>(u));
    const std::string bytes = Convert(unit, AnsiCodePage::kWindows1252);
    ASSERT_EQ(bytes.size(), 1u) << u;
    // A question mark from any unit but U+003F is a substitution and is not counted; without this
    // test byte 0x3F would collect tens of thousands of hits.
    if (bytes[0] != '?' || u == u'?') ++hits[static_cast<unsigned char>(bytes[0])];
  }
  for (unsigned b = 0; b < 256; ++b) EXPECT_EQ(hits[b], 1) << "byte " << b;
}

// Runs of ASCII are narrowed a block at a time; a character that needs more
// anywhere in a long text, a pair across two blocks too, comes out the same.
TEST_F(ZVCodePageTest, LongTextConvertsTheSameAtEveryPosition) {
  static const struct {
    const char* label;
    std::u16string unit;
    std::string cp1252;
    std::string utf8;
  } kSpecials[] = {
      {"latin-1", u"\u00e9", "\xe9", "\xc3\xa9"},
      {"euro", u"\u20ac", "\x80", "\xe2\x82\xac"},
      {"surrogate pair", u"\U0001F600", "?", "\xf0\x9f\x98\x80"},
      {"lone high surrogate", std::u16string{0xD83D}, "?", "?"},
      {"control", u"\u0080", "?", "\xc2\x80"},
  };
  for (const auto& special : kSpecials) {
    // At 0 the special character stands before the text, at 40 after its last character; the steps
    // between cover each place inside or across a block.
    for (std::size_t at = 0; at <= 40; ++at) {
      SCOPED_TRACE(std::string(special.label) + " at " + std::to_string(at));
      std::u16string text;
      std::string ascii;
      for (std::size_t i = 0; i < 40; ++i) {
        // Steps through the printable range from ! to ~: i = 0 gives !, 1 gives (, and 14 wraps
        // round to %. The 40 characters all differ, so a lost or repeated one shows.
        text.push_back(static_cast<char16_t>(u'!' + i * 7 % 94));
        ascii.push_back(static_cast<char>('!' + i * 7 % 94));
      }
      text.insert(at, special.unit);
      const std::string head = ascii.substr(0, at);
      const std::string tail = ascii.substr(at);
      EXPECT_EQ(Convert(text, AnsiCodePage::kWindows1252), head + special.cp1252 + tail);
      EXPECT_EQ(Convert(text, AnsiCodePage::kUtf8), head + special.utf8 + tail);
    }
  }
}

TEST_F(ZVCodePageTest, AppendsToAReusedBufferWithoutGrowingIt) {
  std::string buffer = "head:";
  // Room for all that follows, so an unchanged data pointer proves that the text was appended in
  // place.
  buffer.reserve(256);
  const char* storage = buffer.data();
  zv::AppendAnsiText(buffer, u"caf\u00e9", AnsiCodePage::kWindows1252);
  zv::AppendAnsiText(buffer, u"\u00e9", AnsiCodePage::kUtf8);
  EXPECT_EQ(buffer, "head:caf\xe9\xc3\xa9");
  EXPECT_EQ(buffer.data(), storage);
}

TEST_F(ZVCodePageTest, NamesSelectTheCodePage) {
  // A known name returns 1 and sets the page. Names are not trimmed: utf8 with a trailing space is
  // unknown.
  static const struct {
    const char* name;
    int known;
    AnsiCodePage page;
  } kRows[] = {
      {"cp1252", 1, AnsiCodePage::kWindows1252}, {"Windows-1252", 1, AnsiCodePage::kWindows1252},
      {"1252", 1, AnsiCodePage::kWindows1252},   {"UTF8", 1, AnsiCodePage::kUtf8},
      {"utf-8", 1, AnsiCodePage::kUtf8},         {"65001", 1, AnsiCodePage::kUtf8},
      {"latin9", 0, AnsiCodePage::kWindows1252}, {"", 0, AnsiCodePage::kWindows1252},
      {"utf8 ", 0, AnsiCodePage::kWindows1252},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    // Starting each row from Windows-1252 keeps the rows independent: an unknown name must leave
    // the page alone, and after a UTF-8 row that page would still be in force.
    zv::SetAnsiCodePage(AnsiCodePage::kWindows1252);
    EXPECT_EQ(zv::SetAnsiCodePageByName(row.name), row.known);
    EXPECT_EQ(zv::GetAnsiCodePage(), row.page);
  }
}

TEST_F(ZVCodePageTest, SettingAppliesToTheProcessWideConversion) {
  zv::SetAnsiCodePage(AnsiCodePage::kWindows1252);
  EXPECT_EQ(zv::ToAnsiText(u"\u0416\u00e9"), "?\xe9");
  zv::SetAnsiCodePage(AnsiCodePage::kUtf8);
  EXPECT_EQ(zv::ToAnsiText(u"\u0416\u00e9"), "\xd0\x96\xc3\xa9");
}

// Run once as it is and once more by CTest with ZV_ANSI_CODEPAGE set (see
// CMakeLists.txt): the page in force before any setter call follows it.
TEST(ZVCodePageEnvironmentTest, StartsWithThePageTheEnvironmentNames) {
  const char* name = std::getenv("ZV_ANSI_CODEPAGE");
  // getenv gives null for an unset variable, which must not reach the string.
  const std::string wanted = name ? name : "";
  const AnsiCodePage expected = wanted == "utf8" ? AnsiCodePage::kUtf8 : AnsiCodePage::kWindows1252;
  // This plain test has no fixture and depends on the others putting the page back if they run
  // first in the same process.
  EXPECT_EQ(zv::GetAnsiCodePage(), expected) << "ZV_ANSI_CODEPAGE=" << wanted;
  EXPECT_EQ(zv::ToAnsiText(u"\u0416"), expected == AnsiCodePage::kUtf8 ? "\xd0\x96" : "?");
}

}  // namespace
