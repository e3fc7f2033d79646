// The private MariaDB server of the test run (scripts/mariadb-test-server,
// started by a CTest fixture), reached through the stock mariadb client.
#pragma once

#include <optional>
#include <string>

namespace zvtest {

class MariaDbClient {
 public:
  // The server the fixture started: its socket is read from the state folder
  // named by ZV_MARIADB_STATE. Empty when there is none; the caller skips,
  // except in CI (CI=true), where a missing server fails the test.
  static std::optional<MariaDbClient> FromFixture();

  struct Result {
    int exitCode = -1;
    std::string output;  // standard output and error, as the client prints them
  };
  // Feeds `script` (bytes) to the client in batch mode with --show-warnings,
  // so every warning and note of every statement is in the output.
  Result Run(const std::string& script, const std::string& database = "") const;

  const std::string& Socket() const { return m_socket; }

 private:
  explicit MariaDbClient(std::string socket) : m_socket(std::move(socket)) {}
  std::string m_socket;
};

// Skips the test when there is no server, fails it in CI.
#define ZV_REQUIRE_MARIADB(client)                                                          \
  const std::optional<zvtest::MariaDbClient> client = zvtest::MariaDbClient::FromFixture(); \
  if (!client) {                                                                            \
    if (zvtest::InCi()) FAIL() << "no MariaDB server for the round-trip tests (CI)";        \
    GTEST_SKIP() << "no MariaDB server (scripts/mariadb-test-server)";                      \
  }

bool InCi();

}  // namespace zvtest
