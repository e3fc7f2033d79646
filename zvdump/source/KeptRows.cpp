// Keeping rows (SqliteSource's members): the first read of a small table
// records its rows for the next OpenRows, within kKeptBytes for the whole
// source, and a source takes those a sibling kept. The cursor's side, which
// records and gives them again, is in SqliteRowCursor.cpp beside its reads.
#include "zvdump/source/SqliteSource.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "zvdump/source/SourceInternals.h"

namespace zvdump {

std::unique_ptr<SqliteRowCursor> SqliteSource::OpenFirstRows(const SqliteTable& table,
                                                             int64_t count, BlobRead blobs) {
  sqlite3_stmt* statement = PrepareRows(table, SelectColumns(table, blobs) + " LIMIT ?1");
  sqlite3_bind_int64(statement, 1, count);
  auto cursor = std::make_unique<SqliteRowCursor>(m_db, statement, table.name);
  // Rows whose BLOBs were read for their lengths cannot be given again.
  const bool whole =
      std::none_of(table.columns.begin(), table.columns.end(),
                   [&](const SqliteColumn& column) { return LengthOnly(column, blobs); });
  if (whole && m_keptBytes < kKeptBytes && !m_kept.count(&table)) {
    cursor->m_record = std::make_unique<KeptRows>();
    cursor->m_record->columns = cursor->m_columns;
    cursor->m_keeper = this;
    cursor->m_keptTable = &table;
    cursor->m_limit = count;
  }
  return cursor;
}

void SqliteSource::Keep(const SqliteTable& table, std::unique_ptr<KeptRows> rows) {
  m_keptBytes += rows->data.size();
  m_kept[&table] = std::move(rows);
}

void SqliteSource::TakeKeptRows(SqliteSource& sibling) {
  // Copied, not moved: the sibling's thread made them, and memory freed on
  // another thread than the one that took it costs more than a copy.
  for (const auto& [table, rows] : sibling.m_kept) {
    if (m_keptBytes + rows->data.size() > kKeptBytes || m_kept.count(table)) continue;
    Keep(*table, std::make_unique<KeptRows>(*rows));
  }
}

}  // namespace zvdump
