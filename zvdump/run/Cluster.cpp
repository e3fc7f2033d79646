// The clusters' facts.
#include "zvdump/run/Cluster.h"

#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// Galera certifies and applies row events of InnoDB alone: rows of another
// engine stay on the node they were written on. Its wsrep_max_ws_size is
// 2 GiB at most (and by default). Group Replication needs InnoDB and a
// primary key in every table it changes, and its
// group_replication_transaction_size_limit is 150,000,000 bytes by default.
// Galera replicates a table without a primary key, but each node applies a
// change to it by scanning the table, and the rows' order is not kept.
// Group Replication replicates what the binary log holds: rows a session
// writes with sql_log_bin off (myloader without -e) stay on the primary.
const ClusterInfo kClusters[] = {
    {.cluster = Cluster::kNone,
     .name = "none",
     .server = "a single server",
     .engines = {},
     .engineReason = "",
     .needsPrimaryKey = false,
     .primaryKeyReason = "",
     .transactionLimit = "",
     .defaultTransactionBytes = 0,
     .sessionGuard = "",
     .sessionGuardMessage = "",
     .oneTarget = false,
     .target = Target::kMariaDb},
    {.cluster = Cluster::kGalera,
     .name = "galera",
     .server = "a Galera cluster",
     .engines = {"InnoDB"},
     .engineReason =
         "Galera replicates the rows of InnoDB tables alone; the other nodes would hold none",
     .needsPrimaryKey = true,
     .primaryKeyReason = "Galera applies a change to a table without a primary key on each node "
                         "by a scan of the whole table",
     .transactionLimit = "wsrep_max_ws_size",
     .defaultTransactionBytes = size_t{128} << 20,
     .sessionGuard = "",
     .sessionGuardMessage = "",
     .oneTarget = false,
     .target = Target::kMariaDb},
    {.cluster = Cluster::kGroupReplication,
     .name = "group-replication",
     .server = "a Group Replication cluster",
     .engines = {"InnoDB"},
     .engineReason = "Group Replication refuses changes to tables of other engines than InnoDB",
     .needsPrimaryKey = true,
     .primaryKeyReason = "Group Replication refuses changes to a table without a primary key",
     .transactionLimit = "group_replication_transaction_size_limit",
     .defaultTransactionBytes = size_t{64} << 20,
     .sessionGuard = "@@SESSION.SQL_LOG_BIN = 1",
     .sessionGuardMessage = "Group Replication replicates only what the binary log holds: load "
                            "with it on (myloader -e)",
     .oneTarget = true,
     .target = Target::kMySql},
};

}  // namespace

const ClusterInfo& InfoOf(Cluster cluster) {
  return kClusters[static_cast<int>(cluster)];
}

bool ClusterNamed(std::string_view name, Cluster& cluster) {
  for (const auto& row : kClusters) {
    if (row.cluster != Cluster::kNone && EqualsNoCaseUtf8(row.name, name)) {
      cluster = row.cluster;
      return true;
    }
  }
  return false;
}

std::string KnownClusters() {
  std::string names;
  for (const auto& row : kClusters) {
    if (row.cluster != Cluster::kNone) names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names;
}

bool Replicates(const ClusterInfo& cluster, std::string_view engine) {
  if (cluster.engines.empty()) return true;
  for (std::string_view name : cluster.engines) {
    if (EqualsNoCaseUtf8(name, engine)) return true;
  }
  return false;
}

size_t TransactionBytes(Cluster cluster, size_t given) {
  return given > 0 ? given : InfoOf(cluster).defaultTransactionBytes;
}

}  // namespace zvdump
