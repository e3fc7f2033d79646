#include "ZVCoreMySQLDump/writers/ZVSqlText.h"

#include <gtest/gtest.h>

namespace {

TEST(ZVSqlTextTest, NamesAreQuotedUnlessPlainAndSwitchedOff) {
  static const struct {
    std::u16string name;
    std::u16string quoted;    // quote-names on
    std::u16string unquoted;  // quote-names off
  } kRows[] = {
      {u"shop", u"`shop`", u"shop"},
      {u"a b", u"`a b`", u"`a b`"},
      {u"we`ird", u"`we``ird`", u"`we``ird`"},
      {u"123", u"`123`", u"`123`"},
      {u"t1$_", u"`t1$_`", u"t1$_"},
      {u"1e3", u"`1e3`", u"`1e3`"},
      {u"0x1f", u"`0x1f`", u"`0x1f`"},
      {u"order", u"`order`", u"`order`"},
      {u"Primary", u"`Primary`", u"`Primary`"},
      {u"orders", u"`orders`", u"orders"},
      {u"select_list", u"`select_list`", u"select_list"},
      {u"caf\u00e9", u"`caf\u00e9`", u"`caf\u00e9`"},
      {u"", u"``", u"``"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
    EXPECT_EQ(zv::SqlName(row.name, 1), row.quoted);
    EXPECT_EQ(zv::SqlName(row.name, 0), row.unquoted);
  }
}

TEST(ZVSqlTextTest, CommentTemplateCannotBeBrokenByTheName) {
  const std::u16string templ = u"\\n--\\n-- Table structure for table `%s`\\n--\\n";
  EXPECT_EQ(zv::FormatCommentTemplate(templ, u"t", u"\r\n"),
            u"\r\n--\r\n-- Table structure for table `t`\r\n--\r\n");
  // A marker or a line break inside the name stays inside the comment line.
  EXPECT_EQ(zv::FormatCommentTemplate(templ, u"x\\ny\r\nDROP", u"\n"),
            u"\n--\n-- Table structure for table `x\\ny  DROP`\n--\n");
}

}  // namespace
