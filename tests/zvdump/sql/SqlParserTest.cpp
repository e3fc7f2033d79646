// Reading CREATE VIEW and SELECT statements: the tree's shape where it
// matters (joins, compounds, LIMIT's two forms, names of every quoting), the
// whole tree of one input a row (SqlTreeDump.h), and errors that name the
// place and what was expected.
#include "zvdump/sql/SqlParser.h"

#include <gtest/gtest.h>

#include "SqlTreeDump.h"

namespace zvdump::sql {
namespace {

// Parses SQL texts with ParseCreateView, ParseSelect and ParseExpression and checks the tree or
// the error message they return. A Parsed result carries both a value and an error, and an empty
// error means that the tree can be read, so the tests look at the error before they follow
// pointers in the value. The first tests walk the members of the tree directly. The later ones
// keep tables of input and expected text: ExpressionTree or SelectTree turns a parse into one
// string, either the dumped tree or the error, and Check compares it with each row.
TEST(SqlParserTest, ReadsAViewStatement) {
  // Four ways to write a name meet here: bare, in double quotes, in square brackets and in
  // backticks. The database prefix main is accepted too, and the name checked below is without it.
  const Parsed<CreateView> view = ParseCreateView(
      "CREATE TEMP VIEW IF NOT EXISTS main.\"v w\" (a, [b]) AS\n"
      "  SELECT DISTINCT t.x AS a, `y` b FROM t AS t1 LEFT OUTER JOIN u ON t1.id = u.id, w\n"
      "  WHERE x > 1 GROUP BY a HAVING count(*) > 1 ORDER BY 1 DESC NULLS LAST LIMIT 5, 10;");
  // Has to come before the select pointer is followed, because a failed parse need not have built
  // one.
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_EQ(view.value.name, "v w");
  EXPECT_EQ(view.value.columns, (std::vector<std::string>{"a", "b"}));
  const Select& select = *view.value.select;
  // The size is asserted, not just expected, because indexing an empty vector in the next line
  // would be undefined behaviour.
  ASSERT_EQ(select.cores.size(), 1u);
  const SelectCore& core = select.cores[0];
  EXPECT_TRUE(core.distinct);
  ASSERT_EQ(core.columns.size(), 2u);
  EXPECT_EQ(core.columns[0].alias, "a");
  // The second alias is given without AS, yet it ends up in the same field as the first.
  EXPECT_EQ(core.columns[1].alias, "b");
  // The sources form a flat list in the order of the text. An entry carries the join that attaches
  // it to those before it, so t1 is entry 0, u brings LEFT and w brings the comma.
  ASSERT_EQ(core.from.size(), 3u);
  EXPECT_EQ(core.from[0].alias, "t1");
  // OUTER leaves no trace in the tree: LEFT OUTER JOIN and LEFT JOIN give the same kind.
  EXPECT_EQ(core.from[1].join, JoinKind::kLeft);
  // The ON condition is kept with the right-hand source of its join, here u.
  EXPECT_NE(core.from[1].on, nullptr);
  EXPECT_EQ(core.from[2].join, JoinKind::kComma);
  EXPECT_FALSE(core.from[1].natural);
  EXPECT_NE(core.having, nullptr);
  ASSERT_EQ(select.orderBy.size(), 1u);
  EXPECT_TRUE(select.orderBy[0].descending);
  // NULLS LAST is stored as 2, apart from the direction in descending.
  EXPECT_EQ(select.orderBy[0].nulls, 2);
  // LIMIT 5, 10 skips 5 and keeps 10.
  ASSERT_NE(select.offset, nullptr);
  // static_cast does not check the node's type; it holds here because the statement has plain
  // numbers in both places. A literal keeps its text as written, so the comparison is with a
  // string and not with a number.
  EXPECT_EQ(static_cast<const Literal&>(*select.offset).text, "5");
  EXPECT_EQ(static_cast<const Literal&>(*select.limit).text, "10");
}

TEST(SqlParserTest, ReadsNaturalAndUsingJoins) {
  // NATURAL is a flag beside the join kind and not a kind of its own, so the first join is natural
  // and left at once. The second join shows that USING names lose their square brackets.
  const Parsed<std::unique_ptr<Select>> parsed =
      ParseSelect("SELECT * FROM a NATURAL LEFT JOIN b JOIN c USING (x, [y])");
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  const SelectCore& core = parsed.value->cores[0];
  // Entry 0 is a, which no join introduces, so the checks on the joins start at entry 1.
  ASSERT_EQ(core.from.size(), 3u);
  EXPECT_TRUE(core.from[1].natural);
  EXPECT_EQ(core.from[1].join, JoinKind::kLeft);
  EXPECT_EQ(core.from[2].usingColumns, (std::vector<std::string>{"x", "y"}));
}

TEST(SqlParserTest, ReadsCompoundsAndSubSelects) {
  // Sub-selects stand in four places here: as a source in FROM, after IN, after EXISTS and as a
  // column of the second core.
  const Parsed<std::unique_ptr<Select>> parsed = ParseSelect(
      "SELECT a FROM (SELECT 1 AS a) s WHERE a IN (SELECT b FROM t) AND EXISTS (SELECT 1)"
      " UNION ALL SELECT (SELECT 2) EXCEPT SELECT 3");
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  const Select& select = *parsed.value;
  ASSERT_EQ(select.cores.size(), 3u);
  // There is one operator fewer than there are cores, and operator i stands between core i and
  // core i + 1. The list is flat, in the order written, which is also the order in which SQLite
  // applies compound operators.
  EXPECT_EQ(select.compounds, (std::vector<Compound>{Compound::kUnionAll, Compound::kExcept}));
  // A sub-select used as a source hangs from the source itself, while one used as a value is an
  // expression node, as the next check shows.
  EXPECT_NE(select.cores[0].from[0].select, nullptr);
  EXPECT_EQ(select.cores[1].columns[0].expr->kind, NodeKind::kScalarSelect);
}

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
    // The row needs to be just a part of the message. An input that parses leaves the error empty,
    // so nothing is found in it and the row fails as well.
    EXPECT_NE(view.error.find(c.error), std::string::npos) << view.error;
  }
}

// One row for Check. The same field takes a tree or an error, since the functions that produce the
// actual text return either as a string.
struct DumpCase {
  const char* sql;
  const char* dump;  // the tree (SqlTreeDump.h), or the whole error message
};

// The tree of one expression, or the parser's error.
std::string ExpressionTree(const char* sql) {
  const Parsed<ExprPtr> parsed = ParseExpression(sql);
  // The value is dereferenced only when the error is empty. If an input meant to parse fails, the
  // comparison shows the parser's message in place of the tree.
  return parsed.error.empty() ? DumpExpr(*parsed.value) : parsed.error;
}

// Has the same signature as ExpressionTree, so that Check can take either one.
std::string SelectTree(const char* sql) {
  const Parsed<std::unique_ptr<Select>> parsed = ParseSelect(sql);
  return parsed.error.empty() ? DumpSelect(*parsed.value) : parsed.error;
}

// The array is passed by reference so that its length N is deduced, and a table can grow without a
// count to keep in step. The tree function comes as a plain pointer, which rules out a lambda with
// captures.
template <size_t N>
void Check(std::string (*tree)(const char*), const DumpCase (&cases)[N]) {
  for (const DumpCase& c : cases) {
    SCOPED_TRACE(c.sql);
    // The whole string has to match, including the blanks and brackets of the dump, and a mismatch
    // does not stop the remaining rows.
    EXPECT_EQ(tree(c.sql), c.dump);
  }
}

// Binding strength and grouping as SQLite's grammar has them: OR, AND, NOT,
// equality, comparison, bit operators, + -, * / %, || -> ->>, COLLATE, and
// the prefix operators tightest; every binary operator groups to the left.
TEST(SqlParserTest, ReadsPrecedenceAndAssociativityAsSqliteDoes) {
  // The grouping changes results: 1 - 2 - 3 is -4 when grouped to the left and would be 2 to the
  // right. The bit operators <<, >>, & and | share one level, unlike in C, so a << 1 | b >> 2
  // shifts the result of the |: with a = 1 and b = 4 that is (2 | 4) >> 2 = 1, where C's grouping
  // gives 2 | 1 = 3. Equality is weaker than comparison, so a = b < c compares b with c first.
  static const DumpCase kCases[] = {
      {"1 + 2 * 3", "(+ 1 (* 2 3))"},
      {"1 * 2 + 3", "(+ (* 1 2) 3)"},
      {"1 - 2 - 3", "(- (- 1 2) 3)"},
      {"1 / 2 / 3", "(/ (/ 1 2) 3)"},
      {"a || b || c", "(|| (|| a b) c)"},
      {"a OR b AND c", "(OR a (AND b c))"},
      {"a AND b OR c", "(OR (AND a b) c)"},
      {"a OR b OR c", "(OR (OR a b) c)"},
      {"NOT a AND b", "(AND (NOT a) b)"},
      {"NOT a = b", "(NOT (= a b))"},
      {"NOT NOT a", "(NOT (NOT a))"},
      {"a = b IS c", "(IS (= a b) c)"},
      {"a < b = c", "(= (< a b) c)"},
      {"a = b < c", "(= a (< b c))"},
      {"a & b + c", "(& a (+ b c))"},
      {"a < b & c", "(< a (& b c))"},
      {"a << 1 | b >> 2", "(>> (| (<< a 1) b) 2)"},
      {"-a * b", "(* (- a) b)"},
      {"- - 1", "(- (- 1))"},
      {"-a || b", "(|| (- a) b)"},
      {"~a + +b", "(+ (~ a) (+ b))"},
      {"a COLLATE NOCASE || b", "(|| (COLLATE a NOCASE) b)"},
      {"(a + b) * c", "(* (+ a b) c)"},
      {"a -> '$.x' ->> 'y'", "(->> (-> a '$.x') 'y')"},
  };
  Check(ExpressionTree, kCases);
}

// Every kind of node, and the forms of each: literals, names, calls, CASE,
// CAST, BETWEEN, IN, EXISTS, sub-selects, NULL tests, LIKE and its kin.
TEST(SqlParserTest, ReadsEveryKindOfExpression) {
  // In x BETWEEN 1 AND 2 AND y the first AND belongs to the range and the second joins the
  // conditions. IS NOT DISTINCT FROM becomes plain IS, and IS DISTINCT FROM becomes IS NOT. ISNULL
  // and NOTNULL are nodes of their own, while IS NULL stays an IS with a NULL literal, so code
  // that looks for NULL tests meets both shapes. Names in double quotes keep their quotes in the
  // dump, unlike those in brackets or backticks, because SQLite may take such a name for a string.
  static const DumpCase kCases[] = {
      {"x BETWEEN 1 AND 2 AND y", "(AND (BETWEEN x 1 2) y)"},
      {"x NOT BETWEEN 1 + 1 AND 3", "(NOT BETWEEN x (+ 1 1) 3)"},
      {"x IN (1, 2, 3)", "(IN x (1 2 3))"},
      {"x NOT IN ()", "(NOT IN x ())"},
      {"x IN (SELECT a FROM t)", "(IN x (SELECT a (FROM t)))"},
      {"x IN t", "(IN x <table>)"},
      {"x IN main.t", "(IN x <table>)"},
      {"EXISTS (SELECT 1)", "(EXISTS (SELECT 1))"},
      {"NOT EXISTS (SELECT * FROM t)", "(NOT (EXISTS (SELECT * (FROM t))))"},
      {"(SELECT max(a) FROM t) + 1", "(+ (SELECT max(a) (FROM t)) 1)"},
      {"a ISNULL OR b NOTNULL", "(OR (ISNULL a) (NOTNULL b))"},
      {"a NOT NULL", "(NOTNULL a)"},
      {"a IS NULL", "(IS a NULL)"},
      {"a IS NOT NULL", "(IS NOT a NULL)"},
      {"a IS NOT DISTINCT FROM b", "(IS a b)"},
      {"a IS DISTINCT FROM b", "(IS NOT a b)"},
      {"a LIKE 'x%' ESCAPE '!'", "(LIKE a 'x%' (ESCAPE '!'))"},
      {"a NOT LIKE b", "(NOT LIKE a b)"},
      {"a GLOB 'x*' OR a NOT REGEXP 'y' OR a MATCH 'z'",
       "(OR (OR (GLOB a 'x*') (NOT REGEXP a 'y')) (MATCH a 'z'))"},
      {"CASE WHEN a THEN 1 WHEN b THEN 2 ELSE 3 END", "(CASE (WHEN a 1) (WHEN b 2) (ELSE 3))"},
      {"CASE x WHEN 1 THEN 'a' END", "(CASE x (WHEN 1 'a'))"},
      {"CAST(a AS INTEGER)", "(CAST a AS INTEGER)"},
      {"CAST(a AS VARCHAR(10))", "(CAST a AS VARCHAR(10))"},
      {"CAST(a AS unsigned big int)", "(CAST a AS unsigned big int)"},
      {"CAST(a AS DECIMAL(10, 2))", "(CAST a AS DECIMAL(10,2))"},
      {"count(*)", "count(*)"},
      {"count(DISTINCT a)", "count(DISTINCT a)"},
      {"sum(ALL a)", "sum(a)"},
      {"f()", "f()"},
      {"f(a, b + 1)", "f(a, (+ b 1))"},
      {"sum(a) FILTER (WHERE b) ", "(window sum(a))"},
      {"row_number() OVER (ORDER BY a)", "(window row_number())"},
      {"max(a) OVER w", "(window max(a))"},
      {"1", "1"},
      {"0x1F", "0x1F"},
      {"2.5e-3", "2.5e-3"},
      {".5", ".5"},
      {"'it''s'", "'it''s'"},
      {"x'0aFF'", "x'0aFF'"},
      {"NULL", "NULL"},
      {"TRUE AND FALSE", "(AND TRUE FALSE)"},
      {"CURRENT_TIME || CURRENT_DATE || CURRENT_TIMESTAMP",
       "(|| (|| CURRENT_TIME CURRENT_DATE) CURRENT_TIMESTAMP)"},
      {"a", "a"},
      {"t.a", "t.a"},
      {"main.t.a", "main.t.a"},
      {"\"a b\"", "\"a b\""},
      {"[a b]", "a b"},
      {"`a`", "a"},
      {"t.\"a\"", "t.\"a\""},
  };
  // The dump leaves some parts out, so a match does not prove them: IN with a table shows no table
  // name, and a window call shows neither its FILTER condition nor its OVER clause.
  Check(ExpressionTree, kCases);
}

// Statements: the select list, sources and joins, the clauses, compounds,
// ORDER BY and both forms of LIMIT.
TEST(SqlParserTest, ReadsEveryClauseOfASelect) {
  // A lone core is dumped in round brackets; curly ones appear around it once there is a compound
  // operator, ORDER BY or LIMIT, which belong to the whole statement and not to a core. In the row
  // with UNION, ORDER BY 1 and LIMIT 1 they therefore follow the second core instead of sitting
  // inside it. LIMIT 2, 5 and LIMIT 5 OFFSET 2 give the same dump, as the comma form puts the
  // offset first.
  static const DumpCase kCases[] = {
      {"SELECT 1", "(SELECT 1)"},
      {"SELECT DISTINCT a, b AS c, d e FROM t", "(SELECT DISTINCT a (AS b c) (AS d e) (FROM t))"},
      {"SELECT ALL *, t.* FROM t", "(SELECT * t.* (FROM t))"},
      {"SELECT a FROM t AS x, u y WHERE x.a = y.a",
       "(SELECT a (FROM (AS t x) (, (AS u y))) (WHERE (= x.a y.a)))"},
      {"SELECT a FROM main.t", "(SELECT a (FROM main.t))"},
      {"SELECT a FROM t JOIN u ON t.a = u.a LEFT JOIN v USING (a, b)",
       "(SELECT a (FROM t (JOIN u (ON (= t.a u.a))) (LEFT JOIN v (USING a b))))"},
      {"SELECT a FROM t LEFT OUTER JOIN u NATURAL JOIN v CROSS JOIN w INNER JOIN x ON 1",
       "(SELECT a (FROM t (LEFT JOIN u) (NATURAL JOIN v) (CROSS JOIN w) (JOIN x (ON 1))))"},
      {"SELECT a FROM t RIGHT JOIN u ON 1 FULL OUTER JOIN v ON 1",
       "(SELECT a (FROM t (RIGHT JOIN u (ON 1)) (FULL JOIN v (ON 1))))"},
      {"SELECT a FROM (SELECT b FROM u) AS s", "(SELECT a (FROM (AS (SELECT b (FROM u)) s)))"},
      {"SELECT a FROM t INDEXED BY i, u NOT INDEXED",
       "(SELECT a (FROM (INDEXED t) (, (INDEXED u))))"},
      {"SELECT value FROM json_each(x)", "(SELECT value (FROM json_each()))"},
      {"SELECT a, count(*) FROM t WHERE b GROUP BY a, c HAVING count(*) > 1",
       "(SELECT a count(*) (FROM t) (WHERE b) (GROUP BY a c) (HAVING (> count(*) 1)))"},
      {"SELECT a FROM t UNION SELECT b FROM u", "{(SELECT a (FROM t)) UNION (SELECT b (FROM u))}"},
      {"SELECT a FROM t UNION ALL SELECT b FROM u EXCEPT SELECT c FROM v INTERSECT SELECT d FROM w",
       "{(SELECT a (FROM t)) UNION ALL (SELECT b (FROM u)) EXCEPT (SELECT c (FROM v)) INTERSECT "
       "(SELECT d (FROM w))}"},
      {"SELECT a FROM t ORDER BY a, b DESC, c ASC NULLS FIRST, d DESC NULLS LAST",
       "{(SELECT a (FROM t)) (ORDER BY a (b DESC) (c NULLS FIRST) (d DESC NULLS LAST))}"},
      {"SELECT a FROM t LIMIT 5", "{(SELECT a (FROM t)) (LIMIT 5)}"},
      {"SELECT a FROM t LIMIT 5 OFFSET 2", "{(SELECT a (FROM t)) (LIMIT 5 OFFSET 2)}"},
      {"SELECT a FROM t LIMIT 2, 5", "{(SELECT a (FROM t)) (LIMIT 5 OFFSET 2)}"},
      {"SELECT a FROM t UNION SELECT b FROM u ORDER BY 1 LIMIT 1",
       "{(SELECT a (FROM t)) UNION (SELECT b (FROM u)) (ORDER BY 1) (LIMIT 1)}"},
      {"SELECT a FROM t WHERE a IN (SELECT b FROM u UNION SELECT c FROM v)",
       "(SELECT a (FROM t) (WHERE (IN a {(SELECT b (FROM u)) UNION (SELECT c (FROM v))})))"},
      {"SELECT (SELECT 1) AS one;", "(SELECT (AS (SELECT 1) one))"},
  };
  // Here too the dump is coarser than the input: the argument of json_each is not shown, and
  // INDEXED BY and NOT INDEXED look alike.
  Check(SelectTree, kCases);
}

// An error names the line and column of the token it stopped at, what it
// expected and what it found, or the construct it does not read.
TEST(SqlParserTest, ErrorsGiveThePositionAndWhatWasExpected) {
  static const DumpCase kExpressions[] = {
      {"a +", "line 1, column 4: expected an expression, found the end of the statement"},
      {"(a", "line 1, column 3: expected ')', found the end of the statement"},
      {"a b", "line 1, column 3: expected the end of the expression, found 'b'"},
      {"CAST(a)", "line 1, column 7: expected AS, found ')'"},
      {"CAST(a AS)", "line 1, column 10: expected a type name, found ')'"},
      {"CAST(a AS INT", "line 1, column 14: expected ')', found the end of the statement"},
      {"CASE END", "line 1, column 6: expected an expression, found 'END'"},
      {"CASE WHEN a THEN 1", "line 1, column 19: expected END, found the end of the statement"},
      {"CASE a END", "line 1, column 8: expected WHEN, found 'END'"},
      {"a IN (1, 2", "line 1, column 11: expected ')', found the end of the statement"},
      {"a BETWEEN 1", "line 1, column 12: expected AND, found the end of the statement"},
      {"a IS DISTINCT b", "line 1, column 15: expected FROM, found 'b'"},
      {"f(a ORDER BY b)", "line 1, column 5: ORDER BY inside a function is not read"},
      {"f(a", "line 1, column 4: expected ')', found the end of the statement"},
      {"a NOT b", "line 1, column 3: expected the end of the expression, found 'NOT'"},
      {"x COLLATE", "line 1, column 10: expected a collation name, found the end of the statement"},
      {"'abc", "line 1, column 1: expected the closing '"},
      {"1abc", "line 1, column 1: expected an operator after the number"},
      {"a +\n  * b", "line 2, column 3: expected an expression, found '*'"},
      {"?1", "line 1, column 1: a parameter is not read"},
      {"(1, 2)", "line 1, column 1: a row value is not read"},
      {"RAISE(IGNORE)", "line 1, column 1: RAISE is not read"},
      {"a IN (SELECT 1", "line 1, column 15: expected ')', found the end of the statement"},
      {"t.", "line 1, column 3: expected a name, found the end of the statement"},
      {"x'0g'", "line 1, column 1: expected hexadecimal digits in the blob"},
      {"", "line 1, column 1: expected an expression, found the end of the statement"},
  };
  Check(ExpressionTree, kExpressions);
  // LEFT is not taken as an alias of t, so in LEFT u the missing JOIN is reported at u, column 22.
  // After NULLS the message names LAST alone, although FIRST is accepted there too. A semicolon
  // may end a statement, but a second statement behind it is refused at its first word.
  static const DumpCase kStatements[] = {
      {"SELECT a FROM t WHERE",
       "line 1, column 22: expected an expression, found the end of the statement"},
      {"SELECT", "line 1, column 7: expected an expression, found the end of the statement"},
      {"SELECT a FROM", "line 1, column 14: expected a table name, found the end of the statement"},
      {"SELECT a FROM t JOIN",
       "line 1, column 21: expected a table name, found the end of the statement"},
      {"SELECT a FROM t LEFT u", "line 1, column 22: expected JOIN, found 'u'"},
      {"SELECT a FROM t ORDER a", "line 1, column 23: expected BY, found 'a'"},
      {"SELECT a FROM t GROUP a", "line 1, column 23: expected BY, found 'a'"},
      {"SELECT a UNION", "line 1, column 15: expected SELECT, found the end of the statement"},
      {"SELECT a FROM (t JOIN u)", "line 1, column 15: a parenthesised join is not read"},
      {"SELECT a FROM t WINDOW w AS ()", "line 1, column 17: a WINDOW clause is not read"},
      {"SELECT a ORDER BY a NULLS",
       "line 1, column 26: expected LAST, found the end of the statement"},
      {"SELECT a FROM t INDEXED", "line 1, column 24: expected BY, found the end of the statement"},
      {"SELECT a FROM t JOIN u USING a", "line 1, column 30: expected '(', found 'a'"},
      {"SELECT a FROM t JOIN u USING (a",
       "line 1, column 32: expected ')', found the end of the statement"},
      {"WITH x AS (SELECT 1) SELECT * FROM x", "line 1, column 1: a WITH clause is not read"},
      {"VALUES (1)", "line 1, column 1: a VALUES list is not read"},
      {"SELECT a FROM t; SELECT b",
       "line 1, column 18: expected the end of the statement, found 'SELECT'"},
      {"SELECT a b c", "line 1, column 12: expected the end of the statement, found 'c'"},
      {"SELECT a FROM t WHERE a = 1 GROUP",
       "line 1, column 34: expected BY, found the end of the statement"},
  };
  // An input that parses after all returns its tree, which differs from the expected message, so a
  // lost refusal fails the row.
  Check(SelectTree, kStatements);
}

}  // namespace
}  // namespace zvdump::sql
