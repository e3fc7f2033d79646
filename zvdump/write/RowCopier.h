// Streams one table's rows from the source into the driver's row writer:
// every cell is read as its text or bytes, by its own storage class and its
// column, and the row writer's formatter makes the row's text straight from
// those bytes, with no typed value in between. Reader threads fill batches of
// that text while the calling thread writes the batches before them, so that
// reading and writing overlap; the batches and the cells are reused batch
// after batch, so that a row costs no allocation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"
#include "platform/ZVCodePage.h"
#include "zvdump/plan/Plan.h"
#include "zvdump/run/ConversionError.h"
#include "zvdump/run/Progress.h"
#include "zvdump/source/CellReader.h"
#include "zvdump/source/SqliteSource.h"
#include "zvdump/write/BatchPipe.h"

namespace zvdump {

class RowCopier {
 public:
  // Rows read ahead, as the text of their values, row after row.
  struct Batch {
    std::string text;
    std::vector<size_t> rowEnds;  // where each row's text ends
    int64_t nulled = 0;
    bool lastOfRange = false;  // the cursor of its range has no rows left
    // Why the row after the batch's rows could not be made (the library's
    // message); the writer tells it with the row's number in the table.
    std::string refusal;
  };
  // `table` and `page` are kept by reference and must outlive the copier.
  RowCopier(const TablePlan& table, const ScriptPage& page);
  RowCopier(const RowCopier&) = delete;
  RowCopier& operator=(const RowCopier&) = delete;

  // Writes every row of the plan's table in `source` through the row writer
  // (the text of each row made by AppendRowValues on a reader thread, a
  // batch of rows at a time written by WriteMadeRows; Flush at the end)
  // and shows the progress. The rows are read on threads of their own
  // meanwhile: one on `source`'s connection or, for a large rowid table
  // whose siblings read the source's state
  // (SqliteSource::SiblingsReadThisState), several on connections of their
  // own over rowid ranges, written in rowid order; a small table is read on
  // the calling thread (ReadsOnCaller). The row writer is used on the
  // calling thread only. Throws ConversionError naming the table and row
  // when a value cannot be kept or written; a reader's SqliteError passes.
  // With `rowids`, only the rows whose rowid lies in [first, second] are
  // written, read on one thread on `source` (a table with RowidBounds only).
  void Copy(SqliteSource& source, CZVMySQLDumpRecordset& rows, Progress& progress,
            std::optional<std::pair<int64_t, int64_t>> rowids = std::nullopt);

  // Writes rows that Make made of this copier's table, as Copy writes them.
  void Copy(const std::vector<Batch>& made, CZVMySQLDumpRecordset& rows, Progress& progress);
  // Whether Copy reads the whole of `table` on the calling thread, its rows
  // being few.
  static bool ReadsOnCaller(const TablePlan& table);
  // Every row of `cursor` (over this copier's table) as Copy makes them;
  // for any thread. Throws ConversionError naming the table and row.
  std::vector<Batch> Make(SqliteRowCursor& cursor) const;

  // From here on, the rows written are committed every `bytes` bytes of
  // their text: `commit` (after the gathered rows are written) ends the
  // transaction and begins the next; a row is never split, and a row larger
  // than `bytes` is a transaction of its own. 0: never.
  void CommitEvery(size_t bytes, std::function<void()> commit);

  int64_t Rows() const { return m_rows; }
  // NaN and infinities written as NULL.
  int64_t NulledValues() const { return m_nulled; }

 private:
  // One reading thread: its connection (null: the source's own), the ranges
  // it reads (every readers-th one from its first), its batches, and the
  // cells of the row it reads, one a column, reused row after row.
  struct Reader {
    std::unique_ptr<SqliteSource> connection;
    size_t firstRange = 0;
    BatchPipe<Batch> pipe;
    std::unique_ptr<Cell[]> cells;
    std::vector<CZVMySQLDumpRecordset::RowCell> parts;
    explicit Reader(size_t inFlight) : pipe(inFlight) {}
  };
  using Range = std::optional<std::pair<int64_t, int64_t>>;  // none: the whole table

  // The rows of a rowid range read by one of several readers: about one
  // batch of them.
  int64_t RangeRows() const;
  // The readers for `ranges` (at least one).
  std::vector<std::unique_ptr<Reader>> MakeReaders(SqliteSource& source,
                                                   std::vector<Range>& ranges);
  // A reader thread: fills batches of its ranges until they end or the
  // writer stops.
  void Read(SqliteSource& source, Reader& reader, const std::vector<Range>& ranges, size_t readers);
  // Fills `batch` with the text of rows (made on the reader's thread by the
  // row writer's own formatter); false when the cursor has no rows left or
  // a row was refused (the batch's refusal).
  bool Fill(SqliteRowCursor& cursor, Reader& reader, Batch& batch) const;
  void Write(const Batch& batch, CZVMySQLDumpRecordset& rows, Progress& progress);
  // Writes `batch`'s rows, committing whenever the transaction's bytes would
  // pass m_commitBytes; `written` counts the rows written.
  void WriteCommitting(const Batch& batch, CZVMySQLDumpRecordset& rows, size_t& written);
  // The error of the row writer, told with the table and row.
  ConversionError RowError(CZVMySQLDumpException& error, bool flushing) const;

  const TablePlan& m_table;
  const ScriptPage& m_page;
  const zv::AnsiCodePage m_codePage;  // of the script, read when the copier is made
  std::vector<ValueKind> m_kinds;
  std::vector<TextCheck> m_checks;
  int64_t m_rows = 0;
  int64_t m_nulled = 0;
  size_t m_commitBytes = 0;
  std::function<void()> m_commit;
  size_t m_transactionBytes = 0;   // of the rows written since the last commit
  std::vector<size_t> m_partEnds;  // a part of a batch's row ends, from the part's start
};

// Makes the rows of the small tables that a source keeps (see
// SqliteSource::OpenFirstRows) into text on a thread of its own, table after
// table in plan order, while the calling thread writes the tables before
// them. The source and the plan are used on the calling thread only; the
// thread reads the kept rows, which no connection shares.
class RowsAhead {
 public:
  // `source`, `tables` and `page` must outlive this.
  RowsAhead(SqliteSource& source, const std::vector<TablePlan>& tables, const ScriptPage& page);
  RowsAhead(const RowsAhead&) = delete;
  RowsAhead& operator=(const RowsAhead&) = delete;
  // Lets the thread free what it made, and waits for it. The thread frees
  // each table's batches once the writer is done with them.
  ~RowsAhead();

  // Writes the rows of table `t` (a position in `tables`) through `copier`
  // once they are made, and true; false, at once, when they are not made here.
  bool Copy(size_t t, RowCopier& copier, CZVMySQLDumpRecordset& rows, Progress& progress);

 private:
  struct Table {
    std::unique_ptr<SqliteRowCursor> cursor;  // taken and freed on the calling thread
    std::vector<RowCopier::Batch> batches;    // made and freed on the thread
    std::exception_ptr error;
  };
  void Make(const std::vector<TablePlan>& tables, const ScriptPage& page);

  std::vector<Table> m_tables;  // one for each plan table; no cursor: not made here
  std::mutex m_mutex;
  std::condition_variable m_changed;
  size_t m_made = 0;    // the tables before this one are made
  size_t m_copied = 0;  // the writer is done with the batches of the tables before this one
  bool m_done = false;  // the calling thread has taken what it needs
  std::thread m_thread;
};

}  // namespace zvdump
