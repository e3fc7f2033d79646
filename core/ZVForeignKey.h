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

class ZV_EXPORT CZVForeignKey {
 public:
  virtual ~CZVForeignKey() = default;

  virtual std::u16string GetForeignKeyName() = 0;
  /// Changes; the trailing int is the refresh flag.
  virtual void SetForeignKeyName(std::u16string name, int refresh) = 0;
  virtual ForeignActions GetActionUpdate() = 0;
  virtual ForeignActions GetActionDelete() = 0;
  virtual void SetActionUpdate(ForeignActions action, int refresh) = 0;
  virtual void SetActionDelete(ForeignActions action, int refresh) = 0;
  virtual int GetFieldCount() = 0;
  /// The column pair at a position, owned by the key description; null when
  /// there is none.
  virtual CZVForeignKeyFieldInfo* GetForeignKeyFieldInfo(int index) = 0;
  virtual CZVForeignKeyInfo* GetForeignKeyInfo() = 0;

  /// Not owned by the caller.
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CZVTableSet* GetTableSet() = 0;
  virtual CZVTable* GetTable() = 0;
};
