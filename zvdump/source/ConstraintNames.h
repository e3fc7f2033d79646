// The names a CREATE TABLE statement gives its constraints, and the text of
// its CHECK constraints, which SQLite's pragmas do not report: read from the
// statement's tokens (SQLite's shared tokenizer, zvdump/sql/SqlToken.h),
// without parsing any expression.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvdump {

struct NamedUnique {
  std::string name;                  // empty when unnamed
  std::vector<std::string> columns;  // as written, unquoted
};

struct CheckClause {
  std::string name;        // empty when unnamed
  std::string column;      // the column it is written with, empty for a table constraint
  std::string expression;  // the text between its parentheses, as written
};

struct ConstraintNames {
  // One entry per REFERENCES clause, in the order written (the order in which
  // SQLite numbers foreign keys); empty when the clause has no name.
  std::vector<std::string> foreignKeys;
  // Every UNIQUE constraint, of a column or of the table.
  std::vector<NamedUnique> uniques;
  // Every CHECK constraint, in the order written.
  std::vector<CheckClause> checks;
};

// The constraint names of `createTable`; empty lists when the text is no
// CREATE TABLE with a column list.
ConstraintNames ReadConstraintNames(std::string_view createTable);

}  // namespace zvdump
