// Scanning tables in parallel, by table and by rowid range.
#include "zvdump/TableScan.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace zvdump {
namespace {

// More threads than this gain little against the cost of their connections.
constexpr unsigned kMaxWorkers = 8;
// A table is cut into ranges of at least this many rowids.
constexpr int64_t kMinRangeRows = 8 * 1024;
// Tables of fewer rowids than this in all are scanned on one connection.
constexpr uint64_t kFewRowids = 256 * 1024;
// A worker's page cache in KiB: a scan reads each page once.
constexpr int kWorkerCacheKiB = 256;

// One piece of work: a whole table, or one rowid range of it.
struct Task {
  size_t table = 0;  // position in the tables to scan
  std::optional<std::pair<int64_t, int64_t>> range;
  TableStats stats;
};

// The tasks for `tables`, each table's ranges in rowid order.
// `rowids` becomes the sum of the tables' rowid spans (tables without a
// rowid count as large).
std::vector<Task> MakeTasks(SqliteSource& source, const std::vector<const SqliteTable*>& tables,
                            unsigned workers, uint64_t& rowids) {
  std::vector<Task> tasks;
  rowids = 0;
  for (size_t t = 0; t < tables.size(); ++t) {
    uint64_t span = 0;
    const auto ranges = SplitRowids(source, *tables[t], 2 * workers, kMinRangeRows, &span);
    rowids += span;
    if (ranges.empty()) tasks.push_back(Task{t, std::nullopt, {}});
    for (const auto& range : ranges) tasks.push_back(Task{t, range, {}});
  }
  return tasks;
}

std::vector<TableStats> ScanOneByOne(SqliteSource& source,
                                     const std::vector<const SqliteTable*>& tables,
                                     bool scriptIsUtf8) {
  std::vector<TableStats> stats;
  for (const SqliteTable* table : tables) stats.push_back(ScanTable(source, *table, scriptIsUtf8));
  return stats;
}

// Runs the tasks on `workers` threads, each with a sibling connection of
// `source` (made here, one thread at a time: `source` is not shared between
// threads), so that all read the state `source` reads; false when any of them
// failed.
bool RunTasks(SqliteSource& source, const std::vector<const SqliteTable*>& tables,
              bool scriptIsUtf8, unsigned workers, std::vector<Task>& tasks) {
  std::vector<std::unique_ptr<SqliteSource>> connections;
  try {
    for (unsigned w = 0; w < workers; ++w) connections.push_back(source.OpenSibling());
  } catch (const std::exception&) {
    return false;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&](SqliteSource& connection) {
    try {
      connection.LimitCache(kWorkerCacheKiB);
      for (size_t i = next++; i < tasks.size() && !failed; i = next++) {
        Task& task = tasks[i];
        const SqliteTable& table = *tables[task.table];
        auto cursor = task.range ? connection.OpenRows(table, task.range->first, task.range->second)
                                 : connection.OpenRows(table);
        task.stats = ScanRows(*cursor, table, scriptIsUtf8);
      }
    } catch (const std::exception&) {
      failed = true;
    }
  };
  std::vector<std::thread> threads;
  try {
    for (unsigned w = 0; w < workers; ++w) threads.emplace_back(work, std::ref(*connections[w]));
  } catch (const std::exception&) {
    failed = true;  // no more threads to be had
  }
  for (std::thread& thread : threads) thread.join();
  return !failed && !threads.empty();
}

}  // namespace

std::vector<std::pair<int64_t, int64_t>> SplitRowids(SqliteSource& source, const SqliteTable& table,
                                                     uint64_t pieces, int64_t minRows,
                                                     uint64_t* rowids) {
  std::vector<std::pair<int64_t, int64_t>> ranges;
  const auto bounds = source.RowidBounds(table);
  // A table without a rowid tells nothing of its size: taken as large.
  if (rowids != nullptr) *rowids = table.withoutRowid ? UINT64_MAX / 4 : 0;
  if (!bounds || minRows <= 0) return ranges;
  // In unsigned arithmetic, so that the widest span does not overflow.
  const uint64_t span =
      static_cast<uint64_t>(bounds->second) - static_cast<uint64_t>(bounds->first) + 1;
  if (rowids != nullptr) *rowids = span;
  pieces = std::min<uint64_t>(pieces, span / static_cast<uint64_t>(minRows));
  if (pieces < 2) return ranges;
  const uint64_t step = span / pieces;
  for (uint64_t p = 0; p < pieces; ++p) {
    const uint64_t from = static_cast<uint64_t>(bounds->first) + p * step;
    const uint64_t to = p + 1 == pieces ? static_cast<uint64_t>(bounds->second) : from + step - 1;
    ranges.emplace_back(static_cast<int64_t>(from), static_cast<int64_t>(to));
  }
  return ranges;
}

std::vector<TableStats> ScanTables(SqliteSource& source,
                                   const std::vector<const SqliteTable*>& tables,
                                   bool scriptIsUtf8) {
  const unsigned workers = std::min(std::thread::hardware_concurrency(), kMaxWorkers);
  if (workers < 2 || tables.empty() || source.InWalMode()) {
    return ScanOneByOne(source, tables, scriptIsUtf8);
  }
  std::vector<Task> tasks;
  uint64_t rowids = 0;
  try {
    tasks = MakeTasks(source, tables, workers, rowids);
  } catch (const SqliteError&) {
    // A damaged page at a table's ends: the scan names table and row.
    return ScanOneByOne(source, tables, scriptIsUtf8);
  }
  // Few rows in all (however many tables): the workers' connections, each
  // reading the whole schema, would cost more than they save.
  if (rowids < kFewRowids) return ScanOneByOne(source, tables, scriptIsUtf8);
  const unsigned threads = static_cast<unsigned>(std::min<size_t>(workers, tasks.size()));
  if (threads < 2 || !RunTasks(source, tables, scriptIsUtf8, threads, tasks)) {
    return ScanOneByOne(source, tables, scriptIsUtf8);
  }
  std::vector<TableStats> stats(tables.size());
  for (size_t t = 0; t < tables.size(); ++t) stats[t].columns.resize(tables[t]->columns.size());
  for (const Task& task : tasks) stats[task.table].Merge(task.stats);
  return stats;
}

}  // namespace zvdump
