// The summary of a conversion as the user and scripts read it: notices of
// one kind grouped into one line, and the whole of it as JSON.
#pragma once

#include <string>
#include <vector>

#include "zvdump/app/Report.h"
#include "zvdump/plan/Plan.h"

namespace zvdump {

// What a notice is about, for grouping and for scripts: "rename", "type",
// "key", "default", "value", "not converted", "other".
std::string NoticeKind(const Notice& notice);

// The notes and warnings, one line each when `verbose`; otherwise notices
// that differ only in names and numbers share one line with their count and
// the first three places. Errors are left out.
std::string NoticeLines(const std::vector<Notice>& notices, bool verbose);

// One table of the summary.
struct TableSummary {
  std::string name;    // in the script
  std::string source;  // in the SQLite file
  int64_t rows = 0;
};

// The whole summary as one JSON object: whether it succeeded and why not,
// the totals, every table and every notice (errors included) with its
// level, kind, object, table and column.
std::string SummaryJson(bool ok, const std::string& error, const RunTotals& totals,
                        const std::vector<TableSummary>& tables, const std::vector<Notice>& errors,
                        const std::vector<Notice>& notices);

}  // namespace zvdump
