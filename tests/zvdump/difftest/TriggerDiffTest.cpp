// Random triggers judged against SQLite: a table with rows and a trigger
// that logs the rows it sees into a typed table is converted by zvdump for
// the server's target and loaded; then the same INSERT, UPDATE and DELETE
// statements run in both engines, which must take the same ones and leave
// the same rows in both tables. A trigger is either reported as not
// converted or converted to write what SQLite writes.
// ZV_DIFFTEST_TRIGGERS raises the number of triggers (150 per server by
// default); the seed is fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "difftest/StatementJudge.h"
#include "difftest/ViewGenerator.h"
#include "support/MariaDbClient.h"
#include "support/ServerCase.h"

namespace zvtest {
namespace {

constexpr uint64_t kSeed = 20270106;
constexpr size_t kDefaultTriggers = 150;

bool TriggerWritten(const std::string& script, const std::string&) {
  return script.find("CREATE TRIGGER `tr`") != std::string::npos;
}

// The table's rows, a trigger, and statements that fire it on new ids, on
// stored rows given a stored value, and on rows deleted.
FiredCase RandomCase(ViewGenerator& generator) {
  std::vector<std::vector<std::string>> rows;
  const GeneratedTable table = generator.CheckTable(rows);
  FiredCase run;
  run.sql = "CREATE TABLE t (id INTEGER PRIMARY KEY";
  for (const GeneratedColumn& column : table.columns) {
    run.sql += ", " + column.name + (column.declaration.empty() ? "" : " ") + column.declaration;
  }
  run.sql += ");\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    run.sql += "INSERT INTO t VALUES (" + std::to_string(r + 1);
    for (const std::string& value : rows[r]) run.sql += ", " + value;
    run.sql += ");\n";
  }
  run.sql += generator.Trigger(table).sql;
  // A column of mixed kinds is planned for the kinds stored: a value of
  // another kind written later is the column's matter, not the trigger's.
  std::vector<std::vector<std::string>> fitting = rows;
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (table.columns[c].kind != GeneratedColumn::Kind::kMixed) continue;
    for (std::vector<std::string>& row : fitting) row[c] = "NULL";
  }
  for (const std::string& probe : generator.Probes(fitting, rows.size() + 1)) {
    run.statements.push_back("INSERT INTO t VALUES " + probe);
  }
  // Each stored row is updated or deleted at most once: a log key per row.
  for (size_t r = 0; r < 3; ++r) {
    run.statements.push_back("UPDATE t SET " + table.columns[0].name + " = " +
                             fitting[(r + 3) % rows.size()][0] +
                             " WHERE id = " + std::to_string(r + 1));
    run.statements.push_back("DELETE FROM t WHERE id = " + std::to_string(r + 4));
  }
  run.tables = {TableCheck{"lg", "k"}, TableCheck{"t", "id"}};
  return run;
}

class TriggerDiffTest : public testing::TestWithParam<ServerCase> {};

TEST_P(TriggerDiffTest, RandomTriggersWriteWhatSQLiteWritesOrAreReported) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  ViewGenerator generator(kSeed);
  StatementJudge judge(*client, GetParam(), "zv_trigger_", TriggerWritten, "is not converted: ");
  judge.Run("triggers", CountFromEnvironment("ZV_DIFFTEST_TRIGGERS", kDefaultTriggers),
            [&] { return RandomCase(generator); });
}

// What the run has found, kept as rows: a table, its rows and a trigger,
// fired by the statements given, judged as the run judges one.
TEST_P(TriggerDiffTest, FoundTriggersWriteWhatSQLiteWrites) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  static const struct {
    const char* found;  // what the converted trigger did before
    bool converted;     // else reported
    const char* table;  // the columns after id, then its rows
    const char* log;    // the type of lg.v
    const char* trigger;
    std::vector<std::string> statements;
  } kRows[] = {
      {"failed the statement: a text into an integer column",
       false,
       "c0 INTEGER, c1 TEXT); INSERT INTO t VALUES (1, 1, 'a'",
       "INTEGER",
       "AFTER UPDATE ON t BEGIN INSERT INTO lg VALUES (NEW.id, substr(NEW.c1, 1, 1)); END",
       {"UPDATE t SET c0 = 2 WHERE id = 1"}},
      {"rounded a real in a DECIMAL column",
       false,
       "c0 REAL); INSERT INTO t VALUES (1, 2.5",
       "NUMERIC",
       "AFTER INSERT ON t BEGIN INSERT INTO lg VALUES (NEW.id, NEW.c0); END",
       {"INSERT INTO t VALUES (2, 2.5)"}},
      {"failed the statement: an integer past a DECIMAL's precision",
       false,
       "c0 INTEGER); INSERT INTO t VALUES (1, 7",
       "NUMERIC",
       "BEFORE INSERT ON t BEGIN INSERT INTO lg VALUES (NEW.id, max(NEW.c0, 9007199254740993)); "
       "END",
       {"INSERT INTO t VALUES (2, 7)"}},
      {"failed the statement: the negation of a stored -2^63",
       false,
       "c0 INTEGER); INSERT INTO t VALUES (1, -9223372036854775807 - 1), (2, 0",
       "REAL",
       "BEFORE INSERT ON t BEGIN INSERT INTO lg VALUES (NEW.id, -NEW.c0); END",
       {"INSERT INTO t VALUES (3, -9223372036854775807 - 1)"}},
      {"converted where the values fit the columns",
       true,
       "c0 INTEGER, c1 TEXT); INSERT INTO t VALUES (1, 5, 'a'), (2, -3, 'b'",
       "INTEGER",
       "AFTER UPDATE ON t BEGIN INSERT INTO lg VALUES (NEW.id, NEW.c0 - OLD.c0); END",
       {"UPDATE t SET c0 = 9 WHERE id = 1", "UPDATE t SET c0 = NULL WHERE id = 2"}},
  };
  StatementJudge judge(*client, GetParam(), "zv_triggerrows_", TriggerWritten,
                       "is not converted: ");
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.found);
    FiredCase run;
    run.sql = std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, ") + row.table +
              ");\nCREATE TABLE lg (k INTEGER PRIMARY KEY, v " + row.log +
              ");\nCREATE TRIGGER tr " + row.trigger + ";\n";
    run.statements = row.statements;
    run.tables = {TableCheck{"lg", "k"}, TableCheck{"t", "id"}};
    const size_t equal = judge.Counts().equal, refused = judge.Counts().refused;
    judge.Judge(run);
    EXPECT_EQ(judge.Counts().equal, equal + (row.converted ? 1 : 0));
    EXPECT_EQ(judge.Counts().refused, refused + (row.converted ? 0 : 1));
  }
  for (const FiredFinding& finding : judge.Findings()) {
    ADD_FAILURE() << finding.sql << finding.detail;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, TriggerDiffTest, testing::ValuesIn(kServers), ServerCaseName);

}  // namespace
}  // namespace zvtest
