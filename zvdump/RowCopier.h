// Streams one table's rows from the source into the driver's row writer:
// every cell becomes a typed value by its own storage class and its column.
// A reader thread fills batches of values while the calling thread writes
// the batches before them, so that reading and writing overlap; the values
// are reused batch after batch, so that a row costs no allocation.
#pragma once

#include <cstdint>
#include <vector>

#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"
#include "core/ZVVariant.h"
#include "zvdump/BatchPipe.h"
#include "zvdump/CellReader.h"
#include "zvdump/Plan.h"
#include "zvdump/Report.h"
#include "zvdump/SqliteSource.h"

namespace zvdump {

class RowCopier {
 public:
  // `table` and `page` are kept by reference and must outlive the copier.
  RowCopier(const TablePlan& table, const ScriptPage& page);
  RowCopier(const RowCopier&) = delete;
  RowCopier& operator=(const RowCopier&) = delete;

  // Writes every row of `cursor` through the row writer (AddNew, one
  // TakeFieldValue a column, Update; Flush at the end) and shows the progress. The cursor is
  // read on a thread of its own meanwhile; the row writer is used on the
  // calling thread only. Throws ConversionError naming the table and row when
  // a value cannot be kept or written; the cursor's SqliteError passes.
  void Copy(SqliteRowCursor& cursor, CZVMySQLDumpRecordset& rows, Progress& progress);

  int64_t Rows() const { return m_rows; }
  // NaN and infinities written as NULL.
  int64_t NulledValues() const { return m_nulled; }

 private:
  // Rows read ahead, their values row after row.
  struct Batch {
    std::vector<CZVVariant> values;
    size_t rows = 0;
    int64_t nulled = 0;
  };

  // The reader thread: fills batches until the cursor ends or the writer stops.
  void Read(SqliteRowCursor& cursor, BatchPipe<Batch>& pipe);
  // Fills `batch`; false when the cursor has no rows left.
  bool Fill(SqliteRowCursor& cursor, Batch& batch);
  // Gives `value` the cell just read.
  void Store(CZVVariant& value, const SqliteRowCursor& cursor);
  void Write(Batch& batch, CZVMySQLDumpRecordset& rows, Progress& progress);

  const TablePlan& m_table;
  const ScriptPage& m_page;
  std::vector<ValueKind> m_kinds;
  std::vector<TextCheck> m_checks;
  Cell m_cell;  // the reader thread's
  int64_t m_rows = 0;
  int64_t m_nulled = 0;
};

}  // namespace zvdump
