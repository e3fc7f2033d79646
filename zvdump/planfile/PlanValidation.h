// What an edited plan must still satisfy before anything is written: names
// MySQL and the driver take, distinct where MySQL wants them distinct, keys
// MySQL can build over the edited types, foreign keys between columns of
// types MySQL pairs, and rows within MySQL's size.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zvdump/plan/Plan.h"

namespace zvdump {

struct EditedTable {
  const TablePlan* table = nullptr;  // not owned
  CharsetInfo charset;
  EngineInfo engine;
};

// Error notices, naming table, column and key, for every fault of `tables`
// (the characters the driver refuses in names are left to its own check).
std::vector<Notice> ValidateEditedPlan(const std::vector<EditedTable>& tables,
                                       const std::function<bool(std::string_view)>& fitsScript);

}  // namespace zvdump
