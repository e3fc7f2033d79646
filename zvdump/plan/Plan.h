// The conversion plan: for every table the MySQL columns, keys and foreign
// keys the script will create, and the notices the summary reports.
//
// README: plan/ takes the schema (source/), what the scan found (scan/) and
// the options, and gives a DatabasePlan: names MySQL and the driver take
// (Renamer.h, NameCheck.h), a type for every column that holds each stored
// value unchanged (TypeMapper.h, CharsetRepertoires.h), defaults
// (DefaultMapper.h, DefaultTranslation.h), keys MySQL can build
// (KeyPlanner.h), collations with SQLite's meaning (CollationPlanner.h), and
// the CHECK constraints, triggers and views whose MySQL form means the same
// (CheckPlanner.h, TriggerPlanner.h, ViewPlanner.h), all within MySQL's
// limits (MySqlLimits.h); then the library's descriptions of it
// (PlanDescriptions.h). Whatever has no equal form is reported as a notice,
// never approximated. It writes nothing: an error notice stops the run
// before the output is touched.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "zvdump/plan/DefaultMapper.h"
#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/plan/TypeMapper.h"
#include "zvdump/scan/ColumnStats.h"

namespace zvdump {

struct SqliteTable;

// Something the summary reports. Errors stop the conversion before anything
// is written.
struct Notice {
  enum class Level { kNote, kWarning, kError };
  // What `table` names.
  enum class Object { kTable, kView, kTrigger, kVirtualTable };
  Level level = Level::kNote;
  std::string table;
  std::string column;  // empty when the notice is about the table
  std::string text;
  Object object = Object::kTable;
};

struct ColumnPlan {
  std::string name;
  std::string declaredType;  // as SQLite declared it
  MySqlType type;
  bool nullable = true;
  bool autoIncrement = false;
  // How SQLite compares the column (its own collation, or that of an index
  // over it); the type's collation follows where MySQL can match it.
  TextCollation sourceCollation = TextCollation::kBinary;
  ColumnStats stats;  // what the column holds, its default counted in where it widened the type
  SqliteDefault sourceDefault;
  DefaultPlan defaultValue;
  // For the library: the text after the type (SetSQLTypeModifiers; a default
  // placed after the type follows it) and the extra attributes
  // (SetSQLTypeExtra: AUTO_INCREMENT, a keyword or date default).
  std::string modifiers;
  std::string extra;

  // Where the column stands in keys, set while planning.
  bool inPrimaryKey = false;
  bool inUniqueKey = false;
  bool inForeignKey = false;  // as the referencing or the referenced column
  // Made a string to match the other end of a foreign key: it stays one, so
  // that the rounds that settle the keys' types end with both ends alike.
  bool stringForAKey = false;
};

struct IndexPartPlan {
  int column = 0;  // position in the table's columns
  bool descending = false;
  int subPart = 0;  // leading characters (bytes for binary) indexed; 0 for all
};

struct IndexPlan {
  std::string name;  // empty for the primary key
  bool primary = false;
  bool unique = false;
  std::vector<IndexPartPlan> parts;
};

struct ForeignKeyPlan {
  std::string name;
  std::string parentTable;
  std::vector<int> columns;                // positions in this table
  std::vector<std::string> parentColumns;  // names in the parent table
  int onUpdate = 0;                        // ForeignActions: 0 no action ... 4 set default
  int onDelete = 0;
};

// A CHECK constraint the script adds to its table.
struct CheckPlan {
  std::string name;
  std::string expression;  // MySQL text written from the parsed expression
};

// A trigger the script creates after its table's rows.
struct TriggerPlan {
  std::string name;
  std::string statement;  // CREATE TRIGGER ... END, MySQL text written from the parsed body
};

struct TablePlan {
  std::string name;
  const SqliteTable* source = nullptr;  // not owned; the caller's schema
  int64_t rows = 0;
  int64_t maxStatementBytes = 0;
  int64_t maxStatementRow = 0;
  int64_t statementBytes = 0;  // the bound of maxStatementBytes summed over all rows
  // AUTO_INCREMENT=n for a counter of sqlite_sequence past the largest id; 0 for none.
  int64_t autoIncrementStart = 0;
  std::vector<ColumnPlan> columns;
  std::vector<IndexPlan> indexes;  // the primary key first
  std::vector<ForeignKeyPlan> foreignKeys;
  std::vector<CheckPlan> checks;
  std::vector<TriggerPlan> triggers;  // as written: the last made in SQLite first
  // --add-primary-key: the name of the invisible AUTO_INCREMENT column that
  // is the primary key of a table without one: no column of `columns` (the
  // source has none such), but the last of the table's description, whose
  // rows give it NULL for the server to number; empty: none.
  std::string addedKey;

  int FindColumn(const std::string& name) const;  // exact name, -1 when absent
};

struct DatabasePlan {
  Target target = Target::kMariaDb;
  CharsetInfo charset;
  EngineInfo engine;
  std::vector<TablePlan> tables;
  std::vector<Notice> notices;

  bool HasErrors() const;
  TablePlan* FindTable(const std::string& name);  // ignoring case, null when absent
};

// FindTable for a pass over many foreign keys: the same answers, from an
// index made at the first lookup. No table is added, removed or renamed
// while it is used.
class PlanTablesByName {
 public:
  explicit PlanTablesByName(DatabasePlan& plan) : m_plan(plan) {}
  TablePlan* Find(const std::string& name);

 private:
  DatabasePlan& m_plan;
  std::unordered_map<std::u16string, TablePlan*> m_tables;  // by folded name; not owned
  bool m_made = false;
};

// A notice about `table`, or about its `column` when that is not empty.
inline Notice MakeNotice(Notice::Level level, std::string table, std::string column,
                         std::string text, Notice::Object object = Notice::Object::kTable) {
  return Notice{level, std::move(table), std::move(column), std::move(text), object};
}

// A notice about column `column` of `table`, or about the table when it is -1.
inline Notice ColumnNotice(const TablePlan& table, int column, std::string text,
                           Notice::Level level = Notice::Level::kNote) {
  return MakeNotice(level, table.name, column >= 0 ? table.columns[column].name : std::string(),
                    std::move(text));
}

}  // namespace zvdump
