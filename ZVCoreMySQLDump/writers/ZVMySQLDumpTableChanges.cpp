// The table writer's changes: each writes its ALTER TABLE (TRUNCATE TABLE,
// RENAME TABLE) statement first and changes the table description only once
// the statement is in the script.
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/writers/ZVColumnDefinition.h"
#include "ZVCoreMySQLDump/writers/ZVKeyClause.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDescription.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpForeignKey.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpIndex.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVTableInfo.h"

namespace {

// The copy that a successful statement appends, made (and the list's room
// taken) before the statement is written, so nothing can fail after it.
template <typename Member, typename List>
std::unique_ptr<Member> PrepareCopy(const Member& member, List& list) {
  try {
    auto copy = std::make_unique<Member>(member);
    list.reserve(list.size() + 1);
    return copy;
  } catch (const std::bad_alloc&) {
    throw CZVMySQLDumpException(zv::kErrorMemory);
  }
}

// Finds the entry by address rather than by name and destroys the description with it. `member`
// must be in the list, since erasing at end() is undefined, and no writer should still point to it
// afterwards.
template <typename Member>
void Erase(std::vector<std::unique_ptr<Member>>& list, const Member* member) {
  list.erase(std::find_if(list.begin(), list.end(),
                          [member](const auto& entry) { return entry.get() == member; }));
}

// The table description of a writer whose Create found its table; throws 3
// ("table not found") for one that found none.
CZVTableInfo& RequireTable(CZVMySQLDumpTable& writer) {
  CZVTableInfo* table = writer.GetTableInfo();
  if (table == nullptr || writer.GetDatabaseConnection() == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorNoTable);
  }
  return *table;
}

// "ALTER TABLE name" with the table's name as the quote-names switch has it.
std::u16string AlterTable(CZVMySQLDumpTable& writer) {
  std::u16string statement = u"ALTER TABLE ";
  zv::AppendSqlName(statement, writer.GetTableName(),
                    writer.GetDatabaseConnection()->GetQuoteNames());
  return statement;
}

// "ALTER TABLE table DROP <what> name;".
std::u16string DropStatement(CZVMySQLDumpTable& writer, std::u16string_view what,
                             const std::u16string& name) {
  std::u16string statement = AlterTable(writer);
  // `what` brings its own spaces on both sides: for table t, " DROP COLUMN " and the name b give
  // ALTER TABLE t DROP COLUMN b; apart from quoting.
  statement.append(what);
  zv::AppendSqlName(statement, name, writer.GetDatabaseConnection()->GetQuoteNames());
  statement.push_back(u';');
  return statement;
}

// The column writer for `index`; throws 17 when it has no column.
CZVMySQLDumpField& RequireFieldWriter(CZVMySQLDumpTable& writer, int index) {
  CZVMySQLDumpField* field = writer.GetField(index);
  if (field == nullptr || field->GetFieldInfo() == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorRenameFieldNotFound);
  }
  return *field;
}

}  // namespace

CZVMySQLDumpIndex* CZVMySQLDumpTable::GetIndex(int index) {
  // As with GetField, this destroys the index writer handed out earlier.
  m_indexWriter.reset();
  m_indexWriter = std::make_unique<CZVMySQLDumpIndex>();
  m_indexWriter->Create(this, index);
  return m_indexWriter.get();
}

CZVMySQLDumpForeignKey* CZVMySQLDumpTable::GetForeignKey(int index) {
  m_foreignKeyWriter.reset();
  m_foreignKeyWriter = std::make_unique<CZVMySQLDumpForeignKey>();
  m_foreignKeyWriter->Create(this, index);
  return m_foreignKeyWriter.get();
}

int CZVMySQLDumpTable::SetTableName(std::u16string name) {
  if (m_tableSet == nullptr) throw CZVMySQLDumpException(zv::kErrorNoTable);
  m_tableSet->RenameTable(GetTableName(), name, 1);
  Create(m_tableSet, std::move(name));
  return 1;
}

int CZVMySQLDumpTable::AddFieldEx(CZVFieldInfo* field, int refresh) {
  if (field == nullptr) throw CZVMySQLDumpException(zv::kErrorMemory);
  const auto* column = zv::AsMySQL<CZVMySQLDumpFieldInfo>(field);
  CZVTableInfo& table = RequireTable(*this);

  std::u16string statement = AlterTable(*this);
  statement.append(u" ADD COLUMN ");
  zv::AppendColumnDefinition(statement, *column, column->GetName(), m_connection->GetQuoteNames());
  statement.push_back(u';');
  std::unique_ptr<CZVFieldInfo> copy = PrepareCopy(*column, table.Fields);

  m_connection->WriteQuery(statement);
  copy->SetTableInfo(&table);
  table.Fields.push_back(std::move(copy));
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTable::AddIndexEx(CZVIndexInfo* index, int refresh) {
  if (index == nullptr) throw CZVMySQLDumpException(zv::kErrorMemory);
  const auto* key = zv::AsMySQL<CZVMySQLDumpIndexInfo>(index);
  CZVTableInfo& table = RequireTable(*this);

  std::u16string statement = AlterTable(*this);
  statement.append(u" ADD ");
  statement.append(zv::IndexClause(*key));
  statement.push_back(u';');
  std::unique_ptr<CZVIndexInfo> copy = PrepareCopy(*key, table.Indexes);

  m_connection->WriteQuery(statement);
  copy->SetTableInfo(&table);
  table.Indexes.push_back(std::move(copy));
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTable::AddForeignKeyEx(CZVForeignKeyInfo* foreignKey, int refresh) {
  if (foreignKey == nullptr) throw CZVMySQLDumpException(zv::kErrorMemory);
  const auto* key = zv::AsMySQL<CZVMySQLDumpForeignKeyInfo>(foreignKey);
  CZVTableInfo& table = RequireTable(*this);

  // Like the constraint clause itself, this statement quotes its table name
  // whatever the quote-names switch says.
  std::u16string statement = u"ALTER TABLE ";
  zv::AppendQuotedIdentifier(statement, GetTableName());
  statement.append(u" ADD ");
  statement.append(zv::ForeignKeyClause(*key));
  statement.push_back(u';');
  std::unique_ptr<CZVForeignKeyInfo> copy = PrepareCopy(*key, table.ForeignKeys);

  m_connection->WriteQuery(statement);
  copy->SetTableInfo(&table);
  table.ForeignKeys.push_back(std::move(copy));
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTable::RemoveField(int index, int refresh) {
  std::u16string name = GetFieldName(index);
  if (name.empty()) throw CZVMySQLDumpException(zv::kErrorDeleteFieldNotFound);
  return RemoveField(std::move(name), refresh);
}

int CZVMySQLDumpTable::RemoveField(std::u16string name, int refresh) {
  CZVFieldInfo* field = m_tableInfo != nullptr ? m_tableInfo->GetFieldInfoByName(name) : nullptr;
  if (field == nullptr || m_connection == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorDeleteFieldNotFound);
  }
  m_connection->WriteQuery(DropStatement(*this, u" DROP COLUMN ", name));
  if (m_fieldWriter != nullptr) m_fieldWriter->ForgetFieldInfo(field);
  Erase(m_tableInfo->Fields, field);
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTable::RemoveIndex(int index, int refresh) {
  std::u16string name = GetIndexName(index);
  if (name.empty()) throw CZVMySQLDumpException(zv::kErrorDeleteIndexNotFound);
  return RemoveIndex(std::move(name), refresh);
}

int CZVMySQLDumpTable::RemoveIndex(std::u16string name, int refresh) {
  CZVIndexInfo* index = m_tableInfo != nullptr ? m_tableInfo->GetIndexInfoByName(name) : nullptr;
  if (index == nullptr || m_connection == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorDeleteIndexNotFound);
  }
  std::u16string statement = AlterTable(*this);
  statement.append(zv::DropIndexClause(*index, m_connection->GetQuoteNames()));
  statement.push_back(u';');
  m_connection->WriteQuery(statement);
  if (m_indexWriter != nullptr) m_indexWriter->ForgetIndexInfo(index);
  Erase(m_tableInfo->Indexes, index);
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTable::ReplaceIndexEx(std::u16string oldName, CZVIndexInfo* index, int refresh) {
  if (index == nullptr) throw CZVMySQLDumpException(zv::kErrorMemory);
  CZVIndexInfo* old = m_tableInfo != nullptr ? m_tableInfo->GetIndexInfoByName(oldName) : nullptr;
  if (old == nullptr || m_connection == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorDeleteIndexNotFound);
  }
  const auto* key = zv::AsMySQL<CZVMySQLDumpIndexInfo>(index);
  CZVTableInfo& table = *m_tableInfo;

  std::u16string statement = AlterTable(*this);
  statement.append(zv::DropIndexClause(*old, m_connection->GetQuoteNames()));
  statement.append(u", ADD ");
  statement.append(zv::IndexClause(*key));
  statement.push_back(u';');
  std::unique_ptr<CZVIndexInfo> copy = PrepareCopy(*key, table.Indexes);

  m_connection->WriteQuery(statement);
  if (m_indexWriter != nullptr) m_indexWriter->ForgetIndexInfo(old);
  Erase(table.Indexes, old);
  copy->SetTableInfo(&table);
  table.Indexes.push_back(std::move(copy));
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTable::RemoveForeignKey(int index, int refresh) {
  std::u16string name = GetForeignKeyName(index);
  if (name.empty()) throw CZVMySQLDumpException(zv::kErrorDeleteForeignKeyNotFound);
  return RemoveForeignKey(std::move(name), refresh);
}

int CZVMySQLDumpTable::RemoveForeignKey(std::u16string name, int refresh) {
  CZVForeignKeyInfo* key =
      m_tableInfo != nullptr ? m_tableInfo->GetForeignKeyInfoByName(name) : nullptr;
  if (key == nullptr || m_connection == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorDeleteForeignKeyNotFound);
  }
  m_connection->WriteQuery(DropStatement(*this, u" DROP FOREIGN KEY ", name));
  if (m_foreignKeyWriter != nullptr) m_foreignKeyWriter->ForgetForeignKeyInfo(key);
  Erase(m_tableInfo->ForeignKeys, key);
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTable::RenameField(int index, std::u16string newName, int refresh) {
  // The column writer writes the statement, and its result is passed on. The unknown column is
  // caught before SetFieldName is called.
  return RequireFieldWriter(*this, index).SetFieldName(std::move(newName), refresh);
}

int CZVMySQLDumpTable::RenameField(std::u16string oldName, std::u16string newName, int refresh) {
  const int index = GetFieldIndexByName(oldName);
  if (index < 0) throw CZVMySQLDumpException(zv::kErrorRenameFieldNotFound);
  return RequireFieldWriter(*this, index).SetFieldName(std::move(newName), refresh);
}

int CZVMySQLDumpTable::ClearAll() {
  // Called for its throw alone: once it returns, m_connection is not null and the table has a name
  // to read.
  RequireTable(*this);
  std::u16string statement = u"TRUNCATE TABLE ";
  zv::AppendSqlName(statement, GetTableName(), m_connection->GetQuoteNames());
  statement.push_back(u';');
  // Emptying a table leaves its columns and keys alone, so there is no list to change and no
  // Refresh to do.
  m_connection->WriteQuery(statement);
  return 1;
}
