// Translating one SQLite expression (a CHECK constraint, a trigger's
// condition, a generated column) into MySQL text over the columns of one
// table: the entry point for callers that hold no query description.
//
//   std::vector<zvdump::sql::ExpressionColumn> columns = {
//       {"qty", "qty", zvdump::sql::ValueType::kInteger},
//       {"Name", "name", zvdump::sql::ValueType::kText, true}};
//   auto result = zvdump::sql::TranslateExpression("qty > 0 AND length(Name) < 20", columns,
//                                                  dialect);
//   if (result.ok) use(result.mysql);  // "((`qty` > 0) AND (CHAR_LENGTH(`name`) < 20))"
//   else report(result.reason);        // "line 1, column 5: ... is not translated"
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zvdump/sql/ExprTranslator.h"

namespace zvdump::sql {

using ScriptFits = std::function<bool(std::string_view)>;

struct ExpressionColumn {
  std::string sqliteName;  // as the expression names it (compared ignoring ASCII case)
  std::string mysqlName;   // as the converted table names it
  ValueType type = ValueType::kAny;
  bool ascii = false;  // every text the column holds is ASCII
  // A text column whose binary collation ignores trailing blanks: it is read
  // through the dialect's text collation, which counts them as SQLite does.
  bool padded = false;
};

struct ExpressionTranslation {
  bool ok = false;
  std::string mysql;   // UTF-8; names quoted, literals in MySQL form
  std::string reason;  // when not ok: where and why
  ValueType type = ValueType::kNull;
  std::vector<size_t> used;  // the columns it reads, as positions in `columns`, in order
};

// The MySQL text of `sqlite` (UTF-8) that gives the same value for every row,
// or why there is none, written in `dialect`. No aggregates, no sub-selects.
// `fitsScript` tells whether a text survives the script's code page (null for
// a UTF-8 script); a text literal that does not is written as its UTF-8 bytes.
// `bounds`, where given, holds what each column's values are within (by
// position in `columns`): arithmetic that may take them past 2^63 or the
// range of doubles is then refused.
ExpressionTranslation TranslateExpression(std::string_view sqlite,
                                          const std::vector<ExpressionColumn>& columns,
                                          const SqlDialect& dialect,
                                          const ScriptFits& fitsScript = nullptr,
                                          const std::vector<NumberBounds>& bounds = {});

}  // namespace zvdump::sql
