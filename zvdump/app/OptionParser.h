// The command line of zvdump read into the options every stage shares:
// `zvdump convert SOURCE.db -o OUT.sql [options]`, `zvdump plan ...`.
#pragma once

#include <string>
#include <vector>

#include "zvdump/load/LoadOptions.h"
#include "zvdump/run/Options.h"

namespace zvdump {

struct ParsedCommandLine {
  enum class Action { kConvert, kHelp, kVersion, kError, kLoad, kLoadHelp, kVerify, kVerifyHelp };
  Action action = Action::kError;
  ConvertOptions options;  // for kConvert, kLoad and kVerify
  LoadOptions load;        // for kLoad and kVerify
  std::string error;       // for kError: one line, without the program name

  // 0 for help and version, 2 for a command-line error; kConvert is run.
  int ExitCode() const { return action == Action::kError ? 2 : 0; }
};

// Reads `arguments` (without the program name): `convert SOURCE... -o OUT`,
// `plan SOURCE -o PLAN.json` or `load SOURCE --database NAME`. Options may stand before or
// after the command and the source; "--" ends the options; valued options
// take "--name value" or "--name=value" ("-o FILE", "-oFILE"); --tables and
// --exclude take comma-separated names and may be repeated.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The help texts, made from the option table (HelpText.cpp).
// The text of --help.
std::string HelpText();
// The text of `zvdump load --help`.
std::string LoadHelpText();
// The text of `zvdump verify --help`.
std::string VerifyHelpText();

// Overwrites the values of --password=VALUE and -pVALUE in the process's own
// arguments, so that no process listing shows them (after they were copied
// for ParseCommandLine).
void HidePasswordArguments(int argc, char** argv);

}  // namespace zvdump
