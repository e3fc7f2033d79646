// SQLite expressions into MySQL text: the forms that give the same value, and
// the constructs refused with where and why.
#include "zvdump/sql/SqlExpression.h"

#include <gtest/gtest.h>

#include "zvdump/sql/SqlParser.h"

namespace zvdump::sql {
namespace {

// Feeds SQLite expression texts to TranslateExpression with a list of columns and a target
// dialect, and checks the MySQL text or the refusal that comes back. A result is read by its ok
// field first: when that is true mysql holds the translation, otherwise reason says what was
// refused. The columns decide much of the outcome, because the same expression can pass or fail by
// their types and flags: upper(name) is translated and upper(note) is refused, although both are
// text and differ in the fourth field. Expected text literals come from Text, which has to agree
// with the dialect in use.
const std::vector<ExpressionColumn> kColumns = {
    {"qty", "qty", ValueType::kInteger},      {"Price", "price", ValueType::kReal},
    {"name", "Name", ValueType::kText, true}, {"note", "note", ValueType::kText, false},
    {"mixed", "mixed", ValueType::kAny},      {"born", "born", ValueType::kDate},
    {"data", "data", ValueType::kBlob},
};

const SqlDialect kMariaDb{Target::kMariaDb, u"utf8mb4_nopad_bin"};

// The collation repeats the one in kMariaDb; if the two differ, the expected texts built from this
// pattern no longer equal the translations.
constexpr char kText[] = "CONVERT('%s' USING utf8mb4) COLLATE utf8mb4_nopad_bin";

// Puts value between the quotes unchanged, so a caller passes it already escaped for MySQL:
// SQLite's 'it''s' is expected as it\'s, and a single backslash as two.
std::string Text(const std::string& value) {
  std::string out = kText;
  return out.replace(out.find("%s"), 2, value);
}

TEST(SqlExpressionTest, TranslatesToFormsThatGiveTheSameValue) {
  // mysql is a std::string because rows are joined together with Text. On integers 7 / 2 is 3 in
  // SQLite but 3.5 with MySQL's /, hence DIV for qty and a plain / for Price. In the CAST row
  // 9.223372036854775808e18 is 2^63, one past the largest signed 64-bit integer, so values from
  // there on give 9223372036854775807 and values below -2^63 give the smallest integer. In qty <
  // 1e300 the bound lies beyond 2^63, so a non-null qty gives true, and a null qty falls through
  // to the last AND NULL and gives NULL.
  const struct {
    const char* sqlite;
    std::string mysql;
  } kCases[] = {
      {"qty + 1", "(`qty` + 1)"},
      {"qty / 2", "((`qty` DIV 2) + 0)"},
      {"Price / 2", "(`price` / 2)"},
      {"qty % 3", "(`qty` % 3)"},
      {"-qty * 2.5", "(-(`qty`) * 2.5e+00)"},
      {"0x10 = qty", "(16 = `qty`)"},
      {"name || 'x'", "CONCAT(`Name`," + Text("x") + ")"},
      {"qty == 1 AND NOT name != 'a'", "((`qty` = 1) AND NOT((`Name` <> " + Text("a") + ")))"},
      {"qty IS NULL OR name NOTNULL", "((`qty` IS NULL) OR (`Name` IS NOT NULL))"},
      {"qty IS 3", "(`qty` <=> 3)"},
      {"qty IS NOT qty", "NOT((`qty` <=> `qty`))"},
      {"qty IS NOT NULL", "(`qty` IS NOT NULL)"},
      {"qty BETWEEN 1 AND 5", "((`qty` >= 1) AND (`qty` <= 5))"},
      {"qty IN (1, 2)", "((`qty` = 1) OR (`qty` = 2))"},
      {"qty NOT IN ()", "1"},
      {"CASE WHEN qty > 1 THEN 'big' ELSE 'small' END",
       "IF((`qty` > 1)," + Text("big") + "," + Text("small") + ")"},
      {"CASE qty WHEN 1 THEN 10 END", "IF((`qty` = 1),10,NULL)"},
      {"CAST(Price AS INTEGER)",
       "IF((`price` >= 9.223372036854775808e18),9223372036854775807,IF((`price` < "
       "-9.223372036854775808e18),(-9223372036854775807 - "
       "1),CAST(TRUNCATE(LEAST(GREATEST(`price`,-9.223372036854775808e18),9.223372036854774784e18),"
       "0) AS SIGNED)))"},
      {"CAST(qty AS REAL)", "CAST(`qty` AS DOUBLE)"},
      {"CAST(qty AS TEXT)", "CAST(`qty` AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_nopad_bin"},
      {"length(name)", "CHAR_LENGTH(`Name`)"},
      {"length(data)", "LENGTH(`data`)"},
      {"upper(name)", "UPPER(`Name`)"},
      {"substr(name, 2, 3)", "SUBSTRING(`Name`,2,3)"},
      {"substr(name, 010, 0x2)", "SUBSTRING(`Name`,10,2)"},  // decimal, as SQLite reads 010
      {"ifnull(qty, 0) + coalesce(Price, 1.5)", "(COALESCE(`qty`,0) + COALESCE(`price`,1.5e+00))"},
      {"max(qty, 3, 4)", "GREATEST(`qty`,3,4)"},
      {"abs(qty)", "ABS(`qty`)"},
      {"born = '2024-01-31'", "(`born` = " + Text("2024-01-31") + ")"},
      {"strftime('%Y/%m', born)", "CONVERT(DATE_FORMAT(`born`," + Text("%Y/%m") +
                                      ") USING utf8mb4) COLLATE utf8mb4_nopad_bin"},
      {"trim(name, 'x')", "TRIM( BOTH " + Text("x") + " FROM `Name`)"},
      {"'it''s' || 'a\\b'", "CONCAT(" + Text("it\\'s") + "," + Text("a\\\\b") + ")"},
      {"x'00ff' = data", "(0x00ff = `data`)"},
      {"\"QTY\" COLLATE BINARY > 1", "(`qty` > 1)"},
      // A form that reads a column twice writes its name each time.
      {"qty < 1e300",
       "((NOT((`qty` IS NULL OR 1e+300 IS NULL)) AND ((1e+300 >= 9.223372036854775808e18) OR "
       "(NOT((1e+300 < -9.223372036854775808e18)) AND (`qty` < "
       "CAST(CEIL(LEAST(GREATEST(1e+300,-9.223372036854775808e18),9.223372036854774784e18)) AS "
       "SIGNED))))) OR ((`qty` IS NULL OR 1e+300 IS NULL) AND NULL))"},
      {"name NOT LIKE 'A\\_%!'",
       "NOT((LOWER(`Name`) LIKE " + Text("a\\\\_%!") + " ESCAPE " + Text("#") + "))"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sqlite);
    const ExpressionTranslation result = TranslateExpression(c.sqlite, kColumns, kMariaDb);
    // A refused row leaves the test here and later rows are not run, whereas a wrong text in the
    // next check lets the loop go on.
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.mysql, c.mysql);
  }
}

// Each refusal names the place and the construct.
TEST(SqlExpressionTest, RefusesWhatHasNoEqualForm) {
  // Syntax errors and refusals by the translation arrive in the same reason field: qty IN (SELECT
  // 1 stops at the missing bracket, while (SELECT 1) is well formed and is refused as a
  // sub-select. Columns count from 1, so the = of name = 1 is at column 6; when the text ends too
  // early, as in qty +, the place is one past its last character.
  const struct {
    const char* sqlite;
    const char* reason;
  } kCases[] = {
      {"name = 1", "line 1, column 6: comparing a column with another kind of value"},
      {"mixed + 1", "arithmetic on mixed values"},
      {"Price || 'x'", "|| of real"},
      {"upper(note)", "upper(): SQLite folds ASCII letters only"},
      {"note LIKE 'a%'", "LIKE folds the case"},
      {"name LIKE note", "a pattern that is no text literal"},
      {"name GLOB 'a*'", "GLOB has no MySQL form"},
      {"sum(qty)", "an aggregate is not allowed here"},
      {"random()", "random(): has no MySQL function"},
      {"substr(name, 0, 2)", "the start must be 1 or more"},
      {"substr(name, 99999999999999999999)", "must be an integer literal"},
      {"date('now')", "date(): of a literal"},
      {"date(name)", "SQLite reads and normalises date texts"},
      {"qty & 1", "bit operators"},
      {"round(Price, 1)", "rounds halves"},
      {"name COLLATE NOCASE = 'a'", "COLLATE NOCASE"},
      {"CURRENT_TIMESTAMP", "depend on when"},
      {"nope = 1", "line 1, column 1: no column 'nope'"},
      {"\"nope\" = 1", "SQLite may read it as a string"},
      {"t.qty = 1", "a qualified column name"},
      {"(SELECT 1)", "a sub-select is not translated here"},
      {"qty IS TRUE", "IS TRUE"},
      {"CAST(name AS INTEGER)", "CAST of text AS INTEGER"},
      {"qty +", "line 1, column 6: expected an expression, found the end of the statement"},
      {"qty = 'abc", "line 1, column 7: expected the closing '"},
      {"qty = 1 2", "expected the end of the expression, found '2'"},
      {"qty IN (SELECT 1", "expected ')'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sqlite);
    const ExpressionTranslation result = TranslateExpression(c.sqlite, kColumns, kMariaDb);
    EXPECT_FALSE(result.ok) << result.mysql;
    // A row holds just a part of the reason, so the position is checked only in rows that spell it
    // out.
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
  }
}

// A column whose binary collation ignores trailing blanks is read through
// the dialect's collation; the columns an expression reads are listed, each
// once, as the CHECK planner asks which.
TEST(SqlExpressionTest, ReadsAPaddingColumnThroughTheTextCollationAndListsTheColumns) {
  // The new column goes at the end of a copy, so the others keep their indexes and code gets index
  // 7.
  std::vector<ExpressionColumn> columns = kColumns;
  // The fifth field sets code apart from name, which the same expression reads without CONVERT.
  columns.push_back({"code", "code", ValueType::kText, true, true});
  const SqlDialect mysql{Target::kMySql, u"utf8mb4_0900_bin"};
  const ExpressionTranslation result =
      TranslateExpression("length(code) < qty AND code <> name AND qty > 0", columns, mysql);
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.mysql,
            "(((CHAR_LENGTH(CONVERT(`code` USING utf8mb4) COLLATE utf8mb4_0900_bin) < `qty`) AND "
            "(CONVERT(`code` USING utf8mb4) COLLATE utf8mb4_0900_bin <> `Name`)) AND (`qty` > 0))");
  // Indexes into columns, in the order of first reading: code, qty, name. The second reads of code
  // and qty add nothing.
  EXPECT_EQ(result.used, (std::vector<size_t>{columns.size() - 1, 0, 2}));
  // Adding a text column to an integer one reports no columns, although the expression names two.
  EXPECT_TRUE(TranslateExpression("qty + name", columns, mysql).used.empty());
}

TEST(SqlExpressionTest, ATextTheScriptPageLacksIsWrittenAsItsBytes) {
  // Answers whether a text can be written as it is. It says no only for texts holding the three
  // bytes of the euro sign in UTF-8.
  const auto latin = [](std::string_view text) { return text.find("\xe2\x82\xac") == text.npos; };
  const ExpressionTranslation result =
      TranslateExpression("'\xe2\x82\xac'", kColumns, kMariaDb, latin);
  ASSERT_TRUE(result.ok) << result.reason;
  // The hexadecimal digits are the same three bytes, and CONVERT reads them as utf8mb4, so the
  // value is still one character.
  EXPECT_EQ(result.mysql, "CONVERT(0xe282ac USING utf8mb4) COLLATE utf8mb4_nopad_bin");
}

// The parser reads precedence as SQLite does: the translation's brackets
// show the grouping.
TEST(SqlExpressionTest, ReadsPrecedenceAsSqliteDoes) {
  // NOT binds looser than = but tighter than AND, so the third row negates only the comparison. A
  // minus before a column brackets its operand, while one before a number stays part of it, as in
  // -1.
  const struct {
    const char* sqlite;
    const char* mysql;
  } kCases[] = {
      {"qty + 2 * 3 - 1", "((`qty` + (2 * 3)) - 1)"},
      {"qty = 1 OR qty = 2 AND qty = 3", "((`qty` = 1) OR ((`qty` = 2) AND (`qty` = 3)))"},
      {"NOT qty = 1 AND qty < 2", "(NOT((`qty` = 1)) AND (`qty` < 2))"},
      {"qty < 2 = 1", "((`qty` < 2) = 1)"},
      {"-qty - -1", "(-(`qty`) - -1)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sqlite);
    const ExpressionTranslation result = TranslateExpression(c.sqlite, kColumns, kMariaDb);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.mysql, c.mysql);
  }
}

// Nesting and chains beyond SQLite's own depth limit are refused, not
// followed until the stack runs out; a long IN list stays shallow.
TEST(SqlExpressionTest, DeepExpressionsAreRefusedAndLongListsStayShallow) {
  // Each of the four inputs repeats its construct 5000 times, five times the limit of 1000 named
  // in the expected reason.
  const std::string open(5000, '(');
  const std::string close(5000, ')');
  std::string chain = "qty";
  // No brackets are needed to make this deep: + groups to the left, so each new term takes the
  // whole tree so far as its left operand.
  for (int i = 0; i < 5000; ++i) chain += " + 1";
  std::string cases = "CASE";
  for (int i = 0; i < 5000; ++i) cases += " WHEN qty = 1 THEN 2";
  std::string minus;
  // The blank matters, since two minus signs in a row start a comment in SQL.
  for (int i = 0; i < 5000; ++i) minus += "- ";
  for (const std::string& deep : {open + "qty" + close, chain, cases + " END", minus + "qty"}) {
    const ExpressionTranslation result = TranslateExpression(deep, kColumns, kMariaDb);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.reason.find("at most 1000"), std::string::npos) << result.reason;
  }
  std::string list = "qty IN (0";
  for (int i = 1; i < 20000; ++i) list += "," + std::to_string(i);
  const ExpressionTranslation result = TranslateExpression(list + ")", kColumns, kMariaDb);
  ASSERT_TRUE(result.ok) << result.reason;
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // five brackets.
  EXPECT_EQ(result.mysql.rfind("(((((", 0), 0u);
  // The last value is still there, so the end of the list was not dropped.
  EXPECT_NE(result.mysql.find("(`qty` = 19999)"), std::string::npos);
}

}  // namespace
}  // namespace zvdump::sql
