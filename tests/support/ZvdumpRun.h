// Running the built zvdump in the background (for signals and writers beside
// it), and what its tests look at afterwards: the folder's names and whether
// a script is whole.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/SqliteFixture.h"

namespace zvtest {

// Starts `argv` with `environment` added ("NAME=value"), standard input from
// /dev/null, standard output and error into `outputFile`; -1 when it cannot
// start.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outputFile,
                   const std::vector<std::string>& environment = {});
// The exit code of `pid`, -1 when it did not exit normally.
int WaitProgram(pid_t pid);

// The names in `folder`, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

// Whether `script` ends as a conversion that completed leaves it: its last
// line "-- Conversion completed on" the time it completed.
bool EndsCompleted(const std::string& script);
// And starts with the header.
bool IsWholeScript(const std::string& script);

// Fills `db` with tables a (one row, v = 0), big (`rows` rows) and b (one row,
// v = 0), in that order, and closes it.
void MakeSandwichSource(SqliteFixture& db, int rows);

// The statements that make a small table of each name (taken as it is, and
// quoted), of four shapes in turn (rowid, WITHOUT ROWID, untyped with a
// BLOB column, REAL columns), with rowsOf(t) rows in the t-th: NULLs,
// numbers, texts holding quotes, backslashes and invalid UTF-8, and BLOBs.
std::string ManySmallTablesSql(const std::vector<std::string>& names,
                               const std::function<int(int)>& rowsOf);

}  // namespace zvtest
