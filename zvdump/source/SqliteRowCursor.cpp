// The row cursor: each cell of the current row from SQLite's statement, or
// from the kept rows it gives again; a first read records its rows here too,
// for the source to keep.
#include "zvdump/source/SqliteRowCursor.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "zvdump/source/SqliteSource.h"

namespace zvdump {

// The cursor owns `statement` from here on and finalizes it when destroyed. The cell pointers stay
// null until Next returns true, so no cell may be read before that.
SqliteRowCursor::SqliteRowCursor(sqlite3* db, sqlite3_stmt* statement, std::string table)
    : m_db(db),
      m_statement(statement),
      m_table(std::move(table)),
      m_columns(sqlite3_column_count(statement)),
      m_values(static_cast<size_t>(m_columns), nullptr) {}

// `m_columns` is declared before `m_kept`, so the count is read before `rows` is moved from. The
// statement stays null, which the destructor may pass on because finalizing null does nothing.
SqliteRowCursor::SqliteRowCursor(std::unique_ptr<KeptRows> rows, std::string table)
    : m_table(std::move(table)),
      m_columns(rows->columns),
      m_kept(std::move(rows)),
      m_current(static_cast<size_t>(m_columns)) {}

SqliteRowCursor::~SqliteRowCursor() {
  sqlite3_finalize(m_statement);
}

bool SqliteRowCursor::Next() {
  if (m_kept) {
    if (m_row == m_kept->rows) return false;
    const char* data = m_kept->data.data();
    for (KeptRows::Cell& cell : m_current) {
      // Each cell is a type byte, then nothing for NULL, eight bytes for a number, or a four-byte
      // length and the bytes themselves. A row of 7, NULL and "abc" thus takes 9 + 1 + 8 = 18
      // bytes. Record writes this layout, so the two must change together.
      cell.type = static_cast<StorageClass>(data[m_keptAt++]);
      if (cell.type == StorageClass::kInteger || cell.type == StorageClass::kReal) {
        // Cells are packed without padding, so the number may lie at an unaligned address and has
        // to be copied out.
        std::memcpy(&cell.value, data + m_keptAt, sizeof cell.value);
        m_keptAt += sizeof cell.value;
      } else if (cell.type != StorageClass::kNull) {
        std::memcpy(&cell.size, data + m_keptAt, sizeof cell.size);
        m_keptAt += sizeof cell.size;
        // For TEXT and BLOB the value is the offset of the bytes in the kept data, which Kept
        // turns into a view.
        cell.value = static_cast<int64_t>(m_keptAt);
        m_keptAt += cell.size;
      }
    }
    m_cells = m_current.data();
    ++m_row;
    return true;
  }
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) {
    ++m_row;
    // Stepping the statement invalidates the earlier pointers, so they are fetched anew for each
    // row, and before Record, which reads the cells through them.
    for (int c = 0; c < m_columns; ++c) m_values[c] = sqlite3_column_value(m_statement, c);
    if (m_record) Record();
    return true;
  }
  // With a limit of 100, 99 rows prove the table ended, while 100 may have been cut off and are
  // not kept.
  if (rc == SQLITE_DONE) {
    // Fewer rows than the limit: the whole table was read.
    if (m_record && m_row < m_limit) m_keeper->Keep(*m_keptTable, std::move(m_record));
    m_record.reset();
    return false;
  }
  // `m_row` counts only the rows delivered, so the one that failed is the next.
  throw SqliteError("table '" + m_table + "', row " + std::to_string(m_row + 1) + ": " +
                    sqlite3_errmsg(m_db));
}

void SqliteRowCursor::Restart(int64_t from, int64_t to) {
  // SQLite refuses to bind to a statement that is still running, so the reset comes first.
  sqlite3_reset(m_statement);
  sqlite3_bind_int64(m_statement, 1, from);
  sqlite3_bind_int64(m_statement, 2, to);
  m_row = 0;
}

void SqliteRowCursor::Record() {
  std::string& data = m_record->data;
  for (int c = 0; c < m_columns; ++c) {
    const StorageClass type = Type(c);
    data += static_cast<char>(type);
    if (type == StorageClass::kInteger || type == StorageClass::kReal) {
      // A REAL is stored as its bit pattern, so it comes back exactly as it was read.
      const int64_t value = type == StorageClass::kInteger
                                ? sqlite3_value_int64(m_values[c])
                                : std::bit_cast<int64_t>(sqlite3_value_double(m_values[c]));
      data.append(reinterpret_cast<const char*>(&value), sizeof value);
    } else if (type != StorageClass::kNull) {
      const std::string_view bytes = Bytes(c);
      const auto size = static_cast<uint32_t>(bytes.size());
      data.append(reinterpret_cast<const char*>(&size), sizeof size);
      data += bytes;
    }
  }
  ++m_record->rows;
  // The test follows the append, so a record can pass a limit by its last row before it is
  // dropped. Reading then goes on without recording.
  if (data.size() > SqliteSource::kKeptTableBytes ||
      m_keeper->m_keptBytes + data.size() > SqliteSource::kKeptBytes) {
    m_record.reset();
  }
}

double SqliteRowCursor::Real(int column) const {
  if (m_cells) {
    const KeptRows::Cell& cell = m_cells[column];
    if (cell.type == StorageClass::kReal) return std::bit_cast<double>(cell.value);
    return cell.type == StorageClass::kInteger ? static_cast<double>(cell.value) : 0.0;
  }
  return sqlite3_value_double(m_values[column]);
}

int64_t SqliteRowCursor::Length(int column) const {
  if (m_cells) return m_cells[column].size;
  return sqlite3_value_bytes(m_values[column]);
}

namespace {

// The pointer first, then the length: that is the order SQLite documents.
std::string_view ViewOf(const void* data, int length) {
  // SQLite gives a null pointer for an empty BLOB, which becomes an empty view here.
  if (!data || length <= 0) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(length)};
}

}  // namespace

std::string_view SqliteRowCursor::Kept(int column) const {
  const KeptRows::Cell& cell = m_cells[column];
  if (cell.size == 0) return {};
  // Taking the substring of a view rather than of the string avoids a copy.
  return std::string_view(m_kept->data).substr(static_cast<size_t>(cell.value), cell.size);
}

std::string_view SqliteRowCursor::Bytes(int column) const {
  if (m_cells) return Kept(column);
  // The type is tested first because asking SQLite for the text of a BLOB would convert the value.
  return sqlite3_value_type(m_values[column]) == SQLITE_BLOB ? Blob(column) : Text(column);
}

std::string_view SqliteRowCursor::Text(int column) const {
  if (m_cells) return Kept(column);
  const unsigned char* data = sqlite3_value_text(m_values[column]);
  return ViewOf(data, sqlite3_value_bytes(m_values[column]));
}

std::string_view SqliteRowCursor::Blob(int column) const {
  if (m_cells) return Kept(column);
  const void* data = sqlite3_value_blob(m_values[column]);
  return ViewOf(data, sqlite3_value_bytes(m_values[column]));
}

}  // namespace zvdump
