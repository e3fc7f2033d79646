#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"

namespace {

constexpr unsigned int kDataBanner = 211;
// The statement buffer gives back what one large row grew it beyond this.
constexpr std::size_t kKeptStatementBytes = 2 << 20;

// The column description at `index` of the writer's table, or null. Rows read
// the descriptions directly rather than through the table writer's GetField,
// which would replace a column writer the host may still hold.
CZVFieldInfo* ColumnAt(CZVMySQLDumpTable* table, int index) {
  CZVTableInfo* tableInfo = table->GetTableInfo();
  if (tableInfo == nullptr || index < 0 ||
      static_cast<std::size_t>(index) >= tableInfo->Fields.size()) {
    return nullptr;
  }
  return tableInfo->Fields[static_cast<std::size_t>(index)].get();
}

}  // namespace

CZVMySQLDumpRecordset::CZVMySQLDumpRecordset() {
  m_gathered.owner = this;
}

CZVMySQLDumpRecordset::~CZVMySQLDumpRecordset() {
  try {
    Flush();
  } catch (const CZVMySQLDumpException&) {
    // A destructor does not throw; Flush tells a host that asks.
  }
  if (m_connection != nullptr && m_connection->GetOpenStatement() == &m_gathered) {
    m_connection->SetOpenStatement(nullptr);
  }
}

void CZVMySQLDumpRecordset::SetExtendedInsert(std::size_t maxBytes, std::size_t maxRows) {
  Flush();
  m_maxBytes = std::min(maxBytes, kMaxStatementBytes);
  m_maxRows = maxRows;
}

void CZVMySQLDumpRecordset::Flush() {
  if (m_connection != nullptr && m_connection->GetOpenStatement() == &m_gathered) {
    m_connection->SetOpenStatement(nullptr);
  }
  WriteGathered();
}

void CZVMySQLDumpRecordset::Create(CZVMySQLDumpTable* table, int /*options*/) {
  // Without a table there are no names to write a row with.
  if (table == nullptr || table->GetTableInfo() == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorNoTable);
  }
  Flush();
  m_connection = table->GetDatabaseConnection();
  m_table = table;
  m_fieldCount = table->GetFieldCount();
  m_names.made = false;
  m_values.clear();
  m_values.resize(static_cast<std::size_t>(m_fieldCount));
  for (int i = 0; i < m_fieldCount; ++i) {
    if (CZVFieldInfo* column = ColumnAt(table, i)) {
      m_values[static_cast<std::size_t>(i)].SetType(column->GetDataType());
    }
  }
  if (m_connection->GetInsertComments()) {
    m_connection->WriteQuery(zv::FormatCommentTemplate(
        LoadResourceString(kDataBanner), table->GetTableName(), m_connection->GetLineFeedChars()));
  }
}

std::int32_t CZVMySQLDumpRecordset::GetRecordCount() {
  return 0;
}

int CZVMySQLDumpRecordset::SetSort(std::u16string, int) {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordset::SetSort(int, int) {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordset::GetFieldCount() {
  return m_fieldCount;
}

int CZVMySQLDumpRecordset::MoveOffset(std::int32_t) {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordset::MoveNext() {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordset::MovePrev() {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordset::MoveFirst() {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordset::GetEOF() {
  return 1;
}

int CZVMySQLDumpRecordset::Edit() {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordset::IsEditMode() {
  return m_mode != kNoRow ? 1 : 0;
}

int CZVMySQLDumpRecordset::DeleteRecord() {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordset::AddNew() {
  static const CZVVariant kNullValue;
  // A row needs the table that Create opens the writer on.
  if (m_table == nullptr) throw CZVMySQLDumpException(zv::kErrorRecordsetWrongMode);
  m_mode = kNewRow;
  for (int i = 0; i < m_fieldCount; ++i) {
    CZVVariant& cell = m_values[static_cast<std::size_t>(i)];
    const CZVFieldInfo* column = ColumnAt(m_table, i);
    const CZVVariant* defaultValue = column != nullptr ? column->GetDefault() : nullptr;
    // Assignment keeps the cell's buffer for the row's value.
    cell = defaultValue != nullptr ? *defaultValue : kNullValue;
  }
  return 1;
}

int CZVMySQLDumpRecordset::Update(int write) {
  if (!IsEditMode()) throw CZVMySQLDumpException(zv::kErrorRecordsetWrongMode);
  const int mode = m_mode;
  m_mode = kNoRow;
  if (!write || mode != kNewRow) return 0;
  WriteRow();
  return 1;
}

namespace {

// The "(...)" of a row of `count` cells: `room` (i) bounds the bytes of cell
// i's literal, `append` (i) appends it.
template <typename Room, typename Append>
void AppendRowText(std::size_t count, std::string& out, Room room, Append append) {
  const std::size_t before = out.size();
  try {
    // Room for the whole row at once, so that a large row is not copied as
    // it grows.
    std::size_t bytes = 2 + count;
    for (std::size_t i = 0; i < count; ++i) bytes += room(i);
    if (out.size() + bytes > out.capacity()) {
      out.reserve(std::max(out.size() + bytes, 2 * out.capacity()));
    }
    out.push_back('(');
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out.push_back(',');
      append(i);
    }
    out.push_back(')');
  } catch (const std::bad_alloc&) {
    out.resize(before);
    throw CZVMySQLDumpException(zv::kErrorMemory);
  } catch (const std::length_error&) {
    out.resize(before);
    throw CZVMySQLDumpException(zv::kErrorMemory);
  } catch (const CZVMySQLDumpException&) {
    out.resize(before);
    throw;
  }
}

// Literals take at most two bytes a byte, and a block's room.
std::size_t LiteralRoom(bool null, std::size_t length) {
  return null ? 4 : 2 * length + 20;
}

// Non-finite numbers are NULL where `nullable` (one a cell, if given) says.
zv::NonFiniteNumbers NonFiniteIn(const std::vector<bool>* nullable, std::size_t i) {
  return nullable != nullptr && i < nullable->size() && (*nullable)[i]
             ? zv::NonFiniteNumbers::kNull
             : zv::NonFiniteNumbers::kRefuse;
}

}  // namespace

void CZVMySQLDumpRecordset::AppendRowValues(const CZVVariant* cells, std::size_t count,
                                            std::string& out, zv::AnsiCodePage page,
                                            const std::vector<bool>* nullable) {
  AppendRowText(
      count, out,
      [&](std::size_t i) {
        return LiteralRoom(cells[i].IsNULL(), static_cast<std::size_t>(cells[i].GetLength()));
      },
      [&](std::size_t i) {
        zv::AppendEncodedSQLValue(cells[i], out, page, NonFiniteIn(nullable, i));
      });
}

void CZVMySQLDumpRecordset::AppendRowValues(const RowCell* cells, std::size_t count,
                                            std::string& out, zv::AnsiCodePage page,
                                            const std::vector<bool>* nullable) {
  AppendRowText(
      count, out,
      [&](std::size_t i) { return LiteralRoom(cells[i].bytes == nullptr, cells[i].length); },
      [&](std::size_t i) {
        zv::AppendEncodedSQLValue(cells[i].type, cells[i].bytes, cells[i].length, out, page,
                                  NonFiniteIn(nullable, i), cells[i].text);
      });
}

void CZVMySQLDumpRecordset::WriteRow() {
  const TableNames* names = nullptr;
  try {
    names = &CurrentNames();
  } catch (const std::bad_alloc&) {
    m_names.made = false;
    throw CZVMySQLDumpException(zv::kErrorMemory);
  }
  // A row refused part-way (a value no column holds, a lost column) is made
  // apart, so the rows gathered before it stay as they were.
  m_row.clear();
  AppendRowValues(m_values.data(), m_values.size(), m_row, names->page, &names->nullable);
  WriteMadeRow(m_row);
  if (m_row.capacity() > kKeptStatementBytes) std::string().swap(m_row);
}

void CZVMySQLDumpRecordset::WriteMadeRow(std::string_view values) {
  const std::size_t end = values.size();
  WriteMadeRows(values, &end, 1);
}

void CZVMySQLDumpRecordset::WriteMadeRows(std::string_view values, const std::size_t* ends,
                                          std::size_t count, std::size_t* written) {
  if (written != nullptr) *written = 0;
  if (m_connection == nullptr) throw CZVMySQLDumpException(zv::kErrorRecordsetWrongMode);
  const TableNames* names = nullptr;
  try {
    names = &CurrentNames();
  } catch (const std::bad_alloc&) {
    m_names.made = false;
    throw CZVMySQLDumpException(zv::kErrorMemory);
  }
  const std::string_view opening = names->insertOpeningBytes;
  // Gathered rows were made for the names they start with: names that held
  // since the last row are the ones the rows were gathered for.
  if (m_names.remade) {
    if (m_gatheredRows > 0 && !std::string_view(m_statement).starts_with(opening)) Flush();
    m_names.remade = false;
  }
  // The names hold for the whole call: only its own statements are written.
  std::size_t start = 0;
  for (std::size_t r = 0; r < count; ++r) {
    GatherRow(opening, values.substr(start, ends[r] - start));
    start = ends[r];
    if (written != nullptr) ++*written;
  }
}

void CZVMySQLDumpRecordset::GatherRow(std::string_view opening, std::string_view values) {
  // A row that makes a statement alone goes out from the caller's bytes.
  if (m_maxBytes == 0 || opening.size() + values.size() + 1 >= m_maxBytes) {
    Flush();
    m_connection->WriteEncodedQuery({opening, values, ";"});
    m_names.writtenQueries = m_connection->GetWrittenQueryCount();
    return;
  }
  // A row that takes the gathered ones past the limit starts a statement.
  if (m_gatheredRows > 0 && m_statement.size() + 1 + values.size() + 1 > m_maxBytes) Flush();
  try {
    if (m_gatheredRows == 0) {
      m_statement.assign(opening);
    } else {
      m_statement.push_back(',');
    }
    m_statement.append(values);
  } catch (const std::bad_alloc&) {
    if (m_gatheredRows == 0) m_statement.clear();
    throw CZVMySQLDumpException(zv::kErrorMemory);
  }
  ++m_gatheredRows;
  if (m_statement.size() + 1 >= m_maxBytes || (m_maxRows > 0 && m_gatheredRows >= m_maxRows)) {
    Flush();
  } else {
    m_connection->SetOpenStatement(&m_gathered);
  }
}

void CZVMySQLDumpRecordset::WriteGathered() {
  if (m_gatheredRows == 0) return;
  m_statement.push_back(';');
  m_gatheredRows = 0;
  try {
    m_connection->WriteEncodedQuery(m_statement);
  } catch (const CZVMySQLDumpException&) {
    m_statement.clear();
    throw;
  }
  // The row's own statement leaves the names as they were.
  m_names.writtenQueries = m_connection->GetWrittenQueryCount();
  if (m_statement.capacity() > std::max(kKeptStatementBytes, 2 * m_maxBytes)) {
    std::string().swap(m_statement);
  } else {
    m_statement.clear();
  }
}

bool CZVMySQLDumpRecordset::NamesHold() const {
  if (!m_names.made || m_names.page != zv::GetAnsiCodePage() ||
      m_names.nameEpoch != CZVObjectInfo::GetNameEpoch() ||
      m_names.writtenQueries != m_connection->GetWrittenQueryCount()) {
    return false;
  }
  const CZVTableInfo* table = m_table->GetTableInfo();
  if (table != m_names.table) return false;
  if (table == nullptr) return true;
  if (table->Fields.size() != m_names.columns.size()) return false;
  for (std::size_t i = 0; i < m_names.columns.size(); ++i) {
    if (table->Fields[i].get() != m_names.columns[i]) return false;
  }
  return true;
}

const CZVMySQLDumpRecordset::TableNames& CZVMySQLDumpRecordset::CurrentNames() {
  if (NamesHold()) return m_names;
  m_names.made = false;
  m_names.remade = true;
  m_names.nameEpoch = CZVObjectInfo::GetNameEpoch();
  m_names.writtenQueries = m_connection->GetWrittenQueryCount();
  m_names.table = m_table->GetTableInfo();
  m_names.columns.clear();
  m_names.columnNames.clear();
  m_names.nullable.clear();
  if (m_names.table != nullptr) {
    for (const auto& field : m_names.table->Fields) {
      m_names.columns.push_back(field.get());
      m_names.columnNames.push_back(field != nullptr ? field->GetName() : std::u16string());
      m_names.nullable.push_back(field != nullptr && field->GetNULLable() != 0);
    }
  }
  // A row names the first m_fieldCount columns of the table as it is now; a
  // table that lost one of them would get a row with an empty name.
  if (m_names.table == nullptr) throw CZVMySQLDumpException(zv::kErrorNoTable);
  const auto count = static_cast<std::size_t>(m_fieldCount);
  if (m_names.columns.size() < count ||
      std::find(m_names.columns.begin(), m_names.columns.begin() + count, nullptr) !=
          m_names.columns.begin() + count) {
    throw CZVMySQLDumpException(zv::kErrorColumnsChanged);
  }
  std::u16string& text = m_names.insertOpening;
  text.clear();
  text.append(u"INSERT INTO ");
  zv::AppendQuotedIdentifier(text, m_table->GetTableName());
  text.append(u" (");
  for (int i = 0; i < m_fieldCount; ++i) {
    if (i > 0) text.push_back(u',');
    zv::AppendQuotedIdentifier(text, m_table->GetFieldName(i));
  }
  text.append(u") VALUES ");
  m_names.page = zv::GetAnsiCodePage();
  m_names.insertOpeningBytes.clear();
  zv::AppendAnsiText(m_names.insertOpeningBytes, text, m_names.page);
  m_names.made = true;
  return m_names;
}

int CZVMySQLDumpRecordset::FieldIndexByName(const std::u16string& name) {
  if (m_table == nullptr) return -1;
  // The table writer's lookup, over the names kept for the statements: the
  // first column of that name.
  const TableNames& names = CurrentNames();
  for (std::size_t i = 0; i < names.columnNames.size(); ++i) {
    if (names.columns[i] != nullptr && names.columnNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

CZVVariant* CZVMySQLDumpRecordset::GetFieldValue(std::u16string fieldName) {
  return GetFieldValue(FieldIndexByName(fieldName));
}

CZVVariant* CZVMySQLDumpRecordset::GetFieldValue(int fieldIndex) {
  if (fieldIndex < 0 || fieldIndex >= m_fieldCount) return nullptr;
  return &m_values[static_cast<std::size_t>(fieldIndex)];
}

int CZVMySQLDumpRecordset::SetFieldValue(std::u16string fieldName, CZVVariant* value) {
  if (!IsEditMode()) throw CZVMySQLDumpException(zv::kErrorRecordsetWrongMode);
  return SetFieldValue(FieldIndexByName(fieldName), value);
}

int CZVMySQLDumpRecordset::SetFieldValue(int fieldIndex, CZVVariant* value) {
  if (!IsEditMode()) throw CZVMySQLDumpException(zv::kErrorRecordsetWrongMode);
  if (fieldIndex < 0 || fieldIndex >= m_fieldCount || value == nullptr) return 0;
  m_values[static_cast<std::size_t>(fieldIndex)] = *value;
  return 1;
}

CZVMySQLDumpDatabaseConnection* CZVMySQLDumpRecordset::GetDatabaseConnection() {
  return m_connection;
}

CZVMySQLDumpTableSet* CZVMySQLDumpRecordset::GetTableSet() {
  return m_table != nullptr ? m_table->GetTableSet() : nullptr;
}

CZVMySQLDumpTable* CZVMySQLDumpRecordset::GetTable() {
  return m_table;
}
