// Running a program of the build (zvdump, the mariadb client, a sample
// writer) with its output collected, without a shell in between.
#pragma once

#include <string>
#include <vector>

namespace zvtest {

struct ProgramResult {
  int exitCode = -1;   // -1 when it could not start or did not exit normally
  std::string output;  // standard output and error, interleaved as written
};

// zvdump writes the time into its scripts' header and last line; in the
// tests every run gives this one (SOURCE_DATE_EPOCH, unless a test chose
// another), so that the scripts of two runs compare byte for byte.
inline constexpr char kScriptEpoch[] = "1767225600";
inline constexpr char kScriptTime[] = "2026-01-01 00:00:00 UTC";
void FixScriptTime();

// Runs `argv[0]` (searched on PATH when it has no slash) with the rest as its
// arguments; standard input comes from `inputFile`, or /dev/null when empty.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& inputFile = "");

}  // namespace zvtest
