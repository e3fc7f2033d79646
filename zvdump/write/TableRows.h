// One table's rows into a script, the same for a whole script and for a
// chunk of a dump directory: the table's banner, the host's statements
// before the rows, one transaction around every row that RowCopier streams
// through the driver's row writer (or, with a cluster's or
// --transaction-bytes' limit, one every so many bytes of rows), and the
// host's statements after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/run/Options.h"
#include "zvdump/run/Progress.h"
#include "zvdump/text/ValueText.h"

class CZVMySQLDumpDatabaseConnection;
class CZVMySQLDumpTableInfo;
class CZVMySQLDumpTableSet;
class CZVTableInfo;

namespace zvdump {

class RowsAhead;
class SqliteSource;

// Puts a copy of `table` in the description of `connection` as AddTableEx
// records it, without writing its statement: rows into a table made
// elsewhere (kept from before, or in a dump directory's schema file) need it.
void RecordTable(CZVMySQLDumpDatabaseConnection& connection, const CZVMySQLDumpTableInfo& table);
// Frees the columns, indexes and foreign keys of `table`; its name and
// options stay.
void ReleaseMembers(CZVTableInfo& table);
// ReleaseMembers of the table `connection` recorded last, once its rows are
// written: nothing of the script reads them again. Its name stays recorded,
// so that the table set still knows it.
void ReleaseRecordedTable(CZVMySQLDumpDatabaseConnection& connection);

// What one table's rows are written from and through; everything is the
// caller's.
struct TableRowsInput {
  CZVMySQLDumpTableSet& tableSet;  // its connection describes `table`
  const CZVMySQLDumpTableInfo& table;
  const TablePlan& plan;
  const ScriptPage& page;
  const ConvertOptions& options;  // extended INSERTs and their bounds
  SqliteSource& source;
  Progress& progress;
  // Writes one statement of the host's own, so that a failed write tells
  // what the caller tells of it.
  std::function<void(const std::u16string&)> execute;
  // Only the rows whose rowid lies in [first, second] (a table with
  // RowidBounds only); none: every row.
  std::optional<std::pair<int64_t, int64_t>> rowids = std::nullopt;
  // The rows of table `aheadIndex` that `ahead` made, if it made them.
  RowsAhead* ahead = nullptr;
  size_t aheadIndex = 0;
  // The host's statements after the banner, before the transaction, and
  // after it.
  std::vector<std::u16string> before = {};
  std::vector<std::u16string> after = {};
};

struct RowsWritten {
  int64_t rows = 0;
  int64_t nulled = 0;  // NaN and infinities written as NULL
};

// Writes the table's rows through a row writer of its own on the table set.
// Throws what `execute` throws, and what RowCopier::Copy throws (a
// ConversionError naming the table and row).
RowsWritten WriteTableRows(const TableRowsInput& input);

}  // namespace zvdump
