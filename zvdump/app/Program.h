// The zvdump program: its command line, what it prints and its exit codes.
//
// README: app/ is the outermost stage. It takes the words of the command
// line, reads them into the options every stage shares (OptionParser.h),
// loads the driver library's strings, and hands the options to one
// conversion (write/Converter.h), to several sources in one script
// (MultiConvert.h), or to a load into a server (load/LoadCommand.h). It gives the user what they
// read: one line per error, the summary with its notices grouped (Summary.h), the JSON report, and
// the exit code. It never plans or writes SQL itself, and no other stage includes it: the stages
// report through run/ (notices, totals, progress), and only this stage turns that into text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zvdump {

// Runs zvdump with `arguments` (without the program name): help, version and
// the summary go to `out`; errors, and the progress on a terminal, to `err`.
// Returns the exit code: 0 done, 1 the conversion failed, 2 a wrong command
// line, 128 plus the signal's number for a load a signal stopped.
int RunProgram(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// Loads the driver library's string table from the resource file next to the
// loaded library, or else the table compiled into it (ZVMySQLDumpInit with an
// empty path). Returns 1 when a table is loaded.
int InitDriverLibrary();

}  // namespace zvdump
