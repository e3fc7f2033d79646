// The text of the host's own statements about a table, names quoted.
#include "zvdump/write/TableStatements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ZVString.h"

namespace zvdump {
namespace {

// Compares the ALTER TABLE and trigger statements built for the host with their exact UTF-8 text.
// This helper ends each statement with a newline, so a wrong split between statements shows up as
// well as wrong text, and an empty list gives an empty string.
std::string Lines(const std::vector<std::u16string>& statements) {
  std::string text;
  for (const std::u16string& statement : statements) text += zv::Utf16ToUtf8(statement) + "\n";
  return text;
}

TEST(TableStatementsTest, AlterTableQuotesTheNamesItIsGiven) {
  // The backtick must come out doubled, and the accented letter as the two UTF-8 bytes C3 A9.
  static const std::u16string table = u"a`b \u00e9";
  // The check's expression goes in as it stands, inside one more pair of parentheses, with its own
  // quotes left alone. The auto-increment value is 2^53 + 1, which a double would round to
  // 9007199254740992, so a detour through floating point would fail here.
  static const struct {
    const char* label;
    std::u16string statement;
    const char* expected;
  } kRows[] = {
      {"check", AddCheckStatement(table, CheckPlan{"c`k", "(`q` > 0)"}),
       "ALTER TABLE `a``b \xc3\xa9` ADD CONSTRAINT `c``k` CHECK ((`q` > 0));"},
      {"auto-increment", AutoIncrementStatement(table, 9007199254740993),
       "ALTER TABLE `a``b \xc3\xa9` AUTO_INCREMENT=9007199254740993;"},
      {"disable keys", DisableKeysStatement(table), "ALTER TABLE `a``b \xc3\xa9` DISABLE KEYS;"},
      {"enable keys", EnableKeysStatement(table), "ALTER TABLE `a``b \xc3\xa9` ENABLE KEYS;"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(zv::Utf16ToUtf8(row.statement), row.expected);
  }
}

// The stock client needs its delimiter changed around bodies of several
// statements; a dump directory's loader takes one statement a line.
TEST(TableStatementsTest, TriggersEndAsTheirFileIsRead) {
  // The semicolon inside BEGIN and END is what would cut this statement short under the client's
  // usual delimiter.
  static const std::string first =
      "CREATE TRIGGER `t``1` AFTER INSERT ON `a` FOR EACH ROW BEGIN SET @n = 1; END";
  static const std::string second =
      "CREATE TRIGGER `t2` AFTER DELETE ON `a` FOR EACH ROW SET @n = 2";
  // Names are given raw and the statements already quoted, so the name matters just for the DROP,
  // where t`1 must become `t``1`.
  static const std::vector<TriggerPlan> triggers = {{"t`1", first}, {"t2", second}};
  static const struct {
    const char* label;
    TriggerEnds ends;
    // Each DROP stands right before its own CREATE and takes the same ending, ;; or ; by the case.
    bool dropFirst;
    std::string expected;
  } kRows[] = {
      {"delimiter", TriggerEnds::kDelimiter, false,
       "DELIMITER ;;\n" + first + ";;\n" + second + ";;\nDELIMITER ;\n"},
      {"delimiter, dropped first", TriggerEnds::kDelimiter, true,
       "DELIMITER ;;\nDROP TRIGGER IF EXISTS `t``1`;;\n" + first +
           ";;\nDROP TRIGGER IF EXISTS `t2`;;\n" + second + ";;\nDELIMITER ;\n"},
      {"line", TriggerEnds::kLine, false, first + ";\n" + second + ";\n"},
      {"line, dropped first", TriggerEnds::kLine, true,
       "DROP TRIGGER IF EXISTS `t``1`;\n" + first + ";\nDROP TRIGGER IF EXISTS `t2`;\n" + second +
           ";\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Lines(TriggerStatements(triggers, row.dropFirst, row.ends)), row.expected);
    // No trigger, no frame either.
    EXPECT_EQ(Lines(TriggerStatements({}, row.dropFirst, row.ends)), "");
  }
}

}  // namespace
}  // namespace zvdump
