// The host's connection interface: a target's database-level operations and
// the descriptions through which the host sees what the target holds.
#pragma once

#include <string>

#include "platform/ZVExport.h"

class CZVDatabaseConnectionInfo;
class CZVDatabaseInfo;

/// A connection to a target database; the driver's writes a script file
/// (CZVMySQLDumpDatabaseConnection).
class ZV_EXPORT CZVDatabaseConnection {
 public:
  virtual ~CZVDatabaseConnection() = default;

  /// The characters that may not stand in a name.
  virtual std::u16string GetSpecialSymbols() = 0;
  /// Makes `name` the current database.
  virtual void SelectDB(std::u16string name) = 0;
  /// Creates the database `name` and selects it.
  virtual void NewDB(std::u16string name) = 0;
  /// Drops the database `name` when it exists.
  virtual void DeleteDB(std::u16string name) = 0;
  /// 1 when the database `name` exists, else 0.
  virtual int ExistDB(std::u16string name) = 0;
  /// The description of the current database; owned by the connection.
  virtual CZVDatabaseInfo* GetDatabaseInfo() = 0;
  /// A settings object describing the connection's state; owned by the connection.
  virtual CZVDatabaseConnectionInfo* GetDatabaseConnectionInfo() = 0;
  /// What the connection is made to: for the driver, the script's path.
  virtual std::u16string GetConnectionString() = 0;
};
