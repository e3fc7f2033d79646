// `zvdump verify` as the program runs it: the password read, the server
// reached and its target chosen, the conversion planned as `convert` plans
// it (or as --plan says), and the server's database compared with the
// source (Verifier.h). It reads the server and the source, never writes.
#pragma once

#include <string>
#include <vector>

#include "zvdump/load/LoadOptions.h"
#include "zvdump/plan/Plan.h"
#include "zvdump/run/Options.h"
#include "zvdump/run/Progress.h"

namespace zvdump {

struct VerifyOutcome {
  bool compared = false;  // the comparison was made; else `error` says why not
  bool differs = false;
  std::string error;
  std::vector<Notice> errors;  // what stopped the planning
  std::string text;            // the report, for the standard output
  std::string json;            // the same, for --report
};

// Compares `options.database` on the server `load` names with
// `options.source`.
VerifyOutcome VerifyAgainstServer(const ConvertOptions& options, LoadOptions load,
                                  Progress& progress);

}  // namespace zvdump
