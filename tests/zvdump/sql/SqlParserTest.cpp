// Reading CREATE VIEW and SELECT statements: the tree's shape where it
// matters (joins, compounds, LIMIT's two forms, names of every quoting), and
// errors that name the place and what was expected.
#include "zvdump/sql/SqlParser.h"

#include <gtest/gtest.h>

namespace zvdump::sql {
namespace {

// The names come bare, double-quoted, bracketed and backticked, and all are expected back without
// their quotes. The schema prefix `main.` is accepted and is no part of the view's name.
TEST(SqlParserTest, ReadsAViewStatement) {
  const Parsed<CreateView> view = ParseCreateView(
      "CREATE TEMP VIEW IF NOT EXISTS main.\"v w\" (a, [b]) AS\n"
      "  SELECT DISTINCT t.x AS a, `y` b FROM t AS t1 LEFT OUTER JOIN u ON t1.id = u.id, w\n"
      "  WHERE x > 1 GROUP BY a HAVING count(*) > 1 ORDER BY 1 DESC NULLS LAST LIMIT 5, 10;");
  // Fatal rather than EXPECT, because the lines below dereference the select.
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_EQ(view.value.name, "v w");
  EXPECT_EQ(view.value.columns, (std::vector<std::string>{"a", "b"}));
  const Select& select = *view.value.select;
  ASSERT_EQ(select.cores.size(), 1u);
  const SelectCore& core = select.cores[0];
  EXPECT_TRUE(core.distinct);
  ASSERT_EQ(core.columns.size(), 2u);
  EXPECT_EQ(core.columns[0].alias, "a");
  EXPECT_EQ(core.columns[1].alias, "b");
  // A join is recorded on its right-hand entry: from[0] is t, from[1] is u with kLeft, and from[2]
  // is w with kComma for the bare comma.
  ASSERT_EQ(core.from.size(), 3u);
  EXPECT_EQ(core.from[0].alias, "t1");
  EXPECT_EQ(core.from[1].join, JoinKind::kLeft);
  EXPECT_NE(core.from[1].on, nullptr);
  EXPECT_EQ(core.from[2].join, JoinKind::kComma);
  EXPECT_FALSE(core.from[1].natural);
  EXPECT_NE(core.having, nullptr);
  ASSERT_EQ(select.orderBy.size(), 1u);
  EXPECT_TRUE(select.orderBy[0].descending);
  // 2 stands for an explicit NULLS LAST.
  EXPECT_EQ(select.orderBy[0].nulls, 2);
  // LIMIT 5, 10 skips 5 and keeps 10.
  ASSERT_NE(select.offset, nullptr);
  // The casts are unchecked, so they hold only while the parser yields Literal nodes for plain
  // numbers.
  EXPECT_EQ(static_cast<const Literal&>(*select.offset).text, "5");
  EXPECT_EQ(static_cast<const Literal&>(*select.limit).text, "10");
}

TEST(SqlParserTest, ReadsNaturalAndUsingJoins) {
  const Parsed<std::unique_ptr<Select>> parsed =
      ParseSelect("SELECT * FROM a NATURAL LEFT JOIN b JOIN c USING (x, [y])");
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  const SelectCore& core = parsed.value->cores[0];
  ASSERT_EQ(core.from.size(), 3u);
  // NATURAL is a flag beside the join kind, so NATURAL LEFT must set both.
  EXPECT_TRUE(core.from[1].natural);
  EXPECT_EQ(core.from[1].join, JoinKind::kLeft);
  EXPECT_EQ(core.from[2].usingColumns, (std::vector<std::string>{"x", "y"}));
}

TEST(SqlParserTest, ReadsCompoundsAndSubSelects) {
  const Parsed<std::unique_ptr<Select>> parsed = ParseSelect(
      "SELECT a FROM (SELECT 1 AS a) s WHERE a IN (SELECT b FROM t) AND EXISTS (SELECT 1)"
      " UNION ALL SELECT (SELECT 2) EXCEPT SELECT 3");
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  const Select& select = *parsed.value;
  ASSERT_EQ(select.cores.size(), 3u);
  // Operators stand between cores, so three cores give two entries: compounds[0] joins cores 0 and
  // 1, compounds[1] joins cores 1 and 2.
  EXPECT_EQ(select.compounds, (std::vector<Compound>{Compound::kUnionAll, Compound::kExcept}));
  EXPECT_NE(select.cores[0].from[0].select, nullptr);
  EXPECT_EQ(select.cores[1].columns[0].expr->kind, NodeKind::kScalarSelect);
}

// Each message is looked up as a substring, so a case may leave out the position or spell it in
// part. Columns count from 1, and the end of the text has the column after its last character: the
// first statement has 30 characters, so its end is column 31.
TEST(SqlParserTest, ErrorsNameThePlaceAndWhatWasExpected) {
  static const struct {
    const char* sql;
    const char* error;
  } kCases[] = {
      {"CREATE VIEW v AS SELECT a FROM", "line 1, column 31: expected a table name, found the end"},
      {"CREATE VIEW v AS\nSELECT a b c",
       "line 2, column 12: expected the end of the statement, "
       "found 'c'"},
      {"CREATE VIEW v SELECT 1", "line 1, column 15: expected AS, found 'SELECT'"},
      {"CREATE VIEW v AS WITH x AS (SELECT 1) SELECT * FROM x", "a WITH clause is not read"},
      {"CREATE VIEW v AS VALUES (1)", "a VALUES list is not read"},
      {"CREATE VIEW v AS SELECT ?", "a parameter is not read"},
      {"CREATE VIEW v AS SELECT (1, 2)", "a row value is not read"},
      {"CREATE VIEW v AS SELECT CASE END", "column 30: expected an expression, found 'END'"},
      {"CREATE VIEW v AS SELECT CASE 1 END", "expected WHEN, found 'END'"},
      {"CREATE VIEW v AS SELECT x'0g'", "expected hexadecimal digits in the blob"},
      {"CREATE VIEW v AS SELECT [a", "expected the closing ]"},
      {"CREATE VIEW v AS SELECT 1 FROM a LEFT b", "expected JOIN, found 'b'"},
      {"CREATE VIEW v AS SELECT 12abc", "expected an operator after the number"},
      {"CREATE VIEW v AS SELECT 1; SELECT 2", "expected the end of the statement, found 'SELECT'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sql);
    const Parsed<CreateView> view = ParseCreateView(c.sql);
    EXPECT_NE(view.error.find(c.error), std::string::npos) << view.error;
  }
}

}  // namespace
}  // namespace zvdump::sql
