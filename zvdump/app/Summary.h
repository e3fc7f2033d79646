// The summary of a conversion as the user and scripts read it: one line per
// notice, notices of one kind grouped into one line, the totals, and the
// whole of it as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/run/Options.h"
#include "zvdump/run/RunTotals.h"

namespace zvdump {

// "warning: table 'orders', column 'total': the text", made printable (a
// view, trigger or virtual table is called so).
std::string NoticeLine(const Notice& notice);

// The totals, then the notes and warnings: notices of one kind share a line
// (NoticeLines), or each has its own with `verbose`. A `dryRun` tells what
// would be converted, and that nothing was written.
std::string SummaryText(const RunTotals& totals, const std::vector<Notice>& notices,
                        bool verbose = false, bool dryRun = false);

// How to load the script `options` wrote when it names no database, as a
// line ("Load it with: mariadb NAME < 'OUT.sql'"); empty otherwise.
std::string LoadHint(const ConvertOptions& options);

// "512 B", "12.3 KiB", "4.0 MiB".
std::string ByteText(int64_t bytes);

// What a notice is about, for grouping and for scripts: "rename", "type",
// "key", "default", "value", "not converted", "other".
std::string NoticeKind(const Notice& notice);

// The notes and warnings, one line each when `verbose`; otherwise notices
// that differ only in names and numbers share one line with their count and
// the first three places. Errors are left out.
std::string NoticeLines(const std::vector<Notice>& notices, bool verbose);

// The whole summary as one JSON object: whether it succeeded and why not,
// the totals, every table and every notice (errors included) with its
// level, kind, object, table and column.
std::string SummaryJson(bool ok, const std::string& error, const RunTotals& totals,
                        const std::vector<TableSummary>& tables, const std::vector<Notice>& errors,
                        const std::vector<Notice>& notices);

}  // namespace zvdump
