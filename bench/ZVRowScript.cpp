// The benchmarks' script, table and row cells.
#include "bench/ZVRowScript.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <utility>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "platform/ZVString.h"

namespace zvbench {
namespace {

// Builds the script that the row benchmarks write into, and the cells they feed it. The RowScript
// constructor picks the file, then creates connection, database, table set, table and recordset,
// each from the one before. The column arrays, WideRowValues and Utf8Row::Set share one column
// order, so a change to a column has to be made in all of them at the same index.
const char16_t* const kColumnTypes[kColumnCount] = {
    u"int(11)",       u"int(11)",     u"varchar(40)", u"varchar(80)", u"text",
    u"decimal(10,2)", u"smallint(6)", u"bool",        u"datetime",    u"blob",
};

// Holds zero bytes, so it has to be passed with its size and not as a terminated string.
const unsigned char kThumb[16] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,
                                  0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52};

std::string DecimalText(long value) {
  char text[24];
  // The longest 64-bit value takes 20 characters with its minus, so to_chars cannot run out of
  // room. It writes no terminator, hence the string is built from the end pointer.
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

}  // namespace

const char16_t* const kColumnNames[kColumnCount] = {
    u"order_id",   u"customer_id", u"customer_name", u"email",      u"note",
    u"unit_price", u"quantity",    u"is_active",     u"created_at", u"thumbnail",
};

// m_kept is taken from keptPath before the body moves the path away.
RowScript::RowScript(std::string keptPath) : m_kept(!keptPath.empty()) {
  ZVMySQLDumpInit(u"");
  if (m_kept) {
    m_file = std::move(keptPath);
  } else {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char folder[] = "/tmp/zvbench-XXXXXX";
    m_folder = mkdtemp(folder) ? folder : "/tmp";
    m_file = m_folder + "/rows.sql";
  }
  m_connection.Create(u"", zv::Utf8ToUtf16(m_file), u"\r\n", 1, 1);
  m_connection.NewDB(u"bench");
  m_tableSet.Create(&m_connection);

  CZVMySQLDumpTableInfo table;
  table.SetName(u"order_lines");
  for (int i = 0; i < kColumnCount; ++i) {
    auto* field = new CZVMySQLDumpFieldInfo(kColumnNames[i], kColumnTypes[i], u"", u"", 1);
    field->SetTableInfo(&table);
    table.Fields.emplace_back(field);
  }
  // The definition goes into the set under the name by which the next line opens the table.
  m_tableSet.AddTableEx(&table, 1);
  m_table.Create(&m_tableSet, u"order_lines");
  m_rows.Create(&m_table, 0);
}

RowScript::~RowScript() {
  if (m_kept) return;
  // The file goes first, because rmdir removes only an empty folder.
  unlink(m_file.c_str());
  rmdir(m_folder.c_str());
}

std::array<CZVVariant, kColumnCount> WideRowValues() {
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

// Row 5001 gives id 105001, customer 1 and, as 5001 divides by 3, the name with two-byte UTF-8
// characters. The number texts live in members, so their pointers outlast this call, until the
// next Set.
void Utf8Row::Set(long row) {
  m_id = DecimalText(100000 + row);
  m_customer = DecimalText(row % 5000);
  m_cells[0].SetString(m_id.c_str(), zv::kCharsetUtf8, zv::kDataTypeNumber);
  m_cells[1].SetString(m_customer.c_str(), zv::kCharsetUtf8, zv::kDataTypeNumber);
  m_cells[2].SetString(row % 3 ? "Siobhan O'Neil" : "Zo\xc3\xab M\xc3\xbcller", zv::kCharsetUtf8,
                       zv::kDataTypeText);
  m_cells[3].SetString("siobhan.oneil@example.com", zv::kCharsetUtf8, zv::kDataTypeText);
  m_cells[4].SetString("Leave at the back door, \"ring twice\".\r\nThanks \xe2\x82\xac",
                       zv::kCharsetUtf8, zv::kDataTypeText);
  m_cells[5].SetString("1234.50", zv::kCharsetUtf8, zv::kDataTypeNumber);
  m_cells[6].SetString("3", zv::kCharsetUtf8, zv::kDataTypeNumber);
  m_cells[7].SetString("1", zv::kCharsetUtf8, zv::kDataTypeBoolean);
  m_cells[8].SetString("2024-03-01 12:34:56", zv::kCharsetUtf8, zv::kDataTypeDateTime);
  m_cells[9].SetData(kThumb, sizeof(kThumb), zv::kDataTypeBinary);
}

}  // namespace zvbench
