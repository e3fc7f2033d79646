// What the host reads of a SQLite database's schema: tables with their columns,
// primary key, indexes, foreign keys and counters, and the objects it does not
// convert.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zvdump {

struct SqliteColumn {
  std::string name;
  std::string declaredType;  // as written in CREATE TABLE, may be empty
  bool notNull = false;
  std::optional<std::string> defaultSql;  // the DEFAULT expression as written
  int primaryKeyPosition = 0;             // 1-based place in the primary key, 0 when not in it
  bool generated = false;                 // a generated column (its values are read like others)
  std::string collation = "BINARY";       // the declared collation, as written
};

enum class IndexOrigin { kCreateIndex, kUniqueConstraint, kPrimaryKey };

struct SqliteIndexPart {
  int column = -1;  // position in the table's columns; -1 for an expression or the rowid
  bool descending = false;
  std::string collation;
};

struct SqliteIndex {
  std::string name;
  bool unique = false;
  IndexOrigin origin = IndexOrigin::kCreateIndex;
  bool partial = false;
  std::vector<SqliteIndexPart> parts;
  std::string constraintName;  // CONSTRAINT name of a UNIQUE constraint, empty when unnamed
};

struct SqliteForeignKey {
  std::string name;                        // CONSTRAINT name, empty when unnamed
  std::string parentTable;                 // as written; the parent may be missing
  std::vector<int> columns;                // positions in the child table
  std::vector<std::string> parentColumns;  // resolved to the parent's primary key when omitted
  std::string onUpdate = "NO ACTION";      // as SQLite reports it, e.g. "CASCADE", "SET NULL"
  std::string onDelete = "NO ACTION";
};

struct SqliteCheck {
  std::string name;        // CONSTRAINT name, empty when unnamed
  std::string expression;  // as written between its parentheses
};

struct SqliteTable {
  std::string name;
  std::string sql;  // the CREATE TABLE statement as stored
  bool withoutRowid = false;
  bool strict = false;
  std::vector<SqliteColumn> columns;
  std::vector<int> primaryKey;       // column positions in key order
  int rowidAlias = -1;               // the INTEGER PRIMARY KEY column, -1 when there is none
  std::vector<SqliteIndex> indexes;  // without the primary key's own index
  std::vector<SqliteForeignKey> foreignKeys;
  std::vector<SqliteCheck> checks;  // of the columns and the table, in the order written
  // The AUTOINCREMENT counter of sqlite_sequence, when the table has one.
  std::optional<int64_t> sequence;
  // The SQLite condition every read of its rows is under (--where), empty
  // for every row; set by SqliteSource::FilterRows once checked.
  std::string rowFilter;

  // The position of the column named `name` (case-insensitive, as SQLite
  // compares names), or -1.
  int FindColumn(const std::string& name) const;
};

struct SqliteTrigger {
  std::string name;
  std::string table;  // the table it fires on, as written
  std::string sql;    // the CREATE TRIGGER statement as stored
};

struct SqliteView {
  std::string name;
  std::string sql;                   // CREATE VIEW as stored
  std::vector<std::string> columns;  // the names SQLite gives its columns
  std::string error;                 // why SQLite cannot read the view, when it cannot
};

struct SqliteSchema {
  std::vector<SqliteTable> tables;          // in creation order, internal tables left out
  std::vector<std::string> views;           // names, in creation order
  std::vector<SqliteView> viewDefinitions;  // the same views with their text and columns
  std::vector<std::string> virtualTables;   // not converted, nor their shadow tables
  std::vector<SqliteTrigger> triggers;      // not converted

  // The table named `name` (case-insensitive), or null; owned by the schema.
  const SqliteTable* FindTable(const std::string& name) const;
  // The view named `name` (case-insensitive), or null; owned by the schema.
  const SqliteView* FindView(const std::string& name) const;
};

}  // namespace zvdump
