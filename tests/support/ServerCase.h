// The two servers a round trip runs against, each with the --target that
// writes for it: a test parameterized by ServerCase runs its body once for the
// private MariaDB server and once for the private MySQL server, and its name
// ends in the server's name.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/MariaDbClient.h"

namespace zvtest {

struct ServerCase {
  const char* name;           // "MariaDB" or "MySQL": in test names and messages
  const char* stateVariable;  // names the state folder of the CTest fixture's server
  const char* startScript;    // what starts such a server, for a skip's message
  const char* target;         // zvdump's --target for it
  bool mysql;
  const char* suffix;  // in database names, so that the two servers' tests never meet
  // Before a query of information_schema: MySQL otherwise gives the table
  // statistics (AUTO_INCREMENT among them) it read up to a day before.
  const char* freshStatistics;
};

inline constexpr ServerCase kMariaDbServer = {
    "MariaDB", "ZV_MARIADB_STATE", "scripts/mariadb-test-server", "mariadb", false, "m", ""};
inline constexpr ServerCase kMySqlServer = {"MySQL",
                                            "ZV_MYSQL_STATE",
                                            "scripts/mysql-test-server",
                                            "mysql",
                                            true,
                                            "y",
                                            "SET SESSION information_schema_stats_expiry=0;"};

// Both, for testing::ValuesIn.
inline const std::vector<ServerCase> kServers = {kMariaDbServer, kMySqlServer};

// The server's name as the test's name ends: CTest gives the tests whose
// names hold "/MySQL" the MySQL server's fixture, and the others MariaDB's.
std::string ServerCaseName(const testing::TestParamInfo<ServerCase>& info);

// --target and the server's target, for zvdump's command line.
std::vector<std::string> TargetOptions(const ServerCase& server);

// `options` with TargetOptions(server) after them.
std::vector<std::string> WithTarget(std::vector<std::string> options, const ServerCase& server);

// The other server: the one a script for `server` must refuse to load into.
const ServerCase& OtherServer(const ServerCase& server);

// For gtest's messages about a parameter.
std::ostream& operator<<(std::ostream& out, const ServerCase& server);

}  // namespace zvtest

// The server `server` names, as ZV_REQUIRE_SERVER finds it: a skip without
// one, a failure in CI.
#define ZV_REQUIRE_SERVER_OF(client, server) \
  ZV_REQUIRE_SERVER(client, (server).stateVariable, (server).name, (server).startScript)
