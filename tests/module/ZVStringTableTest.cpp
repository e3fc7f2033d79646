// Parsing the string table text, and the table compiled into the library.
#include "ZVCoreMySQLDump/module/ZVStringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the parser of the string table text and the table built into the library. Each entry is a
// line with a decimal id, one separator and a text with backslash escapes. A good text yields
// entries that Find returns by id, and one bad line makes Parse fail and leaves the table empty.
// The last test parses the compiled-in text by the same route.
TEST(ZVStringTableTest, ReadsIdsTextsAndEscapes) {
  zv::StringTable table;
  // The input mixes a byte order mark, a comment, an empty line, both kinds of line end and a last
  // line without one. In 201 the file holds two backslashes and an n, which parse to one backslash
  // and an n, not to a line break.
  ASSERT_TRUE(
      table.Parse("\xEF\xBB\xBF# comment line\r\n"
                  "\n"
                  "101 Version text.\n"
                  "102 Error: %s\r\n"
                  "201 -- File name: %s\\\\n-- end\\\\n\n"
                  "300 a\\r\\nb\\tc\\\\d\n"
                  "301  leading blank, trailing blank \n"
                  "302\ttab separator\n"
                  "303\n"
                  "304 caf\xc3\xa9 \xe2\x82\xac"));
  static const struct {
    unsigned id;
    std::u16string text;
  } kRows[] = {
      {101, u"Version text."},
      {102, u"Error: %s"},
      {201, u"-- File name: %s\\n-- end\\n"},
      {300, u"a\r\nb\tc\\d"},
      {301, u" leading blank, trailing blank "},
      {302, u"tab separator"},
      {303, u""},
      {304, u"caf\u00e9 \u20ac"},
  };
  // The comment and the empty line add no entries. Id 303 counts although its text is empty, so
  // Find returns a string for it and not null.
  EXPECT_EQ(table.Size(), std::size(kRows));
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.id);
    const std::u16string* text = table.Find(row.id);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, row.text);
  }
  EXPECT_EQ(table.Find(999), nullptr);
}

TEST(ZVStringTableTest, RejectsMalformedTextWhole) {
  // The id 4294967296 is one more than 32 bits can hold. The bytes C0 AF are a two-byte form of
  // the slash, which UTF-8 forbids, and C3 before a line end lacks its second byte.
  static const struct {
    const char* label;
    std::string text;
  } kRows[] = {
      {"no id", "101 ok\nhello\n"},      {"id glued to text", "101ok\n"},
      {"unknown escape", "101 a\\x\n"},  {"backslash at the end", "101 a\\\n"},
      {"repeated id", "101 a\n101 b\n"}, {"id too large", "4294967296 a\n"},
      {"bad utf-8", "101 caf\xc3\n"},    {"overlong utf-8", "101 \xc0\xaf\n"},
      {"indented id", " 101 a\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    zv::StringTable table;
    EXPECT_FALSE(table.Parse(row.text));
    // In the rows that begin with a good line, that entry must be gone as well.
    EXPECT_EQ(table.Size(), 0u);
  }
}

TEST(ZVStringTableTest, CompiledInTableHasEveryText) {
  zv::StringTable table;
  ASSERT_TRUE(table.Parse(zv::CompiledStringTableText()));
  for (unsigned id = 101; id <= 137; ++id) {
    SCOPED_TRACE(id);
    ASSERT_NE(table.Find(id), nullptr);
    EXPECT_FALSE(table.Find(id)->empty());
  }
  for (unsigned id : {201u, 210u, 211u, 300u}) EXPECT_NE(table.Find(id), nullptr) << id;
  // Ids 101 to 137 make 37 entries, and 201, 210, 211 and 300 bring them to 41. A text added to
  // the table needs this count raised.
  EXPECT_EQ(table.Size(), 41u);
}

}  // namespace
