// The cluster's refusals of a plan.
#include "zvdump/plan/ClusterPlanner.h"

#include <algorithm>

#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// Gives keyless tables an added key on request, and collects what a cluster would refuse in the
// plan. A table counts as keyed when it has a primary index or an added key, and both entry points
// rely on that one test. AddPrimaryKeys changes the plan, so it has to run before CheckForCluster
// for its keys to count. CheckForCluster changes nothing and gathers its errors instead of
// stopping at the first.
bool HasPrimaryKey(const TablePlan& table) {
  return !table.addedKey.empty() ||
         std::any_of(table.indexes.begin(), table.indexes.end(),
                     [](const IndexPlan& index) { return index.primary; });
}

}  // namespace

std::vector<Notice> AddPrimaryKeys(DatabasePlan& plan) {
  std::vector<Notice> notes;
  for (TablePlan& table : plan.tables) {
    if (HasPrimaryKey(table)) continue;
    std::string name = "zv_row_id";
    // Tries names until no column has one: a table with zv_row_id and ZV_ROW_ID_2 gets
    // zv_row_id_3.
    for (int n = 2;
         std::any_of(table.columns.begin(), table.columns.end(),
                     [&](const ColumnPlan& column) { return EqualsNoCaseUtf8(column.name, name); });
         ++n) {
      name = "zv_row_id_" + std::to_string(n);
    }
    // Only the name is recorded and `columns` stays as it was. From here HasPrimaryKey is true for
    // the table, so a second call adds nothing.
    table.addedKey = name;
    notes.push_back(
        MakeNotice(Notice::Level::kNote, table.name, name,
                   "added as the table's primary key, since it has none: an "
                   "invisible AUTO_INCREMENT column the server numbers as rows arrive"));
  }
  return notes;
}

std::vector<Notice> CheckForCluster(const DatabasePlan& plan, Cluster cluster,
                                    const std::vector<std::string>& engines) {
  std::vector<Notice> errors;
  const ClusterInfo& info = InfoOf(cluster);
  if (cluster == Cluster::kNone) return errors;
  const auto error = [&](std::string table, std::string text) {
    errors.push_back(MakeNotice(Notice::Level::kError, std::move(table), "", std::move(text)));
  };
  if (info.oneTarget && plan.target != info.target) {
    error("", std::string(info.server) + " runs on " + std::string(InfoOf(info.target).server) +
                  ": convert with --target " + std::string(InfoOf(info.target).name));
  }
  std::string unkeyed;
  size_t unkeyedCount = 0;
  for (size_t t = 0; t < plan.tables.size(); ++t) {
    const TablePlan& table = plan.tables[t];
    // `engines` runs parallel to plan.tables but may be shorter, hence the bounds test before the
    // lookup.
    const std::string& engine =
        t < engines.size() && !engines[t].empty() ? engines[t] : plan.engine.name;
    if (!Replicates(info, engine)) {
      error(table.name, "the engine " + engine + " is refused for " + std::string(info.server) +
                            ": " + std::string(info.engineReason));
    }
    // Keyless tables are only gathered here, so that many of them make one error after the loop
    // and not one each.
    if (!HasPrimaryKey(table) && info.needsPrimaryKey) {
      unkeyed += (unkeyed.empty() ? "" : ", ") + table.name;
      ++unkeyedCount;
    }
  }
  if (unkeyedCount > 0) {
    error("", std::to_string(unkeyedCount) + (unkeyedCount == 1 ? " table has" : " tables have") +
                  " no primary key, which " + std::string(info.server) + " needs (" +
                  std::string(info.primaryKeyReason) + "): " + unkeyed +
                  "; give each one in the source, or convert with --add-primary-key");
  }
  return errors;
}

}  // namespace zvdump
