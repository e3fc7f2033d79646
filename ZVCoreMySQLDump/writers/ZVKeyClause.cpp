#include "ZVCoreMySQLDump/writers/ZVKeyClause.h"

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"

namespace zv {

namespace {

// An action without a clause word would leave "ON UPDATE" with nothing after it.
bool HasActionWord(ForeignActions action) {
  return action >= kActionNone && action <= kActionSetDefault;
}

}  // namespace

std::u16string IndexClause(const CZVMySQLDumpIndexInfo& index) {
  // A column the host left out is not in the table the statement makes.
  if (index.GetCorrect() == kErrorIndexField) throw CZVMySQLDumpException(kErrorBrokenKey);
  std::u16string clause = index.FieldList.empty() ? std::u16string() : index.BuildQuery();
  if (clause.empty()) throw CZVMySQLDumpException(kErrorBrokenKey);
  return clause;
}

std::u16string ForeignKeyClause(const CZVMySQLDumpForeignKeyInfo& foreignKey) {
  if (!HasActionWord(foreignKey.GetActionDelete()) || !HasActionWord(foreignKey.GetActionUpdate()))
    throw CZVMySQLDumpException(kErrorBrokenKey);
  std::u16string clause =
      foreignKey.FieldList.empty() ? std::u16string() : foreignKey.MySQLBuildQuery();
  if (clause.empty()) throw CZVMySQLDumpException(kErrorBrokenKey);
  return clause;
}

std::u16string DropIndexClause(const CZVIndexInfo& index, int quoteNames) {
  // Tested first, because MySQL drops a primary key without naming it.
  if (index.GetPrimaryKey()) return u" DROP PRIMARY KEY";
  std::u16string clause = u" DROP INDEX ";
  AppendSqlName(clause, index.GetName(), quoteNames);
  return clause;
}

}  // namespace zv
