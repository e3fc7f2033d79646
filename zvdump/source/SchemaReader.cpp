// Reading the schema (SqliteSource's members that fill Schema()): the objects
// of sqlite_master; each table's columns, keys, indexes and constraint names,
// on the early siblings too when there are many tables; the views' columns;
// the foreign keys' parent columns; and the AUTOINCREMENT counters.
#include "zvdump/source/SqliteSource.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zvdump/source/ConstraintNames.h"
#include "zvdump/source/SiblingConnections.h"
#include "zvdump/source/SourceInternals.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// Whether `sql` has `word` (lower case) anywhere, in any ASCII case, as
// SQLite reads keywords: a table without "references" has no foreign key.
bool Mentions(const std::string& sql, std::string_view word) {
  // `word` is lower-case letters: OR-ing in 0x20 folds only a letter's upper
  // case onto it, as SQLite folds keywords (ASCII only).
  if (word.empty()) return true;
  if (sql.size() < word.size()) return false;
  const char* const text = sql.data();
  const size_t last = sql.size() - word.size();
  for (size_t i = 0; i <= last; ++i) {
    if ((text[i] | 0x20) != word[0]) continue;
    size_t k = 1;
    while (k < word.size() && (text[i + k] | 0x20) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

bool IsInternalName(const std::string& name) {
  return sqlite3_strnicmp(name.c_str(), "sqlite_", 7) == 0;
}

}  // namespace

// The pragma statements ReadTable runs for every table, prepared once for all.
struct SqliteSource::TableQueries {
  TableQueries(sqlite3* db, const std::string& path)
      : columns(db,
                "SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                "FROM pragma_table_xinfo(?1)",
                path),
        indexes(db, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1)", path),
        parts(db,
              "SELECT cid, \"desc\", coll FROM pragma_index_xinfo(?1) "
              "WHERE key = 1 ORDER BY seqno",
              path),
        keys(db,
             "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete "
             "FROM pragma_foreign_key_list(?1) ORDER BY id DESC, seq",
             path) {}

  Statement columns;
  Statement indexes;
  Statement parts;
  Statement keys;
};

void SqliteSource::ReadSchema() {
  // Kind, rowid and strictness from the table list where SQLite has it (3.37+).
  struct ListEntry {
    std::string type;
    bool withoutRowid = false;
    bool strict = false;
  };
  struct Object {
    std::string type, name, sql, table;
  };
  std::vector<Object> objects;
  // Without these words no table is virtual, a shadow table (of a virtual
  // one), WITHOUT ROWID or STRICT, and the table list tells nothing more.
  bool needList = false;
  {
    Statement rows(m_db, "SELECT type, name, sql, tbl_name FROM sqlite_master ORDER BY rowid",
                   m_path);
    while (rows.Step()) {
      ++m_objects;
      objects.push_back(Object{rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3)});
      const std::string& sql = objects.back().sql;
      needList =
          needList ||
          (objects.back().type == "table" &&
           (Mentions(sql, "virtual") || Mentions(sql, "without") || Mentions(sql, "strict")));
    }
  }
  std::map<std::string, ListEntry> listed;
  static const char kTableList[] =
      "SELECT name, type, wr, strict FROM pragma_table_list WHERE schema = 'main'";
  sqlite3_stmt* probe = nullptr;
  const bool haveList =
      needList && sqlite3_prepare_v2(m_db, kTableList, -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  if (haveList) {
    Statement list(m_db, kTableList, m_path);
    while (list.Step()) {
      listed[list.Text(0)] = ListEntry{list.Text(1), list.Int(2) != 0, list.Int(3) != 0};
    }
  }

  // How much there is to read, against which siblings are sized.
  {
    Statement pages(m_db,
                    "SELECT (p.page_count - f.freelist_count) * s.page_size FROM pragma_page_count "
                    "AS p, pragma_freelist_count AS f, pragma_page_size AS s",
                    m_path);
    if (pages.Step()) m_usedBytes = pages.Int(0);
  }
  // The tables that indexes name (SQLite records every index of a rowid table).
  std::set<std::string> indexed;
  // The tables are kept for the whole run: no room to spare.
  m_schema.tables.reserve(
      static_cast<size_t>(std::count_if(objects.begin(), objects.end(), [](const Object& object) {
        return object.type == "table";
      })));
  for (const Object& object : objects) {
    const std::string& type = object.type;
    const std::string& name = object.name;
    const std::string& sql = object.sql;
    if (type == "index") {
      indexed.insert(AsciiLower(object.table));
    } else if (type == "view") {
      m_schema.views.push_back(name);
      m_schema.viewDefinitions.push_back(SqliteView{name, sql, {}, {}});
    } else if (type == "trigger") {
      m_schema.triggers.push_back(SqliteTrigger{name, object.table, sql});
    } else if (type == "table" && !IsInternalName(name)) {
      ListEntry entry;
      if (auto it = listed.find(name); it != listed.end()) {
        entry = it->second;
      } else if (sqlite3_strnicmp(sql.c_str(), "CREATE VIRTUAL", 14) == 0) {
        entry.type = "virtual";
      } else {
        entry.type = "table";
      }
      if (entry.type == "virtual") {
        m_schema.virtualTables.push_back(name);
      } else if (entry.type == "table") {
        SqliteTable table;
        table.name = name;
        table.sql = sql;
        table.withoutRowid = entry.withoutRowid;
        table.strict = entry.strict;
        m_schema.tables.push_back(std::move(table));
      }
      // Shadow tables belong to a virtual table and go with it.
    }
  }
  if (!m_schema.tables.empty()) {
    std::vector<char> mayHaveIndexes;
    for (const auto& table : m_schema.tables) {
      // A table WITHOUT ROWID is its own primary key's index, which is not recorded.
      mayHaveIndexes.push_back(table.withoutRowid || indexed.count(AsciiLower(table.name)) != 0);
    }
    ReadTables(mayHaveIndexes);
  }
  sqlite3_stmt* viewColumns = nullptr;
  const std::unique_ptr<sqlite3_stmt*, void (*)(sqlite3_stmt**)> finalize(
      &viewColumns, [](sqlite3_stmt** statement) { sqlite3_finalize(*statement); });
  for (auto& view : m_schema.viewDefinitions) ReadViewColumns(view, viewColumns);
  ResolveForeignKeys();
  ReadSequences();
}

void SqliteSource::ReadTables(const std::vector<char>& mayHaveIndexes) {
  std::vector<SqliteTable>& tables = m_schema.tables;
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  // The failure of each table read, so that the first table's is the one told.
  std::vector<std::exception_ptr> errors(tables.size());
  auto read = [&](SqliteSource& connection) {
    TableQueries queries(connection.m_db, m_path);
    for (size_t t = next++; t < tables.size() && !failed; t = next++) {
      try {
        connection.ReadTable(tables[t], queries, mayHaveIndexes[t] != 0);
      } catch (const SqliteError&) {
        errors[t] = std::current_exception();
        failed = true;
      }
    }
  };
  // Siblings read the same state only outside WAL mode. Opened only now,
  // for many tables with rows enough to pay for their parse of the schema.
  const EarlySiblings::Work work = [&read](SqliteSource& sibling, size_t) { read(sibling); };
  const size_t siblings = tables.size() >= 2 * kManyTables
                              ? SiblingsWorth(m_usedBytes, EarlySiblingCount(kMostReadHelpers))
                              : 0;
  if (siblings > 0 && !InWalMode()) m_early = std::make_unique<EarlySiblings>(m_path, siblings);
  const bool shared = m_early != nullptr && m_early->Count() > 0;
  if (shared) m_early->Start(work, m_early->Count());
  std::exception_ptr own;
  try {
    read(*this);
  } catch (...) {
    failed = true;
    own = std::current_exception();
  }
  if (shared) m_early->Wait();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  if (own) std::rethrow_exception(own);
}

void SqliteSource::ReadViewColumns(SqliteView& view, sqlite3_stmt*& statement) {
  // The names SQLite gives a view's columns come from compiling it; a view
  // over something missing does not compile, and says why. The statement is
  // made once for all views: each prepare looks its names up in the schema.
  if (!statement && sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_table_info(?1)", -1,
                                       &statement, nullptr) != SQLITE_OK) {
    view.error = sqlite3_errmsg(m_db);
    sqlite3_finalize(statement);
    statement = nullptr;
    return;
  }
  sqlite3_reset(statement);
  sqlite3_bind_text(statement, 1, view.name.data(), static_cast<int>(view.name.size()),
                    SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    view.columns.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (rc != SQLITE_DONE) {
    view.error = sqlite3_errmsg(m_db);
    view.columns.clear();
  } else if (view.columns.empty()) {
    view.error = "SQLite cannot read the view's columns";
  }
}

void SqliteSource::ReadTable(SqliteTable& table, TableQueries& queries, bool mayHaveIndexes) {
  Statement& columns = queries.columns;
  columns.Reset();
  columns.Bind(1, table.name);
  std::vector<std::pair<int64_t, int>> keyParts;
  while (columns.Step()) {
    const int64_t hidden = columns.Int(5);
    if (hidden == 1) continue;  // hidden columns of virtual tables
    SqliteColumn column;
    column.name = columns.Text(0);
    column.declaredType = columns.Text(1);
    column.notNull = columns.Int(2) != 0;
    if (!columns.IsNull(3)) column.defaultSql = columns.Text(3);
    column.primaryKeyPosition = static_cast<int>(columns.Int(4));
    column.generated = hidden == 2 || hidden == 3;
    if (column.primaryKeyPosition > 0) {
      keyParts.emplace_back(column.primaryKeyPosition, static_cast<int>(table.columns.size()));
    }
    table.columns.push_back(std::move(column));
  }
  std::sort(keyParts.begin(), keyParts.end());
  for (const auto& part : keyParts) table.primaryKey.push_back(part.second);
  // Without COLLATE in its statement every column compares as BINARY, the default.
  const bool collates = Mentions(table.sql, "collate");
  for (auto& column : table.columns) {
    const char* collation = nullptr;
    if (collates &&
        sqlite3_table_column_metadata(m_db, "main", table.name.c_str(), column.name.c_str(),
                                      nullptr, &collation, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
        collation) {
      column.collation = collation;
    }
  }

  // Indexes, oldest first (the list gives the newest first).
  bool keyHasOwnIndex = false;
  Statement& list = queries.indexes;
  list.Reset();
  list.Bind(1, table.name);
  while (mayHaveIndexes && list.Step()) {
    const std::string origin = list.Text(2);
    if (origin == "pk") {
      keyHasOwnIndex = true;
      continue;
    }
    SqliteIndex index;
    index.name = list.Text(0);
    index.unique = list.Int(1) != 0;
    index.origin = origin == "u" ? IndexOrigin::kUniqueConstraint : IndexOrigin::kCreateIndex;
    index.partial = list.Int(3) != 0;
    Statement& parts = queries.parts;
    parts.Reset();
    parts.Bind(1, index.name);
    while (parts.Step()) {
      SqliteIndexPart part;
      part.column = parts.Int(0) < 0 ? -1 : static_cast<int>(parts.Int(0));
      part.descending = parts.Int(1) != 0;
      part.collation = parts.Text(2);
      index.parts.push_back(std::move(part));
    }
    table.indexes.push_back(std::move(index));
  }
  std::reverse(table.indexes.begin(), table.indexes.end());
  // An INTEGER PRIMARY KEY is the rowid itself and has no index of its own;
  // every other primary key of a rowid table does.
  if (!table.withoutRowid && table.primaryKey.size() == 1 && !keyHasOwnIndex) {
    table.rowidAlias = table.primaryKey[0];
  }

  // Foreign keys, in the order they were declared (the list gives the last first).
  Statement& keys = queries.keys;
  keys.Reset();
  keys.Bind(1, table.name);
  int64_t currentId = -1;
  const bool mayHaveKeys = Mentions(table.sql, "references");
  while (mayHaveKeys && keys.Step()) {
    if (table.foreignKeys.empty() || keys.Int(0) != currentId) {
      currentId = keys.Int(0);
      SqliteForeignKey key;
      key.parentTable = keys.Text(1);
      key.onUpdate = keys.Text(4);
      key.onDelete = keys.Text(5);
      table.foreignKeys.push_back(std::move(key));
    }
    auto& key = table.foreignKeys.back();
    key.columns.push_back(table.FindColumn(keys.Text(2)));
    key.parentColumns.push_back(keys.IsNull(3) ? std::string() : keys.Text(3));
  }
  NameConstraints(table);
}

void SqliteSource::NameConstraints(SqliteTable& table) {
  // Without these words the statement has no constraint to name or check.
  if (!Mentions(table.sql, "references") && !Mentions(table.sql, "check") &&
      !Mentions(table.sql, "unique")) {
    return;
  }
  const ConstraintNames names = ReadConstraintNames(table.sql);
  // The clauses are numbered as written; a count that differs means the
  // statement was not read as SQLite reads it, and the names are left out.
  if (names.foreignKeys.size() == table.foreignKeys.size()) {
    for (size_t k = 0; k < names.foreignKeys.size(); ++k) {
      table.foreignKeys[k].name = names.foreignKeys[k];
    }
  }
  for (const auto& check : names.checks) table.checks.push_back({check.name, check.expression});
  for (auto& index : table.indexes) {
    if (index.origin != IndexOrigin::kUniqueConstraint) continue;
    for (const auto& unique : names.uniques) {
      if (unique.name.empty() || unique.columns.size() != index.parts.size()) continue;
      bool same = true;
      for (size_t i = 0; i < unique.columns.size() && same; ++i) {
        same = index.parts[i].column >= 0 &&
               SameSqliteName(table.columns[index.parts[i].column].name, unique.columns[i]);
      }
      if (same) {
        index.constraintName = unique.name;
        break;
      }
    }
  }
}

void SqliteSource::ReadSequences() {
  Statement exists(m_db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'", m_path);
  if (!exists.Step()) return;
  Statement counters(m_db, "SELECT name, seq FROM sqlite_sequence", m_path);
  while (counters.Step()) {
    if (counters.IsNull(1)) continue;
    const std::string name = counters.Text(0);
    for (auto& table : m_schema.tables) {
      if (table.name == name) table.sequence = counters.Int(1);
    }
  }
}

void SqliteSource::ResolveForeignKeys() {
  // "REFERENCES parent" without columns means the parent's primary key.
  for (auto& table : m_schema.tables) {
    for (auto& key : table.foreignKeys) {
      if (std::none_of(key.parentColumns.begin(), key.parentColumns.end(),
                       [](const std::string& c) { return c.empty(); })) {
        continue;
      }
      const SqliteTable* parent = m_schema.FindTable(key.parentTable);
      if (!parent || parent->primaryKey.size() != key.parentColumns.size()) continue;
      for (size_t i = 0; i < key.parentColumns.size(); ++i) {
        key.parentColumns[i] = parent->columns[parent->primaryKey[i]].name;
      }
    }
  }
}

}  // namespace zvdump
