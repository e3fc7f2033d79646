// Copying rows cell by cell into the row writer, reading ahead on a thread.
#include "zvdump/RowCopier.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <thread>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"
#include "zvdump/ConversionError.h"
#include "zvdump/TableScan.h"

namespace zvdump {
namespace {

// A batch holds up to this many cells (at least one row), so that narrow
// rows do not cost a hand-over every few hundred, and ends at the first row
// that takes its cells beyond this many bytes; this many batches are in
// flight for each reader.
constexpr size_t kBatchCells = 4 * 1024;
constexpr int64_t kBatchBytes = 1 << 20;
constexpr size_t kBatchesInFlight = 3;
// A table of this many rows, or of this many bytes of script at most, is
// read by several threads, at most kMostReaders, on rowid ranges of about one
// batch each: reader r reads ranges r, r + readers, ..., so that the batches
// each reader has in flight are ranges the writer soon takes, and all readers
// read while the writer writes.
constexpr int64_t kParallelRows = 64 * 1024;
constexpr int64_t kParallelBytes = int64_t{64} << 20;
constexpr size_t kMostReaders = 8;
constexpr int64_t kReadAheadBytes = int64_t{32} << 20;
// A table of fewer rows and fewer bytes is read on the writing thread.
constexpr int64_t kThreadRows = 4096;
constexpr int64_t kThreadBytes = int64_t{8} << 20;

// An upper bound of the script bytes of the plan's rows.
int64_t ScriptBytes(const TablePlan& table) {
  const int64_t most = std::numeric_limits<int64_t>::max();
  if (table.maxStatementBytes > 0 && table.rows > most / table.maxStatementBytes) return most;
  return table.rows * table.maxStatementBytes;
}
// A reader's page cache in KiB: it reads each page once.
constexpr int kReaderCacheKiB = 256;
// A cell's bytes need a pointer even when there are none; a null one means
// NULL.
const char kNoBytes[1] = {0};

// `check` tells whether a TEXT cell is known to be well-formed UTF-8 without
// NUL (the scan read every text of its column in the same read transaction).
CZVMySQLDumpRecordset::RowCell PartOf(const Cell& cell, TextCheck check) {
  const char* bytes = cell.text.empty() ? kNoBytes : cell.text.data();
  switch (cell.form) {
    case CellForm::kNull:
      break;
    case CellForm::kNumber:
      return {zv::kDataTypeNumber, bytes, cell.text.size(),
              cell.integer ? zv::TextBytes::kIntegerText : zv::TextBytes::kUnchecked};
    case CellForm::kText:
      return {
          zv::kDataTypeText, bytes, cell.text.size(),
          check == TextCheck::kKnownValid ? zv::TextBytes::kWellFormed : zv::TextBytes::kUnchecked};
    case CellForm::kBytes:
      return {zv::kDataTypeBinary, bytes, cell.text.size()};
  }
  return {};
}

}  // namespace

RowCopier::RowCopier(const TablePlan& table, const ScriptPage& page)
    : m_table(table), m_page(page), m_codePage(zv::GetAnsiCodePage()) {
  m_kinds.reserve(table.columns.size());
  m_checks.reserve(table.columns.size());
  for (const ColumnPlan& column : table.columns) {
    m_kinds.push_back(column.type.Values());
    // The scan read every text of the column in the same read transaction.
    const bool clean = column.stats.invalidTexts == 0 && column.stats.nulTexts == 0;
    m_checks.push_back(clean ? TextCheck::kKnownValid : TextCheck::kScan);
  }
}

std::vector<std::unique_ptr<RowCopier::Reader>> RowCopier::MakeReaders(SqliteSource& source,
                                                                       std::vector<Range>& ranges) {
  std::vector<std::unique_ptr<Reader>> readers;
  const bool manyRows = m_table.rows >= kParallelRows;
  const bool large = manyRows || ScriptBytes(m_table) >= kParallelBytes;
  // Asks the system: only for a table worth threads.
  const unsigned cores = large ? UsableCores() : 1;
  // As many readers as cores (the writer takes little of one), as far as the
  // batches they hold ahead, a row at least each, fit kReadAheadBytes.
  const int64_t batchBytes = std::max(kBatchBytes, m_table.maxStatementBytes);
  const auto affordable = static_cast<size_t>(std::max<int64_t>(
      1, kReadAheadBytes / (static_cast<int64_t>(kBatchesInFlight) * batchBytes)));
  const size_t wanted = std::min({kMostReaders, static_cast<size_t>(cores), affordable});
  if (wanted > 1 && large && source.SiblingsReadThisState()) {
    const int64_t perRange = RangeRows();
    const auto pieces = static_cast<uint64_t>(m_table.rows / perRange + 1);
    for (const auto& range : SplitRowids(source, *m_table.source, pieces, 1)) {
      ranges.emplace_back(range);
    }
  }
  if (ranges.size() < 2) {
    ranges.assign(1, std::nullopt);
    readers.push_back(std::make_unique<Reader>(kBatchesInFlight));
    return readers;
  }
  const size_t count = std::min(wanted, ranges.size());
  try {
    for (size_t r = 0; r < count; ++r) {
      auto reader = std::make_unique<Reader>(kBatchesInFlight);
      reader->connection = source.OpenSibling();  // under the source's read lock
      reader->connection->LimitCache(kReaderCacheKiB);
      reader->firstRange = r;
      readers.push_back(std::move(reader));
    }
  } catch (const SqliteError&) {
    // A connection that cannot be had (a busy file): the source's own reads.
    readers.clear();
    ranges.assign(1, std::nullopt);
    readers.push_back(std::make_unique<Reader>(kBatchesInFlight));
  }
  return readers;
}

int64_t RowCopier::RangeRows() const {
  const auto count = static_cast<int64_t>(std::max<size_t>(1, m_kinds.size()));
  const int64_t rows = std::max<int64_t>(1, m_table.rows);
  // The scan's bound of a row's script bytes, on average (the largest when
  // the plan has no sum).
  const int64_t rowBytes = std::max<int64_t>(
      1, m_table.statementBytes > 0 ? m_table.statementBytes / rows : m_table.maxStatementBytes);
  return std::clamp<int64_t>(kBatchBytes / rowBytes, 1, static_cast<int64_t>(kBatchCells) / count);
}

void RowCopier::Copy(SqliteSource& source, CZVMySQLDumpRecordset& rows, Progress& progress,
                     std::optional<std::pair<int64_t, int64_t>> rowids) {
  std::vector<Range> ranges;
  std::vector<std::unique_ptr<Reader>> readers;
  if (rowids) {
    ranges.assign(1, rowids);
    readers.push_back(std::make_unique<Reader>(kBatchesInFlight));
  } else {
    readers = MakeReaders(source, ranges);
  }
  std::vector<std::thread> threads;
  const auto stop = [&] {
    for (auto& reader : readers) reader->pipe.Stop();
    for (std::thread& thread : threads) thread.join();
  };
  bool flushing = false;
  try {
    // A small table is read on the calling thread: a thread and its
    // hand-overs would cost more than its rows.
    if (m_table.rows < kThreadRows && ScriptBytes(m_table) < kThreadBytes && ranges.size() == 1) {
      Reader& reader = *readers.front();
      const auto cursor = ranges.front() ? source.OpenRows(*m_table.source, ranges.front()->first,
                                                           ranges.front()->second)
                                         : source.OpenRows(*m_table.source);
      Batch batch;
      bool more = true;
      while (more) {
        more = Fill(*cursor, reader, batch);
        Write(batch, rows, progress);
      }
      flushing = true;
      if (m_rows > 0) rows.Flush();
      return;
    }
    for (auto& reader : readers) {
      threads.emplace_back([&, r = reader.get()] { Read(source, *r, ranges, readers.size()); });
    }
    // Range by range, each from the reader that reads it.
    for (size_t k = 0; k < ranges.size(); ++k) {
      BatchPipe<Batch>& pipe = readers[k % readers.size()]->pipe;
      bool last = false;
      while (!last) {
        Batch* batch = pipe.TakeFilled();
        if (!batch) {
          if (std::exception_ptr error = pipe.Error()) std::rethrow_exception(error);
          break;
        }
        Write(*batch, rows, progress);
        last = batch->lastOfRange;
        pipe.PutEmpty(batch);
      }
    }
    // The rows still gathered into a statement, the last one among them.
    flushing = true;
    if (m_rows > 0) rows.Flush();
  } catch (CZVMySQLDumpException& error) {
    stop();
    throw ConversionError("table '" + m_table.name + "', row " +
                          std::to_string(flushing ? m_rows : m_rows + 1) + ": " +
                          zv::Utf16ToUtf8(error.GetErrMessage()));
  } catch (...) {
    stop();
    throw;
  }
  stop();
}

void RowCopier::Read(SqliteSource& source, Reader& reader, const std::vector<Range>& ranges,
                     size_t readers) {
  try {
    SqliteSource& connection = reader.connection ? *reader.connection : source;
    // One statement for all of the reader's ranges, bound again for each.
    std::unique_ptr<SqliteRowCursor> cursor;
    for (size_t k = reader.firstRange; k < ranges.size(); k += readers) {
      if (!ranges[k]) {
        cursor = connection.OpenRows(*m_table.source);
      } else if (cursor) {
        cursor->Restart(ranges[k]->first, ranges[k]->second);
      } else {
        cursor = connection.OpenRows(*m_table.source, ranges[k]->first, ranges[k]->second);
      }
      bool more = true;
      while (more) {
        Batch* batch = reader.pipe.TakeEmpty();
        if (!batch) return;
        more = Fill(*cursor, reader, *batch);
        batch->lastOfRange = !more;
        const bool refused = !batch->refusal.empty();
        reader.pipe.PutFilled(batch);
        if (refused) {
          reader.pipe.Finish();
          return;
        }
      }
    }
    reader.pipe.Finish();
  } catch (...) {
    reader.pipe.Finish(std::current_exception());
  }
}

bool RowCopier::Fill(SqliteRowCursor& cursor, Reader& reader, Batch& batch) {
  const size_t count = m_kinds.size();
  const size_t batchRows = std::max<size_t>(1, kBatchCells / std::max<size_t>(1, count));
  if (!reader.cells) reader.cells = std::make_unique<Cell[]>(count);
  reader.parts.resize(count);
  batch.text.clear();
  batch.rowEnds.clear();
  batch.nulled = 0;
  batch.refusal.clear();
  while (batch.rowEnds.size() < batchRows && batch.text.size() < kBatchBytes) {
    if (!cursor.Next()) return false;
    for (size_t c = 0; c < count; ++c) {
      Cell& cell = reader.cells[c];
      ReadCell(cursor, static_cast<int>(c), m_kinds[c], m_page, cell, m_checks[c]);
      if (cell.nulled) ++batch.nulled;
      reader.parts[c] = PartOf(cell, m_checks[c]);
    }
    try {
      // Straight from the source's bytes, which stay until the cursor moves.
      CZVMySQLDumpRecordset::AppendRowValues(reader.parts.data(), count, batch.text, m_codePage);
    } catch (CZVMySQLDumpException& error) {
      // Only the writer knows the row's number: the rows before it are its own.
      batch.refusal = zv::Utf16ToUtf8(error.GetErrMessage());
      return false;
    }
    batch.rowEnds.push_back(batch.text.size());
  }
  return true;
}

void RowCopier::Write(Batch& batch, CZVMySQLDumpRecordset& rows, Progress& progress) {
  size_t written = 0;
  try {
    rows.WriteRowsValues(batch.text, batch.rowEnds.data(), batch.rowEnds.size(), &written);
  } catch (...) {
    m_rows += static_cast<int64_t>(written);
    throw;
  }
  m_rows += static_cast<int64_t>(written);
  if (!batch.refusal.empty()) {
    throw ConversionError("table '" + m_table.name + "', row " + std::to_string(m_rows + 1) + ": " +
                          batch.refusal);
  }
  progress.Update(m_table.name, m_rows, m_table.rows);
  m_nulled += batch.nulled;
  // A batch that one large row grew gives its memory back.
  if (batch.text.capacity() > 2 * static_cast<size_t>(kBatchBytes)) std::string().swap(batch.text);
}

}  // namespace zvdump
