// Choosing the tables to convert.
#include "zvdump/plan/TableSelection.h"

#include <algorithm>

#include "zvdump/plan/NamePattern.h"

namespace zvdump {

// Filters the schema's tables and views by the include and exclude lists, and reports what the
// lists or the conversion cannot cover as notices. A bad name does not stop the selection: its
// error is added and the filtering goes on, so callers must read the notices as well as the lists.
// The selected pointers lead into the schema's own vectors, which must outlive the selection and
// stay unchanged.
bool SchemaHasName(const SqliteSchema& schema, const std::string& name) {
  // A name that holds a pattern character names its own table too.
  if (schema.FindTable(name) || schema.FindView(name)) return true;
  if (!IsNamePattern(name)) return false;
  const auto matches = [&](const auto& object) { return MatchesNamePattern(name, object.name); };
  return std::any_of(schema.tables.begin(), schema.tables.end(), matches) ||
         std::any_of(schema.viewDefinitions.begin(), schema.viewDefinitions.end(), matches);
}

TableSelection SelectTables(const SqliteSchema& schema, const std::vector<std::string>& include,
                            const std::vector<std::string>& exclude) {
  TableSelection selection;
  auto lacking = [&](const std::vector<std::string>& names, const char* option) {
    for (const auto& name : names) {
      if (SchemaHasName(schema, name)) continue;
      selection.notices.push_back(
          MakeNotice(Notice::Level::kError, name, "",
                     std::string("is named by ") + option +
                         (IsNamePattern(name) ? " but matches no table or view of the source"
                                              : " but the source has no such table or view")));
    }
  };
  // Each list is checked by itself, so excluding an existing table that the include list never
  // took is no error.
  lacking(include, "--tables");
  lacking(exclude, "--exclude");
  // A name compares as the schema finds it, a pattern by its matches too.
  auto named = [&](const std::vector<std::string>& names, const auto& object, auto find) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      // Compares addresses, so `object` must be a reference to the schema's own element; a copy
      // would match only through a pattern.
      return find(name) == &object ||
             (IsNamePattern(name) && MatchesNamePattern(name, object.name));
    });
  };
  const auto findTable = [&](const std::string& name) { return schema.FindTable(name); };
  const auto findView = [&](const std::string& name) { return schema.FindView(name); };
  for (const auto& table : schema.tables) {
    // Exclusion wins: including "a*" and excluding "a1" takes a2 but neither a1 nor b.
    if ((include.empty() || named(include, table, findTable)) &&
        !named(exclude, table, findTable)) {
      selection.tables.push_back(&table);
    }
  }
  for (const auto& view : schema.viewDefinitions) {
    // Both kinds share one include list, so naming only a view selects no tables.
    if ((include.empty() || named(include, view, findView)) && !named(exclude, view, findView)) {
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
