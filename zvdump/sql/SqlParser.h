// A recursive-descent parser of the SELECT statements SQLite views hold, and
// of the expressions inside them, into the tree of SqlTree.h. The grammar
// functions read top to bottom like SQLite's own grammar; the binary
// operators' precedence is one table in SqlParser.cpp.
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
