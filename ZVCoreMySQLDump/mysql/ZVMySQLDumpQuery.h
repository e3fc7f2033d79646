// The MySQL query writer: writes a saved query as one CREATE VIEW statement to
// the dump script.
#pragma once

#include <memory>

#include "core/ZVQuery.h"
#include "platform/ZVExport.h"

class CZVMySQLDumpDatabaseConnection;
class CZVMySQLDumpQueryInfo;

/// Writes a query description as CREATE VIEW. It owns its copy of the
/// description and never owns the connection.
class ZV_EXPORT CZVMySQLDumpQuery : public CZVQuery {
 public:
  /// No connection and no query description: Write writes nothing.
  CZVMySQLDumpQuery();
  /// Keeps a full copy of `queryInfo` that carries its resolved names; later
  /// changes to `queryInfo` do not reach the view.
  explicit CZVMySQLDumpQuery(const CZVMySQLDumpQueryInfo& queryInfo);
  CZVMySQLDumpQuery(const CZVMySQLDumpQuery&) = delete;
  CZVMySQLDumpQuery& operator=(const CZVMySQLDumpQuery&) = delete;
  ~CZVMySQLDumpQuery() override;

  /// The held copy, or null; owned by the writer.
  CZVQueryInfo* GetQueryInfo() override;
  /// "CREATE VIEW `name` AS (select);" through the connection's WriteQuery;
  /// nothing without a connection or a description. Throws 24, writing
  /// nothing, when the select list is empty. Write failures of the connection
  /// pass through.
  void Write() override;
  /// Stores the connection (null, or another driver's, means none). The
  /// connection belongs to the host: none is ever destroyed here.
  void SetDBConnection(CZVDatabaseConnection* connection) override;

 private:
  CZVMySQLDumpDatabaseConnection* m_connection;  ///< not owned
  std::unique_ptr<CZVQueryInfo> m_queryInfo;
};
