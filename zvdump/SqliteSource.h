// The source database: a SQLite file opened read-only, its schema, and its
// rows streamed one at a time.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zvdump/SqliteSchema.h"

namespace zvdump {

// Every failure of the source: a one-line message naming the file or table.
class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class StorageClass { kNull, kInteger, kReal, kText, kBlob };

class SqliteRowCursor;

class SqliteSource {
 public:
  // Opens `path` read-only, starts one read transaction (so every later read
  // sees the same data) and reads the schema, unless `readSchema` is false (a
  // second connection to the same file, for reading rows of a schema read
  // elsewhere). Throws SqliteError when the file is missing or unreadable, is
  // not a SQLite database, or is corrupt.
  explicit SqliteSource(const std::string& path, bool readSchema = true);
  SqliteSource(const SqliteSource&) = delete;
  SqliteSource& operator=(const SqliteSource&) = delete;
  ~SqliteSource();

  const std::string& Path() const { return m_path; }
  const SqliteSchema& Schema() const { return m_schema; }

  // SQLite's quick check of the whole file: empty when sound, else its first
  // findings (or the error that stopped it). Reads every page, so it costs
  // about one pass over the data.
  std::vector<std::string> QuickCheck();
  // Whether every row of `table` passes its CHECK constraints: each is
  // evaluated over the table, with nothing allowed but reading that table
  // and calling functions. False when one cannot be evaluated.
  bool RowsPassChecks(const SqliteTable& table);
  // The number of rows of `table`.
  int64_t CountRows(const SqliteTable& table);
  // A cursor over the rows of `table`, columns in table order. The cursor
  // uses this source's connection and must not outlive it.
  std::unique_ptr<SqliteRowCursor> OpenRows(const SqliteTable& table);

  // Keeps the page cache within `kibibytes`, for a connection that reads each
  // page once.
  void LimitCache(int kibibytes);
  // Whether the file is in WAL mode, where other connections opened later
  // may see newer data than this one.
  bool InWalMode();
  // The lowest and highest rowid of a rowid table, or nothing (no rows, a
  // table WITHOUT ROWID, or every name of the rowid taken by a column).
  std::optional<std::pair<int64_t, int64_t>> RowidBounds(const SqliteTable& table);
  // A cursor over `columns` of `table` (positions), in that order, every row.
  std::unique_ptr<SqliteRowCursor> OpenColumns(const SqliteTable& table,
                                               const std::vector<int>& columns);
  // A cursor over the rows whose rowid lies in [from, to], in rowid order;
  // only for a table with RowidBounds.
  std::unique_ptr<SqliteRowCursor> OpenRows(const SqliteTable& table, int64_t from, int64_t to);

 private:
  void ReadSchema();
  void ReadTable(SqliteTable& table);
  void ReadViewColumns(SqliteView& view);
  void ResolveForeignKeys();
  // Constraint names from the CREATE TABLE text, which the pragmas lack.
  void NameConstraints(SqliteTable& table);
  // The counters of sqlite_sequence, for the tables that have one.
  void ReadSequences();
  // The statement of `sql`, owned by the caller; throws SqliteError naming the table.
  sqlite3_stmt* PrepareRows(const SqliteTable& table, const std::string& sql);

  std::string m_path;
  sqlite3* m_db = nullptr;
  SqliteSchema m_schema;
};

// Streams one table row by row; each cell keeps its own storage class. Cell
// bytes stay valid until the next call of Next.
class SqliteRowCursor {
 public:
  SqliteRowCursor(sqlite3* db, sqlite3_stmt* statement, std::string table);
  SqliteRowCursor(const SqliteRowCursor&) = delete;
  SqliteRowCursor& operator=(const SqliteRowCursor&) = delete;
  ~SqliteRowCursor();

  // Steps to the next row; false after the last. Throws SqliteError naming the
  // table and row when the read fails (a corrupt page, for instance).
  bool Next();
  // Rows read so far (the current row's 1-based number after Next).
  int64_t RowNumber() const { return m_row; }
  int ColumnCount() const { return m_columns; }

  StorageClass Type(int column) const;
  int64_t Integer(int column) const;
  double Real(int column) const;
  // The bytes of a TEXT (UTF-8, as stored) or BLOB cell.
  std::string_view Bytes(int column) const;

 private:
  sqlite3* m_db;
  sqlite3_stmt* m_statement;
  std::string m_table;
  int m_columns;
  int64_t m_row = 0;
};

}  // namespace zvdump
