// SQLite's CHECK constraints as MySQL CHECK constraints: each expression is
// parsed and translated (zvdump/sql), never copied as text; one that does not
// translate, or that MySQL would not take, is reported as not converted.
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

// Fills the `checks` of every table of `plan` from its source, named
// uniquely among the database's constraints; notices go to the plan.
void PlanCheckConstraints(DatabasePlan& plan, const CheckOptions& options);

}  // namespace zvdump
