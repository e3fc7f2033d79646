// The host's own statements about one table, as the script and the dump
// directory write them through the command: the ALTER TABLE statements that
// add a CHECK constraint, start AUTO_INCREMENT and turn key building off and
// on around the rows, and the statements that make the table's triggers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvdump/plan/Plan.h"

class CZVMySQLDumpTableInfo;

namespace zvdump {

// ALTER TABLE `table` ADD CONSTRAINT `name` CHECK (expression);
std::u16string AddCheckStatement(const std::u16string& table, const CheckPlan& check);

// ALTER TABLE `table` AUTO_INCREMENT=start;
std::u16string AutoIncrementStatement(const std::u16string& table, int64_t start);

// Whether `table` builds its non-unique keys faster after its rows (a MyISAM
// or Aria table with such a key).
bool DefersKeys(const CZVMySQLDumpTableInfo& table);
// ALTER TABLE `table` DISABLE KEYS; and ENABLE KEYS;  around the rows of a
// table whose non-unique keys wait for them.
std::u16string DisableKeysStatement(const std::u16string& table);
std::u16string EnableKeysStatement(const std::u16string& table);

// How a file sets the end of a trigger's body apart from its statements.
enum class TriggerEnds {
  // For the stock client: DELIMITER ;; first, each statement ending in ";;",
  // DELIMITER ; last.
  kDelimiter,
  // Each statement on a line of its own ending in ";": myloader ends a
  // statement at the last ";" of its line, and a body holds no line feed.
  kLine,
};

// The statements that make `triggers`, each after DROP TRIGGER IF EXISTS
// when `dropFirst` (a table kept from before may still have its old ones);
// none without triggers.
std::vector<std::u16string> TriggerStatements(const std::vector<TriggerPlan>& triggers,
                                              bool dropFirst, TriggerEnds ends);

}  // namespace zvdump
