// Random triggers: an event and a time, a WHEN condition at times, and a body
// that logs expressions of the row's values into a typed column, so that the
// value written passes through that column's affinity.
#include <iterator>

#include "difftest/ViewGenerator.h"

namespace zvtest {
namespace {

// "--" would start a comment: a negated negative is written "- -".
std::string Spaced(std::string text) {
  for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
    text.insert(at + 1, " ");
  }
  return text;
}

}  // namespace

GeneratedTrigger ViewGenerator::Trigger(const GeneratedTable& table) {
  static const char* const kEvents[] = {"INSERT", "UPDATE", "DELETE"};
  static const char* const kLogTypes[] = {"INTEGER", "REAL", "TEXT", "NUMERIC", ""};
  GeneratedTrigger trigger;
  trigger.event = kEvents[Below(std::size(kEvents))];
  // The row as the body sees it: NEW, OLD, or both for an UPDATE.
  GeneratedTable row;
  row.name = table.name;
  const auto add = [&](const GeneratedColumn& column, const char* prefix) {
    row.columns.push_back(column);
    row.columns.back().name = prefix + column.name;
  };
  for (const GeneratedColumn& column : table.columns) {
    if (trigger.event != "DELETE") add(column, "NEW.");
    if (trigger.event != "INSERT") add(column, "OLD.");
  }
  const std::string id = trigger.event == "DELETE" ? "OLD.id" : "NEW.id";
  m_checking = true;  // no bare "id" in the body
  std::string body;
  const size_t statements = 1 + Below(2);
  for (size_t s = 0; s < statements; ++s) {
    body += " INSERT INTO lg VALUES (" + id + (s == 0 ? "" : " + 1000") + ", " +
            Spaced(Expression(row, 2)) + ");";
  }
  const std::string when = OneIn(3) ? " WHEN " + Spaced(Condition(row, 1)) : "";
  m_checking = false;
  const std::string type = kLogTypes[Below(std::size(kLogTypes))];
  trigger.sql = "CREATE TABLE lg (k INTEGER PRIMARY KEY, v" + (type.empty() ? "" : " " + type) +
                ");\nCREATE TRIGGER tr " + (OneIn(2) ? "BEFORE " : "AFTER ") + trigger.event +
                " ON t" + when + " BEGIN" + body + " END;\n";
  return trigger;
}

}  // namespace zvtest
