// Reading a table's rows (SqliteSource's members): cursors over all of them,
// some columns or a rowid range; their count and rowid bounds; and whether
// key values repeat.
#include "zvdump/source/SqliteSource.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zvdump/source/DeclaredType.h"
#include "zvdump/source/SourceInternals.h"

namespace zvdump {

// Builds SELECT statements from a table's schema record and turns them into row cursors or into
// single answers about the table. Both OpenRows share SelectColumns, and every cursor that reads
// the file gets its statement from PrepareRows. Each query carries RowFilterClause right after the
// table name, so a further condition has to follow it through AndWhere. OpenRows without a range
// looks in m_kept first and may not touch the connection.
bool LengthOnly(const SqliteColumn& column, BlobRead blobs) {
  // A column with no declared type also has BLOB affinity in SQLite, so the empty type is tested
  // apart and such a column is read whole.
  return blobs == BlobRead::kLength && !column.declaredType.empty() &&
         AffinityOf(column.declaredType) == Affinity::kBlob;
}

std::string SelectColumns(const SqliteTable& table, BlobRead blobs) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (i) sql += ", ";
    const std::string name = QuoteSqliteName(table.columns[i].name);
    // typeof() and length() of a column leave a BLOB's pages unread, and a
    // zeroblob of its length has its type and size without its bytes.
    sql += LengthOnly(table.columns[i], blobs)
               ? "CASE WHEN typeof(" + name + ") = 'blob' THEN zeroblob(length(" + name +
                     ")) ELSE " + name + " END"
               : name;
  }
  return sql + " FROM main." + QuoteSqliteName(table.name) + RowFilterClause(table);
}

namespace {

// A name of the rowid that no column of `table` takes; empty when all do.
std::string RowidName(const SqliteTable& table) {
  // A column with one of these names hides the real rowid, so a table with a column "ROWID" gets
  // "_rowid_" here.
  for (const char* name : {"rowid", "_rowid_", "oid"}) {
    if (table.FindColumn(name) < 0) return name;
  }
  return {};
}

}  // namespace

int64_t SqliteSource::CountRows(const SqliteTable& table) {
  // Declared before the statement, so it stands while the statement is prepared and outlives it.
  const FilterScope filtered(m_db, table);
  Statement count(
      m_db, "SELECT count(*) FROM main." + QuoteSqliteName(table.name) + RowFilterClause(table),
      m_path);
  if (!count.Step()) return 0;
  return count.Int(0);
}

std::unique_ptr<SqliteRowCursor> SqliteSource::OpenRows(const SqliteTable& table, BlobRead blobs) {
  // The key is the record's address, so a copy of the table record finds nothing. Kept rows are
  // handed out once; a second call reads the file.
  if (const auto kept = m_kept.find(&table); kept != m_kept.end()) {
    std::unique_ptr<KeptRows> rows = std::move(kept->second);
    m_kept.erase(kept);
    m_keptBytes -= rows->data.size();
    return std::make_unique<SqliteRowCursor>(std::move(rows), table.name);
  }
  return std::make_unique<SqliteRowCursor>(m_db, PrepareRows(table, SelectColumns(table, blobs)),
                                           table.name);
}

bool SqliteSource::KeysRepeat(const SqliteTable& table, const std::vector<int>& columns,
                              const std::vector<int>& folds) {
  std::string where;
  std::string groups;
  for (size_t i = 0; i < columns.size(); ++i) {
    // GROUP BY puts NULLs together, so without this condition two rows with NULL keys would count
    // as a repeat.
    const std::string name = QuoteSqliteName(table.columns.at(columns[i]).name);
    where += (i ? " AND " : "") + name + " IS NOT NULL";
    // Columns beyond the end of folds are compared unfolded.
    const int fold = i < folds.size() ? folds[i] : 0;
    // COLLATE BINARY overrides the column's declared collation; under NOCASE, 'a' and 'A' would
    // fall into one group.
    groups += (i ? ", " : "") + (fold == 1   ? "lower(" + name + ")"
                                 : fold == 2 ? "rtrim(" + name + ", ' ')"
                                             : name + " COLLATE BINARY");
  }
  const FilterScope filtered(m_db, table);
  Statement repeat(m_db,
                   "SELECT 1 FROM main." + QuoteSqliteName(table.name) + RowFilterClause(table) +
                       AndWhere(table) + where + " GROUP BY " + groups +
                       " HAVING count(*) > 1 LIMIT 1",
                   m_path);
  return repeat.Step();
}

std::unique_ptr<SqliteRowCursor> SqliteSource::OpenColumns(const SqliteTable& table,
                                                           const std::vector<int>& columns) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? ", " : "") + QuoteSqliteName(table.columns.at(columns[i]).name);
  }
  sql += " FROM main." + QuoteSqliteName(table.name) + RowFilterClause(table);
  return std::make_unique<SqliteRowCursor>(m_db, PrepareRows(table, sql), table.name);
}

std::unique_ptr<SqliteRowCursor> SqliteSource::OpenRows(const SqliteTable& table, int64_t from,
                                                        int64_t to, BlobRead blobs) {
  const std::string rowid = RowidName(table);
  // Both ends are included, so neighbouring ranges must not share a rowid: 1 to 100, then 101 to
  // 200.
  sqlite3_stmt* statement = PrepareRows(table, SelectColumns(table, blobs) + AndWhere(table) +
                                                   rowid + " BETWEEN ?1 AND ?2 ORDER BY " + rowid);
  sqlite3_bind_int64(statement, 1, from);
  sqlite3_bind_int64(statement, 2, to);
  return std::make_unique<SqliteRowCursor>(m_db, statement, table.name);
}

sqlite3_stmt* SqliteSource::PrepareRows(const SqliteTable& table, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  const FilterScope filtered(m_db, table);
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    // After a failed prepare the statement is null and finalizing it does nothing, so Describe
    // still finds the prepare's error.
    sqlite3_finalize(statement);
    throw SqliteError("table '" + table.name + "': " + Describe(m_db, m_path));
  }
  return statement;
}

std::optional<std::pair<int64_t, int64_t>> SqliteSource::RowidBounds(const SqliteTable& table) {
  const std::string rowid = RowidName(table);
  if (table.withoutRowid || rowid.empty()) return std::nullopt;
  // Apart, each is one step down the table's tree; together they scan it.
  const std::string from = ") FROM main." + QuoteSqliteName(table.name) + RowFilterClause(table);
  const FilterScope filtered(m_db, table);
  Statement lowest(m_db, "SELECT min(" + rowid + from, m_path);
  // min() over no rows still gives one row, holding NULL, so this test catches an empty table or a
  // filter that selects nothing.
  if (!lowest.Step() || lowest.IsNull(0)) return std::nullopt;
  Statement highest(m_db, "SELECT max(" + rowid + from, m_path);
  if (!highest.Step() || highest.IsNull(0)) return std::nullopt;
  return std::make_pair(lowest.Int(0), highest.Int(0));
}

}  // namespace zvdump
