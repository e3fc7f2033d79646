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

namespace {

// The words either server reserves, in any case, are never bare names;
// keywords that neither reserves are.
TEST(ZVSqlTextTest, ReservedWordsOfBothServersAreQuoted) {
  static const struct {
    const char16_t* name;
    bool plain;
  } kRows[] = {
      {u"portion", false},                   // MariaDB 10.4 on
      {u"MASTER_DEMOTE_TO_REPLICA", false},  // MariaDB 10.10 on
      {u"Master_Demote_To_Slave", false},    //
      {u"lateral", false},                   // MySQL 8.0.14 on
      {u"_filename", false},                 // MySQL 8.0
      {u"rownum", false},                    // MariaDB, SQL_MODE=ORACLE
      {u"sql_cache", false},                 // a SELECT option in MariaDB
      {u"MASTER_SSL_VERIFY_SERVER_CERT", false},
      {u"begin", true},
      {u"status", true},
      {u"portions", true},
      {u"MASTER_SSL_VERIFY_SERVER_CERTS", true},
  };
  for (const auto& row : kRows) {
    const std::u16string name = row.name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_EQ(zv::IsPlainIdentifier(name), row.plain);
    EXPECT_EQ(zv::SqlName(name, 0), row.plain ? name : u"`" + name + u"`");
  }
}

// A comment ends at the next LF only: a line feed without one gets one.
TEST(ZVSqlTextTest, CommentLinesEndWithLineFeedWhateverTheSetting) {
  static const struct {
    std::u16string lineFeed;
    std::u16string ending;
  } kRows[] = {
      {u"\r\n", u"\r\n"}, {u"\n", u"\n"}, {u"\r", u"\r\n"},
      {u"", u"\n"},       {u" ", u" \n"}, {u"\n\r", u"\n\r"},
  };
  const std::u16string templ = u"-- File name: %s\\n-- Created\\n";
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.lineFeed.size());
    EXPECT_EQ(zv::CommentLineFeed(row.lineFeed), row.ending);
    EXPECT_EQ(zv::FormatCommentTemplate(templ, u"a.sql", row.lineFeed),
              u"-- File name: a.sql" + row.ending + u"-- Created" + row.ending);
  }
}

}  // namespace
