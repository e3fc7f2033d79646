// Round trips through the real servers: SQLite fixtures converted by zvdump
// for each server's target, loaded by the stock client without a word, and
// every cell compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <tuple>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/RoundTripFixtures.h"
#include "support/ServerCase.h"

namespace zvtest {
namespace {

// A script zvdump wrote, with how the program ended.
struct Conversion {
  ProgramResult run;
  std::string path;
  std::string script;
};

Conversion ConvertWith(const SqliteFixture& db, const std::vector<std::string>& options) {
  Conversion conversion;
  conversion.path = db.Dir().File("out.sql");
  std::vector<std::string> arguments = {"convert", db.Path(), "-o", conversion.path, "--quiet"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  conversion.run = RunZvdump(arguments);
  conversion.script = ReadFileBytes(conversion.path);
  return conversion;
}

// The conversion ended well and its script loads without a word.
#define ZV_CONVERT_AND_LOAD(conversion, client, ...)                            \
  ASSERT_EQ(conversion.run.exitCode, 0) << conversion.run.output;               \
  ASSERT_TRUE(conversion.script.ends_with("\n")) << "the script ends mid-line"; \
  ASSERT_TRUE(LoadsSilently(client, conversion.path __VA_OPT__(, ) __VA_ARGS__))

void ExpectSameTables(const MariaDbClient& client, const SqliteFixture& db,
                      const std::string& database, const std::vector<TableCheck>& checks,
                      const std::string& script) {
  for (const TableCheck& check : checks) {
    SCOPED_TRACE(check.source);
    const std::vector<std::string> differences =
        CompareTable(client, db.Path(), database, check, script);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }
}

// One output line per row of `sql`, as the client prints them.
std::vector<std::string> QueryLines(const MariaDbClient& client, const std::string& sql) {
  const ProgramResult result = client.Run(sql);
  EXPECT_EQ(result.exitCode, 0) << sql << "\n" << result.output;
  std::vector<std::string> lines;
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "child\tcolumns\tparent\tparent columns\tON DELETE rule" for each foreign
// key of `database` (NO ACTION and RESTRICT both read RESTRICT: InnoDB
// treats them alike).
std::set<std::string> ForeignKeysOf(const MariaDbClient& client, const std::string& database) {
  const std::vector<std::string> lines = QueryLines(
      client,
      "SELECT k.TABLE_NAME, GROUP_CONCAT(k.COLUMN_NAME ORDER BY k.ORDINAL_POSITION),"
      " k.REFERENCED_TABLE_NAME,"
      " GROUP_CONCAT(k.REFERENCED_COLUMN_NAME ORDER BY k.ORDINAL_POSITION),"
      " IF(r.DELETE_RULE = 'NO ACTION', 'RESTRICT', r.DELETE_RULE)"
      " FROM information_schema.KEY_COLUMN_USAGE k"
      " JOIN information_schema.REFERENTIAL_CONSTRAINTS r"
      " ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.TABLE_NAME = k.TABLE_NAME"
      " AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME"
      " WHERE k.TABLE_SCHEMA = '" +
          database +
          "' AND k.REFERENCED_TABLE_NAME IS NOT NULL"
          " GROUP BY k.TABLE_NAME, k.CONSTRAINT_NAME, k.REFERENCED_TABLE_NAME, r.DELETE_RULE;");
  return std::set<std::string>(lines.begin(), lines.end());
}

std::string Joined(const std::set<std::string>& lines) {
  return JoinLines(std::vector<std::string>(lines.begin(), lines.end()));
}

// Every round trip is judged on each server, written for its target, and in
// both forms of the rows: gathered into extended INSERTs (the default) and
// one INSERT a row.
class ConverterRoundTripTest : public testing::TestWithParam<std::tuple<ServerCase, bool>> {
 protected:
  const ServerCase& Server() const { return std::get<0>(GetParam()); }
  bool OneRow() const { return std::get<1>(GetParam()); }
  // The options of the form, and the server's target.
  std::vector<std::string> FormAndTarget() const {
    return WithTarget(
        OneRow() ? std::vector<std::string>{"--skip-extended-insert"} : std::vector<std::string>{},
        Server());
  }
  // A database of its own for each form, so that both may run at once.
  std::string Db(const std::string& name) const { return OneRow() ? name + "_1r" : name; }
  Conversion Convert(const SqliteFixture& db, std::vector<std::string> options) const {
    for (std::string& option : FormAndTarget()) options.push_back(std::move(option));
    return ConvertWith(db, options);
  }
};

std::string ServerAndFormName(const testing::TestParamInfo<std::tuple<ServerCase, bool>>& param) {
  return std::string(std::get<0>(param.param).name) +
         (std::get<1>(param.param) ? "_OneRowInserts" : "_ExtendedInserts");
}

INSTANTIATE_TEST_SUITE_P(Servers, ConverterRoundTripTest,
                         testing::Combine(testing::ValuesIn(kServers),
                                          testing::Values(false, true)),
                         ServerAndFormName);

TEST_P(ConverterRoundTripTest, EveryValueComesBackExactly) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddValueTables(db);
  db.Close();
  const Conversion conversion = Convert(db, {"--database", Db("zv_rt_values"), "--drop-database"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  ExpectSameTables(*client, db, Db("zv_rt_values"), checks, conversion.script);
}

// The tables' character set and engine change the types and keys the
// planner picks, and the script's code page and line feed the literals;
// never a value.
TEST_P(ConverterRoundTripTest, EveryValueComesBackUnderOtherSettings) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddValueTables(db);
  db.Close();
  const struct {
    const char* label;
    std::vector<std::string> options;
  } kSettings[] = {
      {"latin1 tables", {"--charset", "latin1"}},
      {"cp1251 tables", {"--charset", "cp1251"}},
      // MySQL warns of utf8mb3 as deprecated, and zvdump refuses it there.
      {"utf8mb3 tables", {"--charset", Server().mysql ? "utf16" : "utf8mb3"}},
      {"MyISAM tables", {"--engine", "MyISAM"}},
      {"no comments", {"--no-comments"}},
      {"Windows-1252 script", {"--encoding", "cp1252"}},
      {"CRLF line feeds", {"--line-feed", "crlf"}},
  };
  for (const auto& setting : kSettings) {
    SCOPED_TRACE(setting.label);
    // Each setting is judged on its own: a failed load stops only its turn.
    [&] {
      std::vector<std::string> options = {"--database", Db("zv_rt_settings"), "--drop-database"};
      options.insert(options.end(), setting.options.begin(), setting.options.end());
      const Conversion conversion = Convert(db, options);
      ZV_CONVERT_AND_LOAD(conversion, *client);
      ExpectSameTables(*client, db, Db("zv_rt_settings"), checks, conversion.script);
    }();
  }
}

// MyISAM and Aria tables get their non-unique keys disabled for the rows:
// every row comes back, and every key is there, enabled and whole. (Aria is
// MariaDB's own: MySQL has MyISAM only.)
TEST_P(ConverterRoundTripTest, DisabledKeysComeBackEnabledAndWhole) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  db.Execute(
      "CREATE TABLE keyed (id INTEGER PRIMARY KEY, c INTEGER, s VARCHAR(20), u INTEGER UNIQUE);"
      "CREATE INDEX by_c ON keyed (c, s);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO keyed SELECT i, i % 37, CASE WHEN i % 5 THEN 'v' || (i % 11) END, "
      "  CASE WHEN i % 3 THEN i END FROM n;");
  db.Close();
  const std::vector<TableCheck> checks = {{"keyed", "id"}};
  const std::vector<const char*> engines = Server().mysql
                                               ? std::vector<const char*>{"MyISAM"}
                                               : std::vector<const char*>{"MyISAM", "Aria"};
  for (const char* engine : engines) {
    SCOPED_TRACE(engine);
    [&] {
      const std::string database = Db("zv_rt_disabled_keys");
      const Conversion conversion =
          Convert(db, {"--database", database, "--drop-database", "--engine", engine});
      ZV_CONVERT_AND_LOAD(conversion, *client);
      EXPECT_NE(conversion.script.find("ALTER TABLE `keyed` DISABLE KEYS;"), std::string::npos);
      ExpectSameTables(*client, db, database, checks, conversion.script);
      const std::vector<std::string> keys = QueryLines(
          *client,
          "SELECT INDEX_NAME, NON_UNIQUE, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX), "
          "MAX(COMMENT) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '" +
              database + "' AND TABLE_NAME = 'keyed' GROUP BY INDEX_NAME, NON_UNIQUE ORDER BY 1;");
      EXPECT_EQ(JoinLines(keys), "by_c\t1\tc,s\t\nPRIMARY\t0\tid\t\nu\t0\tu\t\n");
      const std::vector<std::string> checked =
          QueryLines(*client, "CHECK TABLE " + QuoteName(database) + ".keyed EXTENDED;");
      ASSERT_FALSE(checked.empty());
      EXPECT_TRUE(checked.back().ends_with("\tstatus\tOK")) << JoinLines(checked);
      // The key reads as many rows as the table holds.
      EXPECT_EQ(JoinLines(QueryLines(*client, "SELECT COUNT(*) FROM " + QuoteName(database) +
                                                  ".keyed FORCE INDEX (by_c) WHERE c >= 0;")),
                "3000\n");
    }();
  }
}

TEST_P(ConverterRoundTripTest, EveryNameComesBackExactly) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddNameTables(db);
  db.Close();
  const Conversion conversion = Convert(db, {"--database", Db("zv_rt_names"), "--drop-database"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  ExpectSameTables(*client, db, Db("zv_rt_names"), checks, conversion.script);
  // The keys keep their names, blanks and reserved words included.
  const std::vector<std::string> keys = QueryLines(
      *client,
      "SELECT DISTINCT TABLE_NAME, INDEX_NAME, NON_UNIQUE FROM information_schema.STATISTICS"
      " WHERE TABLE_SCHEMA = '" +
          Db("zv_rt_names") +
          "' AND INDEX_NAME IN ('by first name', 'group')"
          " ORDER BY INDEX_NAME;");
  EXPECT_EQ(JoinLines(keys), "order lines\tby first name\t1\nselect\tgroup\t0\n");
}

// The characters the driver refuses in names stop the conversion before
// anything is written, and the message names the table.
TEST_P(ConverterRoundTripTest, NamesTheDriverRefusesLeaveNoScriptWithStrictNames) {
  SqliteFixture db;
  db.Execute("CREATE TABLE \"it's \\ a/b\" (id INTEGER PRIMARY KEY, t TEXT);");
  db.Close();
  const Conversion conversion = Convert(db, {"--database", Db("zv_rt_refused"), "--strict-names"});
  EXPECT_EQ(conversion.run.exitCode, 1) << conversion.run.output;
  EXPECT_NE(conversion.run.output.find("it's \\ a/b"), std::string::npos) << conversion.run.output;
  EXPECT_FALSE(std::filesystem::exists(conversion.path)) << conversion.script;
}

TEST_P(ConverterRoundTripTest, ForeignKeysInAnOrderThatNeedsTheChecksOff) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddForeignKeyTables(db);
  db.Close();
  const Conversion conversion = Convert(db, {"--database", Db("zv_rt_keys"), "--drop-database"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  ExpectSameTables(*client, db, Db("zv_rt_keys"), checks, conversion.script);
  const std::set<std::string> expected = {
      "a_lines\torder_id\tm_orders\tid\tCASCADE",
      "a_lines\tproduct\tz_products\tcode\tRESTRICT",
      "a_lines\tpart_maker,part_serial\tz_parts\tmaker,serial\tRESTRICT",
      "m_orders\tcustomer\tz_customers\tid\tSET NULL",
  };
  EXPECT_EQ(Joined(ForeignKeysOf(*client, Db("zv_rt_keys"))), Joined(expected));
}

TEST_P(ConverterRoundTripTest, ForeignKeysInACycle) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  // Row 1 names its boss before the boss's row exists; a and b refer to each other.
  db.Execute(
      "CREATE TABLE staff (id INTEGER PRIMARY KEY, boss INTEGER REFERENCES staff(id),"
      " name TEXT);"
      "INSERT INTO staff VALUES (1, 3, 'Ann'), (2, 1, 'Bob'), (3, NULL, 'Cid');"
      "CREATE TABLE a (id INTEGER PRIMARY KEY, b_id INTEGER REFERENCES b(id));"
      "CREATE TABLE b (id INTEGER PRIMARY KEY, a_id INTEGER REFERENCES a(id) ON DELETE CASCADE);"
      "INSERT INTO a VALUES (1, 2), (2, 1); INSERT INTO b VALUES (1, 2), (2, NULL);");
  db.Close();
  const Conversion conversion = Convert(db, {"--database", Db("zv_rt_cycle"), "--drop-database"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  ExpectSameTables(*client, db, Db("zv_rt_cycle"), {{"staff", "id"}, {"a", "id"}, {"b", "id"}},
                   conversion.script);
  EXPECT_EQ(
      Joined(ForeignKeysOf(*client, Db("zv_rt_cycle"))),
      "a\tb_id\tb\tid\tRESTRICT\nb\ta_id\ta\tid\tCASCADE\nstaff\tboss\tstaff\tid\tRESTRICT\n");
}

// The defaults the server took fill a row as SQLite fills it.
TEST_P(ConverterRoundTripTest, DefaultsFillARowAsInTheSource) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  db.Execute(
      "CREATE TABLE d (id INTEGER PRIMARY KEY, t TEXT DEFAULT 'it''s \\ \"x\"',"
      " n INTEGER DEFAULT -1, r REAL DEFAULT 1.5, b BLOB DEFAULT x'00ff', e TEXT DEFAULT '',"
      " u TEXT DEFAULT '\xc3\xa9\xf0\x9f\x98\x80', v VARCHAR(10) DEFAULT 'abc',"
      " big INTEGER DEFAULT 9223372036854775807, f BOOLEAN DEFAULT TRUE, z REAL DEFAULT 0.1,"
      " day DATE DEFAULT '2024-02-29', dt DATETIME DEFAULT '2024-01-01 10:20:30',"
      " nn TEXT DEFAULT NULL, k INTEGER NOT NULL DEFAULT 7, m NUMERIC(6,2) DEFAULT 12.5);"
      "INSERT INTO d (id) VALUES (1);");
  const Conversion conversion =
      Convert(db, {"--database", Db("zv_rt_defaults"), "--drop-database"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  // The same row made on both sides from the defaults alone.
  db.Execute("INSERT INTO d (id) VALUES (2);");
  db.Close();
  const ProgramResult insert =
      client->Run("INSERT INTO " + Db("zv_rt_defaults") + ".d (id) VALUES (2);");
  ASSERT_EQ(insert.exitCode, 0) << insert.output;
  EXPECT_TRUE(LoadComplaints(insert.output).empty()) << insert.output;
  ExpectSameTables(*client, db, Db("zv_rt_defaults"), {{"d", "id"}}, conversion.script);
}

// Compared cell by cell like every other table: the whole of it, not a sample;
// read over rowid ranges on several connections, of a file in WAL mode too.
TEST_P(ConverterRoundTripTest, AHundredThousandRows) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  for (const char* mode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(mode);
    SqliteFixture db;
    ASSERT_TRUE(db.Execute(std::string("PRAGMA journal_mode = ") + mode + ";"));
    const TableCheck check = AddBigTable(db, 100000);
    db.Close();
    const Conversion conversion = Convert(db, {"--database", Db("zv_rt_big"), "--drop-database"});
    ZV_CONVERT_AND_LOAD(conversion, *client);
    ExpectSameTables(*client, db, Db("zv_rt_big"), {check}, conversion.script);
  }
}

// Without --database the script goes into the database the user names.
TEST_P(ConverterRoundTripTest, LoadsIntoTheDatabaseTheClientNames) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddPlainTables(db);
  db.Close();
  const Conversion conversion = Convert(db, {});
  ASSERT_EQ(client
                ->Run("DROP DATABASE IF EXISTS " + Db("zv_rt_given") + "; CREATE DATABASE " +
                      Db("zv_rt_given") + ";")
                .exitCode,
            0);
  ZV_CONVERT_AND_LOAD(conversion, *client, Db("zv_rt_given"));
  ExpectSameTables(*client, db, Db("zv_rt_given"), checks, conversion.script);
}

TEST_P(ConverterRoundTripTest, NamesWithoutBackquotes) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddPlainTables(db);
  db.Close();
  const Conversion conversion =
      Convert(db, {"--database", Db("zv_rt_bare"), "--drop-database", "--no-quote-names"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  EXPECT_NE(conversion.script.find("CREATE TABLE items"), std::string::npos)
      << "plain names stay bare:\n"
      << conversion.script.substr(0, 2000);
  ExpectSameTables(*client, db, Db("zv_rt_bare"), checks, conversion.script);
}

// A reserved word or a name the server reads as a number cannot stand bare:
// the conversion must either quote it or refuse, never write a script that
// breaks while loading.
TEST_P(ConverterRoundTripTest, NamesThatCannotStandBareWithoutBackquotes) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  static const struct {
    const char* label;
    const char* schema;
    const char* table;
    const char* key;
  } kCases[] = {
      {"reserved words",
       "CREATE TABLE \"order\" (\"key\" INTEGER PRIMARY KEY, \"select\" TEXT);"
       "INSERT INTO \"order\" VALUES (1, 'a');",
       "order", "key"},
      {"names that read as numbers",
       "CREATE TABLE t (id INTEGER PRIMARY KEY, \"1e3\" TEXT, \"0x1f\" TEXT);"
       "INSERT INTO t VALUES (1, 'a', 'b');",
       "t", "id"},
  };
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(testCase.label);
    SqliteFixture db;
    db.Execute(testCase.schema);
    db.Close();
    const Conversion conversion =
        Convert(db, {"--database", Db("zv_rt_hazard"), "--drop-database", "--no-quote-names"});
    if (conversion.run.exitCode != 0) {
      EXPECT_EQ(conversion.run.exitCode, 1) << conversion.run.output;
      EXPECT_FALSE(conversion.run.output.empty()) << "a refusal says why";
      continue;
    }
    EXPECT_TRUE(LoadsSilently(*client, conversion.path));
    ExpectSameTables(*client, db, Db("zv_rt_hazard"), {{testCase.table, testCase.key}},
                     conversion.script);
  }
}

TEST_P(ConverterRoundTripTest, CrLfLineFeeds) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddPlainTables(db);
  db.Close();
  const Conversion conversion =
      Convert(db, {"--database", Db("zv_rt_crlf"), "--drop-database", "--line-feed", "crlf"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  size_t lineFeeds = 0;
  for (size_t at = conversion.script.find('\n'); at != std::string::npos;
       at = conversion.script.find('\n', at + 1)) {
    ++lineFeeds;
    ASSERT_TRUE(at > 0 && conversion.script[at - 1] == '\r')
        << "a bare LF at byte " << at << ": "
        << conversion.script.substr(at > 80 ? at - 80 : 0, 100);
  }
  EXPECT_GT(lineFeeds, 10u);
  ExpectSameTables(*client, db, Db("zv_rt_crlf"), checks, conversion.script);
}

TEST_P(ConverterRoundTripTest, Windows1252Script) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddLatin1Tables(db);
  db.Close();
  const Conversion conversion =
      Convert(db, {"--database", Db("zv_rt_cp1252"), "--drop-database", "--encoding", "cp1252"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  // The name is written in the code page, and no UTF-8 of it is left.
  EXPECT_NE(conversion.script.find("caf\xe9"), std::string::npos);
  EXPECT_EQ(conversion.script.find("caf\xc3\xa9"), std::string::npos);
  ExpectSameTables(*client, db, Db("zv_rt_cp1252"), checks, conversion.script);
}

TEST_P(ConverterRoundTripTest, LowerCaseNames) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddMixedCaseTables(db);
  db.Close();
  const Conversion conversion =
      Convert(db, {"--database", Db("zv_rt_lower"), "--drop-database", "--lower-case"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  ExpectSameTables(*client, db, Db("zv_rt_lower"), checks, conversion.script);
  EXPECT_EQ(Joined(ForeignKeysOf(*client, Db("zv_rt_lower"))),
            "orderline\tcustomerid\tcustomer\tcustomerid\tCASCADE\n");
  EXPECT_EQ(JoinLines(QueryLines(
                *client,
                "SELECT DISTINCT CAST(INDEX_NAME AS BINARY) FROM information_schema.STATISTICS"
                " WHERE TABLE_SCHEMA = '" +
                    Db("zv_rt_lower") +
                    "' AND INDEX_NAME <> 'PRIMARY'"
                    " AND NON_UNIQUE = 1 AND COLUMN_NAME = 'amount';")),
            "byamount\n");
}

// Loading the script again replaces the database: the same rows, nothing
// left of what was added in between, nothing said but the notes.
TEST_P(ConverterRoundTripTest, DropDatabaseScriptLoadsTwice) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const std::vector<TableCheck> checks = AddPlainTables(db);
  db.Close();
  const Conversion conversion = Convert(db, {"--database", Db("zv_rt_twice"), "--drop-database"});
  ZV_CONVERT_AND_LOAD(conversion, *client);
  ASSERT_EQ(client
                ->Run("INSERT INTO " + Db("zv_rt_twice") +
                      ".shelves (id, label) VALUES (99, 'stray');"
                      "CREATE TABLE " +
                      Db("zv_rt_twice") + ".stray (x INT);")
                .exitCode,
            0);
  ASSERT_TRUE(LoadsSilently(*client, conversion.path));
  ExpectSameTables(*client, db, Db("zv_rt_twice"), checks, conversion.script);
  EXPECT_EQ(JoinLines(QueryLines(*client,
                                 "SELECT TABLE_NAME FROM information_schema.TABLES WHERE"
                                 " TABLE_SCHEMA = '" +
                                     Db("zv_rt_twice") + "' ORDER BY TABLE_NAME;")),
            "items\nshelves\n");
}

// A second database appended to a script: the first part stays as it was,
// and one load makes both.
TEST_P(ConverterRoundTripTest, AppendASecondDatabase) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture first;
  const std::vector<TableCheck> firstChecks = AddPlainTables(first);
  first.Close();
  SqliteFixture second;
  const std::vector<TableCheck> secondChecks = AddForeignKeyTables(second);
  second.Close();
  const Conversion before = Convert(first, {"--database", Db("zv_rt_first"), "--drop-database"});
  ASSERT_EQ(before.run.exitCode, 0) << before.run.output;
  std::vector<std::string> arguments = {"convert",          second.Path(),     "-o",
                                        before.path,        "--quiet",         "--database",
                                        Db("zv_rt_second"), "--drop-database", "--append"};
  for (std::string& option : FormAndTarget()) arguments.push_back(std::move(option));
  const ProgramResult appended = RunZvdump(arguments);
  ASSERT_EQ(appended.exitCode, 0) << appended.output;
  const std::string script = ReadFileBytes(before.path);
  ASSERT_TRUE(script.starts_with(before.script)) << "the first part changed";
  ASSERT_GT(script.size(), before.script.size());
  ASSERT_TRUE(LoadsSilently(*client, before.path));
  ExpectSameTables(*client, first, Db("zv_rt_first"), firstChecks, script);
  ExpectSameTables(*client, second, Db("zv_rt_second"), secondChecks, script);
}

// Several sources in one run: each its part of one script, all in the one
// database, the keys of each part between its own tables.
TEST_P(ConverterRoundTripTest, SeveralSourcesInOneScript) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture plain("plain.db");
  const std::vector<TableCheck> plainChecks = AddPlainTables(plain);
  plain.Close();
  SqliteFixture keyed("keyed.db");
  const std::vector<TableCheck> keyedChecks = AddForeignKeyTables(keyed);
  keyed.Close();
  SqliteFixture latin1("latin1.db");
  const std::vector<TableCheck> latin1Checks = AddLatin1Tables(latin1);
  latin1.Close();
  const std::string path = plain.Dir().File("several.sql");
  std::vector<std::string> arguments = {
      "convert", plain.Path(), latin1.Path(), keyed.Path(),        "-o",
      path,      "--quiet",    "--database",  Db("zv_rt_several"), "--drop-database"};
  for (std::string& option : FormAndTarget()) arguments.push_back(std::move(option));
  const ProgramResult run = RunZvdump(arguments);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(LoadsSilently(*client, path));
  const std::string script = ReadFileBytes(path);
  ExpectSameTables(*client, plain, Db("zv_rt_several"), plainChecks, script);
  ExpectSameTables(*client, keyed, Db("zv_rt_several"), keyedChecks, script);
  ExpectSameTables(*client, latin1, Db("zv_rt_several"), latin1Checks, script);
  EXPECT_EQ(Joined(ForeignKeysOf(*client, Db("zv_rt_several"))),
            "a_lines\torder_id\tm_orders\tid\tCASCADE\n"
            "a_lines\tpart_maker,part_serial\tz_parts\tmaker,serial\tRESTRICT\n"
            "a_lines\tproduct\tz_products\tcode\tRESTRICT\n"
            "items\tshelf_id\tshelves\tid\tRESTRICT\n"
            "m_orders\tcustomer\tz_customers\tid\tSET NULL\n");
}

}  // namespace
}  // namespace zvtest
