// The schema's records found by name, as SQLite compares names.
#include "zvdump/source/SqliteSchema.h"

#include <string>

#include "zvdump/source/SourceInternals.h"

namespace zvdump {

// Looks names up by linear search through SameSqliteName, taking the first match in stored order.
// The pointers that FindTable and FindView return point into the schema's own vectors, so adding a
// table or view afterwards can leave them dangling.
int SqliteTable::FindColumn(const std::string& columnName) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (SameSqliteName(columns[i].name, columnName)) return static_cast<int>(i);
  }
  return -1;
}

const SqliteTable* SqliteSchema::FindTable(const std::string& tableName) const {
  for (const auto& table : tables) {
    if (SameSqliteName(table.name, tableName)) return &table;
  }
  return nullptr;
}

const SqliteView* SqliteSchema::FindView(const std::string& viewName) const {
  for (const auto& view : viewDefinitions) {
    if (SameSqliteName(view.name, viewName)) return &view;
  }
  return nullptr;
}

}  // namespace zvdump
