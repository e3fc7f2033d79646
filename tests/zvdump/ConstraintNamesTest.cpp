/*
 * Checks what ReadConstraintNames takes from the text of a CREATE TABLE statement: the names of
 * its foreign keys, and its unique constraints with their columns. Both lists follow the order of
 * the statement, with an empty name where a constraint has none, so an unnamed one still holds its
 * place.
 */
#include "zvdump/ConstraintNames.h"

#include <gtest/gtest.h>

namespace zvdump {
namespace {

TEST(ConstraintNamesTest, ReadsForeignKeyNamesInTheOrderWritten) {
  static const struct {
    const char* label;
    const char* sql;
    // One entry for each foreign key, "" for an unnamed one. REFERENCES within a string or a
    // comment adds no entry.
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
    EXPECT_EQ(ReadConstraintNames(row.sql).foreignKeys, row.names);
  }
}

TEST(ConstraintNamesTest, ReadsUniqueConstraintsWithTheirColumns) {
  const ConstraintNames names = ReadConstraintNames(
      "CREATE TABLE t (code TEXT CONSTRAINT uq_code UNIQUE, a INT, b INT, other INT UNIQUE,"
      " CONSTRAINT uq_ab UNIQUE (a COLLATE NOCASE, \"b\"), CONSTRAINT pk PRIMARY KEY (a))");
  // Three, as the primary key pk is not counted. ASSERT stops here on a shorter list, which the
  // indexes below would overrun.
  ASSERT_EQ(names.uniques.size(), 3u);
  EXPECT_EQ(names.uniques[0].name, "uq_code");
  EXPECT_EQ(names.uniques[0].columns, std::vector<std::string>{"code"});
  EXPECT_EQ(names.uniques[1].name, "");
  EXPECT_EQ(names.uniques[1].columns, std::vector<std::string>{"other"});
  EXPECT_EQ(names.uniques[2].name, "uq_ab");
  // COLLATE NOCASE and the quotes are not part of a column's name. The outer parentheses keep the
  // comma in the braces from splitting the macro's arguments.
  EXPECT_EQ(names.uniques[2].columns, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace zvdump
