// Streaming a table's rows: the cursor that reads them cell by cell from
// SQLite, or gives kept rows again, and what it reads of BLOB cells.
#pragma once

#include <sqlite3.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zvdump/source/KeptRows.h"

namespace zvdump {

class SqliteSource;
struct SqliteTable;

// What a cursor reads of a BLOB cell: its bytes, or, in a column declared
// with a type naming BLOB, only its length (Bytes then gives zeros), which
// spares reading the pages that hold the bytes.
enum class BlobRead { kBytes, kLength };

// Streams one table row by row; each cell keeps its own storage class. Cell
// bytes stay valid until the next call of Next.
class SqliteRowCursor {
 public:
  SqliteRowCursor(sqlite3* db, sqlite3_stmt* statement, std::string table);
  // Gives `rows` again, as they were read.
  SqliteRowCursor(std::unique_ptr<KeptRows> rows, std::string table);
  SqliteRowCursor(const SqliteRowCursor&) = delete;
  SqliteRowCursor& operator=(const SqliteRowCursor&) = delete;
  ~SqliteRowCursor();

  // Steps to the next row; false after the last. Throws SqliteError naming the
  // table and row when the read fails (a corrupt page, for instance).
  bool Next();
  // Starts again over the rows whose rowid lies in [from, to], with the same
  // statement; only for a cursor of OpenRows over a rowid range.
  void Restart(int64_t from, int64_t to);
  // Rows read so far (the current row's 1-based number after Next).
  int64_t RowNumber() const { return m_row; }
  int ColumnCount() const { return m_columns; }

  StorageClass Type(int column) const;
  int64_t Integer(int column) const;
  double Real(int column) const;
  // The bytes of a TEXT (UTF-8, as stored) or BLOB cell.
  std::string_view Bytes(int column) const;
  // The same for a cell known to be TEXT, or known to be a BLOB.
  std::string_view Text(int column) const;
  std::string_view Blob(int column) const;
  // The length in bytes of a TEXT or BLOB cell, without reading the bytes of
  // a BLOB read for its length.
  int64_t Length(int column) const;

 private:
  friend class SqliteSource;
  // The bytes of a TEXT or BLOB cell of the kept row.
  std::string_view Kept(int column) const;
  // Adds the current row to m_record, or drops the record when the rows
  // grow beyond what the source keeps.
  void Record();

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_statement = nullptr;
  std::string m_table;
  int m_columns;
  int64_t m_row = 0;
  // Kept rows given again, where the next one starts, and the current one's
  // cells; null for a cursor that reads the file.
  std::unique_ptr<KeptRows> m_kept;
  size_t m_keptAt = 0;
  std::vector<KeptRows::Cell> m_current;
  const KeptRows::Cell* m_cells = nullptr;
  // While the rows are recorded for the source to keep: the record, the
  // table and the limit of the statement (fewer rows than it: the whole table).
  std::unique_ptr<KeptRows> m_record;
  SqliteSource* m_keeper = nullptr;
  const SqliteTable* m_keptTable = nullptr;
  int64_t m_limit = 0;
  // The current row's cells as SQLite holds them, fetched once a row: each
  // access then skips the statement's own checks. The connection is opened
  // without a mutex, so these values may be read like protected ones.
  std::vector<sqlite3_value*> m_values;
};

// Inline: read for every cell, by the scan and by the copy.

// SQLite numbers its storage classes as StorageClass does, NULL last.
static_assert(static_cast<int>(StorageClass::kInteger) == SQLITE_INTEGER &&
              static_cast<int>(StorageClass::kReal) == SQLITE_FLOAT &&
              static_cast<int>(StorageClass::kText) == SQLITE_TEXT &&
              static_cast<int>(StorageClass::kBlob) == SQLITE_BLOB);

inline StorageClass SqliteRowCursor::Type(int column) const {
  if (m_cells) return m_cells[column].type;
  const int type = sqlite3_value_type(m_values[static_cast<size_t>(column)]);
  return type == SQLITE_NULL ? StorageClass::kNull : static_cast<StorageClass>(type);
}

inline int64_t SqliteRowCursor::Integer(int column) const {
  if (!m_cells) return sqlite3_value_int64(m_values[static_cast<size_t>(column)]);
  const KeptRows::Cell& cell = m_cells[column];
  if (cell.type == StorageClass::kReal) {
    return static_cast<int64_t>(std::bit_cast<double>(cell.value));
  }
  return cell.type == StorageClass::kInteger ? cell.value : 0;
}

}  // namespace zvdump
