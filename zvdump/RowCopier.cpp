// Copying rows cell by cell into the row writer, reading ahead on a thread.
#include "zvdump/RowCopier.h"

#include <thread>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "platform/ZVString.h"
#include "zvdump/ConversionError.h"

namespace zvdump {
namespace {

// A batch ends at this many rows or at the first row that takes its cells
// beyond this many bytes; this many batches are in flight.
constexpr size_t kBatchRows = 256;
constexpr int64_t kBatchBytes = 1 << 20;
constexpr size_t kBatchesInFlight = 3;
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

void RowCopier::Copy(SqliteRowCursor& cursor, CZVMySQLDumpRecordset& rows, Progress& progress) {
  BatchPipe<Batch> pipe(kBatchesInFlight);
  std::thread reader([&] { Read(cursor, pipe); });
  bool flushing = false;
  try {
    while (Batch* batch = pipe.TakeFilled()) {
      Write(*batch, rows, progress);
      pipe.PutEmpty(batch);
    }
    // The rows still gathered into a statement, the last one among them.
    flushing = true;
    if (m_rows > 0) rows.Flush();
  } catch (CZVMySQLDumpException& error) {
    pipe.Stop();
    reader.join();
    throw ConversionError("table '" + m_table.name + "', row " +
                          std::to_string(flushing ? m_rows : m_rows + 1) + ": " +
                          zv::Utf16ToUtf8(error.GetErrMessage()));
  } catch (...) {
    pipe.Stop();
    reader.join();
    throw;
  }
  reader.join();
  if (std::exception_ptr error = pipe.Error()) std::rethrow_exception(error);
}

void RowCopier::Read(SqliteRowCursor& cursor, BatchPipe<Batch>& pipe) {
  try {
    bool more = true;
    while (more) {
      Batch* batch = pipe.TakeEmpty();
      if (!batch) break;
      more = Fill(cursor, *batch);
      pipe.PutFilled(batch);
    }
    pipe.Finish();
  } catch (...) {
    pipe.Finish(std::current_exception());
  }
}

bool RowCopier::Fill(SqliteRowCursor& cursor, Batch& batch) {
  const size_t count = m_kinds.size();
  batch.values.resize(kBatchRows * count);
  batch.rows = 0;
  batch.nulled = 0;
  int64_t bytes = 0;
  while (batch.rows < kBatchRows && bytes < kBatchBytes) {
    if (!cursor.Next()) return false;
    CZVVariant* row = &batch.values[batch.rows * count];
    for (size_t c = 0; c < count; ++c) {
      ReadCell(cursor, static_cast<int>(c), m_kinds[c], m_page, m_cell, m_checks[c]);
      bytes += static_cast<int64_t>(m_cell.text.size());
      if (m_cell.nulled) ++batch.nulled;
      Store(row[c], cursor);
    }
    ++batch.rows;
  }
  return true;
}

void RowCopier::Store(CZVVariant& value, const SqliteRowCursor& cursor) {
  // Stored texts end at a zero byte (SQLite's text, the number's own
  // string); an empty one may come without a pointer.
  const char* text = m_cell.text.empty() ? kNoBytes : m_cell.text.data();
  int stored = 1;
  switch (m_cell.form) {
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
      stored = value.SetData(text, static_cast<int>(m_cell.text.size()), zv::kDataTypeBinary);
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
