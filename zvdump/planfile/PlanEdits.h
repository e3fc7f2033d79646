// A saved plan applied to the plan made afresh from the source: the plan
// file's descriptions configure descriptions of the source (the library's
// Configure, which matches members by their source names), and what they say
// (names, selection, types, character sets, engines) becomes the plan the
// conversion writes; what no longer fits the source is reported first.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "zvdump/plan/Plan.h"
#include "zvdump/planfile/PlanFile.h"
#include "zvdump/source/SqliteSchema.h"

namespace zvdump {

struct PlanEditContext {
  const SqliteSchema* schema = nullptr;  // the whole source, not only the converted tables
  // Whether every text of a column is in a character set (SourceProbes.h);
  // null: not known, so a set that may lack a character does not fit.
  std::function<bool(const SqliteTable&, int column, const std::string& set)> textsFit;
  std::function<bool(std::string_view)> fitsScript;  // null for a UTF-8 script
  std::vector<std::string> viewNames;                // of the views the script will hold
};

// Owns the source tables the edited plan's tables point at (the source's
// tables without the columns the plan leaves out), so it must outlive the
// plan's use.
class PlanEdits {
 public:
  // Applies `saved` to `plan` (made afresh, tables at the positions of their
  // sources). Tables and columns the plan leaves out go, the others take the
  // plan's names, types, nullability and character sets, keys and foreign
  // keys the plan's names and selection. Returns the notices: errors for a
  // table or column of the plan the source no longer has, a type the data no
  // longer fits, a type text or name MySQL or the driver refuses, a key the
  // edits break; warnings for what the source has and the plan does not (left
  // out, as Configure leaves it).
  std::vector<Notice> Apply(const LoadedPlan& saved, DatabasePlan& plan,
                            const PlanEditContext& context);

  // The plan's character set and engine of each table onto `descriptions`,
  // built from the edited plan (tables at the same positions).
  void ApplyTableSettings(CZVMySQLDumpDatabaseInfo& descriptions) const;

 private:
  struct TableSettings {
    CharsetInfo charset;
    EngineInfo engine;
  };
  std::deque<SqliteTable> m_sources;
  std::vector<TableSettings> m_settings;  // of the edited plan's tables
};

}  // namespace zvdump
