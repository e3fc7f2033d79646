// A private server of the test run (scripts/mariadb-test-server or
// scripts/mysql-test-server, started by a CTest fixture), reached through the
// stock mariadb client.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ProgramRun.h"

namespace zvtest {

class MariaDbClient {
 public:
  // The server a fixture started: its socket is read from the state folder
  // named by the environment variable `stateVariable` (ZV_MARIADB_STATE for
  // MariaDB, ZV_MYSQL_STATE for MySQL). Empty when there is none; the caller
  // skips, except in CI (CI=true), where a missing server fails the test.
  static std::optional<MariaDbClient> FromFixture(const char* stateVariable = "ZV_MARIADB_STATE");

  // exitCode, and standard output and error as the client prints them.
  using Result = ProgramResult;
  // Feeds `script` (bytes) to the client in batch mode with --show-warnings,
  // so every warning and note of every statement is in the output.
  Result Run(const std::string& script, const std::string& database = "") const;
  // The same for the script file at `path`, as a user loads it:
  // mariadb [DATABASE] < path.
  Result Load(const std::string& path, const std::string& database = "") const;

  const std::string& Socket() const { return m_socket; }

 private:
  explicit MariaDbClient(std::string socket) : m_socket(std::move(socket)) {}
  std::string m_socket;
};

// The lines of a client's output that report an error, a warning or a note,
// except the notes of DROP ... IF EXISTS for what did not exist (1008, 1051,
// 4092).
std::vector<std::string> LoadComplaints(const std::string& output);

// `name` between backquotes, each backquote doubled, for the judge's own
// queries (kept apart from the library's quoting, which is under test).
std::string QuoteName(std::string_view name);

// X'...' of `bytes`: a literal no escaping rule can spoil.
std::string HexLiteral(std::string_view bytes);

// Skips the test when the fixture whose state folder `stateVariable` names
// started no server, fails it in CI. `server` and `script` (what starts one)
// name it in the message.
#define ZV_REQUIRE_SERVER(client, stateVariable, server, script)                  \
  const std::optional<zvtest::MariaDbClient> client =                             \
      zvtest::MariaDbClient::FromFixture(stateVariable);                          \
  if (!client) {                                                                  \
    if (zvtest::InCi())                                                           \
      FAIL() << "no " << server << " server (" << script << "; CI requires one)"; \
    GTEST_SKIP() << "no " << server << " server (" << script << ")";              \
  }
#define ZV_REQUIRE_MARIADB(client) \
  ZV_REQUIRE_SERVER(client, "ZV_MARIADB_STATE", "MariaDB", "scripts/mariadb-test-server")
#define ZV_REQUIRE_MYSQL(client) \
  ZV_REQUIRE_SERVER(client, "ZV_MYSQL_STATE", "MySQL", "scripts/mysql-test-server")

bool InCi();

}  // namespace zvtest
