#include "ZVCoreMySQLDump/writers/ZVColumnDefinition.h"

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVVariant.h"

namespace zv {

std::u16string_view NullText(const CZVMySQLDumpFieldInfo& field) {
  return field.GetNULLable() ? u"NULL" : u"NOT NULL";
}

void AppendDefaultClause(std::u16string& out, const CZVMySQLDumpFieldInfo& field) {
  if (!field.HaveDefault()) return;
  const CZVVariant* value = field.GetDefault();
  if (value == nullptr || value->IsNULL()) {
    // A NOT NULL column with a NULL default gets no clause at all.
    if (field.GetNULLable()) out.append(u"DEFAULT NULL");
    return;
  }
  out.append(u"DEFAULT ");
  out.append(BuildDefaultString(*value));
}

void AppendColumnDefinition(std::u16string& out, const CZVMySQLDumpFieldInfo& field,
                            std::u16string_view name, int quoteNames) {
  AppendSqlName(out, name, quoteNames);
  out.push_back(u' ');
  out.append(field.BuildTypeString());
  out.push_back(u' ');
  out.append(NullText(field));
  out.push_back(u' ');
  AppendDefaultClause(out, field);
  out.push_back(u' ');
  out.append(field.GetSQLTypeExtra());
}

}  // namespace zv
