// Compressed scripts: what zcat and zstdcat give of OUT.sql.gz, OUT.sql.zst
// and of a compressed standard output is the plain script, and piped into
// the client it loads to the same cells, on each server.
#include <gtest/gtest.h>

#include <fstream>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"

namespace zvtest {
namespace {

// Converts one SQLite table to a plain reference script, then again with compression asked for in
// three ways, and holds each result against that reference. A round first unpacks the output and
// compares the text, then pipes the same file into the client and compares the cells. The rounds
// share one database on the server, so it is dropped before each load.
constexpr char kDatabase[] = "zv_rt_compressed";

// The backslash before the closing quote is plain text to SQLite but an escape in a MySQL string.
// From x = 2148 on, n no longer fits 32 bits: 2148 * 1000003 is 2148006444.
const char kSchema[] = R"(
CREATE TABLE cells (id INTEGER PRIMARY KEY, t TEXT, r REAL, b BLOB, n INTEGER);
WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 3000)
INSERT INTO cells SELECT x, 'Zoë ' || x || ' ✓ tab	quote'' \', x * 0.1, randomblob(x % 64),
  CASE WHEN x % 7 = 0 THEN NULL ELSE x * 1000003 END FROM s;
)";

class CompressedRoundTripTest : public testing::TestWithParam<ServerCase> {};

INSTANTIATE_TEST_SUITE_P(Servers, CompressedRoundTripTest, testing::ValuesIn(kServers),
                         ServerCaseName);

TEST_P(CompressedRoundTripTest, DecompressedScriptsLoadToTheSameCells) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  SqliteFixture db;
  ASSERT_TRUE(db.Execute(kSchema));
  db.Close();
  const std::string plain = db.Dir().File("plain.sql");
  const ProgramResult plainRun = RunZvdump(WithTarget(
      {"convert", db.Path(), "-o", plain, "--quiet", "--database", kDatabase, "--drop-database"},
      GetParam()));
  ASSERT_EQ(plainRun.exitCode, 0) << plainRun.output;
  const std::string plainScript = ReadFileBytes(plain);

  static const struct {
    const char* label;
    const char* output;    // the -o argument; "-" writes to the standard output
    const char* compress;  // --compress, or empty
    const char* decompressor;
  } kRows[] = {
      {"by the name .gz", "out.sql.gz", "", "zcat"},
      {"by the name .zst", "out.sql.zst", "", "zstdcat"},
      {"the standard output", "-", "zstd", "zstdcat"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    const bool toStdout = std::string(row.output) == "-";
    const std::string output = toStdout ? db.Dir().File("stdout.zst") : db.Dir().File(row.output);
    std::vector<std::string> arguments = {
        "convert", db.Path(),    "-o",      toStdout ? "-" : output,
        "--quiet", "--database", kDatabase, "--drop-database"};
    if (*row.compress) arguments.insert(arguments.end(), {"--compress", row.compress});
    const ProgramResult run = RunZvdump(WithTarget(arguments, GetParam()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the decompressor opens the file.
    if (toStdout) std::ofstream(output, std::ios::binary) << run.output;

    const ProgramResult unpacked = RunProgram({row.decompressor, output});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    // The same script but for the file name in its header.
    const std::string& script = unpacked.output;
    // Without a newline, find gives npos, which is above any size; stopping here keeps the substr
    // calls below from throwing.
    ASSERT_LT(script.find('\n'), script.size());
    EXPECT_EQ(script.substr(script.find('\n')), plainScript.substr(plainScript.find('\n')))
        << "the decompressed script differs from the plain one";
    // Matching text alone would not show that anything was packed; a script written plain fails
    // this bound.
    EXPECT_LT(ReadFileBytes(output).size(), script.size() / 2);

    // As a user loads it: DECOMPRESSOR OUT | mariadb.
    ASSERT_EQ(client->Run(std::string("DROP DATABASE IF EXISTS ") + kDatabase + ";").exitCode, 0);
    // With pipefail, a decompressor that breaks off midway fails the run even if the client
    // accepts what it got. The second "bash" becomes $0, so the file is $1 and the socket $2, and
    // neither path needs escaping.
    const ProgramResult loaded = RunProgram(
        {"bash", "-c",
         "set -o pipefail; " + std::string(row.decompressor) +
             " \"$1\" | mariadb --no-defaults --user=root --socket=\"$2\" --batch --show-warnings",
         "bash", output, client->Socket()});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    EXPECT_TRUE(LoadComplaints(loaded.output).empty()) << loaded.output;
    const std::vector<std::string> differences =
        CompareTable(*client, db.Path(), kDatabase, TableCheck{"cells", "id"}, script);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }
}

}  // namespace
}  // namespace zvtest
