// What the source's own files share, and no file outside zvdump/source/
// includes: SQLite's names compared and quoted, its failures told, a statement
// that finalizes itself, and the SELECT of a table's columns.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "zvdump/source/SqliteSchema.h"
#include "zvdump/source/SqliteSource.h"

namespace zvdump {

// SQLite compares names ignoring ASCII case only.
inline bool SameSqliteName(const std::string& a, const std::string& b) {
  return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

// `name` as a SQLite identifier, in double quotes.
inline std::string QuoteSqliteName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The one-line message of the last failure on `db`, naming the file `path`.
std::string Describe(sqlite3* db, const std::string& path);

// A prepared statement that finalizes itself; failures become SqliteError.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql, const std::string& path) : m_db(db), m_path(path) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr) != SQLITE_OK) {
      throw SqliteError(Describe(db, path));
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(m_statement); }

  // Back to before the first step, for a new run with new bindings.
  void Reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
  void Bind(int index, const std::string& text) {
    sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  bool Step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(Describe(m_db, m_path));
  }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(m_statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(m_statement, column)))
                : std::string();
  }
  bool IsNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
  int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }

 private:
  sqlite3* m_db;
  const std::string& m_path;
  sqlite3_stmt* m_statement = nullptr;
};

// While a condition of the source (a CHECK constraint, a --where) is
// prepared: reading the one table and calling functions that give the same
// result at every call are all it may do. `denied` gets what was refused.
struct ConditionScope {
  std::string table;
  std::string denied;
  // Refuses the functions whose result changes between calls (random(),
  // the clock): a row filter must select the same rows at every read.
  bool steadyOnly = false;
};
// The authorizer of a ConditionScope (its `context`).
int OnlyReadTheTable(void* context, int action, const char* first, const char* second,
                     const char* schema, const char*);

// Holds the authorizer of `table`'s row filter on `db` while statements
// reading it are prepared; does nothing for a table read whole.
class FilterScope {
 public:
  FilterScope(sqlite3* db, const SqliteTable& table) : m_db(db), m_scope{table.name, {}, true} {
    if (!table.rowFilter.empty()) sqlite3_set_authorizer(m_db, OnlyReadTheTable, &m_scope);
    m_set = !table.rowFilter.empty();
  }
  FilterScope(const FilterScope&) = delete;
  FilterScope& operator=(const FilterScope&) = delete;
  ~FilterScope() {
    if (m_set) sqlite3_set_authorizer(m_db, nullptr, nullptr);
  }

 private:
  sqlite3* m_db;
  ConditionScope m_scope;
  bool m_set = false;
};

// " WHERE (filter)" for a table read under --where, else empty; and the word
// that adds a condition after it (" AND " or " WHERE ").
std::string RowFilterClause(const SqliteTable& table);
std::string AndWhere(const SqliteTable& table);

// Before the first connection of the process, once: SQLite's count of its
// memory takes one lock of the whole process at every allocation, which
// connections read on several threads would wait on; nothing here reads the
// count. Too late (SQLite started elsewhere), it changes nothing.
void ConfigureSqlite();

// Whether a SELECT with `blobs` reads only the length of a BLOB in `column`:
// in columns declared for BLOBs (elsewhere the test would cost every cell
// more than the rare BLOB saves, and a column without a type keeps the rows
// of its small table whole, to be given again).
bool LengthOnly(const SqliteColumn& column, BlobRead blobs);

// SELECT of every column of `table`, in table order.
std::string SelectColumns(const SqliteTable& table, BlobRead blobs = BlobRead::kBytes);

}  // namespace zvdump
