// zvdump load's command line, its password kept out of the process's
// arguments, and how a refused statement is told by its rows: without a
// server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zvdump/app/OptionParser.h"
#include "zvdump/load/ServerScript.h"
#include "zvdump/load/StatementSender.h"

namespace zvdump {
namespace {

using Action = ParsedCommandLine::Action;

// Every command line built here starts from one that is valid by itself, with extra put last, so a
// refusal in a test comes from the added words alone. The program's name is not among them: the
// parser is handed the words from "load" on.
std::vector<std::string> Load(std::vector<std::string> extra) {
  std::vector<std::string> arguments = {"load", "a.db", "--database", "shop"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

TEST(LoadCommandLineTest, ConnectionOptionsAreRead) {
  // Values are given in three ways: as the next word, after "=" in the same word, and behind a
  // short option. The password holds a space to show that the value is taken whole, and verify_ca
  // is in lower case to show that a mode's case does not matter.
  const ParsedCommandLine parsed = ParseCommandLine(Load({"--host",
                                                          "db.example",
                                                          "-P",
                                                          "3307",
                                                          "--socket=/run/s.sock",
                                                          "-u",
                                                          "ann",
                                                          "--password=se cret",
                                                          "--ssl-mode",
                                                          "verify_ca",
                                                          "--ssl-ca",
                                                          "ca.pem",
                                                          "--ssl-cert",
                                                          "c.pem",
                                                          "--ssl-key",
                                                          "k.pem",
                                                          "--threads",
                                                          "3",
                                                          "--replace",
                                                          "--defaults-file",
                                                          "my.cnf",
                                                          "--tables",
                                                          "x"}));
  // A failed parse ends the test here with its message, so the checks below are not run on fields
  // that were not filled from the arguments.
  ASSERT_EQ(parsed.action, Action::kLoad) << parsed.error;
  const LoadOptions& load = parsed.load;
  EXPECT_EQ(load.host, "db.example");
  EXPECT_EQ(load.port, 3307u);
  EXPECT_EQ(load.socket, "/run/s.sock");
  EXPECT_EQ(load.user, "ann");
  EXPECT_TRUE(load.passwordGiven);
  EXPECT_FALSE(load.promptPassword);
  EXPECT_EQ(load.password, "se cret");
  EXPECT_EQ(load.tlsMode, TlsMode::kVerifyCa);
  EXPECT_EQ(load.tlsCa, "ca.pem");
  EXPECT_EQ(load.tlsCert, "c.pem");
  EXPECT_EQ(load.tlsKey, "k.pem");
  EXPECT_EQ(load.threads, 3u);
  EXPECT_TRUE(load.replace);
  EXPECT_EQ(load.defaultsFile, "my.cnf");
  EXPECT_FALSE(load.targetGiven);
  // The source, the database and the table list go into parsed.options rather than parsed.load,
  // though they were given to the same command.
  EXPECT_EQ(parsed.options.source, "a.db");
  EXPECT_EQ(parsed.options.database, "shop");
  EXPECT_EQ(parsed.options.tables, std::vector<std::string>{"x"});
}

// A password is asked for only when the option has no value of its own; a
// word after it is no value (the stock clients read it so too).
TEST(LoadCommandLineTest, APasswordWithoutAValueIsAskedFor) {
  // Prompting and having a password are separate flags. "--password=" gives an empty password and
  // must not prompt, while "--password" prompts and gives none; both leave the password text
  // empty, so only the flags tell them apart. With no option at all, both flags stay false.
  static const struct {
    std::vector<std::string> arguments;
    bool prompt;
    bool given;
    const char* password;
  } kCases[] = {
      {{"--password"}, true, false, ""},  {{"-p"}, true, false, ""},
      {{"-pabc"}, false, true, "abc"},    {{"--password=abc"}, false, true, "abc"},
      {{"--password="}, false, true, ""}, {{}, false, false, ""},
  };
  for (const auto& row : kCases) {
    // The last row has no arguments, so its label cannot be taken from element 0.
    SCOPED_TRACE(row.arguments.empty() ? "none" : row.arguments[0]);
    const ParsedCommandLine parsed = ParseCommandLine(Load(row.arguments));
    ASSERT_EQ(parsed.action, Action::kLoad) << parsed.error;
    EXPECT_EQ(parsed.load.promptPassword, row.prompt);
    EXPECT_EQ(parsed.load.passwordGiven, row.given);
    EXPECT_EQ(parsed.load.password, row.password);
  }
  // Load() is not used here, so the database is missing too, yet the error is about 'b.db'. That
  // shows the word after --password was read as a second source and not as the password.
  const ParsedCommandLine word = ParseCommandLine({"load", "a.db", "--password", "b.db"});
  EXPECT_EQ(word.action, Action::kError);
  EXPECT_EQ(word.error, "unexpected argument 'b.db' (load takes one source) (see zvdump --help)");
}

TEST(LoadCommandLineTest, WhatDoesNotMakeSenseForALoadIsRefused) {
  // Rows made with Load() add one mistake to a valid command line; rows that spell out all their
  // words test a missing part, a second source, or an option of load given to another command.
  static const struct {
    std::vector<std::string> arguments;
    const char* error;
  } kCases[] = {
      {{"load", "a.db"}, "load needs --database NAME, the database to fill"},
      {{"load", "--database", "d"}, "no source database given"},
      {{"load", "a.db", "b.db", "--database", "d"},
       "unexpected argument 'b.db' (load takes one source)"},
      {Load({"-o", "x.sql"}), "load writes no script (-o)"},
      {Load({"--dir", "out"}), "load writes no dump directory (--dir)"},
      {Load({"--append"}), "load makes its database afresh (--append)"},
      {Load({"--drop-database"}), "load drops an existing database only with --replace"},
      {Load({"--no-create"}), "load makes its tables (--no-create)"},
      {Load({"--compress", "gzip"}), "load writes no script to compress"},
      {Load({"--ssl-mode", "sometimes"}),
       "'sometimes' is no mode for --ssl-mode (DISABLED, PREFERRED, REQUIRED, VERIFY_CA or "
       "VERIFY_IDENTITY)"},
      {Load({"--ssl-mode", "VERIFY_IDENTITY"}),
       "--ssl-mode VERIFY_CA and VERIFY_IDENTITY need --ssl-ca or --ssl-capath"},
      {Load({"--ssl-mode", "disabled", "--ssl-ca", "ca.pem"}),
       "--ssl-mode DISABLED takes no certificates"},
      {Load({"--threads", "0"}), "'0' is no count of connections for --threads (1 to 256)"},
      {Load({"--port", "70000"}), "'70000' is no port for --port"},
      {Load({"--password=x", "--password-file", "f"}),
       "--password and --password-file exclude each other"},
      {Load({"--no-defaults", "--defaults-file", "f"}),
       "--no-defaults and --defaults-file exclude each other"},
      {Load({"--replace=yes"}), "option '--replace' takes no value"},
      {Load({"--host"}), "option '--host' needs a value"},
      {{"convert", "a.db", "-o", "x.sql", "--host", "h"}, "option '--host' is for zvdump load"},
      {{"plan", "a.db", "-o", "x.json", "--threads", "2"}, "option '--threads' is for zvdump load"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.error);
    const ParsedCommandLine parsed = ParseCommandLine(row.arguments);
    EXPECT_EQ(parsed.action, Action::kError);
    // The table leaves out the hint that ends each of these errors. The comparison is of the whole
    // text, so rewording a message in the parser means changing its row here.
    EXPECT_EQ(parsed.error, std::string(row.error) + " (see zvdump --help)");
  }
}

TEST(LoadCommandLineTest, TheServerChoosesTheTargetUnlessNamed) {
  const ParsedCommandLine chosen = ParseCommandLine(Load({}));
  ASSERT_EQ(chosen.action, Action::kLoad) << chosen.error;
  EXPECT_FALSE(chosen.load.targetGiven);
  // Both spellings must set targetGiven, even where the target named is one the server might have
  // led to anyway: the flag records that the user chose, not what was chosen.
  for (const auto& named : {Load({"--target", "mysql"}), Load({"--target=mysql"})}) {
    const ParsedCommandLine parsed = ParseCommandLine(named);
    ASSERT_EQ(parsed.action, Action::kLoad) << parsed.error;
    EXPECT_TRUE(parsed.load.targetGiven);
    EXPECT_EQ(parsed.options.target, Target::kMySql);
  }
  // After "--" it is a name.
  EXPECT_FALSE(ParseCommandLine({"load", "--database", "d", "--", "--target=x"}).load.targetGiven);
  // Help is answered although the source and the database are missing, and load has a help action
  // apart from the one convert gives.
  EXPECT_EQ(ParseCommandLine({"load", "--help"}).action, Action::kLoadHelp);
  EXPECT_EQ(ParseCommandLine({"convert", "--help"}).action, Action::kHelp);
}

TEST(LoadCommandLineTest, PasswordArgumentsAreOverwritten) {
  // Each value is overwritten by as many x's as it had characters: "s3cret" becomes six, "abc"
  // three. A bare "-p" has nothing to hide, and the word after "--" is kept because it is no
  // longer an option.
  std::vector<std::string> words = {"zvdump", "load", "--password=s3cret", "-pabc", "-p",
                                    "-o",     "--",   "--password=keep"};
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not grow or be reassigned while
  // argv is in use.
  for (std::string& word : words) argv.push_back(word.data());
  HidePasswordArguments(static_cast<int>(argv.size()), argv.data());
  // The result is read back through the same pointers, which shows that the characters were
  // changed in place, as a process's real arguments must be.
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.end()),
            (std::vector<std::string>{"zvdump", "load", "--password=xxxxxx", "-pxxx", "-p", "-o",
                                      "--", "--password=keep"}));
}

TEST(LoadFailureTextTest, ARefusedInsertIsToldByTheRowsItHeld) {
  // This message ends with a row number, counted from 1 within the statement; the next error's
  // message has none. That difference decides whether one row or a range is told.
  const ServerError refused(ServerError::Kind::kStatement, 1406, "22001",
                            "Data too long for column 'v' at row 3");
  const ServerError duplicate(ServerError::Kind::kStatement, 1062, "23000",
                              "Duplicate entry '5' for key 'PRIMARY'");
  const ServerError lost(ServerError::Kind::kLost, 2013, "HY000",
                         "Lost connection to server during query");
  // A warning carries no SQLSTATE, and its message already holds the level and the number, so the
  // expected text puts no "server error" part before it.
  const ServerError warned(ServerError::Kind::kWarning, 1265, "",
                           "Note 1265: Data truncated for column 'amount' at row 2");
  const StatementPlace place{"table 'orders'", 4, "orders", Notice::Object::kTable};
  static const struct {
    const char* label;
    const ServerError& error;
    // The row told is the sum of the rows before the chunk, the rows before the statement, and the
    // row in the statement: 1000 + 20 + 3 = 1023. Without a row in the message, the five rows held
    // give 1021 to 1025, and a single row gives "row 8" from 0 + 7 + 1.
    int64_t rowsBeforeChunk;
    int64_t rowsBefore;
    int64_t rows;
    // A row number larger than the statement's count is not used: row 3 of 2 rows falls back to
    // "rows 1 to 2". A statement without rows names only the table, and so does a lost connection,
    // even with five rows under way, since no row caused it.
    std::string expected;
  } kCases[] = {
      {"the server names the row", refused, 1000, 20, 5,
       "table 'orders', row 1023: server error 1406 (22001): Data too long for column 'v' at row "
       "3"},
      {"the rows of the statement", duplicate, 1000, 20, 5,
       "table 'orders', rows 1021 to 1025: server error 1062 (23000): Duplicate entry '5' for key "
       "'PRIMARY'"},
      {"a row a statement", duplicate, 0, 7, 1,
       "table 'orders', row 8: server error 1062 (23000): Duplicate entry '5' for key 'PRIMARY'"},
      {"a row beyond the statement's", refused, 0, 0, 2,
       "table 'orders', rows 1 to 2: server error 1406 (22001): Data too long for column 'v' at "
       "row 3"},
      {"no rows", duplicate, 0, 0, 0,
       "table 'orders': server error 1062 (23000): Duplicate entry '5' for key 'PRIMARY'"},
      {"a value the server changed", warned, 1000, 20, 5,
       "table 'orders', row 1022: the server warned: Note 1265: Data truncated for column "
       "'amount' at row 2"},
      {"a lost connection", lost, 1000, 20, 5,
       "table 'orders': the connection to the server was lost: error 2013 (HY000): Lost "
       "connection to server during query"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.label);
    const SendFailure failure{row.error, place, row.rowsBefore, row.rows};
    // The failure counts only from the start of its chunk; the chunk's own offset is passed in
    // separately when the text is made.
    EXPECT_EQ(DescribeFailure(failure, row.rowsBeforeChunk), row.expected);
  }
}

TEST(LoadFailureTextTest, TheRowsOfAnInsertAreItsGroupsOutsideQuotes) {
  // Only groups after VALUES count, not the column list. Parentheses inside strings or backquoted
  // names are skipped, as are quotes escaped by a backslash or by doubling. In the last row SQL
  // sees '\\', an escaped backslash and then the closing quote; taking that quote as escaped would
  // swallow (NULL) and give 1 instead of 2.
  static const struct {
    const char* statement;
    int64_t rows;
  } kCases[] = {
      {"INSERT INTO `t` (`a`,`b`) VALUES (1,'x'),(2,'y');", 2},
      {"INSERT INTO `t` (`a`) VALUES ('),(');", 1},
      {"INSERT INTO `t` (`a`) VALUES ('it\\'s (x'),('a''b)'),(X'28');", 3},
      {"INSERT INTO `a(b` (`c)`,`d``(`) VALUES (1,2);", 1},
      {"INSERT INTO `t` (`a`) VALUES ('\\\\'),(NULL);", 2},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.statement);
    EXPECT_EQ(InsertRows(row.statement), row.rows);
  }
  EXPECT_EQ(RowInMessage("Out of range value for column 'n' at row 12"), 12);
  // Here "at row 3" is part of the duplicate value, so it must not be taken for the server's row
  // number. Rows count from 1, which leaves 0 free to mean that no row is named.
  EXPECT_EQ(RowInMessage("Duplicate entry 'x at row 3' for key 'k'"), 0);
}

}  // namespace
}  // namespace zvdump
