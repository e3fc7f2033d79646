// SQLite's NOCASE and RTRIM as MySQL collations, and the primary and unique
// keys whose stored values would meet in MySQL.
#pragma once

#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/plan/SchemaPlanner.h"

namespace zvdump {

// SQLite's NOCASE and RTRIM as MySQL collations, where MySQL keeps apart the
// stored keys that SQLite keeps apart; then every primary and unique key
// whose values could meet in MySQL (values of different storage classes in
// one string column, or folded text) is checked against the rows, and one
// that would refuse its own rows becomes a plain index.
// The stored rows are asked through `options.keyCollides` (null: the key is
// taken to collide). Notices go to `notices`.
void PlanCollationsAndKeys(TablePlan& table, const PlanOptions& options,
                           std::vector<Notice>& notices);

}  // namespace zvdump
