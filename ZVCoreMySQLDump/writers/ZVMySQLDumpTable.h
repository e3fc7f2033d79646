// The dump target's table writer: answers questions about one table recorded
// in the connection's database description, hands out its column, index and
// foreign key writers, and turns changes into ALTER TABLE statements.
#pragma once

#include <memory>
#include <string>

#include "ZVCoreMySQLDump/writers/ZVMySQLDumpField.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpForeignKey.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpIndex.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "core/ZVForeignKey.h"
#include "core/ZVIndex.h"
#include "core/ZVTable.h"
#include "platform/ZVExport.h"

class CZVDatabaseInfo;
class CZVTableInfo;

/// Writes one recorded table's changes as ALTER TABLE statements through the
/// connection of its table set, and keeps the recorded description in step.
/// It owns the member writers it hands out; it never owns the table set, the
/// connection or the description. Failures are thrown as
/// CZVMySQLDumpException.
class ZV_EXPORT CZVMySQLDumpTable : public CZVTable {
 public:
  CZVMySQLDumpTable();
  CZVMySQLDumpTable(const CZVMySQLDumpTable&) = delete;
  CZVMySQLDumpTable& operator=(const CZVMySQLDumpTable&) = delete;
  /// Destroys the column, index and foreign key writers it still holds.
  ~CZVMySQLDumpTable() override;

  /// Takes the connection and its database description from `tableSet` (not
  /// owned) and the first recorded table of exactly that name. When there is
  /// none the table description stays as it was (none for a new writer), and
  /// the lookups answer as for an empty table. Throws 1 without a table set
  /// or when the set has no connection.
  void Create(CZVMySQLDumpTableSet* tableSet, std::u16string tableName);

  int GetFieldIndexByName(std::u16string name) override;
  int GetIndexIndexByName(std::u16string name) override;
  int GetFieldCount() override;
  int GetIndexCount() override;
  int GetForeignKeyCount() override;
  /// A new column writer for the position, replacing the one handed out before.
  CZVMySQLDumpField* GetField(int index) override;
  /// A new index (foreign key) writer for the position, replacing the one
  /// handed out before.
  CZVMySQLDumpIndex* GetIndex(int index) override;
  CZVMySQLDumpForeignKey* GetForeignKey(int index) override;
  std::u16string GetFieldName(int index) override;
  std::u16string GetIndexName(int index) override;
  std::u16string GetForeignKeyName(int index) override;
  std::u16string GetTableName() override;
  /// RENAME TABLE through the table set, then finds the table again.
  int SetTableName(std::u16string name) override;
  /// ALTER TABLE ... ADD COLUMN / ADD / ADD CONSTRAINT; the description gets a
  /// copy of the member. Throw -3 for a null and 2 for a non-MySQL description,
  /// 3 when the writer has no table, 20 for a key whose clause would come out
  /// broken (ZVKeyClause.h); nothing is written then.
  int AddFieldEx(CZVFieldInfo* field, int refresh) override;
  int AddIndexEx(CZVIndexInfo* index, int refresh) override;
  int AddForeignKeyEx(CZVForeignKeyInfo* foreignKey, int refresh) override;
  /// ALTER TABLE ... DROP (DROP PRIMARY KEY for a primary key, whatever its
  /// name); throw 16, 18 or 19 when the member is not there.
  int RemoveField(int index, int refresh) override;
  int RemoveField(std::u16string name, int refresh) override;
  int RemoveIndex(int index, int refresh) override;
  int RemoveIndex(std::u16string name, int refresh) override;
  int RemoveForeignKey(int index, int refresh) override;
  int RemoveForeignKey(std::u16string name, int refresh) override;
  /// CHANGE COLUMN through the column writer; throw 17 for an unknown column.
  int RenameField(int index, std::u16string newName, int refresh) override;
  int RenameField(std::u16string oldName, std::u16string newName, int refresh) override;
  /// TRUNCATE TABLE; the description is not changed. Throws 3 when the writer
  /// has no table.
  int ClearAll() override;
  CZVTableInfo* GetTableInfo() override;
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;
  CZVMySQLDumpTableSet* GetTableSet() override;
  /// Not offered: throws 1.
  virtual int AddField(std::u16string name, std::u16string type, std::u16string extra, int refresh);

  /// Rewrites the index named `oldName` as `index` in one statement, "ALTER
  /// TABLE t DROP ..., ADD ...;", so that an index backing a foreign key or an
  /// AUTO_INCREMENT column is never missing in between; the old description
  /// is destroyed and a copy of `index` appended. Throws as RemoveIndex and
  /// AddIndexEx, before anything is written.
  int ReplaceIndexEx(std::u16string oldName, CZVIndexInfo* index, int refresh);

  /// The table's engine; empty when the table is not known.
  std::u16string GetTableType();

 private:
  /// Looks the table description up again by its name when `refresh` is set.
  void Refresh(int refresh);

  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
  CZVMySQLDumpTableSet* m_tableSet = nullptr;
  std::unique_ptr<CZVMySQLDumpField> m_fieldWriter;
  std::unique_ptr<CZVMySQLDumpIndex> m_indexWriter;
  std::unique_ptr<CZVMySQLDumpForeignKey> m_foreignKeyWriter;
  CZVDatabaseInfo* m_databaseInfo = nullptr;
  CZVTableInfo* m_tableInfo = nullptr;
};
