/*
 * Answers questions about one foreign key of a table writer's table and turns a change to it into
 * a drop followed by an add. Create binds the writer to a key by position or by name; with no key
 * bound, the getters answer empty or null values and the setters throw. The setters pass their
 * edit to Rewrite, which applies it to a clone, checks the clause and hands drop and add to the
 * table writer. The key is held by a bare pointer into the table's description, so it must be
 * dropped through ForgetForeignKeyInfo when the key is destroyed.
 */
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpForeignKey.h"

#include <cstddef>
#include <memory>
#include <utility>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/writers/ZVKeyClause.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDescription.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "core/ZVForeignKeyInfo.h"
#include "core/ZVTableInfo.h"

void CZVMySQLDumpForeignKey::Create(CZVMySQLDumpTable* table, int position) {
  m_table = table;
  m_connection = table->GetDatabaseConnection();
  m_position = position;
  CZVTableInfo* tableInfo = table->GetTableInfo();
  // The sign is checked before the cast, which would turn a negative position into a huge one. A
  // position outside the list leaves the description pointer as it was.
  if (tableInfo != nullptr && position >= 0 &&
      static_cast<std::size_t>(position) < tableInfo->ForeignKeys.size()) {
    m_foreignKeyInfo = tableInfo->ForeignKeys[static_cast<std::size_t>(position)].get();
  }
}

void CZVMySQLDumpForeignKey::Create(CZVMySQLDumpTable* table, std::u16string name) {
  m_table = table;
  m_connection = table->GetDatabaseConnection();
  CZVTableInfo* tableInfo = table->GetTableInfo();
  if (tableInfo == nullptr) return;
  for (std::size_t i = 0; i < tableInfo->ForeignKeys.size(); ++i) {
    CZVForeignKeyInfo* key = tableInfo->ForeignKeys[i].get();
    // The match is exact, case included, and the first key of that name wins; empty slots are
    // passed over.
    if (key != nullptr && key->GetName() == name) {
      m_foreignKeyInfo = key;
      m_position = static_cast<int>(i);
      return;
    }
  }
}

// Compares addresses, not names, so another key of the same name does not unbind this writer.
void CZVMySQLDumpForeignKey::ForgetForeignKeyInfo(const CZVForeignKeyInfo* foreignKey) {
  if (foreignKey != nullptr && m_foreignKeyInfo == foreignKey) m_foreignKeyInfo = nullptr;
}

std::u16string CZVMySQLDumpForeignKey::GetForeignKeyName() {
  return m_foreignKeyInfo != nullptr ? m_foreignKeyInfo->GetName() : std::u16string();
}

ForeignActions CZVMySQLDumpForeignKey::GetActionUpdate() {
  return m_foreignKeyInfo != nullptr ? m_foreignKeyInfo->GetActionUpdate() : zv::kActionNone;
}

ForeignActions CZVMySQLDumpForeignKey::GetActionDelete() {
  return m_foreignKeyInfo != nullptr ? m_foreignKeyInfo->GetActionDelete() : zv::kActionNone;
}

int CZVMySQLDumpForeignKey::GetFieldCount() {
  return m_foreignKeyInfo != nullptr ? static_cast<int>(m_foreignKeyInfo->FieldList.size()) : 0;
}

CZVForeignKeyFieldInfo* CZVMySQLDumpForeignKey::GetForeignKeyFieldInfo(int index) {
  return m_foreignKeyInfo != nullptr ? m_foreignKeyInfo->GetField(index) : nullptr;
}

CZVForeignKeyInfo* CZVMySQLDumpForeignKey::GetForeignKeyInfo() {
  return m_foreignKeyInfo;
}

CZVMySQLDumpDatabaseConnection* CZVMySQLDumpForeignKey::GetDatabaseConnection() {
  return m_connection;
}

CZVTableSet* CZVMySQLDumpForeignKey::GetTableSet() {
  return m_table != nullptr ? m_table->GetTableSet() : nullptr;
}

CZVTable* CZVMySQLDumpForeignKey::GetTable() {
  return m_table;
}

// Hands out the listed description itself, so the reference is good only until the table drops
// that key.
CZVMySQLDumpForeignKeyInfo& CZVMySQLDumpForeignKey::RequireForeignKey() {
  if (m_foreignKeyInfo == nullptr || m_table == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorNoForeignKey);
  }
  return *zv::AsMySQL<CZVMySQLDumpForeignKeyInfo>(m_foreignKeyInfo);
}

// `change` edits the copy and is called once, before anything is dropped. Renaming fk_a to fk_b
// thus drops fk_a and adds the same columns and actions as fk_b.
template <typename Change>
void CZVMySQLDumpForeignKey::Rewrite(Change change, int refresh) {
  CZVMySQLDumpForeignKeyInfo& key = RequireForeignKey();
  // Taken by value: the drop needs the old name, and the description holding it may be gone once
  // the drop returns.
  const std::u16string oldName = key.GetName();
  // The copy must still build its clause after the drop destroys the key, so
  // it takes the key's table as its own.
  std::unique_ptr<CZVMySQLDumpForeignKeyInfo> copy(key.Clone(0));
  copy->SetTableInfo(key.GetTableInfo());

  change(*copy);
  // Checked before the drop, so that a key the add would refuse is not lost.
  // (The server takes no drop and add of one constraint name in one
  // statement, so the rewrite stays two.)
  zv::ForeignKeyClause(*copy);
  // From here on `key` may dangle; only the copy and the members are used below.
  m_table->RemoveForeignKey(oldName, 1);
  // The drop destroyed the description (or, with a duplicate name, an earlier
  // one); either way this writer no longer refers to a listed key.
  m_foreignKeyInfo = nullptr;
  // The copy remains owned by this function, and its name is still read below.
  m_table->AddForeignKeyEx(copy.get(), 1);
  // Looks the new key up by name. Without a refresh the writer is left bound to no key, and its
  // next setter throws until Create is called again.
  if (refresh) Create(m_table, copy->GetName());
}

// Moving the name out of the capture is fine because Rewrite calls the lambda just once.
void CZVMySQLDumpForeignKey::SetForeignKeyName(std::u16string name, int refresh) {
  Rewrite([&](CZVMySQLDumpForeignKeyInfo& copy) { copy.SetName(std::move(name)); }, refresh);
}

// An action without a clause word makes ForeignKeyClause throw before the drop, so the existing
// key stays. That check covers both actions, so an unusable delete action blocks a change of the
// update action too.
void CZVMySQLDumpForeignKey::SetActionUpdate(ForeignActions action, int refresh) {
  Rewrite([&](CZVMySQLDumpForeignKeyInfo& copy) { copy.SetActionUpdate(action); }, refresh);
}

void CZVMySQLDumpForeignKey::SetActionDelete(ForeignActions action, int refresh) {
  Rewrite([&](CZVMySQLDumpForeignKeyInfo& copy) { copy.SetActionDelete(action); }, refresh);
}
