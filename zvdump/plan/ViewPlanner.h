// Which SQLite views become MySQL views: each view's SELECT is parsed and
// translated against the planned tables (and the views before it) into a
// query description of the library, resolved and checked with the library's
// own rules. A view is converted only where every part has an equal MySQL
// form; any other is reported with the reason.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "zvdump/plan/Plan.h"
#include "zvdump/source/SqliteSchema.h"

class CZVQueryInfo;

namespace zvdump {

struct ViewPlanOptions {
  bool lowerCase = false;  // view and column names in lower case, as the tables'
  // Whether a text survives the script's code page; null for a UTF-8 script.
  std::function<bool(std::string_view)> fits;
  // What the driver refuses in names; view and column names holding one are
  // renamed as tables are (Renamer), or refused with `strictNames`.
  std::string refusedChars = "|'\"\\:/*<>";
  bool strictNames = false;
};

struct PlannedViews {
  // The converted views, each after the views it reads; owned by the
  // database description (its Querys), resolved and correct.
  std::vector<CZVQueryInfo*> views;
  // A warning for each view not converted, with the reason, and for each
  // view or column of a converted view renamed.
  std::vector<Notice> notices;
};

// Plans `views` (the selected ones) over the tables of `plan`, whose
// descriptions are `descriptions.Tables` in the same order. The converted
// views are appended to `descriptions.Querys`.
PlannedViews PlanViews(const std::vector<const SqliteView*>& views, const DatabasePlan& plan,
                       CZVMySQLDumpDatabaseInfo& descriptions, const ViewPlanOptions& options);

}  // namespace zvdump
