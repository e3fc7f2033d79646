// The library's descriptions of a conversion plan: a CZVMySQLDumpDatabaseInfo
// holding one MySQL table description per planned table, with its columns,
// keys and foreign keys, ready for the table set to write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "zvdump/plan/Plan.h"

namespace zvdump {

struct DescriptionOptions {
  std::string databaseName;       // UTF-8; empty when the script names none
  bool lowerCase = false;         // names are written in lower case
  std::u16string forbiddenChars;  // the connection's GetSpecialSymbols
};

// The descriptions of `plan`, tables in plan order. Every column's type text
// is normalised and parsed by the library; its modifiers, extra attributes,
// nullability and default come from the plan (a default placed after the type
// is rendered as the library renders literals).
std::unique_ptr<CZVMySQLDumpDatabaseInfo> BuildDescriptions(const DatabasePlan& plan,
                                                            const DescriptionOptions& options);

// The library's own check (GetCorrect) of every table, column, key and
// foreign key: an error notice, naming table and column, for
// each thing it refuses. A circle of foreign keys is no fault here: the script
// loads with the foreign-key checks off.
std::vector<Notice> CheckDescriptions(const CZVMySQLDumpDatabaseInfo& database);

}  // namespace zvdump
