#include "ZVCoreMySQLDump/writers/ZVMySQLDumpIndex.h"

#include <cstddef>
#include <memory>
#include <utility>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDescription.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "core/ZVIndexInfo.h"
#include "core/ZVTableInfo.h"

void CZVMySQLDumpIndex::Create(CZVMySQLDumpTable* table, int position) {
  m_table = table;
  m_connection = table->GetDatabaseConnection();
  m_position = position;
  CZVTableInfo* tableInfo = table->GetTableInfo();
  // The range test keeps the lookup inside the list: with two indexes, 0 and 1 are taken, while -1
  // and 2 leave m_indexInfo untouched.
  if (tableInfo != nullptr && position >= 0 &&
      static_cast<std::size_t>(position) < tableInfo->Indexes.size()) {
    m_indexInfo = tableInfo->Indexes[static_cast<std::size_t>(position)].get();
  }
}

void CZVMySQLDumpIndex::Create(CZVMySQLDumpTable* table, std::u16string name) {
  m_table = table;
  m_connection = table->GetDatabaseConnection();
  CZVTableInfo* tableInfo = table->GetTableInfo();
  if (tableInfo == nullptr) return;
  for (std::size_t i = 0; i < tableInfo->Indexes.size(); ++i) {
    CZVIndexInfo* index = tableInfo->Indexes[i].get();
    // The search stops at the first match, so a later index of the same name can be reached by
    // position only.
    if (index != nullptr && index->GetName() == name) {
      m_indexInfo = index;
      m_position = static_cast<int>(i);
      return;
    }
  }
}

// Only the address is compared, so the table writer can announce an index this writer does not
// refer to without any effect.
void CZVMySQLDumpIndex::ForgetIndexInfo(const CZVIndexInfo* index) {
  if (index != nullptr && m_indexInfo == index) m_indexInfo = nullptr;
}

std::u16string CZVMySQLDumpIndex::GetIndexName() {
  return m_indexInfo != nullptr ? m_indexInfo->GetName() : std::u16string();
}

// Without an index the answer is 0, the same as for an index that is no primary key; GetIndexInfo
// tells them apart.
int CZVMySQLDumpIndex::GetPrimaryKey() {
  return m_indexInfo != nullptr ? m_indexInfo->GetPrimaryKey() : 0;
}

int CZVMySQLDumpIndex::GetUnique() {
  return m_indexInfo != nullptr ? m_indexInfo->GetUnique() : 0;
}

int CZVMySQLDumpIndex::GetFieldCount() {
  return m_indexInfo != nullptr ? static_cast<int>(m_indexInfo->FieldList.size()) : 0;
}

CZVIndexFieldInfo* CZVMySQLDumpIndex::GetField(int index) {
  CZVIndexFieldInfo* field = m_indexInfo != nullptr ? m_indexInfo->GetField(index) : nullptr;
  if (field == nullptr) throw CZVMySQLDumpException(zv::kErrorNoIndexColumn);
  return field;
}

CZVIndexInfo* CZVMySQLDumpIndex::GetIndexInfo() {
  return m_indexInfo;
}

CZVMySQLDumpDatabaseConnection* CZVMySQLDumpIndex::GetDatabaseConnection() {
  return m_connection;
}

CZVTableSet* CZVMySQLDumpIndex::GetTableSet() {
  return m_table != nullptr ? m_table->GetTableSet() : nullptr;
}

CZVTable* CZVMySQLDumpIndex::GetTable() {
  return m_table;
}

// The cast gives null for a column of another database as well as for a missing one, so callers
// treat both as no column.
CZVMySQLDumpIndexFieldInfo* CZVMySQLDumpIndex::FieldAt(int index) {
  if (m_indexInfo == nullptr) return nullptr;
  return dynamic_cast<CZVMySQLDumpIndexFieldInfo*>(m_indexInfo->GetField(index));
}

int CZVMySQLDumpIndex::GetNullable(int index) {
  const CZVMySQLDumpIndexFieldInfo* field = FieldAt(index);
  if (field == nullptr) throw CZVMySQLDumpException(zv::kErrorNoIndexColumn);
  return field->GetNULLable();
}

std::int32_t CZVMySQLDumpIndex::GetSubPart(int index) {
  const CZVMySQLDumpIndexFieldInfo* field = FieldAt(index);
  if (field == nullptr) throw CZVMySQLDumpException(zv::kErrorNoIndexColumn);
  return field->GetSubPart();
}

int CZVMySQLDumpIndex::GetFullText() {
  // The cast of a null pointer is null, so this one test covers both a writer without an index and
  // an index of another database. GetPacked relies on the same.
  const auto* index = dynamic_cast<const CZVMySQLDumpIndexInfo*>(m_indexInfo);
  return index != nullptr ? index->GetFullText() : 0;
}

std::u16string CZVMySQLDumpIndex::GetPacked() {
  const auto* index = dynamic_cast<const CZVMySQLDumpIndexInfo*>(m_indexInfo);
  return index != nullptr ? index->GetPacked() : std::u16string();
}

CZVMySQLDumpIndexInfo& CZVMySQLDumpIndex::RequireIndex() {
  if (m_indexInfo == nullptr || m_table == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorNoIndex);
  }
  return *zv::AsMySQL<CZVMySQLDumpIndexInfo>(m_indexInfo);
}

template <typename Change>
int CZVMySQLDumpIndex::Rewrite(Change change, int refresh) {
  CZVMySQLDumpIndexInfo& index = RequireIndex();
  // Kept apart from the copy, whose name the change may replace: renaming ix_a to ix_b must still
  // drop ix_a. The string also outlives the index that the replacement destroys.
  const std::u16string oldName = index.GetName();
  // The copy must still build its clause after the rewrite destroys the
  // index, so it takes the index's table as its own.
  std::unique_ptr<CZVMySQLDumpIndexInfo> copy(index.Clone(0));
  copy->SetTableInfo(index.GetTableInfo());
  change(*copy);
  // One statement drops and adds: an index that backs a foreign key or an
  // AUTO_INCREMENT column cannot be dropped alone.
  m_table->ReplaceIndexEx(oldName, copy.get(), 1);
  // The rewrite destroyed the description (or, with a duplicate name, an
  // earlier one); either way this writer no longer refers to a listed index.
  m_indexInfo = nullptr;
  // Reached only when the replacement succeeded; if it throws, m_indexInfo still refers to the old
  // index. The lookup goes by the copy's name, which is the new one after a rename.
  if (refresh) Create(m_table, copy->GetName());
  return 1;
}

int CZVMySQLDumpIndex::SetIndexName(std::u16string name, int refresh) {
  // The name can be moved out of the captured parameter because Rewrite calls the change just
  // once.
  return Rewrite([&](CZVMySQLDumpIndexInfo& copy) { copy.SetName(std::move(name)); }, refresh);
}

int CZVMySQLDumpIndex::SetPrimaryKey(int primaryKey, int refresh) {
  return Rewrite([&](CZVMySQLDumpIndexInfo& copy) { copy.SetPrimaryKey(primaryKey); }, refresh);
}

int CZVMySQLDumpIndex::SetUnique(int unique, int refresh) {
  return Rewrite([&](CZVMySQLDumpIndexInfo& copy) { copy.SetUnique(unique); }, refresh);
}

int CZVMySQLDumpIndex::SetFullText(int fullText, int refresh) {
  return Rewrite([&](CZVMySQLDumpIndexInfo& copy) { copy.SetFullText(fullText); }, refresh);
}

int CZVMySQLDumpIndex::SetPacked(std::u16string packed, int refresh) {
  return Rewrite([&](CZVMySQLDumpIndexInfo& copy) { copy.SetPacked(std::move(packed)); }, refresh);
}

int CZVMySQLDumpIndex::SetSubPart(int index, std::int32_t length, int refresh) {
  if (FieldAt(index) == nullptr) throw CZVMySQLDumpException(zv::kErrorNoIndexColumn);
  return Rewrite(
      [&](CZVMySQLDumpIndexInfo& copy) {
        // The copy holds clones of the same records in the same order.
        static_cast<CZVMySQLDumpIndexFieldInfo*>(copy.GetField(index))->SetSubPart(length);
      },
      refresh);
}
