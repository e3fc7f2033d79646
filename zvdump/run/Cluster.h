// The cluster a conversion loads into, and what each one refuses: one table
// of facts chosen by --cluster (or found on the server by `zvdump load`), so
// that the planner, the row writer and the load ask it instead of deciding
// by themselves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zvdump/run/Target.h"

namespace zvdump {

// --cluster: none (the default), MariaDB Galera, or MySQL Group Replication.
enum class Cluster { kNone, kGalera, kGroupReplication };

struct ClusterInfo {
  Cluster cluster;
  std::string_view name;    // as --cluster names it: "galera", "group-replication"
  std::string_view server;  // for messages: "a Galera cluster"
  // The engines whose tables the cluster replicates, by the server's names;
  // empty for no cluster (any engine).
  std::vector<std::string_view> engines;
  // Why another engine is refused, after "the engine X is refused: ".
  std::string_view engineReason;
  // Whether every table needs a primary key, and why.
  bool needsPrimaryKey;
  std::string_view primaryKeyReason;
  // The server variable that bounds one transaction's size, and the bytes of
  // rows zvdump commits in one transaction by default: well below the
  // limit's default, since the cluster counts what it replicates, not the
  // script's text. 0: no limit (one transaction a table or chunk).
  std::string_view transactionLimit;
  size_t defaultTransactionBytes;
  // A condition true in a session whose writes the cluster replicates, and
  // the message of a load that stops at its guard; empty: any session.
  std::string_view sessionGuard;
  std::string_view sessionGuardMessage;
  // The only target that runs this cluster (Group Replication is MySQL's);
  // none when both do.
  bool oneTarget;
  Target target;
};

// The facts of `cluster`.
const ClusterInfo& InfoOf(Cluster cluster);

// The cluster `name` names (case-insensitive); false when none.
bool ClusterNamed(std::string_view name, Cluster& cluster);

// "galera, group-replication", for a message.
std::string KnownClusters();

// Whether `cluster` replicates the tables of engine `engine` (case-insensitive).
bool Replicates(const ClusterInfo& cluster, std::string_view engine);

// The bytes of rows committed in one transaction: `given` (--transaction-bytes)
// when set, else the cluster's default; 0 for no limit.
size_t TransactionBytes(Cluster cluster, size_t given);

}  // namespace zvdump
