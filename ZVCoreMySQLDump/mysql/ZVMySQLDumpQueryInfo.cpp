// The SELECT statement of a view, joined from the query's item texts.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ZVString.h"

namespace {

// The items' texts joined by `separator`; null entries are skipped.
void AppendItems(std::u16string& out, const std::vector<std::unique_ptr<SelectItem>>& items,
                 std::u16string_view separator) {
  bool first = true;
  for (const auto& item : items) {
    if (!item) continue;
    if (!first) out += separator;
    out += item->GetText();
    first = false;
  }
}

}  // namespace

CZVMySQLDumpQueryInfo::CZVMySQLDumpQueryInfo() = default;

CZVMySQLDumpQueryInfo::CZVMySQLDumpQueryInfo(const CZVMySQLDumpQueryInfo& other, int unused)
    : CZVQueryInfo(other, unused) {}

DBTypes CZVMySQLDumpQueryInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

CZVMySQLDumpQueryInfo* CZVMySQLDumpQueryInfo::Clone(int unused) const {
  return new CZVMySQLDumpQueryInfo(*this, unused);
}

std::u16string CZVMySQLDumpQueryInfo::BuildQuerySQL() const {
  std::u16string sql = u"SELECT ";
  AppendItems(sql, SelectList, u",");
  if (!FromList.empty()) {
    sql += u" FROM ";
    AppendItems(sql, FromList, u",");
  }
  // The parts of the condition carry their own spacing.
  if (Where && !Where->Children.empty()) {
    sql += u" WHERE ";
    AppendItems(sql, Where->Children, u"");
  }
  if (!GroupByList.empty()) {
    sql += u" GROUP BY ";
    AppendItems(sql, GroupByList, u",");
  }
  if (!OrderByList.empty()) {
    sql += u" ORDER BY ";
    AppendItems(sql, OrderByList, u",");
  }
  if (HasLimit) zv::AppendFormat(sql, u" LIMIT %d,%d", {LimitOffset, LimitCount});
  return sql;
}
