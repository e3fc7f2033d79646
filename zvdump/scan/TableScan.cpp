// Scanning tables in parallel, by table and by rowid range.
#include "zvdump/scan/TableScan.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <thread>

#include "zvdump/run/TableThreads.h"

namespace zvdump {
namespace {

// More threads than this gain little against the cost of their connections.
constexpr unsigned kMaxWorkers = 8;
// A table is cut into ranges of at least this many rowids.
constexpr int64_t kMinRangeRows = 8 * 1024;
// Tables of fewer rowids than this in all are scanned on one connection.
constexpr uint64_t kFewRowids = 256 * 1024;
// Tables are first read on the source's connection, up to this many rows in
// all: few rows cost less there than the workers' connections do.
constexpr int64_t kFewRows = 256 * 1024;
// Small tables are read on one more connection for each this many of them:
// a connection reads the whole schema before its first table.
constexpr size_t kManySmallTables = 128;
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
        auto cursor = task.range ? connection.OpenRows(table, task.range->first, task.range->second,
                                                       BlobRead::kLength)
                                 : connection.OpenRows(table, BlobRead::kLength);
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

// Scans every table of at most kMinRangeRows rows (too few to be cut into
// ranges) while fewer than kFewRows rows in all have been read, into
// `found` (positions and stats), on `connection`, taking the tables from `next` on; marks in
// `large` the tables left for the workers. A table found larger is left
// whole, what was read of it dropped: at most kMinRangeRows rows each, and
// all of it within kFewRows. Spares the small tables the statements that
// find a table's rowid bounds.
using Found = std::pair<size_t, TableStats>;

void ScanSmallTablesOn(SqliteSource& connection, const std::vector<const SqliteTable*>& tables,
                       bool scriptIsUtf8, std::atomic<size_t>& next, std::atomic<int64_t>& read,
                       const std::atomic<bool>& failed, std::vector<Found>& found,
                       std::vector<char>& large) {
  for (size_t t = next++; t < tables.size() && !failed; t = next++) {
    const int64_t allowed = std::min(kMinRangeRows, kFewRows - read.load());
    if (allowed <= 0) {
      large[t] = 1;
      continue;
    }
    auto cursor = connection.OpenFirstRows(*tables[t], allowed + 1, BlobRead::kLength);
    TableStats stats = ScanRows(*cursor, *tables[t], scriptIsUtf8);
    read += stats.rows;
    if (stats.rows > allowed) {
      large[t] = 1;
    } else {
      found.emplace_back(t, std::move(stats));
    }
  }
}

// ScanSmallTablesOn for every table, on `source` and, for many tables, on
// siblings of it besides (up to `workers` - 1): those that read the source's
// tables when it opened, or else new ones where the rows pay for them, each
// opened on a thread of its own; returns the positions of the tables left for
// the workers. The rows the siblings keep and their stats are copied on the
// source's thread, so that each thread frees only what it took (memory freed
// on another thread costs more than the copy). Throws SqliteError when a read
// fails (the caller then scans one by one, which names the table).
std::vector<size_t> ScanSmallTables(SqliteSource& source,
                                    const std::vector<const SqliteTable*>& tables,
                                    bool scriptIsUtf8, unsigned workers,
                                    std::vector<TableStats>& stats) {
  std::atomic<size_t> next{0};
  std::atomic<int64_t> read{0};
  std::atomic<bool> failed{false};
  std::vector<char> large(tables.size(), 0);
  const size_t helpers =
      workers > 1 ? std::min<size_t>(workers - 1, tables.size() / kManySmallTables) : 0;
  std::vector<SqliteSource*> siblings(helpers, nullptr);
  std::vector<std::vector<Found>> found(helpers + 1);  // the source's first
  // Each helper frees what it found, and its sibling closes, on its own
  // thread, once `source` has taken the rows it kept.
  std::latch scanned(static_cast<std::ptrdiff_t>(helpers));
  std::latch taken(1);
  auto scan = [&](SqliteSource& sibling, size_t h) {
    siblings[h] = &sibling;
    try {
      sibling.LimitCache(kWorkerCacheKiB);
      ScanSmallTablesOn(sibling, tables, scriptIsUtf8, next, read, failed, found[h + 1], large);
    } catch (const std::exception&) {
      failed = true;
    }
    scanned.count_down();
    taken.wait();
    found[h + 1].clear();
  };
  // Siblings that have read the schema already, when the source has them.
  size_t started = helpers > 0 ? source.LendEarlySiblings(helpers, scan) : 0;
  // New ones parse the schema first.
  const size_t newHelpers =
      started == 0 ? std::min(helpers, source.SiblingsWorth(source.UsedBytes(), helpers)) : 0;
  std::vector<std::unique_ptr<SqliteSource>> opened(helpers);
  std::vector<std::thread> threads;
  // Outlives the helpers, which call it. Checked here, on the source's
  // thread; the siblings open on their own.
  std::function<std::unique_ptr<SqliteSource>()> open;
  if (newHelpers > 0) {
    open = source.SiblingOpener();
    auto help = [&](size_t h) {
      try {
        opened[h] = open();
      } catch (const std::exception&) {
        opened[h].reset();  // the others read its share
      }
      if (opened[h]) {
        scan(*opened[h], h);
        opened[h].reset();
      } else {
        scanned.count_down();
      }
    };
    try {
      for (size_t h = 0; h < newHelpers; ++h) threads.emplace_back(help, h);
    } catch (const std::exception&) {
      // No more threads to be had: the source's thread reads the rest.
    }
    started = threads.size();
  }
  scanned.count_down(static_cast<std::ptrdiff_t>(helpers - started));
  std::exception_ptr error;
  try {
    ScanSmallTablesOn(source, tables, scriptIsUtf8, next, read, failed, found[0], large);
  } catch (...) {
    failed = true;
    error = std::current_exception();
  }
  scanned.wait();
  for (auto& [t, tableStats] : found[0]) stats[t] = std::move(tableStats);
  for (size_t h = 0; h < started && !failed; ++h) {
    for (const auto& [t, tableStats] : found[h + 1]) stats[t] = tableStats;
    if (siblings[h]) source.TakeKeptRows(*siblings[h]);
  }
  taken.count_down();
  for (std::thread& thread : threads) thread.join();
  source.CloseEarlySiblings();
  if (error) std::rethrow_exception(error);
  if (failed) throw SqliteError("'" + source.Path() + "': a connection of the scan failed");
  std::vector<size_t> rest;
  for (size_t t = 0; t < tables.size(); ++t) {
    if (large[t]) rest.push_back(t);
  }
  return rest;
}

// The stats of the tables at `rest` (positions in `tables`), read by workers
// where that pays, into `stats`; false when a worker failed.
bool ScanOnWorkers(SqliteSource& source, const std::vector<const SqliteTable*>& tables,
                   const std::vector<size_t>& rest, bool scriptIsUtf8, unsigned workers,
                   std::vector<TableStats>& stats) {
  std::vector<const SqliteTable*> large;
  for (size_t t : rest) large.push_back(tables[t]);
  uint64_t rowids = 0;
  std::vector<Task> tasks = MakeTasks(source, large, workers, rowids);
  // Few rows in all (however many tables), or a schema so large that the
  // workers' connections, each parsing all of it, would cost more than they save.
  const unsigned threads = static_cast<unsigned>(
      std::min<size_t>({workers, tasks.size(), source.SiblingsWorth(source.UsedBytes(), workers)}));
  if (rowids < kFewRowids || threads < 2) {
    std::vector<TableStats> found = ScanOneByOne(source, large, scriptIsUtf8);
    for (size_t i = 0; i < rest.size(); ++i) stats[rest[i]] = std::move(found[i]);
    return true;
  }
  if (!RunTasks(source, large, scriptIsUtf8, threads, tasks)) return false;
  for (size_t i = 0; i < rest.size(); ++i) {
    stats[rest[i]] = TableStats{};
    stats[rest[i]].columns.resize(large[i]->columns.size());
  }
  for (const Task& task : tasks) stats[rest[task.table]].Merge(task.stats);
  return true;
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
  const unsigned workers = std::min(UsableCores(), kMaxWorkers);
  if (workers < 2 || tables.empty() || !source.SiblingsReadThisState()) {
    return ScanOneByOne(source, tables, scriptIsUtf8);
  }
  std::vector<TableStats> stats(tables.size());
  try {
    const std::vector<size_t> rest = ScanSmallTables(source, tables, scriptIsUtf8, workers, stats);
    if (rest.empty() || ScanOnWorkers(source, tables, rest, scriptIsUtf8, workers, stats)) {
      return stats;
    }
  } catch (const SqliteError&) {
    // A damaged page: the scan names the first table and row it meets.
  }
  return ScanOneByOne(source, tables, scriptIsUtf8);
}

}  // namespace zvdump
