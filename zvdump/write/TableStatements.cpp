// The text of the host's own statements about a table.
#include "zvdump/write/TableStatements.h"

#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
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
