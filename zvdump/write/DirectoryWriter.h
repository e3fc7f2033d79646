// Writing a conversion as a dump directory that myloader loads in parallel:
// the database's file, a schema file per table, the rows in chunk files of
// rowid ranges, a stand-in table and a view file per view, and the metadata
// file last. Every file is a script of its own, written through its own
// connection of the driver library with the session frame of a script
// (foreign-key checks off among its settings), so files load in any order
// and on any number of connections; views load after every table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "zvdump/output/DumpDirectory.h"
#include "zvdump/plan/Plan.h"
#include "zvdump/run/Options.h"
#include "zvdump/run/Progress.h"
#include "zvdump/run/RunTotals.h"
#include "zvdump/source/SqliteSource.h"
#include "zvdump/text/ValueText.h"

class CZVQueryInfo;

namespace zvdump {

// What a directory conversion writes from; everything is the caller's.
struct DirectoryInput {
  const ConvertOptions& options;
  const ScriptPage& page;
  SqliteSource& source;
  const DatabasePlan& plan;
  CZVMySQLDumpDatabaseInfo& descriptions;   // the plan's tables, in plan order
  const std::vector<CZVQueryInfo*>& views;  // in the order they read each other
};

// One chunk of a table's rows: a rowid range (none: the whole table), the
// `number`th of its table.
struct DumpChunk {
  size_t table = 0;  // a position in the plan's tables
  int64_t number = 0;
  std::optional<std::pair<int64_t, int64_t>> rowids;
};

// The chunks of every table with rows, in plan order, of at most --chunk-rows
// rows and about --chunk-bytes bytes; none with --no-data.
std::vector<DumpChunk> PlanDumpChunks(const DirectoryInput& input);

// The connections that read chunks on `workers` threads at once: a sibling of
// `source` for each, or none when siblings would not read its state (a WAL
// file a writer has committed to since the run began) or cannot be opened,
// and the chunks are then read on `source`, on one thread.
std::vector<std::unique_ptr<SqliteSource>> OpenChunkReaders(SqliteSource& source, unsigned workers);

// Writes the dump into `directory` (not committed here). The chunks of all
// tables are written on several threads, each reading on its own connection
// to the source under the source's read transaction (one thread once a
// writer has committed to a file in WAL mode). Adds to `totals` and to `notices`; throws
// ConversionError naming the file, table or row when anything fails.
void WriteDumpDirectory(const DirectoryInput& input, DumpDirectory& directory, Progress& progress,
                        RunTotals& totals, std::vector<Notice>& notices);

// The database a dump directory is of: --database, else the source file's
// name without its last extension. Empty when neither makes a name.
std::string DumpDatabaseName(const ConvertOptions& options);

}  // namespace zvdump
