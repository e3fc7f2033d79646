// Several SQLite sources into one script: each source is converted as a part
// of its own (as --append continues a script), after the names of all of
// them were checked against each other, so that no part replaces another's
// table.
#pragma once

#include "zvdump/run/Options.h"
#include "zvdump/run/Progress.h"
#include "zvdump/write/Converter.h"

namespace zvdump {

// Converts every source of `options.sources` (one: as Convert does) into
// `options.output`. Tables and views whose names meet across sources (as
// MySQL compares them, once planned) are errors before anything is written.
// --tables and --exclude apply to every source that has the names, and a
// name no source has is an error. A new script is written beside the output
// and replaces it only when every part succeeded; with `append` every part
// continues the output in place. The totals and notices are those of all
// parts; a failure names the source.
ConversionResult ConvertAll(const ConvertOptions& options, Progress& progress);

}  // namespace zvdump
