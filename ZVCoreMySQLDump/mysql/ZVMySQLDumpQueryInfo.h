// The MySQL query description: renders a saved query's items as one MySQL
// SELECT statement for its view.
#pragma once

#include <string>

#include "core/query/ZVQueryInfo.h"

/// The MySQL form of a query description: builds the SELECT that a
/// CZVMySQLDumpQuery writes as a view.
class ZV_EXPORT CZVMySQLDumpQueryInfo : public CZVQueryInfo {
 public:
  /// No items and no query text.
  CZVMySQLDumpQueryInfo();
  /// The core deep copy, the query text included; `unused` is ignored.
  CZVMySQLDumpQueryInfo(const CZVMySQLDumpQueryInfo& other, int unused);
  CZVMySQLDumpQueryInfo(const CZVMySQLDumpQueryInfo&) = delete;

  /// 3, the MySQL family.
  DBTypes GetDBType() const override;
  /// A copy by the copy constructor; the caller owns it.
  CZVMySQLDumpQueryInfo* Clone(int unused) const override;
  /// "SELECT " with the select list, then FROM, WHERE, GROUP BY, ORDER BY and
  /// LIMIT where given, from the items' texts; no terminating ";". The items
  /// are written as resolved (ResolveNames) when this is called.
  std::u16string BuildQuerySQL() const override;
};
