// A saved query written as a view through the dump connection.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQuery.h"

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"

CZVMySQLDumpQuery::CZVMySQLDumpQuery() : m_connection(nullptr) {}

CZVMySQLDumpQuery::CZVMySQLDumpQuery(const CZVMySQLDumpQueryInfo& queryInfo)
    : m_connection(nullptr), m_queryInfo(queryInfo.Clone(0)) {
  // A copy loses the resolved names; the view is written with those of the
  // description it was made from.
  m_queryInfo->TakeResolvedTexts(queryInfo);
}

CZVMySQLDumpQuery::~CZVMySQLDumpQuery() = default;

CZVQueryInfo* CZVMySQLDumpQuery::GetQueryInfo() {
  return m_queryInfo.get();
}

void CZVMySQLDumpQuery::Write() {
  if (!m_connection || !m_queryInfo) return;
  // "SELECT " alone would make a view the server refuses.
  if (m_queryInfo->SelectList.empty()) throw CZVMySQLDumpException(zv::kErrorViewNoColumns);
  std::u16string statement = u"CREATE VIEW ";
  zv::AppendQuotedIdentifier(statement, m_queryInfo->GetName());
  statement += u" AS (" + m_queryInfo->BuildQuerySQL() + u");";
  m_connection->WriteQuery(statement);
}

void CZVMySQLDumpQuery::SetDBConnection(CZVDatabaseConnection* connection) {
  m_connection = dynamic_cast<CZVMySQLDumpDatabaseConnection*>(connection);
}
