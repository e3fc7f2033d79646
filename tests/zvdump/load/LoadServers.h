// The two private servers the load's tests run against, and the command
// line that loads into one of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/MariaDbClient.h"

namespace zvtest {

struct LoadServer {
  const char* label;          // in test names: CTest gives those that hold "MySQL" its server
  const char* suffix;         // in database names, so that the servers' tests never meet
  const char* stateVariable;  // of its fixture (MariaDbClient::FromFixture)
  const char* target;         // --target of its scripts
  // Before a query of information_schema: MySQL otherwise gives the table
  // statistics (AUTO_INCREMENT among them) it read up to a day before.
  std::string_view freshStatistics;
};

inline constexpr LoadServer kLoadServers[] = {
    {"MariaDB", "m", "ZV_MARIADB_STATE", "mariadb", ""},
    {"MySQL", "y", "ZV_MYSQL_STATE", "mysql", "SET SESSION information_schema_stats_expiry=0;"},
};

// `zvdump load SOURCE --database DATABASE` into the server `client` reaches,
// as root on its socket and with no option files, then `extra`.
inline std::vector<std::string> LoadArguments(const MariaDbClient& client,
                                              const std::string& source,
                                              const std::string& database,
                                              const std::vector<std::string>& extra = {}) {
  std::vector<std::string> arguments = {"load",   source,     "--database",
                                        database, "--socket", client.Socket(),
                                        "--user", "root",     "--no-defaults"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

}  // namespace zvtest

// Skips the test when the server's fixture started none, fails it in CI.
#define ZV_REQUIRE_LOAD_SERVER(client, server)                                            \
  const std::optional<zvtest::MariaDbClient> client =                                     \
      zvtest::MariaDbClient::FromFixture((server).stateVariable);                         \
  if (!client) {                                                                          \
    if (zvtest::InCi()) FAIL() << "no " << (server).label << " server (CI requires one)"; \
    GTEST_SKIP() << "no " << (server).label << " server";                                 \
  }
