// Writes a fixed number of rows through the row writer, for instruction counts
// (callgrind) and profiles (perf) that compare between builds:
//   zv_row_writer_run ROWS [wide|utf8] [cp1252|utf8] [SCRIPT]
// With SCRIPT the script is kept there, to compare builds byte for byte.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/ZVRowScript.h"
#include "platform/ZVCodePage.h"

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  const bool utf8Cells = argc > 2 && std::strcmp(argv[2], "utf8") == 0;
  if (argc > 3 && !zv::SetAnsiCodePageByName(argv[3])) {
    std::fprintf(stderr, "unknown code page %s\n", argv[3]);
    return 2;
  }
  zvbench::RowScript script(argc > 4 ? argv[4] : "");
  CZVMySQLDumpRecordset& rows = script.Rows();
  auto values = zvbench::WideRowValues();
  zvbench::Utf8Row row;
  for (long n = 0; n < count; ++n) {
    if (utf8Cells) row.Set(n);
    rows.AddNew();
    for (int i = 0; i < zvbench::kColumnCount; ++i) {
      rows.SetFieldValue(i, utf8Cells ? row.Cell(i) : &values[static_cast<std::size_t>(i)]);
    }
    rows.Update(1);
  }
  return 0;
}
