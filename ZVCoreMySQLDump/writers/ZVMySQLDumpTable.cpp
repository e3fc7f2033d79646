#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"

#include <memory>
#include <utility>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "core/ZVDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVForeignKeyInfo.h"
#include "core/ZVIndexInfo.h"
#include "core/ZVTableInfo.h"

namespace {

// An empty string stands for a position out of range or a null entry. The negative test comes
// before the cast, which would turn -1 into a huge unsigned number.
template <typename List>
std::u16string NameAt(const List& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  const auto& member = list[static_cast<std::size_t>(index)];
  return member != nullptr ? member->GetName() : std::u16string();
}

// Names compare exactly, case included, and the first match wins: among a, b, b the name b gives
// 1. Null entries are skipped but still count as positions.
template <typename List>
int IndexOfName(const List& list, const std::u16string& name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] != nullptr && list[i]->GetName() == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

CZVMySQLDumpTable::CZVMySQLDumpTable() = default;

CZVMySQLDumpTable::~CZVMySQLDumpTable() = default;

void CZVMySQLDumpTable::Create(CZVMySQLDumpTableSet* tableSet, std::u16string tableName) {
  if (tableSet == nullptr || tableSet->GetDatabaseConnection() == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorUnsupported);
  }
  m_tableSet = tableSet;
  m_connection = tableSet->GetDatabaseConnection();
  m_databaseInfo = m_connection->GetDatabaseInfo();
  // Not found: what was found before stays.
  if (CZVTableInfo* found = tableSet->FindTable(m_databaseInfo, tableName)) m_tableInfo = found;
}

void CZVMySQLDumpTable::Refresh(int refresh) {
  // GetTableName returns a copy, so the name outlives the change of m_tableInfo inside Create.
  if (refresh) Create(m_tableSet, GetTableName());
}

int CZVMySQLDumpTable::GetFieldIndexByName(std::u16string name) {
  return m_tableInfo != nullptr ? IndexOfName(m_tableInfo->Fields, name) : -1;
}

int CZVMySQLDumpTable::GetIndexIndexByName(std::u16string name) {
  return m_tableInfo != nullptr ? IndexOfName(m_tableInfo->Indexes, name) : -1;
}

int CZVMySQLDumpTable::GetFieldCount() {
  return m_tableInfo != nullptr ? static_cast<int>(m_tableInfo->Fields.size()) : 0;
}

int CZVMySQLDumpTable::GetIndexCount() {
  return m_tableInfo != nullptr ? static_cast<int>(m_tableInfo->Indexes.size()) : 0;
}

int CZVMySQLDumpTable::GetForeignKeyCount() {
  return m_tableInfo != nullptr ? static_cast<int>(m_tableInfo->ForeignKeys.size()) : 0;
}

CZVMySQLDumpField* CZVMySQLDumpTable::GetField(int index) {
  // The writer handed out before is destroyed here, so a pointer kept from an earlier call dangles
  // even when the position is the same. The table keeps ownership of the new one.
  m_fieldWriter.reset();
  m_fieldWriter = std::make_unique<CZVMySQLDumpField>();
  m_fieldWriter->Create(this, index);
  return m_fieldWriter.get();
}

std::u16string CZVMySQLDumpTable::GetFieldName(int index) {
  return m_tableInfo != nullptr ? NameAt(m_tableInfo->Fields, index) : std::u16string();
}

std::u16string CZVMySQLDumpTable::GetIndexName(int index) {
  return m_tableInfo != nullptr ? NameAt(m_tableInfo->Indexes, index) : std::u16string();
}

std::u16string CZVMySQLDumpTable::GetForeignKeyName(int index) {
  return m_tableInfo != nullptr ? NameAt(m_tableInfo->ForeignKeys, index) : std::u16string();
}

std::u16string CZVMySQLDumpTable::GetTableName() {
  return m_tableInfo != nullptr ? m_tableInfo->GetName() : std::u16string();
}

std::u16string CZVMySQLDumpTable::GetTableType() {
  // The cast gives null both for a missing table and for a description of another kind, so one
  // test covers the two.
  const auto* table = dynamic_cast<const CZVMySQLDumpTableInfo*>(m_tableInfo);
  return table != nullptr ? table->GetTableType() : std::u16string();
}

int CZVMySQLDumpTable::AddField(std::u16string, std::u16string, std::u16string, int) {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

CZVTableInfo* CZVMySQLDumpTable::GetTableInfo() {
  return m_tableInfo;
}

CZVMySQLDumpDatabaseConnection* CZVMySQLDumpTable::GetDatabaseConnection() {
  return m_connection;
}

CZVMySQLDumpTableSet* CZVMySQLDumpTable::GetTableSet() {
  return m_tableSet;
}
