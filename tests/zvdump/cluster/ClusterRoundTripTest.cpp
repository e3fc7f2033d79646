// Round trips into the two test clusters: the conversion loaded into one
// member by each route (the script through the stock client, the dump
// directory through myloader, zvdump load) and read back on another member
// once it has applied everything; what the cluster would refuse or lose is
// refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ClusterCase.h"
#include "support/MariaDbClient.h"
#include "support/ProgramRun.h"
#include "support/RoundTrip.h"
#include "support/RoundTripFixtures.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

// Views over the tables, and a trigger that writes into a table of its own,
// beside the round trips' families of cells and names.
const char kViewsAndTriggers[] = R"(
CREATE TABLE stock (id INTEGER PRIMARY KEY, item TEXT NOT NULL, qty INTEGER NOT NULL);
CREATE TABLE stock_log (id INTEGER PRIMARY KEY, stock_id INTEGER, delta INTEGER);
INSERT INTO stock VALUES (1, 'Zoë''s pens', 12), (2, 'ink', 0), (3, '墨', 7);
INSERT INTO stock_log VALUES (1, 1, 12);
CREATE TRIGGER stock_moves AFTER UPDATE ON stock BEGIN
  INSERT INTO stock_log (stock_id, delta) VALUES (NEW.id, NEW.qty - OLD.qty);
END;
CREATE VIEW in_stock AS SELECT id, item, qty * 2 AS doubled FROM stock WHERE qty > 0;
CREATE VIEW moves AS SELECT s.item, l.delta FROM stock_log l JOIN stock s ON s.id = l.stock_id;
)";

// The tables of AddNameTables whose names hold a line feed.
const std::vector<std::string> kLineFeedNames = {"100% %s done", "two\nlines -- and a comment"};

// Shared helpers for the tests below, which run once per entry of kClusters. A test writes through
// one member and reads back through another, with CatchUp between the two: a read without it could
// meet tables the reader has not applied yet and report differences that replication alone
// explains.
class ClusterRoundTripTest : public testing::TestWithParam<ClusterCase> {
 protected:
  const ClusterCase& Cluster() const { return GetParam(); }
  // --target and --cluster of the cluster, then `extra`.
  std::vector<std::string> ClusterOptions(std::vector<std::string> extra = {}) const {
    // The pair is appended behind `extra`, so a caller hands in a whole command line with the
    // subcommand first: {"convert", path} becomes convert path --target T --cluster C. `extra` is
    // taken by value, so the caller's vector stays as it was and can be used again.
    extra.insert(extra.end(), {"--target", Cluster().target, "--cluster", Cluster().cluster});
    return extra;
  }
  // `zvdump load` into the member `client` reaches.
  static std::vector<std::string> Load(const MariaDbClient& client, const std::string& source,
                                       const std::string& database,
                                       const std::vector<std::string>& extra) {
    // No --target or --cluster is passed here: load is expected to learn both from the server it
    // connects to. A test that wants other behaviour adds its options through `extra`, which goes
    // last.
    std::vector<std::string> arguments = {"load",          source,          "--database", database,
                                          "--socket",      client.Socket(), "--user",     "root",
                                          "--no-defaults", "--quiet"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
  }
  // Waits on `reader` until it has applied everything the group committed.
  void CatchUp(const MariaDbClient& reader) const {
    // The statement that waits differs by cluster, so it comes with the parameter.
    const ProgramResult result = reader.Run(Cluster().catchUp);
    // ASSERT_EQ returns from this helper alone. A failed wait marks the test failed, but the
    // caller goes on to its comparisons, whose differences are then a consequence of this failure.
    ASSERT_EQ(result.exitCode, 0) << result.output;
  }
  // The first value `sql` gives on `client`.
  static std::string Value(const MariaDbClient& client, const std::string& sql) {
    // The expectation does not stop the test either: after a failed statement the first line of
    // the error output is returned, and the caller's comparison shows it.
    const ProgramResult result = client.Run(sql);
    EXPECT_EQ(result.exitCode, 0) << sql << "\n" << result.output;
    const std::string& out = result.output;
    // Without a line feed find gives npos and substr takes the whole output; empty output gives an
    // empty string.
    return out.substr(0, out.find('\n'));
  }
};

INSTANTIATE_TEST_SUITE_P(Clusters, ClusterRoundTripTest, testing::ValuesIn(kClusters),
                         [](const testing::TestParamInfo<ClusterCase>& param) {
                           // The name becomes part of the test's name, so gtest needs it unique
                           // among the clusters and made of letters, digits and underscores.
                           return std::string(param.param.name);
                         });

// One SQLite file serves all three routes, each into a database of its own. Every route ends in
// the same checks on the reader: cell by cell with CompareTable, then zvdump verify, then an
// update that must set off the converted trigger.
TEST_P(ClusterRoundTripTest, FixturesComeBackOnAnotherMemberByEveryRoute) {
  ZV_REQUIRE_MEMBER_OF(writer, Cluster(), kWriterMember);
  ZV_REQUIRE_MEMBER_OF(reader, Cluster(), kReaderMember);
  SqliteFixture db;
  std::vector<TableCheck> checks;
  // Each function adds its tables to the file and returns what to compare for them, so the list of
  // checks follows the fixtures without being kept by hand.
  for (auto add : {AddValueTables, AddNameTables, AddForeignKeyTables}) {
    for (TableCheck& check : add(db)) checks.push_back(std::move(check));
  }
  checks.push_back(AddBigTable(db, 3000));
  ASSERT_TRUE(db.Execute(kViewsAndTriggers));
  // The two tables behind the views and the trigger are compared like the others. The views are
  // not in this list; verify covers them further down.
  checks.push_back({"stock", "id"});
  checks.push_back({"stock_log", "id"});
  // Closed before zvdump, a process of its own, opens the file by its path.
  db.Close();

  enum class Route { kScript, kDirectory, kLoad };
  static const struct {
    Route route;
    const char* database;
  } kRoutes[] = {{Route::kScript, "zv_cl_script"},
                 {Route::kDirectory, "zv_cl_dir"},
                 {Route::kLoad, "zv_cl_load"}};
  for (const auto& row : kRoutes) {
    SCOPED_TRACE(row.database);
    // A run that stopped at an ASSERT never reached the drop at the end of the loop, so its
    // database may still be there.
    ASSERT_EQ(writer->Run(std::string("DROP DATABASE IF EXISTS ") + row.database + ";").exitCode,
              0);
    // Stays empty for the directory and load routes, which leave no script for CompareTable to
    // look at.
    std::string script;
    if (row.route == Route::kScript) {
      const std::string path = db.Dir().File("out.sql");
      const ProgramResult converted = RunZvdump(ClusterOptions(
          {"convert", db.Path(), "-o", path, "--quiet", "--database", row.database}));
      ASSERT_EQ(converted.exitCode, 0) << converted.output;
      // No database is named to the client: the script has to create and select the one given by
      // --database itself.
      ASSERT_TRUE(LoadsSilently(*writer, path));
      script = ReadFileBytes(path);
    } else if (row.route == Route::kDirectory) {
      const std::string dump = db.Dir().File("out.dump");
      // Gives no error when there is nothing to remove; the conversion starts without the
      // directory.
      std::filesystem::remove_all(dump);
      // A dump directory carries no name with a line feed.
      std::vector<std::string> arguments = {"convert",    db.Path(),      "--dir",
                                            dump,         "--quiet",      "--database",
                                            row.database, "--chunk-rows", "500"};
      // One --exclude for each name. The same two names are left out of the comparison and of
      // verify below, and the three places have to agree: a table missing from the dump would
      // otherwise count as lost.
      for (const std::string& name : kLineFeedNames)
        arguments.insert(arguments.end(), {"--exclude", name});
      const ProgramResult converted = RunZvdump(ClusterOptions(arguments));
      ASSERT_EQ(converted.exitCode, 0) << converted.output;
      // -e: myloader keeps its rows out of the binary log otherwise, and
      // Group Replication replicates what is logged there.
      const ProgramResult loaded = RunProgram(
          {"myloader", "-d", dump, "-S", writer->Socket(), "-u", "root", "-t", "4", "-e"});
      ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    } else {
      const ProgramResult loaded = RunZvdump(Load(*writer, db.Path(), row.database, {}));
      ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    }

    CatchUp(*reader);
    for (const TableCheck& check : checks) {
      SCOPED_TRACE(check.source);
      // The file still holds these tables while this route's database does not, so comparing them
      // would fail without telling anything about the conversion.
      if (row.route == Route::kDirectory && std::find(kLineFeedNames.begin(), kLineFeedNames.end(),
                                                      check.source) != kLineFeedNames.end()) {
        continue;
      }
      const std::vector<std::string> differences =
          CompareTable(*reader, db.Path(), row.database, check, script);
      EXPECT_TRUE(differences.empty()) << JoinLines(differences);
    }
    // The views too, read on the other member.
    std::vector<std::string> verify = {
        "verify", db.Path(), "--database",    row.database, "--socket",      reader->Socket(),
        "--user", "root",    "--no-defaults", "--target",   Cluster().target};
    // verify goes through the tables of the SQLite file, so it has to be told of the exclusions as
    // well.
    if (row.route == Route::kDirectory) {
      for (const std::string& name : kLineFeedNames)
        verify.insert(verify.end(), {"--exclude", name});
    }
    const ProgramResult verified = RunZvdump(verify);
    EXPECT_EQ(verified.exitCode, 0) << verified.output;

    // The trigger fires on the member written to; its row reaches the other.
    const std::string database = row.database;
    // Row 1 goes from 12 to 17, and the trigger logs 17 - 12 = 5 behind the loaded row of 12. Its
    // INSERT names no id, so the converted stock_log must assign one as SQLite does. The result is
    // compared in the order of the ids and not by their values, since a cluster may leave gaps
    // between them.
    ASSERT_EQ(writer->Run("UPDATE stock SET qty = qty + 5 WHERE id = 1;", database).exitCode, 0);
    CatchUp(*reader);
    EXPECT_EQ(
        Value(*reader, "SELECT GROUP_CONCAT(delta ORDER BY id) FROM " + database + ".stock_log;"),
        "12,5");
    writer->Run("DROP DATABASE " + database + ";");
  }
}

// Three ways in (script, dump directory, load) are given the same two faults and must refuse each
// with the same words, exit code 1 and nothing left behind. The MySQL cluster then gets the cases
// of its own: a load into a secondary, myloader without the binary log, and --cluster without
// --target.
TEST_P(ClusterRoundTripTest, WhatTheClusterWouldLoseIsRefusedBeforeAnythingIsWritten) {
  ZV_REQUIRE_MEMBER_OF(writer, Cluster(), kWriterMember);
  SqliteFixture db;
  ASSERT_TRUE(db.Execute(
      "CREATE TABLE keyed (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO keyed VALUES (1, 'a');"
      "CREATE TABLE loose (a INTEGER, b TEXT); INSERT INTO loose VALUES (1, 'x'), (1, 'x');"
      "CREATE TABLE loose2 (c REAL UNIQUE);"));
  db.Close();
  const std::string engine = Cluster().otherEngine;
  static const struct {
    const char* label;
    std::vector<std::string> options;
    bool engine;  // the engine is refused, else the tables without a key
  } kCases[] = {
      {"another engine", {"--tables", "keyed"}, true},
      {"tables without a primary key", {}, false},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.label);
    std::vector<std::string> options = row.options;
    if (row.engine) options.insert(options.end(), {"--engine", engine});
    // Just the start of each message, enough to tell the two refusals apart.
    const std::string expected = row.engine ? "the engine " + engine + " is refused for"
                                            : "2 tables have no primary key, which";

    const std::string script = db.Dir().File("refused.sql");
    std::vector<std::string> convert = {"convert", db.Path(), "-o", script, "--quiet"};
    convert.insert(convert.end(), options.begin(), options.end());
    const ProgramResult converted = RunZvdump(ClusterOptions(convert));
    EXPECT_EQ(converted.exitCode, 1) << converted.output;
    EXPECT_NE(converted.output.find(expected), std::string::npos) << converted.output;
    // The exit code alone would not show that the refusal came before the writing. Both cases use
    // the same path, so a file left by the first would fail the second too.
    EXPECT_FALSE(std::filesystem::exists(script));

    const std::string dump = db.Dir().File("refused.dump");
    std::vector<std::string> directory = {"convert", db.Path(), "--dir", dump, "--quiet"};
    directory.insert(directory.end(), options.begin(), options.end());
    const ProgramResult dumped = RunZvdump(ClusterOptions(directory));
    EXPECT_EQ(dumped.exitCode, 1) << dumped.output;
    EXPECT_NE(dumped.output.find(expected), std::string::npos) << dumped.output;
    // Not even an empty directory may remain.
    EXPECT_FALSE(std::filesystem::exists(dump));

    // The load finds the cluster by itself.
    ASSERT_EQ(writer->Run("DROP DATABASE IF EXISTS zv_cl_refused;").exitCode, 0);
    const ProgramResult loaded = RunZvdump(Load(*writer, db.Path(), "zv_cl_refused", options));
    EXPECT_EQ(loaded.exitCode, 1) << loaded.output;
    EXPECT_NE(loaded.output.find(expected), std::string::npos) << loaded.output;
    // Counts the database itself: the load must refuse before it creates it, not merely before the
    // first row.
    EXPECT_EQ(Value(*writer,
                    "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                    "SCHEMA_NAME = 'zv_cl_refused';"),
              "0");
  }
  if (Cluster().target == std::string("mysql")) {
    // A secondary takes no writes: refused before the load begins, with the
    // primary's address.
    ZV_REQUIRE_MEMBER_OF(reader, Cluster(), kReaderMember);
    // The file still holds two tables without a primary key, yet the message asked for is the one
    // about the secondary. The expected text stops before the port, which depends on the cluster's
    // setup.
    const ProgramResult secondary = RunZvdump(Load(*reader, db.Path(), "zv_cl_refused", {}));
    EXPECT_EQ(secondary.exitCode, 1) << secondary.output;
    EXPECT_NE(
        secondary.output.find("the server is a secondary member of a Group Replication "
                              "cluster, which takes no writes; load into its primary (127.0.0.1:"),
        std::string::npos)
        << secondary.output;
    // Rows kept out of the binary log would stay on the primary: myloader
    // without -e stops at the files' guard.
    const std::string dump = db.Dir().File("unlogged.dump");
    // Limited to the keyed table, so the conversion succeeds and what fails later is the loading.
    const ProgramResult dumped =
        RunZvdump(ClusterOptions({"convert", db.Path(), "--dir", dump, "--quiet", "--database",
                                  "zv_cl_unlogged", "--tables", "keyed"}));
    ASSERT_EQ(dumped.exitCode, 0) << dumped.output;
    ASSERT_EQ(writer->Run("DROP DATABASE IF EXISTS zv_cl_unlogged;").exitCode, 0);
    // The same call as in the directory route of the first test, but for the threads and the
    // missing -e.
    const ProgramResult unlogged =
        RunProgram({"myloader", "-d", dump, "-S", writer->Socket(), "-u", "root"});
    EXPECT_NE(unlogged.exitCode, 0) << unlogged.output;
    EXPECT_NE(unlogged.output.find("Group Replication replicates only what the binary log holds: "
                                   "load with it on (myloader -e)"),
              std::string::npos)
        << unlogged.output;
    // Tables are counted here, not databases: myloader may have created the database before it met
    // the guard, and an empty one is no failure.
    EXPECT_EQ(Value(*writer,
                    "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                    "TABLE_SCHEMA = 'zv_cl_unlogged';"),
              "0");
    writer->Run("DROP DATABASE IF EXISTS zv_cl_unlogged;");
    // Built without ClusterOptions, which would add the --target this case has to lack.
    const ProgramResult wrong = RunZvdump({"convert", db.Path(), "-o", db.Dir().File("w.sql"),
                                           "--tables", "keyed", "--cluster", Cluster().cluster});
    EXPECT_EQ(wrong.exitCode, 1) << wrong.output;
    EXPECT_NE(wrong.output.find("convert with --target mysql"), std::string::npos) << wrong.output;
  }
}

// Restores a global variable of a member when the test ends, however it ends.
class GlobalSetting {
 public:
  // Reads the current value first, then sets the new one. Both go into the statement without
  // quotes, so this fits variables whose values are numbers or keywords such as ON.
  GlobalSetting(const MariaDbClient& client, std::string name, const std::string& value)
      : m_client(client), m_name(std::move(name)) {
    const ProgramResult old = client.Run("SELECT @@GLOBAL." + m_name + ";");
    m_old = old.output.substr(0, old.output.find('\n'));
    // The order matters: if the old value could not be read, nothing is set, because it could not
    // be put back. m_set is true only when both steps worked, and the destructor acts on nothing
    // else.
    m_set = old.exitCode == 0 && !m_old.empty() &&
            client.Run("SET GLOBAL " + m_name + " = " + value + ";").exitCode == 0;
  }
  // A copy would restore the variable when it went out of scope, while the test still relied on
  // the setting.
  GlobalSetting(const GlobalSetting&) = delete;
  GlobalSetting& operator=(const GlobalSetting&) = delete;
  ~GlobalSetting() {
    if (m_set) m_client.Run("SET GLOBAL " + m_name + " = " + m_old + ";");
  }
  // To be asserted right after construction: the constructor itself reports no failure.
  bool Set() const { return m_set; }

 private:
  // Held by reference and used in the destructor, so the client must outlive this object. In the
  // tests it is declared earlier and hence destroyed later.
  const MariaDbClient& m_client;
  std::string m_name;
  std::string m_old;
  bool m_set = false;
};

// With --add-primary-key the conversion gives loose and bare a key column, by script and by load,
// while the writer is set to refuse tables without one. The reader is then asked for the shape of
// the keys and, through verify, for the cells.
TEST_P(ClusterRoundTripTest, TablesWithoutAPrimaryKeyGetAnInvisibleOne) {
  ZV_REQUIRE_MEMBER_OF(writer, Cluster(), kWriterMember);
  ZV_REQUIRE_MEMBER_OF(reader, Cluster(), kReaderMember);
  SqliteFixture db;
  // Rows that repeat, a column already named as the key would be, and a
  // table without rows.
  ASSERT_TRUE(db.Execute(
      "CREATE TABLE loose (a INTEGER, zv_row_id TEXT, c BLOB);"
      "INSERT INTO loose VALUES (1, 'x', x'00'), (1, 'x', x'00'), (NULL, 'Zoë', NULL);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
      " INSERT INTO loose SELECT i % 7, printf('%d', i), NULL FROM n;"
      "CREATE TABLE bare (v REAL);"
      "CREATE TABLE keyed (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO keyed VALUES (1, 'a');"
      "CREATE VIEW loose_some AS SELECT a, zv_row_id FROM loose WHERE a > 3;"));
  db.Close();
  // The member refuses to make a table without a primary key: the key is
  // there from the start.
  const GlobalSetting keys(*writer, Cluster().primaryKeyVariable, "ON");
  ASSERT_TRUE(keys.Set()) << "cannot set " << Cluster().primaryKeyVariable;
  static const struct {
    const char* database;
    bool script;
  } kRuns[] = {{"zv_cl_added_script", true}, {"zv_cl_added_load", false}};
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.database);
    const std::string database = run.database;
    ASSERT_EQ(writer->Run("DROP DATABASE IF EXISTS " + database + ";").exitCode, 0);
    if (run.script) {
      const std::string path = db.Dir().File("added.sql");
      // -v stands where the other tests have --quiet, because the lines naming the added columns
      // are looked for in the output. Load passes --quiet, so the other route leaves these names
      // to the query on the reader.
      const ProgramResult converted =
          RunZvdump(ClusterOptions({"convert", db.Path(), "-o", path, "--database", database,
                                    "--add-primary-key", "--transaction-bytes", "8K", "-v"}));
      ASSERT_EQ(converted.exitCode, 0) << converted.output;
      // Each added column named.
      for (const char* named : {"table 'loose', column 'zv_row_id_2': added as",
                                "table 'bare', column 'zv_row_id': added as"}) {
        EXPECT_NE(converted.output.find(named), std::string::npos) << converted.output;
      }
      ASSERT_TRUE(LoadsSilently(*writer, path));
    } else {
      const ProgramResult loaded =
          RunZvdump(Load(*writer, db.Path(), database, {"--add-primary-key"}));
      ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    }
    CatchUp(*reader);
    // Invisible, and the whole primary key, on the member read.
    EXPECT_EQ(Value(*reader,
                    "SELECT GROUP_CONCAT(CONCAT(c.TABLE_NAME, '.', c.COLUMN_NAME, ' ',"
                    " c.EXTRA LIKE '%auto_increment%', c.EXTRA LIKE '%INVISIBLE%')"
                    " ORDER BY c.TABLE_NAME) FROM information_schema.KEY_COLUMN_USAGE k"
                    " JOIN information_schema.COLUMNS c ON c.TABLE_SCHEMA = k.TABLE_SCHEMA"
                    " AND c.TABLE_NAME = k.TABLE_NAME AND c.COLUMN_NAME = k.COLUMN_NAME"
                    " WHERE k.TABLE_SCHEMA = '" +
                        database + "' AND k.CONSTRAINT_NAME = 'PRIMARY';"),
              "bare.zv_row_id 11,keyed.id 10,loose.zv_row_id_2 11");
    // Every cell but the added key's, as verify reads them on that member.
    const ProgramResult verified = RunZvdump(
        {"verify", db.Path(), "--database", database, "--socket", reader->Socket(), "--user",
         "root", "--no-defaults", "--target", Cluster().target, "--add-primary-key"});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    // 3 rows written out and 2000 generated make 2003, and 2003 times the 3 columns of the source
    // makes 6009. Were the added key counted too, it would be 8012.
    EXPECT_NE(verified.output.find("table loose: 2003 rows, 6009 cells, 0 differing"),
              std::string::npos)
        << verified.output;
    writer->Run("DROP DATABASE " + database + ";");
  }
}

// First shows that the lowered limit really stops a load in one piece, then that smaller
// transactions bring the same rows through by load and by script.
TEST_P(ClusterRoundTripTest, RowsPastTheTransactionLimitCommitInParts) {
  ZV_REQUIRE_MEMBER_OF(writer, Cluster(), kWriterMember);
  ZV_REQUIRE_MEMBER_OF(reader, Cluster(), kReaderMember);
  SqliteFixture db;
  // About 1.2 MB of rows.
  ASSERT_TRUE(
      db.Execute("CREATE TABLE wide (id INTEGER PRIMARY KEY, v TEXT NOT NULL);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                 " INSERT INTO wide SELECT i, printf('%.300d', i) FROM n;"));
  db.Close();
  // The member refuses a transaction of more than 256 KiB from here on.
  const GlobalSetting limit(*writer, Cluster().limitVariable, "262144");
  ASSERT_TRUE(limit.Set()) << "cannot set " << Cluster().limitVariable;

  ASSERT_EQ(writer->Run("DROP DATABASE IF EXISTS zv_cl_whole;").exitCode, 0);
  // The control run. 16M is more than the whole table, so zvdump has no reason to split it and the
  // member must refuse. If this load succeeded, the runs below would prove nothing about the
  // splitting.
  const ProgramResult whole =
      RunZvdump(Load(*writer, db.Path(), "zv_cl_whole", {"--transaction-bytes", "16M"}));
  EXPECT_EQ(whole.exitCode, 1) << "the limit does not hold:\n" << whole.output;

  static const struct {
    const char* database;
    bool script;
  } kRuns[] = {{"zv_cl_parts_load", false}, {"zv_cl_parts_script", true}};
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.database);
    ASSERT_EQ(writer->Run(std::string("DROP DATABASE IF EXISTS ") + run.database + ";").exitCode,
              0);
    if (run.script) {
      const std::string path = db.Dir().File("parts.sql");
      // 64K is a quarter of the 256 KiB limit, so 1.2 MB takes some 19 transactions.
      const ProgramResult converted =
          RunZvdump(ClusterOptions({"convert", db.Path(), "-o", path, "--quiet", "--database",
                                    run.database, "--transaction-bytes", "64K"}));
      ASSERT_EQ(converted.exitCode, 0) << converted.output;
      ASSERT_TRUE(LoadsSilently(*writer, path));
    } else {
      const ProgramResult loaded = RunZvdump(
          Load(*writer, db.Path(), run.database, {"--transaction-bytes", "64K", "--threads", "1"}));
      ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    }
    CatchUp(*reader);
    // Rows committed in parts could be lost or doubled where two parts meet; comparing the whole
    // table on the reader would show either.
    const std::vector<std::string> differences =
        CompareTable(*reader, db.Path(), run.database, {"wide", "id"}, "");
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
    writer->Run(std::string("DROP DATABASE ") + run.database + ";");
  }
  // The refused load may have stopped before or after creating its database, hence IF EXISTS.
  writer->Run("DROP DATABASE IF EXISTS zv_cl_whole;");
}

}  // namespace
}  // namespace zvtest
