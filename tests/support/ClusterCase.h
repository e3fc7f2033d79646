// The two test clusters a cluster round trip runs against (started once per
// test run by CTest fixtures, as the single servers are): a test
// parameterized by ClusterCase loads into one member and reads on another,
// and its name ends in the cluster's name.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/MariaDbClient.h"

namespace zvtest {

struct ClusterCase {
  const char* name;  // "Galera" or "GroupReplication": in test names and messages
  // Names the state folder of the CTest fixture's cluster, which holds each
  // member's as node1, node2, node3.
  const char* stateVariable;
  const char* startScript;  // what starts such a cluster, for a skip's message
  const char* target;       // zvdump's --target for it
  const char* cluster;      // zvdump's --cluster for it
  // Statements that return only once the member read has applied
  // everything committed in the group: a read of a table in a session that
  // waits for that before each read (a statement of no table may not wait).
  const char* catchUp;
  // The variable that bounds one transaction in the cluster.
  const char* limitVariable;
  // The variable that, on, refuses to make a table without a primary key.
  const char* primaryKeyVariable;
  // An engine the cluster does not replicate that the target has.
  const char* otherEngine;
};

// Loaded into member 1 (Group Replication's primary), read on member 3.
inline constexpr int kWriterMember = 1;
inline constexpr int kReaderMember = 3;

inline constexpr ClusterCase kGaleraCluster = {
    "Galera",
    "ZV_GALERA_STATE",
    "scripts/galera-test-cluster",
    "mariadb",
    "galera",
    "SET SESSION wsrep_sync_wait=15; SELECT COUNT(*) FROM mysql.db;",
    "wsrep_max_ws_size",
    "innodb_force_primary_key",
    "Aria"};
inline constexpr ClusterCase kGroupReplicationCluster = {
    "GroupReplication",
    "ZV_GROUP_STATE",
    "scripts/mysql-group-test-cluster",
    "mysql",
    "group-replication",
    "SET SESSION group_replication_consistency='BEFORE';"
    " SELECT COUNT(*) FROM mysql.gtid_executed;",
    "group_replication_transaction_size_limit",
    "sql_require_primary_key",
    "MyISAM"};

inline const std::vector<ClusterCase> kClusters = {kGaleraCluster, kGroupReplicationCluster};

// The name of an environment variable that names the state folder of
// member `member` of `cluster` (set here from the cluster's), for
// MariaDbClient::FromFixture.
std::string MemberStateVariable(const ClusterCase& cluster, int member);

inline std::ostream& operator<<(std::ostream& out, const ClusterCase& cluster) {
  return out << cluster.name;
}

}  // namespace zvtest

// Member `member` of `cluster`, as ZV_REQUIRE_SERVER finds a server: a skip
// without one, a failure in CI.
#define ZV_REQUIRE_MEMBER_OF(client, cluster, member)                                 \
  ZV_REQUIRE_SERVER(client, zvtest::MemberStateVariable((cluster), (member)).c_str(), \
                    (cluster).name, (cluster).startScript)
