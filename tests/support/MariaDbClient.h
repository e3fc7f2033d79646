// The private MariaDB server of the test run (scripts/mariadb-test-server,
// started by a CTest fixture), reached through the stock mariadb client.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ProgramRun.h"

namespace zvtest {

class MariaDbClient {
 public:
  // The server the fixture started: its socket is read from the state folder
  // named by ZV_MARIADB_STATE. Empty when there is none; the caller skips,
  // except in CI (CI=true), where a missing server fails the test.
  static std::optional<MariaDbClient> FromFixture();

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

// Skips the test when there is no server, fails it in CI.
#define ZV_REQUIRE_MARIADB(client)                                                          \
  const std::optional<zvtest::MariaDbClient> client = zvtest::MariaDbClient::FromFixture(); \
  if (!client) {                                                                            \
    if (zvtest::InCi()) FAIL() << "no MariaDB server for the round-trip tests (CI)";        \
    GTEST_SKIP() << "no MariaDB server (scripts/mariadb-test-server)";                      \
  }

bool InCi();

}  // namespace zvtest
