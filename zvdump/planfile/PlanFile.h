// README: planfile/ takes a plan (plan/) and gives a file to edit, then
// takes the edited file back and gives the plan it describes, checked again
// against the source's data (PlanEdits.h, PlanValidation.h). The JSON store
// (ZVJsonSerializer.h) and the types a file may name (PlanTypes.h) live here.
// An edited file is held to the promises of a fresh plan: a type the data no
// longer fits, a name MySQL refuses or a key it cannot build is refused with
// the reason, before anything is written.
//
// The plan file of zvdump: the library's descriptions of a conversion saved
// through its own Serialize into the JSON store, with zvdump's decisions
// (column types, nullability, defaults, keys and the reasons) in sections of
// their own beside them, and loaded back through UnSerialize.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "zvdump/plan/Plan.h"
#include "zvdump/run/Options.h"

namespace zvdump {

// zvdump's own values of one column in a plan file.
struct SavedColumn {
  std::string type;         // "VARCHAR(40)", "INT UNSIGNED"; empty: as planned
  std::string charset;      // the column's own character set; empty: the table's
  std::string collation;    // "binary", "nocase" or "rtrim"; empty: as planned
  int nullable = -1;        // 0 or 1; -1: as planned
  bool hasDefault = false;  // the plan shows a default (which follows the source)
  std::string defaultText;
};

// A plan file as loaded. The columns' values are keyed by the loaded column
// descriptions, which `database` owns.
struct LoadedPlan {
  Target target = Target::kMariaDb;  // the server the plan was made for
  std::unique_ptr<CZVMySQLDumpDatabaseInfo> database;
  std::map<const CZVFieldInfo*, SavedColumn> columns;
};

// Writes the plan file to `fd` (owned by the caller; `name` is its name for
// messages): `descriptions`
// (built from `plan`, tables and columns at the same positions) through the
// library's Serialize under "Database", with the source's names as source
// names; the connection's settings of `options` under "Connection"; and
// zvdump's values and the reasons of `notices` in a "ZVDump" section of the
// file, of each table, column, index and foreign key. Throws
// ConversionError naming the file.
void WritePlanFile(int fd, const std::string& name, const DatabasePlan& plan,
                   const CZVMySQLDumpDatabaseInfo& descriptions, const ConvertOptions& options,
                   const std::vector<Notice>& notices);

// Reads the plan file at `path`: the descriptions through the library's
// UnSerialize, and zvdump's column values. Throws ConversionError naming the
// file when it cannot be read or is no plan file.
LoadedPlan LoadPlanFile(const std::string& path);

// The SQLite names of the views the plan leaves out (Options/Selected 0 of
// its queries).
std::vector<std::string> LeftOutViews(const LoadedPlan& plan);

// The default as a plan file shows it: empty for none, NULL, the value, the
// bytes as X'..', or the clause.
std::string DefaultText(const DefaultPlan& value);

// The names of the collations of SavedColumn, for messages.
std::string CollationWord(TextCollation collation);
bool ReadCollationWord(const std::string& word, TextCollation& collation);

}  // namespace zvdump
