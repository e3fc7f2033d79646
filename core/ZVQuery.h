// The host's query writer interface: turns one saved query into the target's
// view through a connection.
#pragma once

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVQueryInfo;

/// A writer of one saved query (a view) on a connection; the driver's is
/// CZVMySQLDumpQuery.
class ZV_EXPORT CZVQuery {
 public:
  virtual ~CZVQuery() = default;

  /// The writer's query description, owned by the writer; the host may change
  /// it before Write.
  virtual CZVQueryInfo* GetQueryInfo() = 0;
  /// Writes the view; failures are thrown as the driver's exception.
  virtual void Write() = 0;
  /// The connection to write through; it stays owned by the host.
  virtual void SetDBConnection(CZVDatabaseConnection* connection) = 0;
};
