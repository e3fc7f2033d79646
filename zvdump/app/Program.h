// The zvdump program: its command line, what it prints and its exit codes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zvdump {

// Runs zvdump with `arguments` (without the program name): help, version and
// the summary go to `out`; errors, and the progress on a terminal, to `err`.
// Returns the exit code: 0 done, 1 the conversion failed, 2 a wrong command
// line.
int RunProgram(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// Loads the driver library's string table from the resource file next to the
// loaded library, or else the table compiled into it (ZVMySQLDumpInit with an
// empty path). Returns 1 when a table is loaded.
int InitDriverLibrary();

}  // namespace zvdump
