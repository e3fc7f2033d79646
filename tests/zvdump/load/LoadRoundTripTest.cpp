// zvdump load against both private servers: the database it makes holds
// every cell of the source, and is the database the script of the same
// target makes when the stock client loads it (tables, columns, keys,
// checks, foreign keys, views, triggers, counters), whether its rows come on
// one connection or on eight.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/RoundTripFixtures.h"
#include "tests/zvdump/load/LoadServers.h"

namespace zvtest {
namespace {

// What the other fixtures leave out: views over views, triggers, an
// AUTOINCREMENT counter past the rows, CHECK constraints, a table WITHOUT
// ROWID, and names and texts that hold ";" before a line feed (where a
// statement's end would be read in a plain split of the script).
std::vector<TableCheck> AddObjectTables(SqliteFixture& db) {
  db.Execute(R"(
CREATE TABLE ledger (id INTEGER PRIMARY KEY AUTOINCREMENT, amount INTEGER CHECK (amount <> 0),
  note TEXT, CONSTRAINT note_short CHECK (length(note) < 40));
INSERT INTO ledger (amount, note) VALUES (5, 'a;' || char(10) || 'b'), (-3, 'x'), (7, NULL),
  (9, 'last;');
DELETE FROM ledger WHERE id = 4;
CREATE TABLE tally (id INTEGER PRIMARY KEY, total INTEGER);
CREATE TRIGGER ledger_counted AFTER INSERT ON ledger
BEGIN
  INSERT INTO tally (total) VALUES (NEW.amount);
  UPDATE tally SET total = total + 1 WHERE id = 1;
END;
CREATE TABLE "semi;
colon" ("v;
w" TEXT PRIMARY KEY, "w;" INTEGER) WITHOUT ROWID;
INSERT INTO "semi;
colon" VALUES ('k;' || char(10), 1), ('plain', 2);
CREATE VIEW positive AS SELECT id, amount FROM ledger WHERE amount > 0;
CREATE VIEW big_positive AS SELECT id FROM positive WHERE amount > 6;
)");
  return {{"ledger", "id"}, {"semi;\ncolon", "w;"}};
}

// Lines that tell two databases apart, `database` written as DB wherever
// the server puts its name in.
std::string ShapeOf(const MariaDbClient& client, const ServerCase& server,
                    const std::string& database) {
  const std::string where = " WHERE TABLE_SCHEMA = '" + database + "'";
  const std::string queries[] = {
      // MySQL gives no counter (NULL) for some tables that never held a row, and 1
      // for others: the next value is 1 in both.
      "SELECT TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_COLLATION,"
      " IF(TABLE_TYPE = 'VIEW', NULL, IFNULL(AUTO_INCREMENT, 1)), CREATE_OPTIONS"
      " FROM information_schema.TABLES" +
          where + " ORDER BY CAST(TABLE_NAME AS BINARY);",
      "SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEFAULT, IS_NULLABLE,"
      " COLUMN_TYPE, CHARACTER_SET_NAME, COLLATION_NAME, EXTRA FROM information_schema.COLUMNS" +
          where + " ORDER BY CAST(TABLE_NAME AS BINARY), ORDINAL_POSITION;",
      // COMMENT says "disabled" of a key left off after the rows.
      "SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, NON_UNIQUE, SUB_PART, COMMENT"
      " FROM information_schema.STATISTICS" +
          where + " ORDER BY CAST(TABLE_NAME AS BINARY), CAST(INDEX_NAME AS BINARY), SEQ_IN_INDEX;",
      "SELECT TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME,"
      " REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE" +
          where +
          " ORDER BY CAST(TABLE_NAME AS BINARY), CAST(CONSTRAINT_NAME AS BINARY), "
          "ORDINAL_POSITION;",
      "SELECT CONSTRAINT_NAME, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS"
      " WHERE CONSTRAINT_SCHEMA = '" +
          database + "' ORDER BY CAST(CONSTRAINT_NAME AS BINARY);",
      "SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_TIMING, ACTION_ORDER,"
      " ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" +
          database + "' ORDER BY CAST(TRIGGER_NAME AS BINARY);",
      "SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS" + where +
          " ORDER BY CAST(TABLE_NAME AS BINARY);",
  };
  std::string shape;
  for (const std::string& query : queries) {
    const ProgramResult result = client.Run(std::string(server.freshStatistics) + query);
    EXPECT_EQ(result.exitCode, 0) << query << "\n" << result.output;
    shape += result.output + "--\n";
  }
  for (const std::string& named : {"`" + database + "`", "'" + database + "'"}) {
    for (size_t at = shape.find(named); at != std::string::npos; at = shape.find(named, at)) {
      shape.replace(at, named.size(), "DB");
    }
  }
  return shape;
}

// Which server, and how many connections load the rows.
class LoadRoundTripTest : public testing::TestWithParam<std::tuple<size_t, int>> {
 protected:
  const ServerCase& Server() const { return kServers[std::get<0>(GetParam())]; }
  int Threads() const { return std::get<1>(GetParam()); }
  std::string Db(const std::string& name) const {
    return name + "_" + Server().suffix + "_" + std::to_string(Threads());
  }
};

INSTANTIATE_TEST_SUITE_P(ServersAndConnections, LoadRoundTripTest,
                         testing::Combine(testing::Range<size_t>(0, std::size(kServers)),
                                          testing::Values(1, 8)),
                         [](const testing::TestParamInfo<std::tuple<size_t, int>>& param) {
                           return std::string(kServers[std::get<0>(param.param)].name) + "On" +
                                  std::to_string(std::get<1>(param.param));
                         });

// Converts `db` into a script for the server with `options` and loads it
// with the stock client, loads `db` with the same options, and compares:
// every cell of `checks` in the loaded database, and the two databases'
// shapes.
void ExpectLoadLikeScript(const MariaDbClient& client, const ServerCase& server,
                          const SqliteFixture& db, const std::vector<TableCheck>& checks,
                          const std::vector<std::string>& options, const std::string& scripted,
                          const std::string& loaded, int threads) {
  ASSERT_EQ(client.Run("DROP DATABASE IF EXISTS " + loaded + ";").exitCode, 0);
  const std::string script = db.Dir().File("out.sql");
  std::vector<std::string> convert = {"convert",  db.Path(),    "-o",     script,
                                      "--quiet",  "--database", scripted, "--drop-database",
                                      "--target", server.target};
  convert.insert(convert.end(), options.begin(), options.end());
  const ProgramResult converted = RunZvdump(convert);
  ASSERT_EQ(converted.exitCode, 0) << converted.output;
  ASSERT_TRUE(LoadsSilently(client, script));

  // Chunks of 700 rows: a big table's rows come in a dozen pieces, side by
  // side on eight connections.
  std::vector<std::string> extra = {"--threads", std::to_string(threads), "--chunk-rows", "700"};
  extra.insert(extra.end(), options.begin(), options.end());
  const ProgramResult load = RunZvdump(LoadArguments(client, db.Path(), loaded, extra));
  ASSERT_EQ(load.exitCode, 0) << load.output;
  EXPECT_NE(load.output.find("Converted "), std::string::npos) << load.output;

  const std::string text = ReadFileBytes(script);
  for (const TableCheck& check : checks) {
    SCOPED_TRACE(check.source);
    const std::vector<std::string> differences =
        CompareTable(client, db.Path(), loaded, check, text);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }
  EXPECT_EQ(ShapeOf(client, server, loaded), ShapeOf(client, server, scripted));
}

TEST_P(LoadRoundTripTest, LoadsTheDatabaseTheScriptMakes) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  std::vector<TableCheck> checks;
  for (auto add : {AddValueTables, AddNameTables, AddForeignKeyTables, AddObjectTables}) {
    for (TableCheck& check : add(db)) checks.push_back(std::move(check));
  }
  checks.push_back(AddBigTable(db, 9000));
  db.Close();
  const std::string scripted = Db("zv_ld_script");
  const std::string loaded = Db("zv_ld_load");
  ExpectLoadLikeScript(*client, Server(), db, checks, {}, scripted, loaded, Threads());
  // The views give the rows the script's views give.
  const std::string view = "SELECT * FROM big_positive ORDER BY id;";
  EXPECT_EQ(client->Run(view, loaded).output, "3\n");
  EXPECT_EQ(client->Run(view, scripted).output, "3\n");
  client->Run("DROP DATABASE " + scripted + "; DROP DATABASE " + loaded + ";");
}

// The options that change the statements change the load's alike: the code
// page of the session, a row a statement, names in lower case and without
// backquotes, another engine.
TEST_P(LoadRoundTripTest, TheScriptsOptionsShapeTheLoadAlike) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  std::vector<TableCheck> checks;
  for (auto add : {AddLatin1Tables, AddPlainTables, AddMixedCaseTables}) {
    for (TableCheck& check : add(db)) checks.push_back(std::move(check));
  }
  db.Close();
  const std::string scripted = Db("zv_ld_script_o");
  const std::string loaded = Db("zv_ld_load_o");
  ExpectLoadLikeScript(*client, Server(), db, checks,
                       {"--encoding", "cp1252", "--skip-extended-insert", "--lower-case",
                        "--no-quote-names", "--engine", "MyISAM"},
                       scripted, loaded, Threads());
  client->Run("DROP DATABASE " + scripted + "; DROP DATABASE " + loaded + ";");
}

// --where loads the rows SQLite's own WHERE selects, chunk by chunk on every
// connection: the judge is a copy of the source with the other rows deleted.
TEST_P(LoadRoundTripTest, WhereLoadsTheRowsSqliteSelects) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  const TableCheck big = AddBigTable(db, 9000);
  db.Close();
  const char kCondition[] = "n IS NULL OR id % 3 = 1 OR t LIKE '%caf%7'";
  SqliteFixture expected("expected.db");
  ASSERT_TRUE(expected.Execute("ATTACH '" + db.Path() + "' AS src;" +
                               "CREATE TABLE big (id INTEGER PRIMARY KEY, n INTEGER, r REAL, "
                               "t TEXT, b BLOB);"
                               "INSERT INTO big SELECT * FROM src.big WHERE " +
                               kCondition + "; DETACH src;"));
  expected.Close();
  const std::string loaded = Db("zv_ld_where");
  ASSERT_EQ(client->Run("DROP DATABASE IF EXISTS " + loaded + ";").exitCode, 0);
  const ProgramResult load =
      RunZvdump(LoadArguments(*client, db.Path(), loaded,
                              {"--threads", std::to_string(Threads()), "--chunk-rows", "700",
                               "--where", std::string("big:") + kCondition}));
  ASSERT_EQ(load.exitCode, 0) << load.output;
  const std::vector<std::string> differences =
      CompareTable(*client, expected.Path(), loaded, big, "");
  EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  const ProgramResult count = client->Run("SELECT COUNT(*) FROM big;", loaded);
  EXPECT_NE(count.output, "9000\n") << "every row was loaded";
  client->Run("DROP DATABASE " + loaded + ";");
}

}  // namespace
}  // namespace zvtest
