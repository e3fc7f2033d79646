#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"

#include <algorithm>
#include <new>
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

void CZVMySQLDumpRecordset::Create(CZVMySQLDumpTable* table, int /*options*/) {
  // Without a table there are no names to write a row with.
  if (table->GetTableInfo() == nullptr) throw CZVMySQLDumpException(kErrorNoTable);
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
  try {
    BuildInsert();
  } catch (const std::bad_alloc&) {
    m_names.made = false;
    throw CZVMySQLDumpException(kErrorMemory);
  }
  m_connection->WriteQuery(m_statement);
  // The row's own statement leaves the names as they were.
  m_names.writtenQueries = m_connection->GetWrittenQueryCount();
  return 1;
}

bool CZVMySQLDumpRecordset::NamesHold() const {
  if (!m_names.made || m_names.nameEpoch != CZVObjectInfo::GetNameEpoch() ||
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
  text.append(u") VALUES (");
  m_names.made = true;
  return m_names;
}

void CZVMySQLDumpRecordset::BuildInsert() {
  // The buffer keeps its capacity.
  m_statement.assign(CurrentNames().insertOpening);
  for (int i = 0; i < m_fieldCount; ++i) {
    if (i > 0) m_statement.push_back(u',');
    const auto at = static_cast<std::size_t>(i);
    zv::AppendSQLValue(
        m_values[at], m_statement,
        m_names.nullable[at] ? zv::NonFiniteNumbers::kNull : zv::NonFiniteNumbers::kRefuse);
  }
  m_statement.append(u");");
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
