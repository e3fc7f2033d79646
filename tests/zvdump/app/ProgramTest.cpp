// The program as a user meets it: exit codes, one-line messages, help and
// version, in the process and through the built executable.
#include "zvdump/app/Program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "support/ZVFileSizeLimit.h"
#include "support/ZvdumpRun.h"
#include "zvdump/app/OptionParser.h"

namespace zvdump {
namespace {

// The code starts at -1, which no test here expects, so a run whose result was never filled in
// cannot pass for a finished one.
struct Ran {
  int code = -1;
  std::string out;
  std::string err;
};

// Takes over the stream: it is closed here, which also deletes a file made by tmpfile, so the
// caller must not touch it afterwards.
std::string ReadBack(std::FILE* stream) {
  std::string text;
  // The stream was last written to. C requires a repositioning call before it may be read, and
  // this one also goes back to the first byte.
  std::rewind(stream);
  char buffer[4096];
  // Appends by count, not as a C string, so a NUL in the output is kept. 5000 bytes arrive as 4096
  // and then 904, and the next read gives 0 and ends the loop.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) text.append(buffer, n);
  std::fclose(stream);
  return text;
}

// Calls RunProgram inside the test process, with the arguments that would follow the program's
// name. Two separate temporary files let a test tell which stream a message went to.
Ran RunZvdump(const std::vector<std::string>& arguments) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Ran ran;
  ran.code = RunProgram(arguments, out, err);
  ran.out = ReadBack(out);
  ran.err = ReadBack(err);
  return ran;
}

class CommandLineTest : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running. The database is closed before any test
  // converts it, so the fixture's own connection plays no part in the run.
  void SetUp() override {
    ASSERT_TRUE(
        m_db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT);"
                     "INSERT INTO t VALUES (1, 'one'), (2, 'two');"));
    m_db.Close();
  }

  std::string File(const std::string& name) const { return m_db.Dir().File(name); }

  zvtest::SqliteFixture m_db;
};

// Failures met while opening files exit with 1, and mistakes in the command line exit with 2 and
// point to --help. The whole error text is compared, so a second line or a changed cause fails the
// row.
TEST_F(CommandLineTest, BadInputGivesOneLineAndNoScript) {
  const std::string out = File("out.sql");
  ASSERT_TRUE(zvtest::WriteFileBytes(File("text.db"), "no database at all\n"));
  static const struct {
    const char* label;
    std::vector<std::string> arguments;
    int code;
    std::string err;
  } kRows[] = {
      {"missing source",
       {"convert", File("missing.db"), "-o", out},
       1,
       "zvdump: cannot open '" + File("missing.db") + "': No such file or directory\n"},
      {"not SQLite",
       {"convert", File("text.db"), "-o", out},
       1,
       "zvdump: '" + File("text.db") + "' is not a SQLite database\n"},
      {"unwritable output",
       {"convert", m_db.Path(), "-o", File("no/such/folder/out.sql")},
       1,
       "zvdump: cannot write '" + File("no/such/folder/out.sql") +
           "': No such file or directory\n"},
      {"output is a folder",
       {"convert", m_db.Path(), "-o", m_db.Dir().Path()},
       1,
       "zvdump: cannot replace '" + m_db.Dir().Path() + "' by the script: Is a directory\n"},
      {"unknown option",
       {"convert", m_db.Path(), "-o", out, "--fast"},
       2,
       "zvdump: unknown option '--fast' (see zvdump --help)\n"},
      {"no output",
       {"convert", m_db.Path()},
       2,
       "zvdump: no output given (-o OUT.sql or --dir OUT) (see zvdump --help)\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    const Ran ran = RunZvdump(row.arguments);
    EXPECT_EQ(ran.code, row.code);
    EXPECT_EQ(ran.err, row.err);
    EXPECT_EQ(ran.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
    // The partial file is named after the output plus ".partial". For the row whose output is the
    // folder itself, it would lie beside that folder and not in it.
    EXPECT_FALSE(std::filesystem::exists(m_db.Dir().Path() + ".partial"));
  }
}

// The junk spares the start of the file, so the database still opens and its table is found. The
// damage shows only once rows are being read, which is why the message can name a row.
TEST_F(CommandLineTest, ACorruptDatabaseIsNamedWithItsTable) {
  zvtest::SqliteFixture big("big.db");
  ASSERT_TRUE(
      big.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "INSERT INTO t SELECT i, printf('%0200d', i) FROM n;"));
  big.Close();
  {
    // Pages in the middle of the table overwritten with junk.
    std::fstream file(big.Path(), std::ios::in | std::ios::out | std::ios::binary);
    // Opening for reading as well as writing keeps the file from being truncated. The offset is
    // 1,638,400 bytes, while the text alone takes 20000 * 200 = 4,000,000, so the eight junk
    // blocks of 4096 bytes fall among the rows.
    file.seekp(400 * 4096);
    const std::string junk(8 * 4096, '\xa5');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  const std::string out = big.Dir().File("out.sql");
  const Ran ran = RunZvdump({"convert", big.Path(), "-o", out});
  EXPECT_EQ(ran.code, 1);
  // Only the start is compared, because the row at which reading fails depends on how SQLite laid
  // out the pages.
  EXPECT_TRUE(ran.err.starts_with("zvdump: table 't', row ")) << ran.err;
  EXPECT_NE(ran.err.find("malformed"), std::string::npos) << ran.err;
  EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(out + ".partial"));
}

// The disk fills in the middle of the rows, with the script's writes
// buffered: exit 1 naming the cause, the old script as it was, no partial file.
TEST_F(CommandLineTest, AFullDiskMidConversionLeavesTheOldScript) {
  zvtest::SqliteFixture big("big.db");
  ASSERT_TRUE(
      big.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "INSERT INTO t SELECT i, printf('%0200d', i) FROM n;"));
  big.Close();
  const std::string out = big.Dir().File("out.sql");
  // The failure must be reported alike with large statements and with the extended ones switched
  // off.
  for (const char* form : {"--statement-bytes=1M", "--skip-extended-insert"}) {
    SCOPED_TRACE(form);
    {
      // Written anew for each form, and closed by the end of the block so that the text is in the
      // file before the run starts.
      std::ofstream old(out, std::ios::binary | std::ios::trunc);
      old << "the previous script\n";
    }
    // Declared outside the next block so that the result outlives the size limit, which covers the
    // run alone and not the checks after it.
    Ran ran;
    {
      // 1,048,576 bytes stand in for the full disk. The rows hold at least 4,000,000 bytes of
      // text, so the limit is hit well before the last one.
      const zvtest::FileSizeLimit limit(1 << 20);
      ran = RunZvdump({"convert", big.Path(), "-o", out, form, "--quiet"});
    }
    EXPECT_EQ(ran.code, 1);
    EXPECT_TRUE(ran.err.starts_with("zvdump: table 't', row ")) << ran.err;
    EXPECT_NE(ran.err.find("The disk is full"), std::string::npos) << ran.err;
    std::ifstream kept(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the previous script\n");
    EXPECT_FALSE(std::filesystem::exists(out + ".partial"));
  }
}

// The second run writes over the script of the first, so it also shows that an existing output is
// replaced without complaint. Size and time follow the checked prefix and are left out because
// they vary.
TEST_F(CommandLineTest, ASummaryUnlessQuiet) {
  const std::string out = File("out.sql");
  Ran ran = RunZvdump({"convert", m_db.Path(), "-o", out});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_TRUE(ran.out.starts_with("Converted 1 table, 2 rows, ")) << ran.out;
  EXPECT_EQ(ran.err, "");  // no progress: not a terminal
  EXPECT_TRUE(std::filesystem::exists(out));

  ran = RunZvdump({"convert", m_db.Path(), "-o", out, "--quiet"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "");
}

// All three runs use --quiet, which must not suppress the report or an error about it.
TEST_F(CommandLineTest, TheReportIsWrittenWhetherTheConversionSucceedsOrNot) {
  const std::string report = File("summary.json");
  Ran ran =
      RunZvdump({"convert", m_db.Path(), "-o", File("out.sql"), "--quiet", "--report", report});
  EXPECT_EQ(ran.code, 0) << ran.err;
  std::string json = zvtest::ReadFileBytes(report);
  EXPECT_NE(json.find("\"ok\": true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"rows\": 2"), std::string::npos) << json;
  EXPECT_NE(json.find("\"source\": \"t\""), std::string::npos) << json;

  // The same report path is used again, so "ok": false also proves that the earlier report was
  // replaced. The table that does not exist is what makes this run fail.
  ran = RunZvdump({"convert", m_db.Path(), "-o", File("out.sql"), "--quiet", "--tables", "ghost",
                   "--report", report});
  EXPECT_EQ(ran.code, 1);
  json = zvtest::ReadFileBytes(report);
  EXPECT_NE(json.find("\"ok\": false"), std::string::npos) << json;
  EXPECT_NE(json.find("\"table\": \"ghost\""), std::string::npos) << json;

  // The same conversion succeeded above, so the exit code 1 comes from the report alone.
  ran = RunZvdump({"convert", m_db.Path(), "-o", File("out.sql"), "--quiet", "--report",
                   File("no/such/folder/summary.json")});
  EXPECT_EQ(ran.code, 1);
  EXPECT_NE(ran.err.find("cannot write the report"), std::string::npos) << ran.err;
}

TEST_F(CommandLineTest, HelpAndVersion) {
  Ran ran = RunZvdump({"--help"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.out, HelpText());
  ran = RunZvdump({"--version"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.out, "zvdump 1.6\ndriver library: Zorvane. MySQL dump library 1.6 (UniCode).\n");
}

#ifdef ZV_ZVDUMP_PATH
// The executable finds the library and its resource file from where it lies.
TEST_F(CommandLineTest, TheProgramRunsFromTheBuild) {
  // Here the first argument is the executable itself. The output of a ProgramResult holds error
  // messages as well as normal output, as the next run shows.
  zvtest::ProgramResult result = zvtest::RunProgram({ZV_ZVDUMP_PATH, "--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "zvdump 1.6\ndriver library: Zorvane. MySQL dump library 1.6 (UniCode).\n");

  // No output is given either, yet the unknown option is the mistake that gets reported.
  result = zvtest::RunProgram({ZV_ZVDUMP_PATH, "convert", m_db.Path(), "--bogus"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.output, "zvdump: unknown option '--bogus' (see zvdump --help)\n");

  const std::string out = File("out.sql");
  result = zvtest::RunProgram({ZV_ZVDUMP_PATH, "convert", m_db.Path(), "-o", out, "--quiet"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(zvtest::EndsCompleted(zvtest::ReadFileBytes(out)));
}
#endif

}  // namespace
}  // namespace zvdump
