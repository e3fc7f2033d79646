// Random triggers judged against SQLite: a table with rows and a trigger
// that logs the rows it sees into a typed table is converted by zvdump for
// the server's target and loaded; then the same INSERT, UPDATE and DELETE
// statements run in both engines, which must take the same ones and leave
// the same rows in both tables. A trigger is either reported as not
// converted or converted to write what SQLite writes.
// ZV_DIFFTEST_TRIGGERS raises the number of triggers (60 per server by
// default); the seed is fixed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "difftest/ViewGenerator.h"
#include "difftest/ViewJudge.h"
#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

constexpr uint64_t kSeed = 20270106;
constexpr size_t kDefaultTriggers = 60;

struct TriggerCase {
  std::string sql;                      // t, its rows, lg and the trigger
  std::vector<std::string> statements;  // run after the conversion
};

struct TriggerFinding {
  std::string sql;
  std::string detail;
};

class TriggerJudge {
 public:
  // As ViewJudge's: the database is `database` + the server's target.
  TriggerJudge(const MariaDbClient& client, const ServerCase& server, std::string database)
      : m_client(client), m_server(server), m_database(std::move(database) + server.target) {}

  void Judge(const TriggerCase& run) {
    SqliteFixture fixture;
    if (!fixture.Execute(run.sql)) {
      ++m_invalid;  // SQLite refuses the trigger, or fails on the rows
      return;
    }
    fixture.Close();
    const std::string path = fixture.Dir().File("out.sql");
    const ProgramResult converted = RunZvdump(WithTarget(
        {"convert", fixture.Path(), "-o", path, "--database", m_database, "--drop-database"},
        m_server));
    if (converted.exitCode != 0) return Find(m_tally.crashes, run, converted.output);
    const std::string script = ReadFileBytes(path);
    if (script.find("CREATE TRIGGER `tr`") == std::string::npos) {
      ++m_tally.refused;
      const std::string said = "is not converted: ";
      const size_t at = converted.output.find(said);
      std::string reason =
          at == std::string::npos
              ? "(no reason given)"
              : converted.output.substr(at + said.size(),
                                        converted.output.find('\n', at) - at - said.size());
      if (reason.starts_with("line ")) reason = reason.substr(reason.find(": ") + 2);
      ++m_tally.reasons[reason];
      return;
    }
    ++m_tally.converted;
    const testing::AssertionResult loaded = LoadsSilently(m_client, path);
    if (!loaded) return Find(m_tally.refusedAtLoad, run, loaded.message());
    sqlite3* db = nullptr;
    sqlite3_open(fixture.Path().c_str(), &db);
    std::string differences;
    for (const std::string& statement : run.statements) {
      const bool sqlite =
          sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
      const MariaDbClient::Result result = m_client.Run(statement + ";\n", m_database);
      if (sqlite != (result.exitCode == 0)) {
        differences += statement + ": " +
                       (sqlite ? "SQLite takes it, the server fails: " + result.output
                               : std::string("SQLite fails, the server takes it")) +
                       "\n";
      }
    }
    sqlite3_close(db);
    for (const TableCheck& table : {TableCheck{"lg", "k"}, TableCheck{"t", "id"}}) {
      for (const std::string& line :
           CompareTable(m_client, fixture.Path(), m_database, table, script)) {
        differences += line + "\n";
      }
    }
    if (differences.empty()) {
      ++m_tally.equal;
    } else {
      Find(m_tally.different, run, differences);
    }
  }

  const Tally& Counts() const { return m_tally; }
  size_t Invalid() const { return m_invalid; }
  const std::vector<TriggerFinding>& Findings() const { return m_findings; }

 private:
  void Find(size_t& count, const TriggerCase& run, const std::string& detail) {
    ++count;
    std::string statements;
    for (const std::string& statement : run.statements) statements += statement + ";\n";
    m_findings.push_back({run.sql + statements, detail});
  }

  const MariaDbClient& m_client;
  const ServerCase& m_server;
  const std::string m_database;
  Tally m_tally;
  size_t m_invalid = 0;
  std::vector<TriggerFinding> m_findings;
};

// The table's rows, a trigger, and statements that fire it on new ids, on
// stored rows given a stored value, and on rows deleted.
TriggerCase RandomCase(ViewGenerator& generator) {
  std::vector<std::vector<std::string>> rows;
  const GeneratedTable table = generator.CheckTable(rows);
  TriggerCase run;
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
  return run;
}

class TriggerDiffTest : public testing::TestWithParam<ServerCase> {};

TEST_P(TriggerDiffTest, RandomTriggersWriteWhatSQLiteWritesOrAreReported) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  ViewGenerator generator(kSeed);
  TriggerJudge judge(*client, GetParam(), "zv_trigger_");
  const size_t wanted = CountFromEnvironment("ZV_DIFFTEST_TRIGGERS", kDefaultTriggers);
  for (size_t k = 0; k < wanted; ++k) judge.Judge(RandomCase(generator));
  const Tally& tally = judge.Counts();
  std::printf(
      "[ %s ] triggers: generated %zu (SQLite refused %zu), converted %zu, refused %zu, equal "
      "%zu, different %zu, refused at load %zu, crashes %zu\n",
      GetParam().name, wanted, judge.Invalid(), tally.converted, tally.refused, tally.equal,
      tally.different, tally.refusedAtLoad, tally.crashes);
  std::vector<std::pair<size_t, std::string>> reasons;
  for (const auto& [reason, count] : tally.reasons) reasons.emplace_back(count, reason);
  std::sort(reasons.rbegin(), reasons.rend());
  for (size_t r = 0; r < reasons.size() && r < 10; ++r) {
    std::printf("  refused %5zu: %s\n", reasons[r].first, reasons[r].second.c_str());
  }
  for (const TriggerFinding& finding : judge.Findings()) {
    ADD_FAILURE() << finding.sql << finding.detail;
  }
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
  TriggerJudge judge(*client, GetParam(), "zv_triggerrows_");
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.found);
    TriggerCase run;
    run.sql = std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, ") + row.table +
              ");\nCREATE TABLE lg (k INTEGER PRIMARY KEY, v " + row.log +
              ");\nCREATE TRIGGER tr " + row.trigger + ";\n";
    run.statements = row.statements;
    const size_t equal = judge.Counts().equal, refused = judge.Counts().refused;
    judge.Judge(run);
    EXPECT_EQ(judge.Counts().equal, equal + (row.converted ? 1 : 0));
    EXPECT_EQ(judge.Counts().refused, refused + (row.converted ? 0 : 1));
  }
  for (const TriggerFinding& finding : judge.Findings()) {
    ADD_FAILURE() << finding.sql << finding.detail;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, TriggerDiffTest, testing::ValuesIn(kServers), ServerCaseName);

}  // namespace
}  // namespace zvtest
