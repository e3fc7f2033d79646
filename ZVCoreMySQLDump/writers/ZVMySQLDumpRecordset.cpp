#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"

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
constexpr int kErrorWrongMode = 4;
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
  m_connection = table->GetDatabaseConnection();
  m_table = table;
  m_fieldCount = table->GetFieldCount();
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
  m_mode = kNewRow;
  for (int i = 0; i < m_fieldCount; ++i) {
    CZVVariant& cell = m_values[static_cast<std::size_t>(i)];
    const CZVFieldInfo* column = ColumnAt(m_table, i);
    const CZVVariant* defaultValue = column != nullptr ? column->GetDefault() : nullptr;
    if (defaultValue != nullptr) {
      cell = *defaultValue;
    } else {
      cell = CZVVariant();
    }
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
    throw CZVMySQLDumpException(kErrorMemory);
  }
  m_connection->WriteQuery(m_statement);
  return 1;
}

void CZVMySQLDumpRecordset::BuildInsert() {
  // Names are read afresh for every row: a column renamed through another
  // writer shows in the next statement. The buffer keeps its capacity.
  m_statement.clear();
  m_statement.append(u"INSERT INTO ");
  zv::AppendQuotedIdentifier(m_statement, m_table->GetTableName());
  m_statement.append(u" (");
  for (int i = 0; i < m_fieldCount; ++i) {
    if (i > 0) m_statement.push_back(u',');
    zv::AppendQuotedIdentifier(m_statement, m_table->GetFieldName(i));
  }
  m_statement.append(u") VALUES (");
  for (int i = 0; i < m_fieldCount; ++i) {
    if (i > 0) m_statement.push_back(u',');
    zv::AppendSQLValue(m_values[static_cast<std::size_t>(i)], m_statement);
  }
  m_statement.append(u");");
}

CZVVariant* CZVMySQLDumpRecordset::GetFieldValue(std::u16string fieldName) {
  return GetFieldValue(m_table != nullptr ? m_table->GetFieldIndexByName(std::move(fieldName))
                                          : -1);
}

CZVVariant* CZVMySQLDumpRecordset::GetFieldValue(int fieldIndex) {
  if (fieldIndex < 0 || fieldIndex >= m_fieldCount) return nullptr;
  return &m_values[static_cast<std::size_t>(fieldIndex)];
}

int CZVMySQLDumpRecordset::SetFieldValue(std::u16string fieldName, CZVVariant* value) {
  if (!IsEditMode()) throw CZVMySQLDumpException(kErrorWrongMode);
  return SetFieldValue(m_table != nullptr ? m_table->GetFieldIndexByName(std::move(fieldName)) : -1,
                       value);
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
