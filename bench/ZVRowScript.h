// A script file with one ten-column table opened for rows, and the cells of
// one mixed row as the benchmarks feed them: values made once (UTF-16 text) or
// set afresh for every row from UTF-8 text and raw bytes, as a host reading a
// source database does.
#pragma once

#include <array>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "core/ZVVariant.h"

namespace zvbench {

inline constexpr int kColumnCount = 10;

// The column names of the table, in order.
extern const char16_t* const kColumnNames[kColumnCount];

// A script in a fresh temporary folder with the table order_lines, opened for
// rows; the file and folder are removed at the end. Given a path, the script
// is written there instead and kept.
class RowScript {
 public:
  explicit RowScript(std::string keptPath = "");
  ~RowScript();

  CZVMySQLDumpRecordset& Rows() { return m_rows; }
  CZVMySQLDumpTable& Table() { return m_table; }

 private:
  std::string m_folder;
  std::string m_file;
  bool m_kept;
  CZVMySQLDumpDatabaseConnection m_connection;
  CZVMySQLDumpTableSet m_tableSet;
  CZVMySQLDumpTable m_table;
  CZVMySQLDumpRecordset m_rows;
};

// One row's cells as values made once, text held as UTF-16.
std::array<CZVVariant, kColumnCount> WideRowValues();

// The cells of a host that reads its source row by row: each cell is set again
// for every row, text and number text from UTF-8, blobs from raw bytes.
class Utf8Row {
 public:
  // Sets every cell of row `row` (a few texts vary with it).
  void Set(long row);
  CZVVariant* Cell(int i) { return &m_cells[static_cast<std::size_t>(i)]; }

 private:
  std::array<CZVVariant, kColumnCount> m_cells;
  std::string m_id;
  std::string m_customer;
};

}  // namespace zvbench
