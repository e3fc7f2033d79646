// A script written for one server and loaded into the other stops at its
// first statement, before any database or table is touched, with a message
// that names the server it was written for and the option that writes one
// for the server at hand.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/ZVString.h"
#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/RoundTripFixtures.h"
#include "support/ServerCase.h"

namespace zvtest {
namespace {

constexpr char kDatabase[] = "zv_rt_cross";

// The first and last line (1-based) of the script's first statement: the
// first line that is neither blank nor a comment, to the first line that
// ends in ";".
std::pair<size_t, size_t> FirstStatementLines(const std::string& script) {
  size_t number = 0;
  size_t first = 0;
  size_t from = 0;
  while (from < script.size()) {
    size_t end = script.find('\n', from);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(from, end - from);
    from = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first == 0 && (line.empty() || line.starts_with("--"))) continue;
    if (first == 0) first = number;
    if (line.ends_with(";")) return {first, number};
  }
  return {first, number};
}

// Parameterized by the server the script is loaded into; it is written for
// the other one.
class CrossTargetLoadTest : public testing::TestWithParam<ServerCase> {};

INSTANTIATE_TEST_SUITE_P(LoadedInto, CrossTargetLoadTest, testing::ValuesIn(kServers),
                         ServerCaseName);

TEST_P(CrossTargetLoadTest, AScriptForTheOtherServerStopsAtItsFirstStatement) {
  const ServerCase& server = GetParam();
  const ServerCase& writtenFor = OtherServer(server);
  ZV_REQUIRE_SERVER_OF(client, server);
  SqliteFixture db;
  AddPlainTables(db);
  db.Close();
  static const struct {
    const char* label;
    std::vector<std::string> options;
    bool defaultTarget;  // written without --target (for MariaDB, then)
  } kScripts[] = {
      {"a script that makes its database", {"--database", kDatabase, "--drop-database"}, false},
      {"a script for the database the client names", {}, false},
      {"a script without comments in Windows-1252",
       {"--database", kDatabase, "--no-comments", "--encoding", "cp1252"},
       false},
      {"a script of the default target", {"--database", kDatabase, "--drop-database"}, true},
  };
  for (const auto& row : kScripts) {
    if (row.defaultTarget && writtenFor.mysql) continue;
    SCOPED_TRACE(row.label);
    // Each script is judged on its own: a failed check stops only its turn.
    [&] {
      const std::string path = db.Dir().File("other.sql");
      std::vector<std::string> arguments = {"convert", db.Path(), "-o", path, "--quiet"};
      arguments.insert(arguments.end(), row.options.begin(), row.options.end());
      const ProgramResult run =
          RunZvdump(row.defaultTarget ? arguments : WithTarget(arguments, writtenFor));
      ASSERT_EQ(run.exitCode, 0) << run.output;
      const std::string script = ReadFileBytes(path);

      // A database that holds one table of its own: whatever the script ran
      // past its guard would drop it or add to it.
      const ProgramResult made =
          client->Run(std::string("DROP DATABASE IF EXISTS ") + kDatabase + "; CREATE DATABASE " +
                      kDatabase + "; CREATE TABLE " + kDatabase + ".sentinel (id INT);");
      ASSERT_EQ(made.exitCode, 0) << made.output;
      const ProgramResult loaded = client->Load(path, row.options.empty() ? kDatabase : "");
      EXPECT_NE(loaded.exitCode, 0) << loaded.output;
      const ProgramResult tables = client->Run(
          std::string("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '") +
          kDatabase + "' ORDER BY TABLE_NAME;");
      ASSERT_EQ(tables.exitCode, 0) << tables.output;
      EXPECT_EQ(tables.output, "sentinel\n") << "the script ran past its first statement";

      std::smatch at;
      static const std::regex kRefused("ERROR [0-9]+ \\([0-9A-Z]+\\) at line ([0-9]+): (.*)");
      ASSERT_TRUE(std::regex_search(loaded.output, at, kRefused)) << loaded.output;
      const auto [first, last] = FirstStatementLines(script);
      const size_t line = std::stoul(at[1].str());
      EXPECT_TRUE(line >= first && line <= last)
          << "refused at line " << line << ", the first statement is on lines " << first << " to "
          << last << ":\n"
          << ScriptLines(script, first, last - first + 1) << loaded.output;

      const std::string message = at[2].str();
      const size_t writtenAt = message.find("written for");
      ASSERT_NE(writtenAt, std::string::npos) << message;
      EXPECT_NE(zv::ToLower(zv::Utf8ToUtf16(message.substr(writtenAt)))
                    .find(zv::ToLower(zv::Utf8ToUtf16(writtenFor.name))),
                std::u16string::npos)
          << "names the server it was written for: " << message;
      EXPECT_NE(message.find(std::string("--target ") + server.target), std::string::npos)
          << "names the option for this server: " << message;
    }();
  }
}

}  // namespace
}  // namespace zvtest
