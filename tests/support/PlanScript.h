// A script written straight from a plan, in the forms the driver library
// writes (column lines, key and constraint clauses, value literals), so the
// server can judge the plan's choices before the library drives it.
#pragma once

#include <string>
#include <vector>

#include "support/StatsBuilder.h"
#include "zvdump/plan/Plan.h"

namespace zvtest {

// The literal of one stored value in a column of `kind`, in the form the
// host's value rules pick (NULL, number, quoted text or hexadecimal bytes).
std::string Literal(const StoredValue& value, zvdump::ValueKind kind);

// DROP TABLE IF EXISTS and CREATE TABLE for `table`.
std::string CreateTableScript(const zvdump::TablePlan& table, const zvdump::DatabasePlan& plan);

// The rows in one transaction, one INSERT each.
std::string InsertScript(const zvdump::TablePlan& table,
                         const std::vector<std::vector<StoredValue>>& rows);

// The header for `target`, then `body`, then the footer and the completed mark.
std::string FramedScript(const std::string& body, zvdump::Target target);

}  // namespace zvtest
