// Random CHECKs judged against SQLite: a table with one CHECK and the rows
// SQLite keeps of those offered is converted by zvdump for the server's
// target and loaded; then rows made of the kept values are offered to both
// engines, which must keep and refuse the same ones. A CHECK is either
// reported as not converted or converted to refuse what SQLite refuses.
// ZV_DIFFTEST_CHECKS raises the number of CHECKs (150 per server by
// default); the seed is fixed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// With the seed fixed, a CHECK that fails comes up again in the next run, and raising the count
// adds new ones behind those already judged.
constexpr uint64_t kSeed = 20270105;
constexpr size_t kDefaultChecks = 150;

// Whether SQLite keeps `values` in t; a refusal for any other reason than
// the CHECK is `other`.
bool SqliteKeeps(sqlite3* db, const std::string& values, bool& other) {
  // `values` is one row in parentheses with its id first, such as (10, 2.5).
  const std::string insert = "INSERT INTO t VALUES " + values;
  const int rc = sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
  // Read at once, before another call on the handle replaces the code. The extended code is
  // needed: the plain one is the same for a CHECK and for a duplicate key.
  other = rc != SQLITE_OK && sqlite3_extended_errcode(db) != SQLITE_CONSTRAINT_CHECK;
  return rc == SQLITE_OK;
}

// The statements that rebuild the case and what went wrong with it, printed together as one
// failure.
struct CheckFinding {
  std::string sql;
  std::string detail;
};

// Judges one CHECK at a time and adds up the outcomes. Each call ends as invalid, a crash, refused
// or converted, and a converted one goes on to be refused at load, equal or different, so the
// counts can be checked against each other.
class CheckJudge {
 public:
  // As ViewJudge's: the database is `database` + the server's target.
  CheckJudge(const MariaDbClient& client, const ServerCase& server, std::string database)
      : m_client(client), m_server(server), m_database(std::move(database) + server.target) {}

  // The rows to offer after the conversion, from the rows SQLite kept.
  using Probes =
      std::function<std::vector<std::string>(const std::vector<std::vector<std::string>>&)>;

  // SQLite decides first which candidates are kept; the probes are made from those, zvdump
  // converts the file, and the probes are then offered to both engines. The probes are drawn
  // before anything depends on the server, so a generator behind `makeProbes` is used in the same
  // way whatever the server answers.
  void Judge(const GeneratedCheck& check, const std::vector<std::vector<std::string>>& candidates,
             const Probes& makeProbes) {
    SqliteFixture fixture;
    // The fixture provides the file; the work is done on a handle opened here, whose error codes
    // SqliteKeeps needs.
    fixture.Close();
    sqlite3* db = nullptr;
    sqlite3_open(fixture.Path().c_str(), &db);
    if (sqlite3_exec(db, check.sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      // SQLite refuses the CHECK itself, or fails in it (an integer overflow).
      sqlite3_close(db);
      ++m_invalid;
      return;
    }
    std::vector<std::vector<std::string>> kept;
    for (size_t r = 0; r < candidates.size(); ++r) {
      // Candidate r was inserted with the id r + 1. A row the CHECK refused leaves its id missing,
      // which is how it is told from a kept one.
      const std::string select = "SELECT 1 FROM t WHERE id = " + std::to_string(r + 1);
      bool found = false;
      sqlite3_exec(
          db, select.c_str(),
          [](void* out, int, char**, char**) {
            *static_cast<bool*>(out) = true;
            return 0;
          },
          &found, nullptr);
      if (found) kept.push_back(candidates[r]);
    }
    sqlite3_close(db);
    const std::vector<std::string> probes = makeProbes(kept);
    const std::string& database = m_database;
    const std::string path = fixture.Dir().File("out.sql");
    // Every CHECK uses the same database and a table named t, so --drop-database has to clear away
    // the one before.
    const ProgramResult run = RunZvdump(WithTarget(
        {"convert", fixture.Path(), "-o", path, "--database", database, "--drop-database"},
        m_server));
    if (run.exitCode != 0) return Find(m_tally.crashes, check, run.output);
    const std::string said = " is not converted: ";
    const size_t refusal = run.output.find(said);
    // CHECK must stand before the first "is not converted", so a message about something else does
    // not count as this refusal. If the word is missing, find gives npos, which is not below
    // `refusal`.
    if (refusal != std::string::npos && run.output.find("CHECK") < refusal) {
      ++m_tally.refused;
      const size_t at = refusal + said.size();
      // The reason runs to the end of its line, or to the end of the output if no line feed
      // follows. Equal reasons share one count.
      ++m_tally.reasons[run.output.substr(at, run.output.find('\n', at) - at)];
      return;
    }
    ++m_tally.converted;
    const testing::AssertionResult loaded = LoadsSilently(m_client, path);
    if (!loaded) return Find(m_tally.refusedAtLoad, check, loaded.message());
    // The same file again, so the probes join the rows it already holds, as they do on the server.
    sqlite3_open(fixture.Path().c_str(), &db);
    std::string differences;
    for (const std::string& probe : probes) {
      bool other = false;
      const bool sqlite = SqliteKeeps(db, probe, other);
      // For example a duplicate id or a value of the wrong type: that says nothing about the
      // CHECK, so the server is not asked.
      if (other) continue;
      // One client run for each probe, so a refused row does not keep the next from being offered.
      const MariaDbClient::Result result =
          m_client.Run("INSERT INTO t VALUES " + probe + ";\n", database);
      // A value the planned column does not take is no matter of the CHECK.
      const bool checked = result.output.find("ERROR 3819") != std::string::npos ||
                           result.output.find("ERROR 4025") != std::string::npos;
      if (result.exitCode != 0 && !checked) continue;
      // Exit code 0 means the server kept the row. A difference in either direction counts, and
      // all of them are gathered before the CHECK is recorded.
      if (sqlite != (result.exitCode == 0)) {
        differences += std::string(sqlite ? "SQLite keeps " : "SQLite refuses ") + probe +
                       ", the server " + (sqlite ? "refuses it: " : "keeps it") + result.output +
                       "\n";
      }
    }
    sqlite3_close(db);
    if (differences.empty()) {
      ++m_tally.equal;
    } else {
      Find(m_tally.different, check, differences);
    }
  }

  const Tally& Counts() const { return m_tally; }
  size_t Invalid() const { return m_invalid; }
  const std::vector<CheckFinding>& Findings() const { return m_findings; }

 private:
  // `count` is the field of the tally that this kind of finding raises, so the count and the list
  // grow together.
  void Find(size_t& count, const GeneratedCheck& check, const std::string& detail) {
    ++count;
    m_findings.push_back({check.sql, detail});
  }

  const MariaDbClient& m_client;
  const ServerCase& m_server;
  const std::string m_database;
  Tally m_tally;
  size_t m_invalid = 0;
  std::vector<CheckFinding> m_findings;
};

class CheckDiffTest : public testing::TestWithParam<ServerCase> {};

TEST_P(CheckDiffTest, RandomChecksRefuseWhatSQLiteRefusesOrAreReported) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  ViewGenerator generator(kSeed);
  CheckJudge judge(*client, GetParam(), "zv_check_");
  const size_t wanted = CountFromEnvironment("ZV_DIFFTEST_CHECKS", kDefaultChecks);
  for (size_t k = 0; k < wanted; ++k) {
    std::vector<std::vector<std::string>> candidates;
    const GeneratedTable table = generator.CheckTable(candidates);
    const GeneratedCheck check = generator.Check(candidates, table);
    // The ids of the probes start behind those of the candidates, so no probe meets a stored row's
    // primary key.
    judge.Judge(check, candidates, [&](const std::vector<std::vector<std::string>>& kept) {
      return generator.Probes(kept, candidates.size() + 1);
    });
  }
  const Tally& tally = judge.Counts();
  std::printf(
      "[ %s ] CHECKs: generated %zu (SQLite refused %zu), converted %zu, refused %zu, equal %zu, "
      "different %zu, refused at load %zu, crashes %zu\n",
      GetParam().name, wanted, judge.Invalid(), tally.converted, tally.refused, tally.equal,
      tally.different, tally.refusedAtLoad, tally.crashes);
  std::vector<std::pair<size_t, std::string>> reasons;
  for (const auto& [reason, count] : tally.reasons) reasons.emplace_back(count, reason);
  // Sorted by count from the highest, and at most ten reasons are printed.
  std::sort(reasons.rbegin(), reasons.rend());
  for (size_t r = 0; r < reasons.size() && r < 10; ++r) {
    std::printf("  refused %5zu: %s\n", reasons[r].first, reasons[r].second.c_str());
  }
  // Reported at the end, so that one bad CHECK does not hide the rest. CHECKs reported as not
  // converted are no failure here.
  for (const CheckFinding& finding : judge.Findings()) {
    ADD_FAILURE() << finding.sql << finding.detail;
  }
}

// What the run has found, kept as rows: each CHECK with the rows it is
// offered after the conversion, judged as the run judges one.
TEST_P(CheckDiffTest, FoundChecksRefuseWhatSQLiteRefuses) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  // In the first row 9007199254740993 is 2^53 + 1, which a double rounds to 2^53: compared as
  // doubles the pair is equal, while SQLite compares exactly and refuses it. The same number times
  // 2000 passes 2^63, times 1 it does not, which separates the two product rows. -2^63 has no
  // positive counterpart in 64 bits, but -9223372036854775807 has.
  static const struct {
    const char* found;  // what the converted CHECK did before
    bool converted;     // else reported
    const char* columns;
    const char* condition;
    // Offered to SQLite before the conversion, with ids from 1. What the condition refuses is not
    // stored: with c0 > 0 at stake, -4 never reaches the converter.
    std::vector<std::vector<std::string>> stored;
    // Offered after the conversion. Their ids start at 10, clear of the stored ones.
    std::vector<std::string> probes;
  } kRows[] = {
      {"kept rows SQLite refuses: compared in doubles",
       true,
       "i INTEGER, r REAL",
       "i = r",
       {{"9007199254740993", "9007199254740992.0"}, {"3", "3.0"}},
       {"(10, 9007199254740993, 9007199254740992.0)", "(11, 4, 4.0)", "(12, 5, 5.5)"}},
      {"not loaded: a CHECK of no boolean type",
       true,
       "c REAL",
       "instr('ABC', '-0') >= substr('A', 3, 1)",
       {{"1.5"}},
       {"(10, 2.5)"}},
      {"not loaded: a column read twice lost its name",
       true,
       "c INTEGER",
       "CASE WHEN c BETWEEN -9.2233720368547758e18 AND c THEN 'b' ELSE ' y' END LIKE 'B'",
       {{"0"}, {"NULL"}},
       {"(10, 7)", "(11, NULL)"}},
      {"not loaded: the stored rows take the product past 64 bits",
       false,
       "c0 INTEGER",
       "9007199254740993 * c0 > 0",
       {{"2000"}, {"1"}},
       {"(10, 3)"}},
      {"converted where the stored rows keep the product within 64 bits",
       true,
       "c0 INTEGER",
       "9007199254740993 * c0 > 0",
       {{"1"}, {"-4"}},
       {"(10, 3)", "(11, -3)", "(12, NULL)"}},
      {"not loaded: the stored rows hold -2^63, negated",
       false,
       "c1 INTEGER",
       "round(c1) < -c1",
       {{"-9223372036854775808"}, {"-5"}},
       {"(10, -7)"}},
      {"converted where no stored row holds -2^63",
       true,
       "c1 INTEGER",
       "round(c1) < -c1",
       {{"-5"}, {"-9223372036854775807"}},
       {"(10, -7)", "(11, 7)", "(12, 0)"}},
  };
  CheckJudge judge(*client, GetParam(), "zv_checkrows_");
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.found);
    GeneratedCheck check;
    check.condition = row.condition;
    check.sql = std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, ") + row.columns +
                ", CHECK (" + row.condition + "));\n";
    for (size_t r = 0; r < row.stored.size(); ++r) {
      // OR IGNORE passes over a row the CHECK refuses. With a plain INSERT the script would stop
      // there and Judge would count the whole CHECK as invalid.
      check.sql += "INSERT OR IGNORE INTO t VALUES (" + std::to_string(r + 1);
      for (const std::string& value : row.stored[r]) check.sql += ", " + value;
      check.sql += ");\n";
    }
    // The judge adds up over all rows, so each row is measured by how far it moves the counts.
    const size_t equal = judge.Counts().equal, refused = judge.Counts().refused;
    // The probes are fixed here, so the kept rows handed over are ignored.
    judge.Judge(check, row.stored, [&](const auto&) { return row.probes; });
    // Exactly one of the two counts must rise by one. A crash, a failed load or a difference
    // raises neither and fails here, with its details among the findings below.
    EXPECT_EQ(judge.Counts().equal, equal + (row.converted ? 1 : 0));
    EXPECT_EQ(judge.Counts().refused, refused + (row.converted ? 0 : 1));
  }
  for (const CheckFinding& finding : judge.Findings()) {
    ADD_FAILURE() << finding.sql << finding.detail;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, CheckDiffTest, testing::ValuesIn(kServers), ServerCaseName);

}  // namespace
}  // namespace zvtest
