// The host's foreign key interface: reads one foreign key and changes its name
// and referential actions.
#pragma once

#include <string>

#include "core/ZVTypes.h"
#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVForeignKeyFieldInfo;
class CZVForeignKeyInfo;
class CZVTable;
class CZVTableSet;

/// The writer of one foreign key's changes; the driver's is
/// CZVMySQLDumpForeignKey.
class ZV_EXPORT CZVForeignKey {
 public:
  virtual ~CZVForeignKey() = default;

  /// The key's name.
  virtual std::u16string GetForeignKeyName() = 0;
  /// Renames the key. The trailing int of every change is the refresh flag:
  /// nonzero keeps the writer on the changed key.
  virtual void SetForeignKeyName(std::u16string name, int refresh) = 0;
  /// The actions ON UPDATE and ON DELETE, and their changes.
  ///@{
  virtual ForeignActions GetActionUpdate() = 0;
  virtual ForeignActions GetActionDelete() = 0;
  virtual void SetActionUpdate(ForeignActions action, int refresh) = 0;
  virtual void SetActionDelete(ForeignActions action, int refresh) = 0;
  ///@}
  /// The number of column pairs of the key.
  virtual int GetFieldCount() = 0;
  /// The column pair at a position, owned by the key description; null when
  /// there is none.
  virtual CZVForeignKeyFieldInfo* GetForeignKeyFieldInfo(int index) = 0;
  /// The key's description; not owned by the caller.
  virtual CZVForeignKeyInfo* GetForeignKeyInfo() = 0;

  /// The connection, table set and table writer the key writer works on; not
  /// owned by the caller.
  ///@{
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CZVTableSet* GetTableSet() = 0;
  virtual CZVTable* GetTable() = 0;
  ///@}
};
