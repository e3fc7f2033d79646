/*
 * Passes host statements on to the script connection, either directly through WriteQuery or by way
 * of a recordset query that performs the same write. Create has to supply the connection first.
 */
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h"

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpRecordsetQuery.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"

CZVMySQLDumpCommand::~CZVMySQLDumpCommand() = default;

std::uint32_t CZVMySQLDumpCommand::ExecuteSQL(std::u16string statement) {
  if (!m_connection) throw CZVMySQLDumpException();
  m_connection->WriteQuery(statement);
  return 0;
}

CZVMySQLDumpDatabaseConnection* CZVMySQLDumpCommand::GetDatabaseConnection() {
  return m_connection;
}

void CZVMySQLDumpCommand::Create(CZVMySQLDumpDatabaseConnection* connection) {
  m_connection = connection;
}

void CZVMySQLDumpCommand::ExecuteSQL(std::u16string statement, CZVMySQLDumpRecordsetQuery* result,
                                     int options) {
  // A missing connection is detected in the result's Create, which throws the same default
  // exception as the other overload.
  result->Create(m_connection, std::move(statement), options);
}
