// The host's command interface: runs a statement the host composed itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;

/// A writer of statements of the host's own on a connection; the driver's
/// is CZVMySQLDumpCommand.
class ZV_EXPORT CZVCommand {
 public:
  virtual ~CZVCommand() = default;

  /// Runs `statement`; returns the number of rows it affected.
  virtual std::uint32_t ExecuteSQL(std::u16string statement) = 0;
  /// Not owned by the caller.
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
};
