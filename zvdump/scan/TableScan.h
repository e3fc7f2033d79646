// README: scan/ takes the source's tables (source/SqliteSource.h) and gives,
// for each, what its stored values are: per column the storage classes met,
// the longest texts and blobs, the ranges of numbers, the widest statement a
// row needs (ColumnStats.h), and, on the plan's request, answers the counts
// cannot give, such as whether a key would refuse two rows (SourceProbes.h).
// It reads and never changes the source, and it decides nothing: the plan
// turns what it finds into MySQL types and keys.
//
// The scan of every table to convert, on several connections at once where
// that is safe: small tables are read on the source's connection first, then
// each large rowid table is cut into rowid ranges, and worker threads scan the
// ranges and the other tables side by side.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "zvdump/scan/ColumnStats.h"
#include "zvdump/source/SqliteSource.h"

namespace zvdump {

// The stats of each of `tables` (from `source`'s schema), at the same
// positions, as ScanTable finds them one by one (ranges are taken in rowid
// order, which tells which text is the first and which row the longest
// statement's). The workers read on siblings of `source` (see
// SqliteSource.h), which see what `source` sees only while its read
// transaction keeps writers out or, in WAL mode, no writer has committed
// since it began: a WAL file a writer changed, a machine with one processor,
// or any failure of a worker (a busy file, a damaged page) makes the scan run
// on `source` alone, which then reports what it meets.
// `table`'s rowids from lowest to highest cut into at most `pieces` ranges
// [from, to] of at least `minRows` rowids each, in rowid order; empty when
// the table has no rowid or fewer rows than two such ranges. `rowids`, when
// given, becomes the span from lowest to highest (0 for no rows, very large
// for a table without a rowid).
std::vector<std::pair<int64_t, int64_t>> SplitRowids(SqliteSource& source, const SqliteTable& table,
                                                     uint64_t pieces, int64_t minRows,
                                                     uint64_t* rowids = nullptr);

std::vector<TableStats> ScanTables(SqliteSource& source,
                                   const std::vector<const SqliteTable*>& tables,
                                   bool scriptIsUtf8);

}  // namespace zvdump
