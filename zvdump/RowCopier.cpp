// Copying rows cell by cell into the row writer, reading ahead on a thread.
#include "zvdump/RowCopier.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "platform/ZVString.h"
#include "zvdump/ConversionError.h"
#include "zvdump/TableScan.h"

namespace zvdump {
namespace {

// A batch ends at this many rows or at the first row that takes its cells
// beyond this many bytes; this many batches are in flight.
constexpr size_t kBatchRows = 256;
constexpr int64_t kBatchBytes = 1 << 20;
constexpr size_t kBatchesInFlight = 3;
// A table of this many rows is read by several threads, each on rowid ranges
// of at least kMinRangeRows, kRangesPerReader of them a reader, so that the
// readers finish close together.
constexpr int64_t kParallelRows = 64 * 1024;
constexpr size_t kMostReaders = 3;
constexpr size_t kRangesPerReader = 4;
constexpr int64_t kMinRangeRows = 16 * 1024;
// A reader's page cache in KiB: it reads each page once.
constexpr int kReaderCacheKiB = 256;
// A value longer than this gives its memory back once written, so that rare
// large values do not stay held in every batch.
constexpr int kKeptValueBytes = 64 * 1024;

// The setters want a pointer even for no bytes at all; a null one means NULL.
const char kNoBytes[1] = {0};
// "Memory allocation error.": a setter could not copy the cell.
constexpr int kErrorMemory = -3;

}  // namespace

RowCopier::RowCopier(const TablePlan& table, const ScriptPage& page)
    : m_table(table), m_page(page) {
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
  const unsigned cores = std::thread::hardware_concurrency();
  const size_t wanted = std::min<size_t>(kMostReaders, cores > 1 ? cores - 1 : 1);
  if (wanted > 1 && m_table.rows >= kParallelRows && !source.InWalMode()) {
    for (const auto& range :
         SplitRowids(source, *m_table.source, kRangesPerReader * wanted, kMinRangeRows)) {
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

void RowCopier::Copy(SqliteSource& source, CZVMySQLDumpRecordset& rows, Progress& progress) {
  std::vector<Range> ranges;
  std::vector<std::unique_ptr<Reader>> readers = MakeReaders(source, ranges);
  std::vector<std::thread> threads;
  const auto stop = [&] {
    for (auto& reader : readers) reader->pipe.Stop();
    for (std::thread& thread : threads) thread.join();
  };
  bool flushing = false;
  try {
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
    for (size_t k = reader.firstRange; k < ranges.size(); k += readers) {
      const auto cursor =
          ranges[k] ? connection.OpenRows(*m_table.source, ranges[k]->first, ranges[k]->second)
                    : connection.OpenRows(*m_table.source);
      bool more = true;
      while (more) {
        Batch* batch = reader.pipe.TakeEmpty();
        if (!batch) return;
        more = Fill(*cursor, reader.cell, *batch);
        batch->lastOfRange = !more;
        reader.pipe.PutFilled(batch);
      }
    }
    reader.pipe.Finish();
  } catch (...) {
    reader.pipe.Finish(std::current_exception());
  }
}

bool RowCopier::Fill(SqliteRowCursor& cursor, Cell& cell, Batch& batch) {
  const size_t count = m_kinds.size();
  batch.values.resize(kBatchRows * count);
  batch.rows = 0;
  batch.nulled = 0;
  int64_t bytes = 0;
  while (batch.rows < kBatchRows && bytes < kBatchBytes) {
    if (!cursor.Next()) return false;
    CZVVariant* row = &batch.values[batch.rows * count];
    for (size_t c = 0; c < count; ++c) {
      ReadCell(cursor, static_cast<int>(c), m_kinds[c], m_page, cell, m_checks[c]);
      bytes += static_cast<int64_t>(cell.text.size());
      if (cell.nulled) ++batch.nulled;
      Store(cell, row[c], cursor);
    }
    ++batch.rows;
  }
  return true;
}

void RowCopier::Store(const Cell& cell, CZVVariant& value, const SqliteRowCursor& cursor) {
  // Stored texts end at a zero byte (SQLite's text, the number's own
  // string); an empty one may come without a pointer.
  const char* text = cell.text.empty() ? kNoBytes : cell.text.data();
  int stored = 1;
  switch (cell.form) {
    case CellForm::kNull:
      value.SetData(nullptr, 0, zv::kDataTypeNone);
      break;
    case CellForm::kNumber:
      stored = value.SetString(text, zv::kCharsetUtf8, zv::kDataTypeNumber);
      break;
    case CellForm::kText:
      stored = value.SetString(text, zv::kCharsetUtf8, zv::kDataTypeText);
      break;
    case CellForm::kBytes:
      stored = value.SetData(text, static_cast<int>(cell.text.size()), zv::kDataTypeBinary);
      break;
  }
  if (!stored) {
    throw ConversionError("table '" + m_table.name + "', row " +
                          std::to_string(cursor.RowNumber()) + ": " +
                          zv::Utf16ToUtf8(CZVMySQLDumpException(kErrorMemory).GetErrMessage()));
  }
}

void RowCopier::Write(Batch& batch, CZVMySQLDumpRecordset& rows, Progress& progress) {
  const size_t count = m_kinds.size();
  for (size_t r = 0; r < batch.rows; ++r) {
    CZVVariant* row = &batch.values[r * count];
    rows.AddNew();
    // The cells move into the row writer and its previous ones come back,
    // buffers and all, for the batch to fill again.
    for (size_t c = 0; c < count; ++c) rows.TakeFieldValue(static_cast<int>(c), row[c]);
    rows.Update(1);
    ++m_rows;
    progress.Update(m_table.name, m_rows, m_table.rows);
  }
  m_nulled += batch.nulled;
  for (CZVVariant& value : batch.values) {
    if (value.GetLength() > kKeptValueBytes) value = CZVVariant();
  }
}

}  // namespace zvdump
