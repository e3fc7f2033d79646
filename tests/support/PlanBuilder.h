// Source tables and their statistics written by hand, planned as zvdump
// plans a database, for tests of the planner.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "support/StatsBuilder.h"
#include "zvdump/plan/SchemaPlanner.h"

namespace zvtest {

class PlanBuilder {
 public:
  // A new table; the reference stays valid for the builder's life.
  zvdump::SqliteTable& Table(const std::string& name) {
    m_tables.emplace_back();
    m_tables.back().name = name;
    m_stats.emplace_back();
    m_values.emplace_back();
    return m_tables.back();
  }

  // A column of the last table, with the values it stores.
  zvdump::SqliteColumn& Column(const std::string& name, const std::string& type,
                               const std::vector<StoredValue>& values = {}) {
    zvdump::SqliteColumn column;
    column.name = name;
    column.declaredType = type;
    m_tables.back().columns.push_back(column);
    m_stats.back().columns.push_back(StatsOf(values));
    m_values.back().push_back(values);
    m_stats.back().rows = std::max<int64_t>(m_stats.back().rows, values.size());
    return m_tables.back().columns.back();
  }

  // An index of the last table over the named columns.
  zvdump::SqliteIndex& Index(const std::string& name, bool unique,
                             const std::vector<std::string>& columns) {
    zvdump::SqliteIndex index;
    index.name = name;
    index.unique = unique;
    for (const auto& column : columns) {
      zvdump::SqliteIndexPart part;
      part.column = m_tables.back().FindColumn(column);
      index.parts.push_back(part);
    }
    m_tables.back().indexes.push_back(index);
    return m_tables.back().indexes.back();
  }

  void PrimaryKey(const std::vector<std::string>& columns, bool rowidAlias = false) {
    zvdump::SqliteTable& table = m_tables.back();
    for (const auto& column : columns) {
      table.primaryKey.push_back(table.FindColumn(column));
      table.columns[table.primaryKey.back()].primaryKeyPosition =
          static_cast<int>(table.primaryKey.size());
    }
    if (rowidAlias) table.rowidAlias = table.primaryKey[0];
  }

  zvdump::SqliteForeignKey& ForeignKey(const std::vector<std::string>& columns,
                                       const std::string& parent,
                                       const std::vector<std::string>& parentColumns) {
    zvdump::SqliteForeignKey key;
    for (const auto& column : columns) key.columns.push_back(m_tables.back().FindColumn(column));
    key.parentTable = parent;
    key.parentColumns = parentColumns;
    m_tables.back().foreignKeys.push_back(key);
    return m_tables.back().foreignKeys.back();
  }

  // The stored values of table `t` (in the order of Table calls), row by row;
  // a column with fewer values than others holds NULL in the rows after.
  std::vector<std::vector<StoredValue>> Rows(size_t t) const {
    std::vector<std::vector<StoredValue>> rows(static_cast<size_t>(m_stats[t].rows));
    for (auto& row : rows) row.resize(m_values[t].size());
    for (size_t c = 0; c < m_values[t].size(); ++c) {
      for (size_t r = 0; r < m_values[t][c].size(); ++r) rows[r][c] = m_values[t][c][r];
    }
    return rows;
  }

  // The statistics of the last table.
  zvdump::TableStats& Stats() { return m_stats.back(); }

  zvdump::DatabasePlan Plan(const zvdump::PlanOptions& options = {}) const {
    std::vector<const zvdump::SqliteTable*> tables;
    for (const auto& table : m_tables) tables.push_back(&table);
    return zvdump::PlanDatabase(tables, {m_stats.begin(), m_stats.end()}, options);
  }

 private:
  std::deque<zvdump::SqliteTable> m_tables;
  std::deque<zvdump::TableStats> m_stats;
  std::deque<std::vector<std::vector<StoredValue>>> m_values;  // table, column, row
};

// The notices of `plan` at `level` about `table`, one text a line.
inline std::string NoticesOf(const zvdump::DatabasePlan& plan, zvdump::Notice::Level level,
                             const std::string& table = "") {
  std::string texts;
  for (const auto& notice : plan.notices) {
    if (notice.level != level || (!table.empty() && notice.table != table)) continue;
    texts += notice.table + (notice.column.empty() ? "" : "." + notice.column) + ": " +
             notice.text + "\n";
  }
  return texts;
}

}  // namespace zvtest
