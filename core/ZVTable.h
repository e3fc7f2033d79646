// The host's table interface: looks at one table's columns, keys and foreign
// keys and changes them.
#pragma once

#include <string>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVField;
class CZVFieldInfo;
class CZVForeignKey;
class CZVForeignKeyInfo;
class CZVIndex;
class CZVIndexInfo;
class CZVTableInfo;
class CZVTableSet;

/// The writer of one table's changes: columns, indexes and foreign keys
/// added, dropped and renamed, each written as ALTER TABLE. The driver's is
/// CZVMySQLDumpTable.
class ZV_EXPORT CZVTable {
 public:
  virtual ~CZVTable() = default;

  /// Positions count from 0 in list order; -1 when no member has that name.
  ///@{
  virtual int GetFieldIndexByName(std::u16string name) = 0;
  virtual int GetIndexIndexByName(std::u16string name) = 0;
  ///@}
  /// The number of columns, indexes and foreign keys of the table.
  ///@{
  virtual int GetFieldCount() = 0;
  virtual int GetIndexCount() = 0;
  virtual int GetForeignKeyCount() = 0;
  ///@}
  /// The writer of the column, index or foreign key at `index`. Member writers
  /// stay owned by the table and valid until the next call of the same
  /// operation or the table's destruction.
  ///@{
  virtual CZVField* GetField(int index) = 0;
  virtual CZVIndex* GetIndex(int index) = 0;
  virtual CZVForeignKey* GetForeignKey(int index) = 0;
  ///@}
  /// Empty for a position outside the list.
  /// The name of the member at `index`.
  ///@{
  virtual std::u16string GetFieldName(int index) = 0;
  virtual std::u16string GetIndexName(int index) = 0;
  virtual std::u16string GetForeignKeyName(int index) = 0;
  ///@}
  /// The table's name.
  virtual std::u16string GetTableName() = 0;
  /// Renames the table to `name`.
  virtual int SetTableName(std::u16string name) = 0;

  /// Changes; the caller keeps the descriptions it passes. The trailing int is
  /// the refresh flag.
  /// Add a column, index or foreign key from its description, drop one by
  /// position or by name, rename a column.
  ///@{
  virtual int AddFieldEx(CZVFieldInfo* field, int refresh) = 0;
  virtual int AddIndexEx(CZVIndexInfo* index, int refresh) = 0;
  virtual int AddForeignKeyEx(CZVForeignKeyInfo* foreignKey, int refresh) = 0;
  virtual int RemoveField(int index, int refresh) = 0;
  virtual int RemoveField(std::u16string name, int refresh) = 0;
  virtual int RemoveIndex(int index, int refresh) = 0;
  virtual int RemoveIndex(std::u16string name, int refresh) = 0;
  virtual int RemoveForeignKey(int index, int refresh) = 0;
  virtual int RemoveForeignKey(std::u16string name, int refresh) = 0;
  virtual int RenameField(int index, std::u16string newName, int refresh) = 0;
  virtual int RenameField(std::u16string oldName, std::u16string newName, int refresh) = 0;
  ///@}
  /// Empties the table.
  virtual int ClearAll() = 0;

  /// Not owned by the caller.
  /// The table's description, the connection and the table set it works on.
  ///@{
  virtual CZVTableInfo* GetTableInfo() = 0;
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CZVTableSet* GetTableSet() = 0;
  ///@}
};
