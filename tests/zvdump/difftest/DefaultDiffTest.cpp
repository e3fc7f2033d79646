// Random defaults judged against SQLite: a table whose column c0 has a
// random DEFAULT over stored rows of its kind is converted by zvdump for the
// server's target and loaded; then a row giving no value for c0 is inserted
// in both engines, which must store the same value. A default is either
// reported as dropped or converted to give SQLite's value.
// ZV_DIFFTEST_DEFAULTS raises the number of defaults (100 per server by
// default); the seed is fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "difftest/StatementJudge.h"
#include "difftest/ViewGenerator.h"

namespace zvtest {
namespace {

constexpr uint64_t kSeed = 20270107;
constexpr size_t kDefaultDefaults = 100;
// What zvdump says before the reason it drops c0's default.
constexpr const char* kSaid = "column 'c0': default ";

// Whether the column c0 of t keeps its DEFAULT: zvdump says when it drops
// one (the column is then written DEFAULT NULL).
bool DefaultWritten(const std::string& script, const std::string& said) {
  const size_t at = script.find("\n  `c0` ");
  if (at == std::string::npos || said.find("column 'c0': default") != std::string::npos) {
    return false;
  }
  return script.substr(at, script.find('\n', at + 1) - at).find(" DEFAULT ") != std::string::npos;
}

FiredCase RandomCase(ViewGenerator& generator) {
  std::vector<std::vector<std::string>> rows;
  const GeneratedTable table = generator.CheckTable(rows);
  FiredCase run;
  run.sql = "CREATE TABLE t (id INTEGER PRIMARY KEY";
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const GeneratedColumn& column = table.columns[c];
    run.sql += ", " + column.name + (column.declaration.empty() ? "" : " ") + column.declaration;
    if (c == 0) run.sql += " DEFAULT " + generator.DefaultExpression();
  }
  run.sql += ");\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    run.sql += "INSERT INTO t VALUES (" + std::to_string(r + 1);
    for (const std::string& value : rows[r]) run.sql += ", " + value;
    run.sql += ");\n";
  }
  run.statements = {"INSERT INTO t (id) VALUES (100)"};
  run.tables = {TableCheck{"t", "id"}};
  return run;
}

class DefaultDiffTest : public testing::TestWithParam<ServerCase> {};

TEST_P(DefaultDiffTest, RandomDefaultsGiveSQLitesValueOrAreReported) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  ViewGenerator generator(kSeed);
  StatementJudge judge(*client, GetParam(), "zv_default_", DefaultWritten, kSaid);
  judge.Run("defaults", CountFromEnvironment("ZV_DIFFTEST_DEFAULTS", kDefaultDefaults),
            [&] { return RandomCase(generator); });
}

// What the run has found, kept as rows: a column, its default and rows.
TEST_P(DefaultDiffTest, FoundDefaultsGiveSQLitesValue) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  static const struct {
    const char* found;  // what the converted default gave before
    bool converted;     // else reported
    const char* column;
    const char* rows;  // after the id
  } kRows[] = {
      {"-2^63 as an integer, which SQLite keeps as a real", false,
       "c0 INTEGER DEFAULT -9.2233720368547758e18", "1"},
      {"a whole real in a text column of NUMERIC affinity, which SQLite makes an integer", false,
       "c0 NUMERIC DEFAULT -3.0", "'b'"},
      {"a number's text in a text column of REAL affinity", false, "c0 REAL DEFAULT '7'", "'x'"},
      {"a text default in a text column of NUMERIC affinity", true, "c0 NUMERIC DEFAULT 'ab'",
       "'b'"},
      {"a whole real within the range is SQLite's integer", true, "c0 INTEGER DEFAULT -4.0e3", "1"},
  };
  StatementJudge judge(*client, GetParam(), "zv_defaultrows_", DefaultWritten, kSaid);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.found);
    FiredCase run;
    run.sql = std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, ") + row.column +
              ");\nINSERT INTO t VALUES (1, " + row.rows + ");\n";
    run.statements = {"INSERT INTO t (id) VALUES (100)"};
    run.tables = {TableCheck{"t", "id"}};
    const size_t equal = judge.Counts().equal, refused = judge.Counts().refused;
    judge.Judge(run);
    EXPECT_EQ(judge.Counts().equal, equal + (row.converted ? 1 : 0));
    EXPECT_EQ(judge.Counts().refused, refused + (row.converted ? 0 : 1));
  }
  for (const FiredFinding& finding : judge.Findings()) {
    ADD_FAILURE() << finding.sql << finding.detail;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, DefaultDiffTest, testing::ValuesIn(kServers), ServerCaseName);

}  // namespace
}  // namespace zvtest
