// SQLite's triggers as MySQL triggers: the CREATE TRIGGER statement is read
// token by token, its WHEN condition and the expressions of its INSERT,
// UPDATE and DELETE statements are parsed and translated (zvdump/sql), and
// the MySQL trigger is written from them, never from the source's text. A
// trigger that does not translate is reported as not converted, by name.
#pragma once

#include <string>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/source/SqliteSchema.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {

struct TriggerOptions {
  bool lowerCase = false;  // names are written in lower case
  ScriptPage page;         // the script's code page
  // The views that are converted: their (INSTEAD OF) triggers are reported.
  std::vector<std::string> views;
};

// Fills the `triggers` of the tables of `plan` from `triggers` (those of
// tables outside the plan and of views not converted are left alone);
// notices go to the plan.
void PlanTriggers(DatabasePlan& plan, const std::vector<SqliteTrigger>& triggers,
                  const TriggerOptions& options);

}  // namespace zvdump
