// What a conversion did, counted by the stages that write and shown by the
// summary.
#pragma once

#include <cstdint>
#include <string>

namespace zvdump {

struct RunTotals {
  int tables = 0;
  int views = 0;
  int64_t rows = 0;
  int64_t bytes = 0;  // of the script
  double seconds = 0;
  int64_t nulledValues = 0;  // NaN and infinities written as NULL
};

// One table the conversion wrote.
struct TableSummary {
  std::string name;    // in the script
  std::string source;  // in the SQLite file
  int64_t rows = 0;
};

}  // namespace zvdump
