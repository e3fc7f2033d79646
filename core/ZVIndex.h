// The host's index interface: reads one index and changes its name and kind.
#pragma once

#include <string>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVIndexFieldInfo;
class CZVIndexInfo;
class CZVTable;
class CZVTableSet;

/// The writer of one index's changes; the driver's is CZVMySQLDumpIndex.
class ZV_EXPORT CZVIndex {
 public:
  virtual ~CZVIndex() = default;

  /// The index's name, its primary-key and unique flags, and its number of
  /// columns.
  ///@{
  virtual std::u16string GetIndexName() = 0;
  virtual int GetPrimaryKey() = 0;
  virtual int GetUnique() = 0;
  virtual int GetFieldCount() = 0;
  ///@}
  /// The index column at a position, owned by the index description.
  virtual CZVIndexFieldInfo* GetField(int index) = 0;
  /// The index's description; not owned by the caller.
  virtual CZVIndexInfo* GetIndexInfo() = 0;

  /// Changes: the name, the primary-key flag, the unique flag. The trailing
  /// int is the refresh flag: nonzero keeps the writer on the changed index.
  ///@{
  virtual int SetIndexName(std::u16string name, int refresh) = 0;
  virtual int SetPrimaryKey(int primaryKey, int refresh) = 0;
  virtual int SetUnique(int unique, int refresh) = 0;
  ///@}

  /// The connection, table set and table writer the index writer works on;
  /// not owned by the caller.
  ///@{
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CZVTableSet* GetTableSet() = 0;
  virtual CZVTable* GetTable() = 0;
  ///@}
};
