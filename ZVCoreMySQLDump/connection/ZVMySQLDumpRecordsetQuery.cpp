/*
 * Writes one statement into the script and stands for its empty result. Create does the writing
 * and stores the connection and text; the reading methods report no rows whatever the statement
 * was, and the moves throw.
 */
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpRecordsetQuery.h"

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"

CZVMySQLDumpRecordsetQuery::~CZVMySQLDumpRecordsetQuery() = default;

std::int32_t CZVMySQLDumpRecordsetQuery::GetRecordCount() {
  return 0;
}

int CZVMySQLDumpRecordsetQuery::GetFieldCount() {
  return 0;
}

CZVVariant* CZVMySQLDumpRecordsetQuery::GetFieldValue(int) {
  // Cleared on each call because the caller may have changed it; pointers from earlier calls refer
  // to this same value.
  m_value.SetData(nullptr, 0, 0);
  return &m_value;
}

int CZVMySQLDumpRecordsetQuery::MoveOffset(std::int32_t) {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordsetQuery::MoveNext() {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordsetQuery::MovePrev() {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordsetQuery::MoveFirst() {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpRecordsetQuery::GetEOF() {
  return 1;
}

CZVDatabaseConnection* CZVMySQLDumpRecordsetQuery::GetDatabaseConnection() {
  return m_connection;
}

void CZVMySQLDumpRecordsetQuery::Create(CZVMySQLDumpDatabaseConnection* connection,
                                        std::u16string statement, int) {
  if (!connection) throw CZVMySQLDumpException();
  m_connection = connection;
  m_statement = std::move(statement);
  // Both members are stored first, so they keep the new connection and statement even when this
  // throws.
  connection->WriteQuery(m_statement);
}
