/*
 * Ties a column writer to one column of a table writer's description and answers questions about
 * it. Both Create overloads store the table, its connection and a pointer to the column's
 * description; the getters read through that pointer and give an empty value when it is null.
 * General properties come through the base description, while the type text, modifiers, values and
 * extra need the MySQL class. Create has to run before a refresh, which repeats it from the stored
 * table and position.
 */
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpField.h"

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"

// `table` must not be null. The position is stored even when no column is there yet, so a later
// refresh can still pick one up.
void CZVMySQLDumpField::Create(CZVMySQLDumpTable* table, int position) {
  m_table = table;
  m_connection = table->GetDatabaseConnection();
  m_position = position;
  CZVTableInfo* tableInfo = table->GetTableInfo();
  if (tableInfo != nullptr && position >= 0 &&
      static_cast<std::size_t>(position) < tableInfo->Fields.size()) {
    m_fieldInfo = tableInfo->Fields[static_cast<std::size_t>(position)].get();
  }
}

void CZVMySQLDumpField::Create(CZVMySQLDumpTable* table, std::u16string name) {
  m_table = table;
  m_connection = table->GetDatabaseConnection();
  CZVTableInfo* tableInfo = table->GetTableInfo();
  if (tableInfo == nullptr) return;
  for (std::size_t i = 0; i < tableInfo->Fields.size(); ++i) {
    CZVFieldInfo* field = tableInfo->Fields[i].get();
    // Null slots are passed over. m_position is set only on a match; without one it keeps its
    // earlier value.
    if (field != nullptr && field->GetName() == name) {
      m_fieldInfo = field;
      m_position = static_cast<int>(i);
      return;
    }
  }
}

void CZVMySQLDumpField::Refresh(int refresh) {
  // Looks the column up by position, not by name, so it still finds it after a rename.
  if (refresh) Create(m_table, m_position);
}

CZVMySQLDumpFieldInfo* CZVMySQLDumpField::MySQLField() {
  // The cast gives null both for no column and for a description of another class, so callers need
  // only one test.
  return dynamic_cast<CZVMySQLDumpFieldInfo*>(m_fieldInfo);
}

std::u16string CZVMySQLDumpField::GetFieldName() {
  return m_fieldInfo != nullptr ? m_fieldInfo->GetName() : std::u16string();
}

std::u16string CZVMySQLDumpField::GetSQLType() {
  return m_fieldInfo != nullptr ? m_fieldInfo->GetSQLType() : std::u16string();
}

std::int32_t CZVMySQLDumpField::GetSQLLength() {
  return m_fieldInfo != nullptr ? m_fieldInfo->GetSQLLength() : 0;
}

std::int32_t CZVMySQLDumpField::GetSQLScale() {
  return m_fieldInfo != nullptr ? m_fieldInfo->GetSQLScale() : 0;
}

CZVVariant* CZVMySQLDumpField::GetDefault() {
  return m_fieldInfo != nullptr ? m_fieldInfo->GetDefault() : nullptr;
}

int CZVMySQLDumpField::GetNullable() {
  return m_fieldInfo != nullptr ? m_fieldInfo->GetNULLable() : 0;
}

int CZVMySQLDumpField::GetAutoIncrement() {
  return m_fieldInfo != nullptr ? m_fieldInfo->GetAutoIncrement() : 0;
}

int CZVMySQLDumpField::GetUnsigned() {
  return m_fieldInfo != nullptr ? m_fieldInfo->GetUnsigned() : 0;
}

CZVFieldInfo* CZVMySQLDumpField::GetFieldInfo() {
  return m_fieldInfo;
}

CZVMySQLDumpDatabaseConnection* CZVMySQLDumpField::GetDatabaseConnection() {
  return m_connection;
}

CZVTableSet* CZVMySQLDumpField::GetTableSet() {
  // A writer on which Create has not run has no table to ask.
  return m_table != nullptr ? m_table->GetTableSet() : nullptr;
}

CZVTable* CZVMySQLDumpField::GetTable() {
  return m_table;
}

std::u16string CZVMySQLDumpField::GetSQLTypeString() {
  const CZVMySQLDumpFieldInfo* field = MySQLField();
  return field != nullptr ? field->BuildTypeString() : std::u16string();
}

std::u16string CZVMySQLDumpField::GetSQLTypeModifiers() {
  const CZVMySQLDumpFieldInfo* field = MySQLField();
  return field != nullptr ? field->GetSQLTypeModifiers() : std::u16string();
}

std::u16string CZVMySQLDumpField::GetSQLTypeValues() {
  const CZVMySQLDumpFieldInfo* field = MySQLField();
  return field != nullptr ? field->GetSQLTypeValues() : std::u16string();
}

std::u16string CZVMySQLDumpField::GetExtra() {
  const CZVMySQLDumpFieldInfo* field = MySQLField();
  return field != nullptr ? field->GetSQLTypeExtra() : std::u16string();
}
