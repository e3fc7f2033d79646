// Rows a second through AddNew / SetFieldValue / Update for a ten-column row of
// mixed types, written into a real script file.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "core/ZVVariant.h"
#include "platform/ZVDateTime.h"
#include "platform/ZVString.h"

namespace {

struct Column {
  const char16_t* name;
  const char16_t* type;
};
constexpr std::array<Column, 10> kColumns = {{
    {u"order_id", u"int(11)"},
    {u"customer_id", u"int(11)"},
    {u"customer_name", u"varchar(40)"},
    {u"email", u"varchar(80)"},
    {u"note", u"text"},
    {u"unit_price", u"decimal(10,2)"},
    {u"quantity", u"smallint(6)"},
    {u"is_active", u"bool"},
    {u"created_at", u"datetime"},
    {u"thumbnail", u"blob"},
}};

// A script file in a fresh temporary folder, with one table of kColumns,
// opened for rows; everything is removed at the end.
class RowScript {
 public:
  RowScript() {
    ZVMySQLDumpInit(u"");
    char folder[] = "/tmp/zvbench-XXXXXX";
    m_folder = mkdtemp(folder) ? folder : "/tmp";
    m_file = m_folder + "/rows.sql";
    m_connection.Create(u"", zv::Utf8ToUtf16(m_file), u"\r\n", 1, 1);
    m_connection.NewDB(u"bench");
    m_tableSet.Create(&m_connection);

    CZVMySQLDumpTableInfo table;
    table.SetName(u"order_lines");
    for (const Column& c : kColumns) {
      auto* field = new CZVMySQLDumpFieldInfo(c.name, c.type, u"", u"", 1);
      field->SetTableInfo(&table);
      table.Fields.emplace_back(field);
    }
    m_tableSet.AddTableEx(&table, 1);
    m_table.Create(&m_tableSet, u"order_lines");
    m_rows.Create(&m_table, 0);
  }
  ~RowScript() {
    unlink(m_file.c_str());
    rmdir(m_folder.c_str());
  }

  CZVMySQLDumpRecordset& Rows() { return m_rows; }
  CZVMySQLDumpTable& Table() { return m_table; }

 private:
  std::string m_folder;
  std::string m_file;
  CZVMySQLDumpDatabaseConnection m_connection;
  CZVMySQLDumpTableSet m_tableSet;
  CZVMySQLDumpTable m_table;
  CZVMySQLDumpRecordset m_rows;
};

// One row's cells, as a host hands them over.
std::array<CZVVariant, 10> RowValues() {
  static const unsigned char kThumb[24] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,
                                           0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52};
  return {
      CZVVariant(123456, zv::kDataTypeNumber),
      CZVVariant(4711, zv::kDataTypeNumber),
      CZVVariant(u"Siobhan O'Neil", zv::kDataTypeText),
      CZVVariant(u"siobhan.oneil@example.com", zv::kDataTypeText),
      CZVVariant(u"Leave at the back door, \"ring twice\".\r\nThanks", zv::kDataTypeText),
      CZVVariant(1234.5, zv::kDataTypeNumber),
      CZVVariant(3, zv::kDataTypeNumber),
      CZVVariant(1, zv::kDataTypeBoolean),
      CZVVariant(u"2024-03-01 12:34:56", zv::kDataTypeDateTime),
      CZVVariant(kThumb, sizeof(kThumb), zv::kDataTypeBinary),
  };
}

void BM_RowsByPosition(benchmark::State& state) {
  RowScript script;
  std::array<CZVVariant, 10> values = RowValues();
  CZVMySQLDumpRecordset& rows = script.Rows();
  for (auto _ : state) {
    rows.AddNew();
    for (int i = 0; i < 10; ++i) rows.SetFieldValue(i, &values[static_cast<std::size_t>(i)]);
    rows.Update(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowsByPosition);

void BM_RowsByName(benchmark::State& state) {
  RowScript script;
  std::array<CZVVariant, 10> values = RowValues();
  CZVMySQLDumpRecordset& rows = script.Rows();
  for (auto _ : state) {
    rows.AddNew();
    for (std::size_t i = 0; i < 10; ++i) rows.SetFieldValue(kColumns[i].name, &values[i]);
    rows.Update(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowsByName);

}  // namespace
