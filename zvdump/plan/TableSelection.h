// Which tables and views a conversion takes (--tables, --exclude) and what it
// leaves aside (triggers, virtual tables), as notices for the summary.
#pragma once

#include <string>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/source/SqliteSchema.h"

namespace zvdump {

struct TableSelection {
  std::vector<const SqliteTable*> tables;  // in the schema's order; owned by the schema
  std::vector<const SqliteView*> views;    // likewise
  std::vector<Notice> notices;             // errors for names the source lacks
};

// The tables and views of `schema` named in `include` (all when it is
// empty) and not in `exclude`; names compare as SQLite compares them (ASCII
// case ignored), and a name with a pattern character is a shell pattern
// (NamePattern.h). A name in either list that the source lacks, or a pattern
// that matches none of its tables and views, is an error.
TableSelection SelectTables(const SqliteSchema& schema, const std::vector<std::string>& include,
                            const std::vector<std::string>& exclude);

// Whether `schema` has a table or view of `name`, or one that the pattern
// `name` matches.
bool SchemaHasName(const SqliteSchema& schema, const std::string& name);

// Warnings for the virtual tables, which are not converted yet, when every
// table is converted (`everyTable`: no --tables). Views and triggers are
// converted, or reported with their reason, by their planners.
std::vector<Notice> UnconvertedObjects(const SqliteSchema& schema, bool everyTable);

}  // namespace zvdump
