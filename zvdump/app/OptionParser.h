// The command line of zvdump read into the options every stage shares:
// `zvdump convert SOURCE.db -o OUT.sql [options]`, `zvdump plan ...`.
#pragma once

#include <string>
#include <vector>

#include "zvdump/run/Options.h"

namespace zvdump {

struct ParsedCommandLine {
  enum class Action { kConvert, kHelp, kVersion, kError };
  Action action = Action::kError;
  ConvertOptions options;  // for kConvert
  std::string error;       // for kError: one line, without the program name

  // 0 for help and version, 2 for a command-line error; kConvert is run.
  int ExitCode() const { return action == Action::kError ? 2 : 0; }
};

// Reads `arguments` (without the program name): `convert SOURCE... -o OUT`
// or `plan SOURCE -o PLAN.json`. Options may stand before or
// after the command and the source; "--" ends the options; valued options
// take "--name value" or "--name=value" ("-o FILE", "-oFILE"); --tables and
// --exclude take comma-separated names and may be repeated.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string HelpText();

}  // namespace zvdump
