// What a cluster refuses of a plan, found before anything is written: tables
// of an engine the cluster does not replicate, tables without the primary key
// it needs, and a target that does not run the cluster.
#pragma once

#include <string>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/run/Cluster.h"

namespace zvdump {

// With --add-primary-key: gives every table of `plan` without a primary key
// an added key column (TablePlan::addedKey) named zv_row_id, or with a
// number after it where the table has a column of that name (ignoring case);
// a note for each names it.
std::vector<Notice> AddPrimaryKeys(DatabasePlan& plan);

// Error notices for what `cluster` refuses in `plan` (none for no cluster):
// one for a target that does not run it, one per table whose engine
// (`engines[t]`, the plan's engine when empty or missing) it does not
// replicate, with the reason, and one naming every table without a primary
// key (planned or added) when the cluster needs one.
std::vector<Notice> CheckForCluster(const DatabasePlan& plan, Cluster cluster,
                                    const std::vector<std::string>& engines);

}  // namespace zvdump
