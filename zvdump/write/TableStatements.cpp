// The text of the host's own statements about a table.
#include "zvdump/write/TableStatements.h"

#include <algorithm>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVIndexInfo.h"
#include "platform/ZVString.h"

namespace zvdump {
namespace {

std::u16string AlterTable(const std::u16string& table) {
  return u"ALTER TABLE " + zv::QuoteIdentifier(table);
}

}  // namespace

std::u16string AddCheckStatement(const std::u16string& table, const CheckPlan& check) {
  return AlterTable(table) + u" ADD CONSTRAINT " +
         zv::QuoteIdentifier(zv::Utf8ToUtf16(check.name)) + u" CHECK (" +
         zv::Utf8ToUtf16(check.expression) + u");";
}

std::u16string AutoIncrementStatement(const std::u16string& table, int64_t start) {
  return AlterTable(table) + u" AUTO_INCREMENT=" + zv::FromInt(start) + u";";
}

// With its non-unique keys disabled, a MyISAM or Aria table builds them in one
// sort at ENABLE KEYS instead of entry by entry with every row: its load takes
// a half to a third of the time. The other engines ignore the statement, and
// a table without such a key has nothing to gain.
bool DefersKeys(const CZVMySQLDumpTableInfo& table) {
  const std::u16string engine = table.GetTableType();
  if (!zv::EqualsNoCase(engine, u"MyISAM") && !zv::EqualsNoCase(engine, u"Aria")) return false;
  return std::any_of(table.Indexes.begin(), table.Indexes.end(), [](const auto& index) {
    return index->GetSelected() && !index->GetPrimaryKey() && !index->GetUnique();
  });
}

std::u16string DisableKeysStatement(const std::u16string& table) {
  return AlterTable(table) + u" DISABLE KEYS;";
}

std::u16string EnableKeysStatement(const std::u16string& table) {
  return AlterTable(table) + u" ENABLE KEYS;";
}

std::vector<std::u16string> TriggerStatements(const std::vector<TriggerPlan>& triggers,
                                              bool dropFirst, TriggerEnds ends) {
  std::vector<std::u16string> statements;
  if (triggers.empty()) return statements;
  const bool delimited = ends == TriggerEnds::kDelimiter;
  const std::u16string end = delimited ? u";;" : u";";
  if (delimited) statements.push_back(u"DELIMITER ;;");
  for (const TriggerPlan& trigger : triggers) {
    if (dropFirst) {
      statements.push_back(u"DROP TRIGGER IF EXISTS " +
                           zv::QuoteIdentifier(zv::Utf8ToUtf16(trigger.name)) + end);
    }
    statements.push_back(zv::Utf8ToUtf16(trigger.statement) + end);
  }
  if (delimited) statements.push_back(u"DELIMITER ;");
  return statements;
}

}  // namespace zvdump
