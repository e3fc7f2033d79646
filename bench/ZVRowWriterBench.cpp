// Rows a second through AddNew / SetFieldValue / Update for a ten-column row of
// mixed types, written into a real script file.
#include <benchmark/benchmark.h>

#include "bench/ZVRowScript.h"
#include "platform/ZVCodePage.h"

namespace {

using zvbench::kColumnCount;

void BM_RowsByPosition(benchmark::State& state) {
  zvbench::RowScript script;
  auto values = zvbench::WideRowValues();
  CZVMySQLDumpRecordset& rows = script.Rows();
  for (auto _ : state) {
    rows.AddNew();
    for (int i = 0; i < kColumnCount; ++i) {
      rows.SetFieldValue(i, &values[static_cast<std::size_t>(i)]);
    }
    rows.Update(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowsByPosition);

void BM_RowsByName(benchmark::State& state) {
  zvbench::RowScript script;
  auto values = zvbench::WideRowValues();
  CZVMySQLDumpRecordset& rows = script.Rows();
  for (auto _ : state) {
    rows.AddNew();
    for (int i = 0; i < kColumnCount; ++i) {
      rows.SetFieldValue(zvbench::kColumnNames[i], &values[static_cast<std::size_t>(i)]);
    }
    rows.Update(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowsByName);

// The host's way: every cell set again from UTF-8 text or raw bytes for every
// row. The argument picks the script's code page: 0 Windows-1252, 1 UTF-8.
void BM_Utf8CellRows(benchmark::State& state) {
  const zv::AnsiCodePage saved = zv::GetAnsiCodePage();
  zv::SetAnsiCodePage(state.range(0) ? zv::AnsiCodePage::kUtf8 : zv::AnsiCodePage::kWindows1252);
  zvbench::RowScript script;
  zvbench::Utf8Row row;
  CZVMySQLDumpRecordset& rows = script.Rows();
  long n = 0;
  for (auto _ : state) {
    row.Set(n++);
    rows.AddNew();
    for (int i = 0; i < kColumnCount; ++i) rows.SetFieldValue(i, row.Cell(i));
    rows.Update(1);
  }
  state.SetItemsProcessed(state.iterations());
  zv::SetAnsiCodePage(saved);
}
BENCHMARK(BM_Utf8CellRows)->Arg(0)->Arg(1);

}  // namespace
