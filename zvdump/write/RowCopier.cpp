// Reading rows cell by cell into batches of text on reader threads, and
// writing the batches through the row writer.
#include "zvdump/write/RowCopier.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"
#include "zvdump/run/ConversionError.h"
#include "zvdump/run/TableThreads.h"
#include "zvdump/scan/TableScan.h"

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

// A batch that one large row grew gives its memory back.
void GiveBack(RowCopier::Batch& batch) {
  if (batch.text.capacity() > 2 * static_cast<size_t>(kBatchBytes)) std::string().swap(batch.text);
}

// Rows are made ahead on a thread for at least this many tables.
constexpr size_t kTablesAhead = 64;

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
  // Each reader but the first parses the whole schema on a connection of its own.
  const size_t siblings = source.SiblingsWorth(ScriptBytes(m_table), cores);
  const size_t wanted =
      std::min({kMostReaders, static_cast<size_t>(cores), affordable, siblings + 1});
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
    if (ReadsOnCaller(m_table) && ranges.size() == 1) {
      Reader& reader = *readers.front();
      const auto cursor = ranges.front() ? source.OpenRows(*m_table.source, ranges.front()->first,
                                                           ranges.front()->second)
                                         : source.OpenRows(*m_table.source);
      Batch batch;
      bool more = true;
      while (more) {
        more = Fill(*cursor, reader, batch);
        Write(batch, rows, progress);
        GiveBack(batch);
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
        GiveBack(*batch);
        last = batch->lastOfRange;
        pipe.PutEmpty(batch);
      }
    }
    // The rows still gathered into a statement, the last one among them.
    flushing = true;
    if (m_rows > 0) rows.Flush();
  } catch (CZVMySQLDumpException& error) {
    stop();
    throw RowError(error, flushing);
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

bool RowCopier::ReadsOnCaller(const TablePlan& table) {
  return table.rows < kThreadRows && ScriptBytes(table) < kThreadBytes;
}

ConversionError RowCopier::RowError(CZVMySQLDumpException& error, bool flushing) const {
  return ConversionError("table '" + m_table.name + "', row " +
                         std::to_string(flushing ? m_rows : m_rows + 1) + ": " +
                         zv::Utf16ToUtf8(error.GetErrMessage()));
}

void RowCopier::Copy(const std::vector<Batch>& made, CZVMySQLDumpRecordset& rows,
                     Progress& progress) {
  bool flushing = false;
  try {
    for (const Batch& batch : made) Write(batch, rows, progress);
    flushing = true;
    if (m_rows > 0) rows.Flush();
  } catch (CZVMySQLDumpException& error) {
    throw RowError(error, flushing);
  }
}

std::vector<RowCopier::Batch> RowCopier::Make(SqliteRowCursor& cursor) const {
  std::vector<Batch> batches;
  Reader reader(1);
  bool more = true;
  while (more) {
    batches.emplace_back();
    more = Fill(cursor, reader, batches.back());
  }
  return batches;
}

bool RowCopier::Fill(SqliteRowCursor& cursor, Reader& reader, Batch& batch) const {
  const size_t count = m_kinds.size();
  const size_t batchRows = std::max<size_t>(1, kBatchCells / std::max<size_t>(1, count));
  if (!reader.cells) reader.cells = std::make_unique<Cell[]>(count);
  // An added key column takes NULL, which the server numbers: always the
  // last part, never read.
  reader.parts.assign(count + (m_table.addedKey.empty() ? 0 : 1), {});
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
      CZVMySQLDumpRecordset::AppendRowValues(reader.parts.data(), reader.parts.size(), batch.text,
                                             m_codePage);
    } catch (CZVMySQLDumpException& error) {
      // Only the writer knows the row's number: the rows before it are its own.
      batch.refusal = zv::Utf16ToUtf8(error.GetErrMessage());
      return false;
    }
    batch.rowEnds.push_back(batch.text.size());
  }
  return true;
}

void RowCopier::CommitEvery(size_t bytes, std::function<void()> commit) {
  m_commitBytes = bytes;
  m_commit = std::move(commit);
  m_transactionBytes = 0;
}

void RowCopier::WriteCommitting(const Batch& batch, CZVMySQLDumpRecordset& rows, size_t& written) {
  const std::string_view text = batch.text;
  size_t first = 0;  // the first row not yet written
  size_t start = 0;  // where its text starts
  const auto writePart = [&](size_t end) {
    if (end == first) return;
    if (first == 0 && end == batch.rowEnds.size()) {
      rows.WriteMadeRows(text, batch.rowEnds.data(), end, &written);
      first = end;
      return;
    }
    m_partEnds.clear();
    for (size_t r = first; r < end; ++r) m_partEnds.push_back(batch.rowEnds[r] - start);
    size_t part = 0;
    try {
      rows.WriteMadeRows(text.substr(start, batch.rowEnds[end - 1] - start), m_partEnds.data(),
                         m_partEnds.size(), &part);
    } catch (...) {
      written += part;
      throw;
    }
    written += part;
    start = batch.rowEnds[end - 1];
    first = end;
  };
  size_t rowStart = 0;
  for (size_t r = 0; r < batch.rowEnds.size(); ++r) {
    const size_t bytes = batch.rowEnds[r] - rowStart;
    rowStart = batch.rowEnds[r];
    if (m_transactionBytes > 0 && m_transactionBytes + bytes > m_commitBytes) {
      writePart(r);
      rows.Flush();
      m_commit();
      m_transactionBytes = 0;
    }
    m_transactionBytes += bytes;
  }
  writePart(batch.rowEnds.size());
}

void RowCopier::Write(const Batch& batch, CZVMySQLDumpRecordset& rows, Progress& progress) {
  size_t written = 0;
  try {
    if (m_commitBytes > 0) {
      WriteCommitting(batch, rows, written);
    } else {
      rows.WriteMadeRows(batch.text, batch.rowEnds.data(), batch.rowEnds.size(), &written);
    }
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
}

RowsAhead::RowsAhead(SqliteSource& source, const std::vector<TablePlan>& tables,
                     const ScriptPage& page)
    : m_tables(tables.size()) {
  size_t ahead = 0;
  for (size_t t = 0; t < tables.size(); ++t) {
    if (!source.KeepsRows(*tables[t].source) || !RowCopier::ReadsOnCaller(tables[t])) {
      continue;
    }
    m_tables[t].cursor = source.OpenRows(*tables[t].source);
    ++ahead;
  }
  // A few tables are not worth a thread.
  if (ahead < kTablesAhead) {
    for (Table& table : m_tables) table.cursor.reset();
    return;
  }
  try {
    m_thread = std::thread([this, &tables, &page] { Make(tables, page); });
  } catch (const std::system_error&) {
    // No thread to be had: the rows are read as they are written.
  }
  if (!m_thread.joinable()) {
    // The source gives them again no more: read on the calling thread.
    m_made = m_tables.size();
    for (size_t t = 0; t < m_tables.size(); ++t) {
      if (!m_tables[t].cursor) continue;
      try {
        m_tables[t].batches = RowCopier(tables[t], page).Make(*m_tables[t].cursor);
      } catch (...) {
        m_tables[t].error = std::current_exception();
      }
    }
  }
}

RowsAhead::~RowsAhead() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void RowsAhead::Make(const std::vector<TablePlan>& tables, const ScriptPage& page) {
  size_t freed = 0;  // the batches of the tables before this one are freed
  // Frees, on this thread, which made them, the batches the writer is done with.
  auto freeCopied = [&](std::unique_lock<std::mutex>& lock) {
    const size_t copied = m_copied;
    lock.unlock();
    for (; freed < copied; ++freed) std::vector<RowCopier::Batch>().swap(m_tables[freed].batches);
    lock.lock();
  };
  for (size_t t = 0; t < m_tables.size(); ++t) {
    Table& table = m_tables[t];
    if (table.cursor) {
      try {
        table.batches = RowCopier(tables[t], page).Make(*table.cursor);
      } catch (...) {
        table.error = std::current_exception();
      }
    }
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_made = t + 1;
      if (m_done) break;  // the writer stopped
      freeCopied(lock);
    }
    m_changed.notify_all();
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_done) {
    m_changed.wait(lock, [&] { return m_done || m_copied > freed; });
    freeCopied(lock);
  }
  lock.unlock();
  for (Table& table : m_tables) std::vector<RowCopier::Batch>().swap(table.batches);
}

bool RowsAhead::Copy(size_t t, RowCopier& copier, CZVMySQLDumpRecordset& rows, Progress& progress) {
  if (t >= m_tables.size() || !m_tables[t].cursor) return false;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this, t] { return m_made > t; });
  }
  Table& table = m_tables[t];
  table.cursor.reset();
  if (table.error) std::rethrow_exception(table.error);
  copier.Copy(table.batches, rows, progress);
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_copied = t + 1;
  }
  m_changed.notify_all();
  return true;
}

}  // namespace zvdump
