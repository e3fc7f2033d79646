// The sql stage: SQLite's own SQL, read and translated into MySQL's. It
// takes the SQL text a SQLite schema keeps (the SELECT of a view, a CHECK
// constraint, a trigger's condition and statements, a column's DEFAULT) and
// reads it in three visible steps: tokens (SqlToken.h), a tree of one struct
// per kind of node (SqlTree.h, which this parser builds), and a translation
// of the tree into the driver library's query items (SelectTranslator.h for
// views, ExprTranslator.h for expressions) or straight into MySQL text
// (SqlExpression.h; defaults are read from the tree with DateFunctions.h).
// The translation follows SQLite's dynamic types through a small type model
// and gives a construct a MySQL form only where both engines compute the
// same value for every row. It never approximates: a construct with no equal
// form is refused by name, with its place in the statement and the reason
// ("line 1, column 32: upper(): SQLite folds ASCII letters only, ..."), and
// what the parser does not read (WITH, VALUES, window clauses, parameters)
// is refused the same way. Nothing here runs SQL or needs a server.
//
// This header is the parser: recursive descent over the SELECT statements
// views hold and the expressions inside them. The grammar functions read top
// to bottom like SQLite's own grammar; the binary operators' precedence is
// one table in SqlParser.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zvdump/sql/SqlTree.h"

namespace zvdump::sql {

template <typename T>
struct Parsed {
  T value;
  // Empty on success; else where and what was expected:
  // "line 1, column 8: expected an expression, found 'FROM'".
  std::string error;
};

struct CreateView {
  std::string name;
  std::vector<std::string> columns;  // the optional column list
  std::unique_ptr<Select> select;
};

// CREATE [TEMP] VIEW [IF NOT EXISTS] [schema.]name [(columns)] AS select [;]
Parsed<CreateView> ParseCreateView(std::string_view sql);
// A whole SELECT statement (one, with an optional closing ";").
Parsed<std::unique_ptr<Select>> ParseSelect(std::string_view sql);
// One expression and nothing after it.
Parsed<ExprPtr> ParseExpression(std::string_view sql);

}  // namespace zvdump::sql
