// The judge of a conversion: a SQLite table read cell by cell with the
// storage class of each cell, the table the script made in the server, and
// the comparison of the two, which names every cell that came back changed.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"

namespace zvtest {

// Runs the zvdump program of the build with `arguments`.
ProgramResult RunZvdump(const std::vector<std::string>& arguments);

// One table to compare. Rows are matched by `key`, a column holding distinct
// integers in both; columns are matched by position, and the server's column
// names must be `targetColumns` exactly (the source's names when empty).
struct TableCheck {
  std::string source;
  std::string key;
  std::string target = {};  // the source's name when empty
  std::vector<std::string> targetColumns = {};
};

// Reads `table` of the SQLite file at `path` ordered by `key`: the column
// names and every row. Fails the test when the table cannot be read.
struct SourceTable {
  std::vector<std::string> columns;
  std::vector<std::vector<SqliteValue>> rows;
};
SourceTable ReadSourceTable(const std::string& path, const std::string& table,
                            const std::string& key);

// Every difference between the source table and the table `check` names in
// `database` of the server, one line each (at most a few, then a count);
// empty when every cell came back unchanged. Blobs must come back byte for
// byte; text too, once the server's column gives it in UTF-8 (so a latin1
// column must hold the same characters, not the same bytes); integers by
// value (in a text column, as their decimal text); reals bit for bit (a
// DOUBLE column turns negative zero into zero, so only there zero stands for
// it); NaN and infinities as NULL. A line names the table, column and key
// and quotes the row's INSERT statement from `script`.
std::vector<std::string> CompareTable(const MariaDbClient& client, const std::string& sqlitePath,
                                      const std::string& database, const TableCheck& check,
                                      std::string_view script);

// The script at `path` loaded (into `database` when given) with nothing said
// but the notes of DROP ... IF EXISTS; a failure lists what the server said
// and quotes the line it refused.
testing::AssertionResult LoadsSilently(const MariaDbClient& client, const std::string& path,
                                       const std::string& database = "");

// The bytes of hexadecimal digits (as HEX() gives them), or nothing.
std::optional<std::string> Unhex(std::string_view hex);

// The lines joined, for a failure message.
std::string JoinLines(const std::vector<std::string>& lines);

// `count` lines of `script` from line `first` (1-based), for quoting a
// statement the server refused ("ERROR ... at line N" names its first line).
std::string ScriptLines(std::string_view script, size_t first, size_t count);

}  // namespace zvtest
