/*
 * Hands argument lists, without the program name, to ParseCommandLine and checks what comes back:
 * the action, the options filled in, the error text and the exit code. No database is opened and
 * no file written; a.db and the like are only words. Tests of accepted lines assert the action
 * first and print the error with it, since the options mean little once a line was refused.
 * Refused lines stand in one table of arguments and expected message pieces, and several limits
 * show only when its rows are read beside the accepted values in the other tests.
 */
#include "zvdump/app/OptionParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zvdump {
namespace {

using Action = ParsedCommandLine::Action;

TEST(OptionsTest, MinimalConvertTakesTheDefaults) {
  const ParsedCommandLine parsed = ParseCommandLine({"convert", "shop.db", "-o", "shop.sql"});
  // An ASSERT, not an EXPECT: on a refused line the checks below would fail one after another and
  // bury the parser's own message.
  ASSERT_EQ(parsed.action, Action::kConvert) << parsed.error;
  const ConvertOptions& o = parsed.options;
  EXPECT_EQ(o.source, "shop.db");
  EXPECT_EQ(o.output, "shop.sql");
  EXPECT_EQ(o.database, "");
  // These flags are off unless asked for. They share one expectation, so a failure says that one
  // of them is set but not which.
  EXPECT_FALSE(o.dropDatabase || o.append || o.noData || o.noCreate || o.noDropTable ||
               o.lowerCase || o.noComments || o.noQuoteNames || o.quiet);
  EXPECT_TRUE(o.tables.empty());
  EXPECT_TRUE(o.exclude.empty());
  EXPECT_EQ(o.lineFeed, LineFeed::kLf);
  EXPECT_EQ(o.encoding, ScriptEncoding::kUtf8);
  EXPECT_EQ(o.charset, "utf8mb4");
  EXPECT_EQ(o.engine, "InnoDB");
  // A line that parses gives 0; the mistakes further down give 2.
  EXPECT_EQ(parsed.ExitCode(), 0);
}

TEST(OptionsTest, EveryOptionIsRead) {
  // The order is mixed on purpose to hold the parser to it: --quiet stands before the command,
  // --output before the source, and values come both as the next word and after an equals sign.
  const ParsedCommandLine parsed = ParseCommandLine({"--quiet",
                                                     "convert",
                                                     "--output=out.sql",
                                                     "shop.db",
                                                     "--database",
                                                     "shop",
                                                     "--drop-database",
                                                     "--append",
                                                     "--tables",
                                                     " a, b ,",
                                                     "--tables=c",
                                                     "--exclude",
                                                     "d",
                                                     "--no-data",
                                                     "--no-drop-table",
                                                     "--lower-case",
                                                     "--no-comments",
                                                     "--no-quote-names",
                                                     "--line-feed",
                                                     "crlf",
                                                     "--encoding=cp1252",
                                                     "--charset",
                                                     "latin1",
                                                     "--engine",
                                                     "MyISAM",
                                                     "--strict-names",
                                                     "--report=summary.json"});
  ASSERT_EQ(parsed.action, Action::kConvert) << parsed.error;
  const ConvertOptions& o = parsed.options;
  EXPECT_EQ(o.source, "shop.db");
  EXPECT_EQ(o.output, "out.sql");
  EXPECT_EQ(o.database, "shop");
  // --append and --drop-database are accepted here because --database names one; alone, each is
  // refused, as the table of mistakes shows.
  EXPECT_TRUE(o.dropDatabase && o.append && o.noData && o.noDropTable && o.lowerCase &&
              o.noComments && o.noQuoteNames && o.quiet && o.strictNames);
  EXPECT_EQ(o.report, "summary.json");
  // Lists add up over repeated options instead of the last one winning. " a, b ," gives a and b,
  // with the blanks trimmed and the empty piece after the last comma dropped, and --tables=c then
  // adds c.
  EXPECT_EQ(o.tables, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(o.exclude, std::vector<std::string>{"d"});
  EXPECT_EQ(o.lineFeed, LineFeed::kCrLf);
  EXPECT_EQ(o.encoding, ScriptEncoding::kCp1252);
  EXPECT_EQ(o.charset, "latin1");
  EXPECT_EQ(o.engine, "MyISAM");
  // Those that would do nothing beside the others above.
  const ParsedCommandLine rowsOnly =
      ParseCommandLine({"convert", "a.db", "-o", "x", "--no-create", "-v"});
  ASSERT_EQ(rowsOnly.action, Action::kConvert) << rowsOnly.error;
  EXPECT_TRUE(rowsOnly.options.noCreate && rowsOnly.options.verbose);
}

TEST(OptionsTest, StatementSizesAndTheOneRowForm) {
  const ConvertOptions defaults = ParseCommandLine({"convert", "a.db", "-o", "x"}).options;
  EXPECT_TRUE(defaults.extendedInsert);
  // One MiB, 1048576 bytes, when --statement-bytes is absent.
  EXPECT_EQ(defaults.statementBytes, size_t{1} << 20);
  // Zero marks an option that was not given. It cannot be confused with a typed value, because
  // --rows-per-statement 0 is refused.
  EXPECT_EQ(defaults.rowsPerStatement, 0u);
  // K and M count in steps of 1024 and their case does not matter, so "2m" is 2097152. The ends of
  // the range matter too: 16383K is 16776192 and passes, while 16M, only 1024 bytes more, is
  // refused; 1024 passes and 100 does not.
  static const struct {
    const char* value;
    size_t bytes;
  } kSizes[] = {{"1024", 1024}, {"64K", 65536}, {"2m", 2 << 20}, {"16383K", 16383 * 1024}};
  for (const auto& row : kSizes) {
    SCOPED_TRACE(row.value);
    const ParsedCommandLine parsed =
        ParseCommandLine({"convert", "a.db", "-o", "x", "--statement-bytes", row.value});
    ASSERT_EQ(parsed.action, Action::kConvert) << parsed.error;
    EXPECT_EQ(parsed.options.statementBytes, row.bytes);
  }
  const ParsedCommandLine tuned =
      ParseCommandLine({"convert", "a.db", "-o", "x", "--rows-per-statement=50"});
  ASSERT_EQ(tuned.action, Action::kConvert) << tuned.error;
  EXPECT_EQ(tuned.options.rowsPerStatement, 50u);
  const ParsedCommandLine single =
      ParseCommandLine({"convert", "a.db", "-o", "x", "--skip-extended-insert"});
  ASSERT_EQ(single.action, Action::kConvert) << single.error;
  // The switch is negative but the field is positive: giving --skip-extended-insert turns off what
  // is on by default.
  EXPECT_FALSE(single.options.extendedInsert);
}

TEST(OptionsTest, TheDumpDirectoryAndItsChunks) {
  const ParsedCommandLine plain = ParseCommandLine({"convert", "a.db", "--dir", "out.dump"});
  ASSERT_EQ(plain.action, Action::kConvert) << plain.error;
  EXPECT_EQ(plain.options.directory, "out.dump");
  // --dir takes the place of -o, so a line without -o is complete and output stays empty. Giving
  // both is an error.
  EXPECT_EQ(plain.options.output, "");
  // Zero again means not given; --chunk-rows 0 is refused like the row count of a statement.
  EXPECT_EQ(plain.options.chunkRows, 0u);
  EXPECT_EQ(plain.options.chunkBytes, 0u);
  const ParsedCommandLine sized = ParseCommandLine(
      {"convert", "a.db", "--dir=d", "--chunk-rows", "5000", "--chunk-bytes=2G", "--database=s"});
  ASSERT_EQ(sized.action, Action::kConvert) << sized.error;
  EXPECT_EQ(sized.options.chunkRows, 5000u);
  // 2G is 2147483648 bytes, one more than a 32-bit int holds, hence the shift on a size_t. The
  // upper limit of --statement-bytes does not hold for this option: there even 1G is refused.
  EXPECT_EQ(sized.options.chunkBytes, size_t{2} << 30);
}

TEST(OptionsTest, ShortAndAttachedForms) {
  const ParsedCommandLine attached = ParseCommandLine({"convert", "a.db", "-oout.sql", "-q"});
  ASSERT_EQ(attached.action, Action::kConvert) << attached.error;
  // The rest of the word after the short name is its value, so -oout.sql reads like -o out.sql.
  EXPECT_EQ(attached.options.output, "out.sql");
  EXPECT_TRUE(attached.options.quiet);
  // After "--" a name that starts with a dash is the source.
  const ParsedCommandLine dashed = ParseCommandLine({"convert", "-o", "x.sql", "--", "-odd.db"});
  ASSERT_EQ(dashed.action, Action::kConvert) << dashed.error;
  EXPECT_EQ(dashed.options.source, "-odd.db");
  EXPECT_EQ(dashed.options.output, "x.sql");
}

TEST(OptionsTest, HelpAndVersionWinOverWhatFollows) {
  static const std::vector<std::string> kHelp[] = {
      {"--help"}, {"-h"}, {"convert", "a.db", "--help"}, {"--help", "--frobnicate"}};
  // Reading stops at the help option. That is why the third line passes without an output, a lack
  // that is otherwise an error, and why the unknown option in the fourth is not reported.
  for (const auto& arguments : kHelp) {
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    EXPECT_EQ(parsed.action, Action::kHelp);
    EXPECT_EQ(parsed.ExitCode(), 0);
  }
  EXPECT_EQ(ParseCommandLine({"--version"}).action, Action::kVersion);
  // What stands before is read first.
  EXPECT_EQ(ParseCommandLine({"--frobnicate", "--help"}).action, Action::kError);
}

TEST(OptionsTest, TargetIsMariaDbUnlessNamed) {
  EXPECT_EQ(ParseCommandLine({"convert", "a.db", "-o", "x"}).options.target, Target::kMariaDb);
  const ParsedCommandLine mysql =
      ParseCommandLine({"convert", "a.db", "-o", "x", "--target", "mysql", "--engine", "MyISAM"});
  // MyISAM is an engine of both targets; one that only MariaDB has, such as Aria, would be refused
  // here.
  ASSERT_EQ(mysql.action, Action::kConvert) << mysql.error;
  EXPECT_EQ(mysql.options.target, Target::kMySql);
  // Target names are matched without regard to case, and plan takes the option as convert does.
  EXPECT_EQ(ParseCommandLine({"plan", "a.db", "-o", "p.json", "--target=MariaDB"}).options.target,
            Target::kMariaDb);
}

// The parser reports one mistake per line, so where a row holds two, it also fixes which is told:
// with an empty --database= and --drop-database together, the empty name comes first. An empty
// list is a mistake even after a good one, as in --tables a --tables " , ".
TEST(OptionsTest, MistakesGiveOneLineAndExitCodeTwo) {
  static const struct {
    // Values are taken as they stand, even with a leading dash: -5 reaches the row count check and
    // is not read as an option. The size of twenty nines is more than 64 bits can hold and must be
    // refused, not wrapped to some number that fits.
    std::vector<std::string> arguments;
    // A piece of the message is enough. Some rows end within a list of names, which pins its first
    // entries and leaves the rest free to change.
    const char* message;
  } kRows[] = {
      {{}, "no command given"},
      {{"dump", "a.db"}, "unknown command 'dump'"},
      {{"convert", "a.db", "-o", "x", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"convert", "a.db", "-o", "x", "-z"}, "unknown option '-z'"},
      {{"convert", "a.db", "-o"}, "option '-o' needs a value"},
      {{"convert", "a.db", "-o", "x", "--quiet=1"}, "option '--quiet' takes no value"},
      {{"convert", "a.db", "-o", "x", "--line-feed", "cr"}, "'cr' is no line feed"},
      {{"convert", "a.db", "-o", "x", "--encoding", "latin9"}, "'latin9' is no encoding"},
      {{"convert", "a.db", "-o", "x", "--charset", "utf8mb4; DROP"}, "no character set name"},
      {{"convert", "a.db", "-o", "x", "--engine", "InnoDB;"}, "no engine name"},
      {{"convert", "a.db", "-o", "x", "--charset", "klingon"},
       "unknown character set 'klingon' for --charset; one of: utf8mb4, utf8mb3,"},
      {{"convert", "a.db", "-o", "x", "--engine", "Rocks"},
       "unknown engine 'Rocks' for --engine; one of: InnoDB, MyISAM, Aria"},
      {{"convert", "a.db", "-o", "x", "--target", "oracle"},
       "'oracle' is no target for --target (mariadb, mysql)"},
      // The engines are those of the target, wherever --target stands.
      {{"convert", "a.db", "-o", "x", "--engine", "Aria", "--target", "mysql"},
       "unknown engine 'Aria' for --engine; one of: InnoDB, MyISAM, MEMORY, HEAP (the engines of "
       "MySQL 8.0.16 or later)"},
      {{"convert", "--target=MySQL", "a.db", "-o", "x", "--engine", "aria"},
       "unknown engine 'aria' for --engine"},
      // MySQL warns of utf8mb3 as deprecated wherever a table names it.
      {{"convert", "a.db", "-o", "x", "--charset", "utf8mb3", "--target", "mysql"},
       "unknown character set 'utf8mb3' for --charset; one of: utf8mb4, utf16,"},
      {{"convert", "-o", "x"}, "no source database given"},
      {{"convert", "a.db", "b.db", "-o", "x"}, "several sources need --database NAME"},
      {{"convert", "a.db", "b.db", "-o", "x", "--database", "d", "--plan", "p.json"},
       "--plan takes one source database"},
      {{"plan", "a.db", "b.db", "-o", "p.json"},
       "unexpected argument 'b.db' (a plan has one source)"},
      {{"plan", "a.db"}, "no plan file given (-o PLAN.json)"},
      {{"plan", "a.db", "-o", "p.json", "--plan", "q.json"}, "plan takes no --plan"},
      {{"convert", "a.db"}, "no output given (-o OUT.sql or --dir OUT)"},
      {{"convert", "a.db", "-o", "x", "--dir", "d"}, "--dir and -o exclude each other"},
      {{"convert", "a.db", "--dir", "d", "--append", "--database", "s"},
       "--append does not go with --dir"},
      {{"convert", "a.db", "--dir", "d", "--drop-database", "--database", "s"},
       "--drop-database does not go with --dir"},
      {{"convert", "a.db", "--dir", "d", "--chunk-rows", "0"}, "'0' is no row count"},
      {{"convert", "a.db", "--dir", "d", "--chunk-rows", "1M"}, "'1M' is no row count"},
      {{"convert", "a.db", "--dir", "d", "--chunk-bytes", "100"}, "'100' is no size"},
      {{"convert", "a.db", "b.db", "--dir", "d", "--database", "s"}, "--dir takes one source"},
      {{"convert", "a.db", "-o", "x", "--drop-database"}, "--drop-database needs --database"},
      {{"convert", "a.db", "-o", "x", "--append"}, "--append needs --database"},
      {{"convert", "a.db", "-o", "x", "--database", ""}, "--database needs a name"},
      {{"convert", "a.db", "-o", "x", "--database=", "--drop-database"}, "--database needs a name"},
      {{"convert", "a.db", "-o", "x", "--tables", ""}, "--tables names no table"},
      {{"convert", "a.db", "-o", "x", "--tables", "a", "--tables", " , "},
       "--tables names no table"},
      {{"convert", "a.db", "-o", "x", "--statement-bytes", "16M"}, "'16M' is no size"},
      {{"convert", "a.db", "-o", "x", "--statement-bytes", "100"}, "'100' is no size"},
      {{"convert", "a.db", "-o", "x", "--statement-bytes", "1G"}, "'1G' is no size"},
      {{"convert", "a.db", "-o", "x", "--statement-bytes=99999999999999999999"}, "is no size"},
      {{"convert", "a.db", "-o", "x", "--rows-per-statement", "0"}, "'0' is no row count"},
      {{"convert", "a.db", "-o", "x", "--rows-per-statement", "-5"}, "'-5' is no row count"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.message);
    const ParsedCommandLine parsed = ParseCommandLine(row.arguments);
    EXPECT_EQ(parsed.action, Action::kError);
    // Every refused line gives the same code, whatever the mistake.
    EXPECT_EQ(parsed.ExitCode(), 2);
    EXPECT_NE(parsed.error.find(row.message), std::string::npos) << parsed.error;
    // The error has to stay on a single line even when it lists all character sets or engines.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

TEST(OptionsTest, HelpNamesEveryOption) {
  // Written out by hand rather than taken from the option table: a row lost from the table would
  // go unnoticed by tests that walk the table, but its name would be missed here.
  static const char* const kOptions[] = {
      "--output",
      "--dir",
      "--chunk-rows",
      "--chunk-bytes",
      "--database",
      "--drop-database",
      "--append",
      "--tables",
      "--exclude",
      "--no-data",
      "--no-create",
      "--no-drop-table",
      "--lower-case",
      "--no-comments",
      "--no-quote-names",
      "--line-feed",
      "--encoding",
      "--charset",
      "--engine",
      "--strict-names",
      "--verbose",
      "--report",
      "--quiet",
      "--help",
      "--version",
      "--statement-bytes",
      "--rows-per-statement",
      "--skip-extended-insert",
  };
  const std::string help = HelpText();
  for (const char* option : kOptions) {
    // The name may stand anywhere in the text; OptionTableTest checks the form of the entry
    // itself.
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zvdump
