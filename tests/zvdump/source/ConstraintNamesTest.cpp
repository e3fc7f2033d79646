/*
 * Runs ReadConstraintNames over CREATE TABLE texts and compares the foreign keys, UNIQUE
 * constraints and CHECK clauses it returns with the expected ones. No database is opened here, so
 * the results come from the SQL text alone. A constraint without a name still takes its place in
 * the result, with an empty name, so entries can be matched with constraints by position.
 * Identifiers come back without their quotes, while CHECK expressions keep theirs.
 */
#include "zvdump/source/ConstraintNames.h"

#include <gtest/gtest.h>

namespace zvdump {
namespace {

// The expected list has one entry for each foreign key: {"fk a", ""} means two keys, the second
// without a name, and {} means no key. In the third row the name nn is used up by NOT NULL, so the
// REFERENCES that follows it yields an empty name instead of nn.
TEST(ConstraintNamesTest, ReadsForeignKeyNamesInTheOrderWritten) {
  static const struct {
    const char* label;
    const char* sql;
    std::vector<std::string> names;
  } kRows[] = {
      {"table constraint",
       "CREATE TABLE u (a INT, CONSTRAINT fk_usage_extent FOREIGN KEY (a) REFERENCES e (id))",
       {"fk_usage_extent"}},
      {"column constraint, unnamed after",
       "CREATE TABLE u (a INT CONSTRAINT \"fk a\" REFERENCES e, b INT REFERENCES f (x))",
       {"fk a", ""}},
      {"a name for another constraint is not the key's",
       "CREATE TABLE u (a INT CONSTRAINT nn NOT NULL REFERENCES e)",
       {""}},
      {"quotes, brackets, comments and strings",
       "CREATE TABLE [u] (a INT DEFAULT 'REFERENCES x' -- REFERENCES y\n"
       ", /* CONSTRAINT z */ b INT, CONSTRAINT `k``1` FOREIGN KEY (b) REFERENCES e(id)"
       " ON DELETE CASCADE)",
       {"k`1"}},
      {"nested parentheses",
       "CREATE TABLE u (a DECIMAL(10, 2) CHECK (a > (1)), CONSTRAINT k FOREIGN KEY (a)"
       " REFERENCES e (id))",
       {"k"}},
      {"no column list", "CREATE TABLE u AS SELECT 1", {}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    // Comparing whole vectors checks the count and the order along with the names, so a REFERENCES
    // wrongly read from a string or a comment shows up as an extra entry.
    EXPECT_EQ(ReadConstraintNames(row.sql).foreignKeys, row.names);
  }
}

TEST(ConstraintNamesTest, ReadsUniqueConstraintsWithTheirColumns) {
  const ConstraintNames names = ReadConstraintNames(
      "CREATE TABLE t (code TEXT CONSTRAINT uq_code UNIQUE, a INT, b INT, other INT UNIQUE,"
      " CONSTRAINT uq_ab UNIQUE (a COLLATE NOCASE, \"b\"), CONSTRAINT pk PRIMARY KEY (a))");
  // Three, not four: the named PRIMARY KEY is no UNIQUE constraint and must not be listed. The
  // assertion also stops the test before the indexing below could run past the end.
  ASSERT_EQ(names.uniques.size(), 3u);
  EXPECT_EQ(names.uniques[0].name, "uq_code");
  // A UNIQUE written on a column has no column list of its own, so it takes the name of the column
  // it stands in.
  EXPECT_EQ(names.uniques[0].columns, std::vector<std::string>{"code"});
  EXPECT_EQ(names.uniques[1].name, "");
  EXPECT_EQ(names.uniques[1].columns, std::vector<std::string>{"other"});
  EXPECT_EQ(names.uniques[2].name, "uq_ab");
  // Only the column names are kept from the list: COLLATE NOCASE is dropped and the quotes around
  // b are removed.
  EXPECT_EQ(names.uniques[2].columns, (std::vector<std::string>{"a", "b"}));
}

// Every quoting form SQLite takes, and comments between any two tokens.
TEST(ConstraintNamesTest, ReadsEveryQuotingFormAndSkipsCommentsBetweenTokens) {
  // The label goes into the trace. In the last row a double quote is left open and swallows the
  // rest of the statement; all three lists are then expected to be empty.
  static const struct {
    const char* label;
    const char* sql;
    std::vector<std::string> foreignKeys;
    std::vector<std::string> uniqueNames;
    // Runs parallel to uniqueNames: entry i holds the columns of the constraint named by entry i
    // there, so a row needs as many of one as of the other.
    std::vector<std::vector<std::string>> uniqueColumns;
  } kRows[] = {
      {"brackets",
       "CREATE TABLE t ([a b] INT CONSTRAINT [u 1] UNIQUE, [c] INT"
       " CONSTRAINT [f\"k] REFERENCES e)",
       {"f\"k"},
       {"u 1"},
       {{"a b"}}},
      {"a bracket holds a quote and ends at the first ]",
       "CREATE TABLE t (a INT, CONSTRAINT [it's] UNIQUE ([a]))",
       {},
       {"it's"},
       {{"a"}}},
      {"backquotes, doubled",
       "CREATE TABLE t (`a``b` INT, CONSTRAINT `u``q` UNIQUE (`a``b`))",
       {},
       {"u`q"},
       {{"a`b"}}},
      {"double quotes, doubled",
       "CREATE TABLE t (\"a\"\"b\" INT CONSTRAINT \"f\"\"k\" REFERENCES e,"
       " CONSTRAINT \"u\"\"q\" UNIQUE (\"a\"\"b\" COLLATE NOCASE))",
       {"f\"k"},
       {"u\"q"},
       {{"a\"b"}}},
      {"a string as a name, quotes doubled",
       "CREATE TABLE t ('a''b' INT CONSTRAINT 'u''q' UNIQUE)",
       {},
       {"u'q"},
       {{"a'b"}}},
      {"comments between every token",
       "CREATE/**/TABLE/*(*/t/* x */(/*,*/a/**/INT/*)*/CONSTRAINT/*CONSTRAINT no*/k--)\n"
       "UNIQUE--,\n,b INT/**/REFERENCES/**/e/**/(/*)*/id/**/)/**/)",
       {""},
       {"k"},
       {{"a"}}},
      {"a comment runs to the end of the text",
       "CREATE TABLE t (a INT UNIQUE) /* CONSTRAINT x REFERENCES y",
       {},
       {""},
       {{"a"}}},
      {"numbers of every form are no names",
       "CREATE TABLE t (a REAL DEFAULT 1.5e3 CONSTRAINT k REFERENCES e, b INT DEFAULT 0x1F,"
       " UNIQUE (a, b))",
       {"k"},
       {""},
       {{"a", "b"}}},
      {"text that is no tokens", "CREATE TABLE t (a INT CONSTRAINT \"k UNIQUE)", {}, {}, {}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    const ConstraintNames names = ReadConstraintNames(row.sql);
    EXPECT_EQ(names.foreignKeys, row.foreignKeys);
    // The entries are split into two lists so that each is compared as a whole vector. A wrong
    // count then fails as a plain mismatch, with no index to run past the end.
    std::vector<std::string> uniqueNames;
    std::vector<std::vector<std::string>> uniqueColumns;
    for (const NamedUnique& unique : names.uniques) {
      uniqueNames.push_back(unique.name);
      uniqueColumns.push_back(unique.columns);
    }
    EXPECT_EQ(uniqueNames, row.uniqueNames);
    EXPECT_EQ(uniqueColumns, row.uniqueColumns);
  }
}

// CHECK texts are cut from the statement as written: quotes, comments and
// parentheses inside them stay, and nothing after the closing one is taken.
TEST(ConstraintNamesTest, ReadsCheckTextsAsWrittenWithTheirNamesAndColumns) {
  const ConstraintNames names = ReadConstraintNames(
      "CREATE TABLE t ([q ty] INT CONSTRAINT [positive] CHECK ([q ty] > 0),"
      " `name` TEXT CHECK/**/(name <> ')' /* ) */ AND length(\"name\") > 0),"
      " CONSTRAINT \"c\"\"2\" CHECK ((`q ty`) < 100), CHECK (x'29' <> name))");
  // The fields are name, column and expression. The column is set, unquoted, only where the CHECK
  // is part of a column definition: [q ty] gives "q ty", though the expression keeps its brackets.
  // The last two stand on their own after a comma and have an empty column.
  static const CheckClause kExpected[] = {
      {"positive", "q ty", "[q ty] > 0"},
      {"", "name", "name <> ')' /* ) */ AND length(\"name\") > 0"},
      {"c\"2", "", "(`q ty`) < 100"},
      {"", "", "x'29' <> name"},
  };
  ASSERT_EQ(names.checks.size(), std::size(kExpected));
  for (size_t i = 0; i < names.checks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(names.checks[i].name, kExpected[i].name);
    EXPECT_EQ(names.checks[i].column, kExpected[i].column);
    EXPECT_EQ(names.checks[i].expression, kExpected[i].expression);
  }
}

}  // namespace
}  // namespace zvdump
