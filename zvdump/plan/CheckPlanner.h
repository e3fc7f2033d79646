// SQLite's CHECK constraints as MySQL CHECK constraints: each expression is
// parsed and translated (zvdump/sql), never copied as text; one that does not
// translate, or that MySQL would not take (it reads an AUTO_INCREMENT column,
// a column that a foreign key's action writes, or a function whose value
// changes from call to call), is reported as not converted.
#pragma once

#include <functional>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/sql/ExprTranslator.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {

struct CheckOptions {
  bool lowerCase = false;  // names are written in lower case
  ScriptPage page;         // the script's code page
  // Whether every stored row of the table passes its CHECK constraints (a
  // constraint its own rows break would stop the load); null: they do.
  std::function<bool(const SqliteTable&)> rowsPass;
};

// What a converted column holds, as the expression translation sees it: the
// kind of its type where the stored values are all of that kind, else any.
sql::ValueType ValueTypeOf(const ColumnPlan& column);

// What the stored values of a column of `type` (integers, reals or both)
// are within; unknown bounds for any other type.
sql::NumberBounds StoredBounds(const ColumnStats& stats, sql::ValueType type);

// Whether the text column `column` (of a table in the set `table`) compares
// byte by byte but ignores trailing blanks, as the binary collations of
// MySQL's sets do, utf8mb4's aside: the translation reads it through a
// collation that counts them (ExpressionColumn::padded).
bool PadsTrailingBlanks(const ColumnPlan& column, const CharsetInfo& table);

// How the translations write SQL for `target`: their texts in the binary
// utf8mb4 collation that the target names.
sql::SqlDialect TranslationDialect(Target target);

// Fills the `checks` of every table of `plan` from its source, named
// uniquely among the database's constraints; notices go to the plan.
void PlanCheckConstraints(DatabasePlan& plan, const CheckOptions& options);

}  // namespace zvdump
