// What zvdump load says and leaves when it cannot finish, on both servers: a
// database it may not fill, a login the server refuses, a statement the
// server refuses, a target that is not the server's, a stop asked for by
// SIGINT, and a server killed under it (a server of the test's own). Each
// gives its one line and exit code, and no half-loaded database of the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/RoundTripFixtures.h"
#include "support/ZVTempDir.h"
#include "support/ZvdumpRun.h"
#include "tests/zvdump/load/LoadServers.h"

namespace zvtest {
namespace {

// A few tables, one of them big enough that its rows take a while.
void MakeSource(SqliteFixture& db, int bigRows) {
  db.Execute(
      "CREATE TABLE first (id INTEGER PRIMARY KEY, v TEXT);"
      "INSERT INTO first VALUES (1, 'a'), (2, 'b'), (3, 'c');"
      "CREATE TABLE second (id INTEGER PRIMARY KEY, first INTEGER REFERENCES first (id));"
      "INSERT INTO second VALUES (1, 1);"
      "CREATE VIEW both_ AS SELECT first.v FROM first JOIN second ON second.first = first.id;");
  AddBigTable(db, bigRows);
  db.Close();
}

// The client's output of `sql`, one line per row.
std::string Query(const MariaDbClient& client, const std::string& sql) {
  const ProgramResult result = client.Run(sql);
  EXPECT_EQ(result.exitCode, 0) << sql << "\n" << result.output;
  return result.output;
}

bool DatabaseExists(const MariaDbClient& client, const std::string& name) {
  return Query(client, "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
                           name + "';") == "1\n";
}

std::string TablesOf(const MariaDbClient& client, const std::string& name) {
  return Query(client, "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                           name + "' ORDER BY TABLE_NAME;");
}

// The output's lines that are not the progress notes the load prints first.
std::string Complaint(const std::string& output) {
  std::string kept;
  size_t from = 0;
  while (from < output.size()) {
    const size_t end = std::min(output.find('\n', from), output.size());
    const std::string line = output.substr(from, end - from);
    if (!line.starts_with("zvdump: loading into ")) kept += line + "\n";
    from = end + 1;
  }
  return kept;
}

class LoadFailureTest : public testing::TestWithParam<size_t> {
 protected:
  const ServerCase& Server() const { return kServers[GetParam()]; }
  std::string Db(const std::string& name) const { return name + "_" + Server().suffix; }
};

INSTANTIATE_TEST_SUITE_P(Servers, LoadFailureTest, testing::Range<size_t>(0, std::size(kServers)),
                         [](const testing::TestParamInfo<size_t>& param) {
                           return std::string(kServers[param.param].name);
                         });

// A database that holds anything stays as it was; --replace makes it again.
TEST_P(LoadFailureTest, ADatabaseThatHoldsTablesIsLeftUnlessReplaced) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  MakeSource(db, 10);
  const std::string name = Db("zv_ld_full");
  Query(*client, "DROP DATABASE IF EXISTS " + name + "; CREATE DATABASE " + name +
                     "; CREATE TABLE " + name + ".kept (id INT PRIMARY KEY); INSERT INTO " + name +
                     ".kept VALUES (7);");

  const ProgramResult refused = RunZvdump(LoadArguments(*client, db.Path(), name));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(Complaint(refused.output),
            "zvdump: the database '" + name +
                "' exists and holds 1 table or view; load into a new or empty one, or give "
                "--replace to drop it first\n");
  EXPECT_EQ(Query(*client, "SELECT id FROM " + name + ".kept;"), "7\n");

  const ProgramResult replaced =
      RunZvdump(LoadArguments(*client, db.Path(), name, {"--replace", "--quiet"}));
  EXPECT_EQ(replaced.exitCode, 0) << replaced.output;
  EXPECT_EQ(TablesOf(*client, name), "big\nboth_\nfirst\nsecond\n");
  Query(*client, "DROP DATABASE " + name + ";");
}

// A wrong password is one line naming the refusal, and makes nothing; the
// right one, from a file or the environment the stock clients read, logs in
// (MySQL's by caching_sha2_password), and no password is ever shown.
TEST_P(LoadFailureTest, AWrongPasswordIsOneLineAndMakesNothing) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  MakeSource(db, 10);
  const std::string user = Db("zv_ld_user");
  const std::string name = Db("zv_ld_login");
  Query(*client, "DROP USER IF EXISTS '" + user + "'@'localhost'; CREATE USER '" + user +
                     "'@'localhost' IDENTIFIED BY 'Right-pw1'; GRANT ALL ON " + name + ".* TO '" +
                     user + "'@'localhost'; DROP DATABASE IF EXISTS " + name + ";");
  const std::string file = db.Dir().File("password.txt");
  std::vector<std::string> arguments = {"load",   db.Path(),  "--database",
                                        name,     "--socket", client->Socket(),
                                        "--user", user,       "--no-defaults"};

  ASSERT_TRUE(WriteFileBytes(file, "Wrong-pw2\n"));
  std::vector<std::string> wrong = arguments;
  wrong.insert(wrong.end(), {"--password-file", file});
  const ProgramResult refused = RunZvdump(wrong);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.output,
            "zvdump: the server refused the login: error 1045 (28000): Access "
            "denied for user '" +
                user + "'@'localhost' (using password: YES)\n");
  EXPECT_FALSE(DatabaseExists(*client, name));

  ASSERT_TRUE(WriteFileBytes(file, "Right-pw1\n"));
  const std::string report = db.Dir().File("report.json");
  std::vector<std::string> right = arguments;
  right.insert(right.end(), {"--password-file", file, "--report", report});
  const ProgramResult fromFile = RunZvdump(right);
  EXPECT_EQ(fromFile.exitCode, 0) << fromFile.output;
  EXPECT_EQ(fromFile.output.find("Right-pw1"), std::string::npos) << fromFile.output;
  EXPECT_EQ(TablesOf(*client, name), "big\nboth_\nfirst\nsecond\n");
  // The summary of convert, as JSON.
  const std::string json = ReadFileBytes(report);
  EXPECT_EQ(json.find("Right-pw1"), std::string::npos);
  const nlohmann::json summary = nlohmann::json::parse(json, nullptr, false);
  EXPECT_EQ(summary.value("ok", false), true) << json;
  EXPECT_EQ(summary.value("tables", 0), 3) << json;
  EXPECT_EQ(summary.value("views", 0), 1) << json;
  EXPECT_EQ(summary.value("rows", 0), 14) << json;

  arguments.push_back("--replace");
  const std::string output = db.Dir().File("output.txt");
  const pid_t pid = StartProgram(
      [&] {
        std::vector<std::string> argv = arguments;
        argv.insert(argv.begin(), ZV_ZVDUMP_PATH);
        return argv;
      }(),
      output, {"MYSQL_PWD=Right-pw1"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitProgram(pid), 0) << ReadFileBytes(output);
  EXPECT_EQ(ReadFileBytes(output).find("Right-pw1"), std::string::npos);

  Query(*client, "DROP DATABASE " + name + "; DROP USER '" + user + "'@'localhost';");
}

// The server refuses the rows (the user may make tables but not fill them):
// the line names the table and the rows of the refused statement, and the
// database the run made is gone; an empty database given to the load is
// left empty.
TEST_P(LoadFailureTest, ARefusedStatementNamesItsRowsAndLeavesNothing) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  MakeSource(db, 10);
  const std::string user = Db("zv_ld_reader");
  const std::string name = Db("zv_ld_refused");
  Query(*client, "DROP USER IF EXISTS '" + user + "'@'localhost'; CREATE USER '" + user +
                     "'@'localhost'; GRANT SELECT, CREATE, DROP, ALTER, INDEX, REFERENCES, "
                     "CREATE VIEW, SHOW VIEW, TRIGGER ON " +
                     name + ".* TO '" + user + "'@'localhost'; DROP DATABASE IF EXISTS " + name +
                     ";");
  const std::vector<std::string> arguments = {"load",          db.Path(),        "--database", name,
                                              "--socket",      client->Socket(), "--user",     user,
                                              "--no-defaults", "--threads",      "1"};
  const std::string denied = "server error 1142 (42000): INSERT command denied to user '" + user +
                             "'@'localhost' for table ";
  static const struct {
    const char* label;
    std::vector<std::string> options;
    bool exists;
    const char* rows;
    const char* undone;
  } kCases[] = {
      {"new database, rows gathered",
       {},
       false,
       "rows 1 to 3",
       "the database '%s' this run made is dropped"},
      {"new database, a row a statement",
       {"--skip-extended-insert"},
       false,
       "row 1",
       "the database '%s' this run made is dropped"},
      {"empty database",
       {},
       true,
       "rows 1 to 3",
       "the tables and views this run made in '%s' are dropped"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.label);
    if (row.exists) Query(*client, "CREATE DATABASE " + name + ";");
    std::vector<std::string> run = arguments;
    run.insert(run.end(), row.options.begin(), row.options.end());
    const ProgramResult refused = RunZvdump(run);
    EXPECT_EQ(refused.exitCode, 1);
    std::string undone = row.undone;
    undone.replace(undone.find("%s"), 2, name);
    const std::string complaint = Complaint(refused.output);
    EXPECT_TRUE(
        complaint.starts_with("zvdump: table 'first', " + std::string(row.rows) + ": " + denied))
        << complaint;
    EXPECT_TRUE(complaint.ends_with("; " + undone + "\n")) << complaint;
    EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << complaint;
    EXPECT_EQ(DatabaseExists(*client, name), row.exists);
    if (row.exists) {
      EXPECT_EQ(TablesOf(*client, name), "");
      Query(*client, "DROP DATABASE " + name + ";");
    }
  }
  Query(*client, "DROP USER '" + user + "'@'localhost';");
}

// A target that is not the server's stops at the script's own guard, which
// names the option to use; what the run made goes.
TEST_P(LoadFailureTest, TheOtherServersTargetIsStoppedByTheGuard) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  MakeSource(db, 10);
  const std::string name = Db("zv_ld_guard");
  Query(*client, "DROP DATABASE IF EXISTS " + name + ";");
  const std::string other = std::string(Server().target) == "mysql" ? "mariadb" : "mysql";
  const ProgramResult run = RunZvdump(LoadArguments(*client, db.Path(), name, {"--target", other}));
  EXPECT_EQ(run.exitCode, 1);
  const std::string complaint = Complaint(run.output);
  EXPECT_TRUE(complaint.starts_with("zvdump: the session's settings: server error ")) << complaint;
  EXPECT_NE(complaint.find("convert again with --target " + std::string(Server().target)),
            std::string::npos)
      << complaint;
  EXPECT_FALSE(DatabaseExists(*client, name));
}

// No server at the socket: one line, exit 1.
TEST(LoadConnectionTest, NoServerIsOneLine) {
  SqliteFixture db;
  MakeSource(db, 1);
  ZVTempDir dir;
  const std::string socket = dir.File("no.sock");
  const ProgramResult run = RunZvdump(
      {"load", db.Path(), "--database", "zv_ld_none", "--socket", socket, "--no-defaults"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output,
            "zvdump: cannot connect to the server: error 2002 (HY000): Can't connect "
            "to local server through socket '" +
                socket + "' (2)\n");
}

// Waits until `done` or about `seconds` have gone; whether it came.
template <typename Done>
bool WaitFor(Done done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// zvdump load in the background, stopped by the test once rows of the big
// table have come.
class LoadStopTest : public testing::Test {
 protected:
  // Starts the load of a big table into `name` in chunks that commit often,
  // and waits until some of its rows are in; false when they never came.
  bool StartLoad(const MariaDbClient& client, const std::string& name,
                 const std::vector<std::string>& extra = {}) {
    MakeSource(m_db, 400000);
    m_output = m_db.Dir().File("output.txt");
    std::vector<std::string> argv =
        LoadArguments(client, m_db.Path(), name, {"--threads", "2", "--chunk-rows", "500"});
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.begin(), ZV_ZVDUMP_PATH);
    m_pid = StartProgram(argv, m_output);
    if (m_pid <= 0) return false;
    return WaitFor(
        [&] {
          const ProgramResult count = client.Run("SELECT COUNT(*) > 0 FROM " + name + ".big;");
          return count.exitCode == 0 && count.output == "1\n";
        },
        60);
  }
  int Wait() { return WaitProgram(std::exchange(m_pid, -1)); }
  std::string Output() const { return ReadFileBytes(m_output); }
  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      WaitProgram(m_pid);
    }
  }

  SqliteFixture m_db;
  std::string m_output;
  pid_t m_pid = -1;
};

// SIGINT part-way: every connection stops, the database goes, exit 130.
// Meanwhile the process's arguments show no password.
TEST_F(LoadStopTest, AnInterruptStopsTheLoadAndDropsTheDatabase) {
  ZV_REQUIRE_SERVER_OF(client, kServers[0]);
  const std::string name = "zv_ld_interrupted";
  const std::string user = "zv_ld_stopper";
  Query(*client, "DROP DATABASE IF EXISTS " + name + "; DROP USER IF EXISTS '" + user +
                     "'@'localhost'; CREATE USER '" + user +
                     "'@'localhost' IDENTIFIED BY 'Stop-pw3'; GRANT ALL ON " + name + ".* TO '" +
                     user + "'@'localhost';");
  ASSERT_TRUE(StartLoad(*client, name, {"--user", user, "--password=Stop-pw3"})) << Output();
  const std::string arguments = ReadFileBytes("/proc/" + std::to_string(m_pid) + "/cmdline");
  EXPECT_NE(arguments.find("--password=xxxxxxxx"), std::string::npos) << arguments;
  EXPECT_EQ(arguments.find("Stop-pw3"), std::string::npos) << arguments;
  ASSERT_EQ(kill(m_pid, SIGINT), 0);
  EXPECT_EQ(Wait(), 130) << Output();
  EXPECT_EQ(Complaint(Output()), "zvdump: interrupted by SIGINT; the database '" + name +
                                     "' this run made is dropped\n");
  EXPECT_FALSE(DatabaseExists(*client, name));
  Query(*client, "DROP USER '" + user + "'@'localhost';");
}

// A server of the test's own, killed while the rows load: the load stops at
// once (no connection waits), names the table and the lost connection, and
// says that what it made could not be dropped.
TEST_F(LoadStopTest, AServerKilledPartWayStopsTheLoad) {
  ZVTempDir state;
  const ProgramResult started = RunProgram(
      {std::string(ZV_SOURCE_DIR) + "/scripts/mariadb-test-server", "start", state.Path()});
  ASSERT_EQ(started.exitCode, 0) << started.output;
  struct Stop {
    std::string state;
    ~Stop() {
      RunProgram({std::string(ZV_SOURCE_DIR) + "/scripts/mariadb-test-server", "stop", state});
    }
  } stop{state.Path()};
  setenv("ZV_LD_OWN_STATE", state.Path().c_str(), 1);
  const std::optional<MariaDbClient> own = MariaDbClient::FromFixture("ZV_LD_OWN_STATE");
  if (!own) {
    if (InCi()) FAIL() << "no MariaDB server of the test's own (CI requires one)";
    GTEST_SKIP() << "no MariaDB server";
  }
  ASSERT_TRUE(StartLoad(*own, "zv_ld_killed")) << Output();
  std::ifstream pidFile(state.Path() + "/pid");
  pid_t server = 0;
  ASSERT_TRUE(pidFile >> server);
  ASSERT_EQ(kill(server, SIGKILL), 0);
  EXPECT_EQ(Wait(), 1) << Output();
  const std::string complaint = Complaint(Output());
  EXPECT_TRUE(complaint.starts_with("zvdump: table 'big'")) << complaint;
  EXPECT_NE(complaint.find("the connection to the server was lost: error "), std::string::npos)
      << complaint;
  // The server may still be dying when the undo connects: its socket refuses
  // (2002) or the handshake is cut (2013).
  const std::string undo =
      "; what this run made in 'zv_ld_killed' could not be dropped (cannot connect to the "
      "server: error ";
  const size_t code = complaint.find(undo);
  ASSERT_NE(code, std::string::npos) << complaint;
  const std::string number = complaint.substr(code + undo.size(), 4);
  EXPECT_TRUE(number == "2002" || number == "2013") << complaint;
  EXPECT_TRUE(complaint.ends_with("): drop the database yourself\n")) << complaint;
}

}  // namespace
}  // namespace zvtest
