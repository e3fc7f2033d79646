#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"

namespace {

constexpr unsigned int kDataBanner = 211;
constexpr int kErrorUnsupported = 1;
constexpr int kErrorNoTable = 3;
constexpr int kErrorWrongMode = 4;
constexpr int kErrorColumnsChanged = 21;
constexpr int kErrorMemory = -3;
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
  if (table->GetTableInfo() == nullptr) throw CZVMySQLDumpException(kErrorNoTable);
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
  throw CZVMySQLDumpException(kErrorUnsupported);
}

int CZVMySQLDumpRecordset::SetSort(int, int) {
  throw CZVMySQLDumpException(kErrorUnsupported);
}

int CZVMySQLDumpRecordset::GetFieldCount() {
  return m_fieldCount;
}

int CZVMySQLDumpRecordset::MoveOffset(std::int32_t) {
  throw CZVMySQLDumpException(kErrorUnsupported);
}

int CZVMySQLDumpRecordset::MoveNext() {
  throw CZVMySQLDumpException(kErrorUnsupported);
}

int CZVMySQLDumpRecordset::MovePrev() {
  throw CZVMySQLDumpException(kErrorUnsupported);
}

int CZVMySQLDumpRecordset::MoveFirst() {
  throw CZVMySQLDumpException(kErrorUnsupported);
}

int CZVMySQLDumpRecordset::GetEOF() {
  return 1;
}

int CZVMySQLDumpRecordset::Edit() {
  throw CZVMySQLDumpException(kErrorUnsupported);
}

int CZVMySQLDumpRecordset::IsEditMode() {
  return m_mode != kNoRow ? 1 : 0;
}

int CZVMySQLDumpRecordset::DeleteRecord() {
  throw CZVMySQLDumpException(kErrorUnsupported);
}

int CZVMySQLDumpRecordset::AddNew() {
  static const CZVVariant kNullValue;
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
  if (!IsEditMode()) throw CZVMySQLDumpException(kErrorWrongMode);
  const int mode = m_mode;
  m_mode = kNoRow;
  if (!write || mode != kNewRow) return 0;
  WriteRow();
  return 1;
}

void CZVMySQLDumpRecordset::WriteRow() {
  std::size_t rowStart = m_statement.size();
  try {
    const TableNames& names = CurrentNames();
    // Gathered rows were made for the names they start with.
    if (m_gatheredRows > 0 &&
        !std::string_view(m_statement).starts_with(names.insertOpeningBytes)) {
      Flush();
    }
    if (m_gatheredRows == 0) m_statement.assign(names.insertOpeningBytes);
    rowStart = m_statement.size();
    AppendRow(names);
  } catch (const std::bad_alloc&) {
    m_names.made = false;
    m_statement.resize(std::min(rowStart, m_statement.size()));
    if (m_gatheredRows == 0) m_statement.clear();
    throw CZVMySQLDumpException(kErrorMemory);
  } catch (const CZVMySQLDumpException&) {
    // A row refused part-way (a value no column holds, a lost column) leaves
    // the rows gathered before it as they were.
    m_statement.resize(std::min(rowStart, m_statement.size()));
    if (m_gatheredRows == 0) m_statement.clear();
    throw;
  }
  const std::size_t openingBytes = m_names.insertOpeningBytes.size();
  if (m_maxBytes == 0) {
    m_statement.push_back(';');
    m_gatheredRows = 1;
    WriteGathered();
    return;
  }
  // A row that takes the gathered ones past the limit starts a statement of
  // its own: the ones before it are written, ended where its comma was.
  if (m_gatheredRows > 0 && m_statement.size() + 1 > m_maxBytes) {
    if (m_connection->GetOpenStatement() == &m_gathered) m_connection->SetOpenStatement(nullptr);
    m_statement[rowStart] = ';';
    m_gatheredRows = 0;
    try {
      m_connection->WriteEncodedQuery(std::string_view(m_statement).substr(0, rowStart + 1));
    } catch (const CZVMySQLDumpException&) {
      m_statement.clear();
      throw;
    }
    m_names.writtenQueries = m_connection->GetWrittenQueryCount();
    m_statement.erase(openingBytes, rowStart + 1 - openingBytes);
  }
  ++m_gatheredRows;
  if (m_statement.size() + 1 >= m_maxBytes || (m_maxRows > 0 && m_gatheredRows >= m_maxRows)) {
    Flush();
  } else {
    m_connection->SetOpenStatement(&m_gathered);
  }
}

void CZVMySQLDumpRecordset::AppendRow(const TableNames& names) {
  // Room for the whole row at once, so that a large row is not copied as
  // the statement grows (literals take at most two bytes a byte, and a
  // block's room).
  std::size_t room = 3 + static_cast<std::size_t>(m_fieldCount);
  for (const CZVVariant& value : m_values) {
    room += value.IsNULL() ? 4 : 2 * static_cast<std::size_t>(value.GetLength()) + 20;
  }
  if (m_statement.size() + room > m_statement.capacity()) {
    m_statement.reserve(std::max(m_statement.size() + room, 2 * m_statement.capacity()));
  }
  if (m_statement.size() > names.insertOpeningBytes.size()) m_statement.push_back(',');
  m_statement.push_back('(');
  for (int i = 0; i < m_fieldCount; ++i) {
    if (i > 0) m_statement.push_back(',');
    const auto at = static_cast<std::size_t>(i);
    zv::AppendEncodedSQLValue(
        m_values[at], m_statement, names.page,
        names.nullable[at] ? zv::NonFiniteNumbers::kNull : zv::NonFiniteNumbers::kRefuse);
  }
  m_statement.push_back(')');
}

void CZVMySQLDumpRecordset::WriteGathered() {
  if (m_gatheredRows == 0) return;
  if (m_maxBytes > 0) m_statement.push_back(';');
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
  if (m_names.table == nullptr) throw CZVMySQLDumpException(kErrorNoTable);
  const auto count = static_cast<std::size_t>(m_fieldCount);
  if (m_names.columns.size() < count ||
      std::find(m_names.columns.begin(), m_names.columns.begin() + count, nullptr) !=
          m_names.columns.begin() + count) {
    throw CZVMySQLDumpException(kErrorColumnsChanged);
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
  if (!IsEditMode()) throw CZVMySQLDumpException(kErrorWrongMode);
  return SetFieldValue(FieldIndexByName(fieldName), value);
}

int CZVMySQLDumpRecordset::TakeFieldValue(int fieldIndex, CZVVariant& value) {
  if (!IsEditMode()) throw CZVMySQLDumpException(kErrorWrongMode);
  if (fieldIndex < 0 || fieldIndex >= m_fieldCount) return 0;
  std::swap(m_values[static_cast<std::size_t>(fieldIndex)], value);
  return 1;
}

int CZVMySQLDumpRecordset::SetFieldValue(int fieldIndex, CZVVariant* value) {
  if (!IsEditMode()) throw CZVMySQLDumpException(kErrorWrongMode);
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
