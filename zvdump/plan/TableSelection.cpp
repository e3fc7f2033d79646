// Choosing the tables to convert.
#include "zvdump/plan/TableSelection.h"

#include <algorithm>

namespace zvdump {

TableSelection SelectTables(const SqliteSchema& schema, const std::vector<std::string>& include,
                            const std::vector<std::string>& exclude) {
  TableSelection selection;
  auto lacking = [&](const std::vector<std::string>& names, const char* option) {
    for (const auto& name : names) {
      if (schema.FindTable(name) || schema.FindView(name)) continue;
      selection.notices.push_back(MakeNotice(
          Notice::Level::kError, name, "",
          std::string("is named by ") + option + " but the source has no such table or view"));
    }
  };
  lacking(include, "--tables");
  lacking(exclude, "--exclude");
  auto named = [&](const std::vector<std::string>& names, const SqliteTable& table) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return schema.FindTable(name) == &table; });
  };
  for (const auto& table : schema.tables) {
    if ((include.empty() || named(include, table)) && !named(exclude, table)) {
      selection.tables.push_back(&table);
    }
  }
  auto namedView = [&](const std::vector<std::string>& names, const SqliteView& view) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return schema.FindView(name) == &view; });
  };
  for (const auto& view : schema.viewDefinitions) {
    if ((include.empty() || namedView(include, view)) && !namedView(exclude, view)) {
      selection.views.push_back(&view);
    }
  }
  return selection;
}

std::vector<Notice> UnconvertedObjects(const SqliteSchema& schema, bool everyTable) {
  std::vector<Notice> notices;
  auto add = [&](const std::string& name, Notice::Object object, const char* kind) {
    notices.push_back(MakeNotice(Notice::Level::kWarning, name, "",
                                 std::string("is a ") + kind + ", which is not converted yet",
                                 object));
  };
  if (everyTable) {
    for (const auto& name : schema.virtualTables) {
      add(name, Notice::Object::kVirtualTable, "virtual table");
    }
  }
  return notices;
}

}  // namespace zvdump
