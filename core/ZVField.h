// The host's column interface: reads one column's properties and changes them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVFieldInfo;
class CZVTable;
class CZVTableSet;
class CZVVariant;

/// The writer of one column's changes: each setter writes the change into
/// the target and updates the column's description. The driver's is
/// CZVMySQLDumpField.
class ZV_EXPORT CZVField {
 public:
  virtual ~CZVField() = default;

  /// The column's name, type name, length and scale, as its description holds
  /// them.
  ///@{
  virtual std::u16string GetFieldName() = 0;
  virtual std::u16string GetSQLType() = 0;
  virtual std::int32_t GetSQLLength() = 0;
  virtual std::int32_t GetSQLScale() = 0;
  ///@}
  /// The column's default, owned by its description.
  virtual CZVVariant* GetDefault() = 0;
  /// The column's NULL, auto-increment and unsigned flags, and its
  /// description (not owned by the caller).
  ///@{
  virtual int GetNullable() = 0;
  virtual int GetAutoIncrement() = 0;
  virtual int GetUnsigned() = 0;
  virtual CZVFieldInfo* GetFieldInfo() = 0;
  ///@}

  /// Changes: the name, the default, the type, the length, the NULL flag, or
  /// the whole column from a description the caller keeps. The trailing int is
  /// the refresh flag: nonzero keeps the writer on the changed column.
  ///@{
  virtual int SetFieldName(std::u16string name, int refresh) = 0;
  virtual int SetDefault(CZVVariant* value, int refresh) = 0;
  virtual int SetSQLType(std::u16string type, std::int32_t length, std::int32_t scale,
                         int refresh) = 0;
  virtual int SetSQLLength(std::int32_t length, std::int32_t scale, int refresh) = 0;
  virtual int SetNullable(int nullable, int refresh) = 0;
  virtual int SetFieldInfo(CZVFieldInfo* field, int refresh) = 0;
  ///@}

  /// The connection, table set and table writer the column writer works on;
  /// not owned by the caller.
  ///@{
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CZVTableSet* GetTableSet() = 0;
  virtual CZVTable* GetTable() = 0;
  ///@}
};
