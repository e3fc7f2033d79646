// The dump target's command: a statement the host composed is written into
// the script unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "core/ZVCommand.h"
#include "platform/ZVExport.h"

class CZVMySQLDumpRecordsetQuery;

/// Writes statements of the host's own into the script of a connection it
/// does not own; copies share that connection.
class ZV_EXPORT CZVMySQLDumpCommand : public CZVCommand {
 public:
  CZVMySQLDumpCommand() = default;
  /// A copy writes to the same connection.
  ///@{
  CZVMySQLDumpCommand(const CZVMySQLDumpCommand& other) = default;
  CZVMySQLDumpCommand& operator=(const CZVMySQLDumpCommand& other) = default;
  ///@}
  ~CZVMySQLDumpCommand() override;

  /// Writes `statement` through the connection's WriteQuery; returns 0.
  /// Throws CZVMySQLDumpException when the write fails, or (-100) before Create.
  std::uint32_t ExecuteSQL(std::u16string statement) override;
  /// The connection given to Create, or null; not owned.
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;

  /// Takes the connection the statements go to; not owned.
  void Create(CZVMySQLDumpDatabaseConnection* connection);
  /// Has `result` take the statement (CZVMySQLDumpRecordsetQuery::Create),
  /// which writes it. `options` is passed on unused.
  void ExecuteSQL(std::u16string statement, CZVMySQLDumpRecordsetQuery* result, int options);

 private:
  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
};
