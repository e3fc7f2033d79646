// zvdump verify's command line: what it takes, what it refuses, and a
// server that cannot be reached told in one line; without a server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/SqliteFixture.h"
#include "zvdump/app/OptionParser.h"
#include "zvdump/app/Program.h"

namespace zvdump {
namespace {

using Action = ParsedCommandLine::Action;

// Puts a source and --database ahead of `extra`, the two things the refusals below show verify
// cannot do without, so that a case built here is judged on its extra options alone. Verify({})
// gives "verify a.db --database shop".
std::vector<std::string> Verify(std::vector<std::string> extra) {
  std::vector<std::string> arguments = {"verify", "a.db", "--database", "shop"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

TEST(VerifyCommandLineTest, TakesTheConnectionThePlanAndTheReport) {
  const ParsedCommandLine parsed =
      ParseCommandLine(Verify({"--socket", "/run/s.sock", "-u", "ann", "--password-file", "pw",
                               "--plan", "p.json", "--report", "r.json", "--target", "mysql",
                               "--tables", "x,y", "--lower-case", "--threads", "3"}));
  ASSERT_EQ(parsed.action, Action::kVerify) << parsed.error;
  EXPECT_EQ(parsed.options.source, "a.db");
  EXPECT_EQ(parsed.options.database, "shop");
  EXPECT_EQ(parsed.options.planFile, "p.json");
  EXPECT_EQ(parsed.options.report, "r.json");
  EXPECT_EQ(parsed.options.target, Target::kMySql);
  EXPECT_TRUE(parsed.options.lowerCase);
  EXPECT_EQ(parsed.options.tables, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(parsed.load.socket, "/run/s.sock");
  EXPECT_EQ(parsed.load.user, "ann");
  EXPECT_EQ(parsed.load.passwordFile, "pw");
  // A separate flag, because options.target by itself cannot tell a target that was asked for from
  // one that was merely left at its default.
  EXPECT_TRUE(parsed.load.targetGiven);
  EXPECT_EQ(parsed.load.threads, 3u);
  // Without --target the server's version chooses it.
  EXPECT_FALSE(ParseCommandLine(Verify({})).load.targetGiven);
}

TEST(VerifyCommandLineTest, RefusesWhatWouldWriteOrChange) {
  static const struct {
    // The first two rows are spelled out because they lack the very arguments that Verify() puts
    // in.
    std::vector<std::string> arguments;
    const char* error;
  } kCases[] = {
      {{"verify", "a.db"}, "verify needs --database NAME"},
      {{"verify", "--database", "shop"}, "no source database given"},
      {{"verify", "a.db", "b.db", "--database", "shop"}, "unexpected argument 'b.db'"},
      {Verify({"-o", "out.sql"}), "verify writes no script (-o)"},
      {Verify({"--dir", "out"}), "verify writes no dump directory (--dir)"},
      {Verify({"--replace"}), "verify changes nothing (--replace)"},
      {Verify({"--drop-database"}), "verify changes nothing (--drop-database)"},
      {Verify({"--compress", "gzip"}), "verify writes no script to compress"},
      {Verify({"--no-data"}), "verify compares the rows too (--no-data)"},
      {Verify({"--password=x", "--password-file", "pw"}),
       "--password and --password-file exclude each other"},
      {Verify({"--ssl-mode", "VERIFY_CA"}), "need --ssl-ca or --ssl-capath"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.error);
    const ParsedCommandLine parsed = ParseCommandLine(row.arguments);
    EXPECT_EQ(parsed.action, Action::kError);
    // A refused command line exits with 2, which keeps it apart from the 1 of a run that started
    // and failed, as in AnUnreachableServerIsOneLine.
    EXPECT_EQ(parsed.ExitCode(), 2);
    // A fragment is enough, so the message may say more around it; the --ssl-mode row gives just
    // the tail of its sentence.
    EXPECT_NE(parsed.error.find(row.error), std::string::npos) << parsed.error;
  }
}

TEST(VerifyCommandLineTest, HelpNamesTheCommandAndItsExitCodes) {
  EXPECT_EQ(ParseCommandLine({"verify", "--help"}).action, Action::kVerifyHelp);
  const std::string help = VerifyHelpText();
  EXPECT_NE(help.find("Usage: zvdump verify SOURCE.db --database NAME"), std::string::npos);
  EXPECT_NE(help.find("Exit codes: 0 the database holds what the source does"), std::string::npos);
}

// A server that is not there: one line, exit 1, nothing printed as a report.
TEST(VerifyCommandLineTest, AnUnreachableServerIsOneLine) {
  zvtest::SqliteFixture db;
  db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY);");
  db.Close();
  // A path in the fixture's own directory where no server listens, so the connection fails at once
  // and in the same way on any machine.
  const std::string socket = db.Dir().File("no-server.sock");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  const int code = RunProgram(
      {"verify", db.Path(), "--database", "shop", "--socket", socket, "--no-defaults", "-q"}, out,
      err);
  EXPECT_EQ(code, 1);
  // Reads a stream back from its start, since writing left its position at the end, then closes
  // it. Each stream can therefore be passed here just once.
  const auto text = [](std::FILE* file) {
    std::rewind(file);
    std::string all;
    // `c` stays an int until it is stored, so that a byte 0xff is not taken for EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
      all.push_back(static_cast<char>(c));
    std::fclose(file);
    return all;
  };
  EXPECT_EQ(text(out), "");
  const std::string error = text(err);
  // rfind with position 0 can match at the very start alone, which makes this a test of the
  // prefix; 2002 is the client library's number for a local socket it cannot connect to.
  EXPECT_EQ(error.rfind("zvdump: cannot connect to the server: error 2002", 0), 0u) << error;
  // One newline in all: a second line, even a helpful one, fails the test.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

}  // namespace
}  // namespace zvdump
