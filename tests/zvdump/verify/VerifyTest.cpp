// zvdump verify against both private servers: a database loaded from the
// source, by zvdump load or by the script, is found to hold what the source
// does; each kind of change made on the server afterwards is found, named by
// its key, and fails the run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/RoundTripFixtures.h"
#include "tests/zvdump/load/LoadServers.h"

namespace zvtest {
namespace {

using Json = nlohmann::json;

// Runs each TEST_P once for every entry of kServers; the parameter is an index into that array,
// not the server itself. The tests share a pattern: build a SQLite source, load it with zvdump,
// perhaps change the database, then run verify and read its output, its exit code and its JSON
// report.
class VerifyTest : public testing::TestWithParam<size_t> {
 protected:
  const ServerCase& Server() const { return kServers[GetParam()]; }
  // The suffix keeps the databases of one server's run apart from those of another's: "zv_vf_load"
  // becomes "zv_vf_load_" and the suffix. New tests should take their database names from here,
  // with a stem no other test uses.
  std::string Db(const std::string& name) const { return name + "_" + Server().suffix; }
};

// The range stops before std::size(kServers), so a server added to the array is tested without a
// change here. Its name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, VerifyTest, testing::Range<size_t>(0, std::size(kServers)),
                         [](const testing::TestParamInfo<size_t>& param) {
                           return std::string(kServers[param.param].name);
                         });

// `zvdump verify SOURCE --database DATABASE` against the server `client`
// reaches, then `extra`.
std::vector<std::string> VerifyArguments(const MariaDbClient& client, const std::string& source,
                                         const std::string& database,
                                         const std::vector<std::string>& extra = {}) {
  // Borrows the command line of `load` and replaces its first word, so that both commands reach
  // the same server, source and database. This relies on LoadArguments putting the command at
  // index 0.
  std::vector<std::string> arguments = LoadArguments(client, source, database, extra);
  arguments[0] = "verify";
  return arguments;
}

// The report's object named `name`, or null.
const Json* ObjectNamed(const Json& report, const std::string& name) {
  // Takes the first match. The pointer refers into `report`, which must outlive it, so callers
  // keep the parsed report in a local variable and do not pass a temporary. As `report` is const,
  // its "objects" key must exist: operator[] does not add a missing key to a const value.
  for (const Json& object : report["objects"]) {
    if (object["name"] == name) return &object;
  }
  return nullptr;
}

TEST_P(VerifyTest, PassesWhateverRouteLoadedTheSource) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  for (auto add : {AddValueTables, AddNameTables, AddForeignKeyTables}) add(db);
  AddBigTable(db, 3000);
  // A table without a rowid key is compared as a set of rows, with a row
  // that repeats.
  db.Execute(
      "CREATE TABLE words (w TEXT, n INTEGER);"
      "INSERT INTO words VALUES ('a', 1), ('b', 2), ('a', 1), (NULL, NULL);"
      "CREATE VIEW ordered_words AS SELECT w, n FROM words ORDER BY n;"
      "CREATE VIEW by_position AS SELECT n, w FROM words ORDER BY 1 DESC, lower(w);"
      "CREATE VIEW joined_words AS SELECT big.id, words.w FROM words JOIN big ON big.id = words.n"
      "  ORDER BY words.w;"
      "CREATE VIEW all_words AS SELECT * FROM words ORDER BY n;"
      "CREATE VIEW small AS SELECT id, n FROM big WHERE n < 100;");
  db.Close();
  const std::string loaded = Db("zv_vf_load");
  const std::string scripted = Db("zv_vf_script");
  // Dropped first as well as last: an assertion that fails returns from the test before the
  // cleanup at its end, and the database it leaves behind must not disturb the next run.
  ASSERT_EQ(client->Run("DROP DATABASE IF EXISTS " + loaded + ";").exitCode, 0);
  const ProgramResult load = RunZvdump(LoadArguments(*client, db.Path(), loaded, {"--quiet"}));
  ASSERT_EQ(load.exitCode, 0) << load.output;
  const std::string script = db.Dir().File("out.sql");
  // The second route. --drop-database has the script drop and create its own database, so no DROP
  // through the client is needed for `scripted`.
  const ProgramResult converted =
      RunZvdump({"convert", db.Path(), "-o", script, "--quiet", "--database", scripted,
                 "--drop-database", "--target", Server().target});
  ASSERT_EQ(converted.exitCode, 0) << converted.output;
  ASSERT_TRUE(LoadsSilently(*client, script));

  // One connection, and tables four at a time: the same report.
  static const struct {
    // Chooses between the database filled by `load` and the one filled by the script.
    bool loaded;
    const char* threads;
  } kRuns[] = {{true, "1"}, {true, "4"}, {false, "4"}};
  std::vector<std::string> reports;
  for (const auto& run : kRuns) {
    const std::string& database = run.loaded ? loaded : scripted;
    SCOPED_TRACE(database + " on " + run.threads);
    // Database and thread count are both in the name, so the three runs do not overwrite each
    // other's report.
    const std::string report = db.Dir().File(database + run.threads + ".json");
    const ProgramResult verified = RunZvdump(VerifyArguments(
        *client, db.Path(), database, {"--report", report, "--threads", run.threads}));
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    EXPECT_NE(verified.output.find("holds what the source does"), std::string::npos)
        << verified.output;
    const Json json = Json::parse(ReadFileBytes(report));
    EXPECT_TRUE(json["same"].get<bool>());
    EXPECT_TRUE(json["notInConversion"].empty());
    // The infinities and NaN the conversion writes as NULL are listed apart.
    const Json* reals = ObjectNamed(json, "reals");
    ASSERT_NE(reals, nullptr);
    // Changes the conversion is known to make are counted here while "same" stays true and the
    // exit code 0: they are reported, but are not differences.
    EXPECT_GT((*reals)["expectedChanges"].get<int>(), 0);
    EXPECT_FALSE((*reals)["expected"].empty());
    EXPECT_EQ((*reals)["compared"], "in key order");
    const Json* big = ObjectNamed(json, "big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ((*big)["sourceRows"].get<int>(), 3000);
    EXPECT_EQ((*big)["serverRows"].get<int>(), 3000);
    // Cells are rows times compared columns: 3000 rows of 5 columns make 15000. A column skipped
    // by mistake would show here even though nothing differs.
    EXPECT_EQ((*big)["cells"].get<int>(), 3000 * 5);
    const Json* words = ObjectNamed(json, "words");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ((*words)["compared"], "as a set of rows");
    // The row ('a', 1) is there twice and must be counted twice; a set that dropped repeats would
    // give 3.
    EXPECT_EQ((*words)["serverRows"].get<int>(), 4);
    // A view with ORDER BY is held to it, as far as its result columns go
    // (rows that tie on them may come in any order); one without, as a set.
    static const struct {
      const char* view;
      const char* compared;
      // The result columns the order can be checked on, empty when the view has no ORDER BY. In
      // by_position, "1" stands for the first result column, n, and lower(w) is an expression and
      // no result column, so the key ends at n. In all_words, n is found through the star.
      const char* key;
    } kViews[] = {{"ordered_words", "in its order", "n"},
                  {"by_position", "in its order", "n"},
                  {"joined_words", "in its order", "w"},
                  {"all_words", "in its order", "n"},
                  {"small", "as a set of rows", ""}};
    for (const auto& view : kViews) {
      const Json* found = ObjectNamed(json, view.view);
      ASSERT_NE(found, nullptr) << view.view;
      EXPECT_EQ((*found)["kind"], "view");
      // A view that came out empty on both sides would compare equal and prove nothing.
      EXPECT_GT((*found)["sourceRows"].get<int>(), 0) << view.view;
      EXPECT_EQ((*found)["compared"], view.compared) << view.view;
      EXPECT_EQ((*found)["key"], view.key) << view.view;
    }
    // The script's database is left out, so the two reports kept come from one database and differ
    // in the thread count alone.
    if (run.loaded) reports.push_back(ReadFileBytes(report));
  }
  ASSERT_EQ(reports.size(), 2u);
  // Compared byte for byte, so a report must not hold anything that varies between runs, such as a
  // duration, or an order of objects that depends on which thread finished first.
  EXPECT_EQ(reports[0], reports[1]);
  client->Run("DROP DATABASE " + loaded + "; DROP DATABASE " + scripted + ";");
}

TEST_P(VerifyTest, FindsEachChangeByItsKey) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  // The values are picked for the changes below: 'beta ' ends in a blank, 1.25 is exact in binary,
  // one blob is NULL, and view v holds the rows 2 and 3. View w gives alpha, beta, gamma, so a
  // descending order differs from its first row on.
  db.Execute(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, word TEXT, r REAL, b BLOB);"
      "INSERT INTO t VALUES (1, 'alpha', 0.5, x'00'), (2, 'beta ', 1.25, x'01ff'),"
      "  (3, 'gamma', 2.5, NULL);"
      "CREATE VIEW v AS SELECT id, word FROM t WHERE id > 1;"
      "CREATE VIEW w AS SELECT id, word FROM t ORDER BY word;");
  db.Close();
  static const struct {
    const char* name;
    // Several changes are ones a lax comparison would miss: 'alphA' for 'alpha' under a collation
    // that ignores case, 'beta' for 'beta ' under one that ignores trailing blanks, and
    // 1.2500000000000002, the next double after 1.25, when numbers are printed with few digits.
    const char* change;  // run on the server after the load
    const char* object;  // the table or view that differs
    // For a table this is its primary key, as in "id=1". View v has no key, so the row itself
    // stands in: (2, 'beta ') is missing once the view asks for id > 2. View w holds the same rows
    // in another order, so the key is a position, "row 1".
    const char* key;     // the difference's key in the report
    const char* column;  // and its column, empty for a whole row
    const char* line;    // a line of the printed report
  } kCases[] = {
      {"a cell", "UPDATE t SET word = 'alphA' WHERE id = 1;", "t", "id=1", "word",
       "id=1, column word: source 'alpha', server 'alphA'"},
      {"a blob", "UPDATE t SET b = x'01fe' WHERE id = 2;", "t", "id=2", "b",
       "id=2, column b: source '\\x01\\xff', server '\\x01\\xfe'"},
      {"a deleted row", "DELETE FROM t WHERE id = 3;", "t", "id=3", "", "id=3: source (3, "},
      {"an added row", "INSERT INTO t VALUES (4, 'delta', 3, NULL);", "t", "id=4", "",
       "id=4: source (no row), server ("},
      {"a trailing blank", "UPDATE t SET word = 'beta' WHERE id = 2;", "t", "id=2", "word",
       "id=2, column word: source 'beta ', server 'beta'"},
      {"a double by one ulp", "UPDATE t SET r = 1.2500000000000002e0 WHERE id = 2;", "t", "id=2",
       "r", "id=2, column r: source 1.25, server 1.2500000000000002"},
      {"a NULL", "UPDATE t SET r = NULL WHERE id = 1;", "t", "id=1", "r",
       "id=1, column r: source 0.5, server NULL"},
      {"a view's definition", "CREATE OR REPLACE VIEW v AS SELECT id, word FROM t WHERE id > 2;",
       "v", "(2, 'beta ')", "", "view v: 2 rows (1 on the server)"},
      {"a view's order", "CREATE OR REPLACE VIEW w AS SELECT id, word FROM t ORDER BY word DESC;",
       "w", "row 1", "", "0 differing, out of order from row 1 (in word order): DIFFERS"},
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const auto& row = kCases[i];
    SCOPED_TRACE(row.name);
    // A database for each case, numbered by its index, so that one change cannot hide or cause the
    // difference looked for in another.
    const std::string database = Db("zv_vf_change" + std::to_string(i));
    ASSERT_EQ(client->Run("DROP DATABASE IF EXISTS " + database + ";").exitCode, 0);
    const ProgramResult load = RunZvdump(LoadArguments(*client, db.Path(), database, {"--quiet"}));
    ASSERT_EQ(load.exitCode, 0) << load.output;
    // Verified once before the change: only when this passes can the failure afterwards be put
    // down to the change.
    const ProgramResult before = RunZvdump(VerifyArguments(*client, db.Path(), database));
    EXPECT_EQ(before.exitCode, 0) << before.output;

    // The database is passed along because the statements name their tables without it.
    ASSERT_EQ(client->Run(row.change, database).exitCode, 0);
    const std::string report = db.Dir().File(database + ".json");
    const ProgramResult after =
        RunZvdump(VerifyArguments(*client, db.Path(), database, {"--report", report}));
    EXPECT_EQ(after.exitCode, 1) << after.output;
    EXPECT_NE(after.output.find(row.line), std::string::npos) << after.output;
    EXPECT_NE(after.output.find("differs from the source"), std::string::npos) << after.output;
    const Json json = Json::parse(ReadFileBytes(report));
    EXPECT_FALSE(json["same"].get<bool>());
    const Json* object = ObjectNamed(json, row.object);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE((*object)["same"].get<bool>());
    // Looks for one difference that matches in key and column together; matching them in separate
    // entries would not do. Others may stand beside it without failing the test. A whole row,
    // deleted or added, has the empty string as its column.
    bool named = false;
    for (const Json& difference : (*object)["differences"]) {
      named = named || (difference["key"] == row.key && difference["column"] == row.column);
    }
    // On failure the differences that were found are printed, since `named` by itself says nothing
    // about them.
    EXPECT_TRUE(named) << (*object)["differences"].dump();
    client->Run("DROP DATABASE " + database + ";");
  }
}

// A table or column the server lacks, or one it has beyond the conversion,
// is told by name; a database that is not there fails the run.
TEST_P(VerifyTest, FindsWhatTheServerLacksOrAdds) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  // Table u is empty on purpose: when it is dropped no row is missing, so a comparison of rows
  // alone would not notice.
  db.Execute(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, word TEXT);"
      "CREATE TABLE u (id INTEGER PRIMARY KEY);"
      "INSERT INTO t VALUES (1, 'a');");
  db.Close();
  static const struct {
    const char* name;
    const char* change;
    // Both column lists are given in full, the server's first: after the drop they read (id) and
    // (id, word).
    const char* line;
  } kCases[] = {
      {"a dropped table", "DROP TABLE u;", "table u: 0 rows"},
      {"a dropped column", "ALTER TABLE t DROP COLUMN word;",
       "its columns on the server are (id), not (id, word)"},
      {"an added column", "ALTER TABLE t ADD COLUMN extra INT;",
       "its columns on the server are (id, word, extra), not (id, word)"},
      {"an added table", "CREATE TABLE stranger (x INT);", "not in the conversion: stranger"},
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const auto& row = kCases[i];
    SCOPED_TRACE(row.name);
    // Another stem than "zv_vf_change", so that index 0 here is not the database of index 0 there.
    const std::string database = Db("zv_vf_shape" + std::to_string(i));
    ASSERT_EQ(client->Run("DROP DATABASE IF EXISTS " + database + ";").exitCode, 0);
    ASSERT_EQ(RunZvdump(LoadArguments(*client, db.Path(), database, {"--quiet"})).exitCode, 0);
    ASSERT_EQ(client->Run(row.change, database).exitCode, 0);
    const ProgramResult verified = RunZvdump(VerifyArguments(*client, db.Path(), database));
    EXPECT_EQ(verified.exitCode, 1) << verified.output;
    EXPECT_NE(verified.output.find(row.line), std::string::npos) << verified.output;
    client->Run("DROP DATABASE " + database + ";");
  }
  // No test creates this database, and none may: the case depends on its absence.
  const ProgramResult missing =
      RunZvdump(VerifyArguments(*client, db.Path(), Db("zv_vf_never_made")));
  EXPECT_EQ(missing.exitCode, 1);
  // The message is expected to hold the full name, so the suffix that Db() adds is put together
  // again here.
  EXPECT_NE(missing.output.find("the database 'zv_vf_never_made_" + std::string(Server().suffix) +
                                "' is not on the server"),
            std::string::npos)
      << missing.output;
}

// With --plan the tables and columns are looked for by the plan's names and
// a column it leaves out is not looked for; the renames are listed as
// expected. Planned afresh instead, the same database differs.
TEST_P(VerifyTest, ComparesByThePlansNames) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  db.Execute(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, word TEXT, secret TEXT);"
      "INSERT INTO t VALUES (1, 'a', 'x'), (2, 'b', 'y');");
  db.Close();
  const std::string plan = db.Dir().File("plan.json");
  // Planned for this server's target, so that the plan suits the database it is loaded into below.
  ASSERT_EQ(
      RunZvdump({"plan", db.Path(), "-o", plan, "--quiet", "--target", Server().target}).exitCode,
      0);
  // The plan is edited as JSON, the way a user's changes would reach the file, and written back
  // under the same name.
  Json edited = Json::parse(ReadFileBytes(plan));
  Json& table = edited["settings"]["sections"]["Database"]["sections"]["Tables"]["sections"]
                      ["Table1"]["sections"];
  // Guards the long path above. On a value that is not const, operator[] creates keys that are
  // missing, so a wrong path would quietly add a new section; its SrcName would then be null and
  // fail here.
  ASSERT_EQ(table["Common"]["values"]["SrcName"], "t");
  // SrcName still says which source table is meant; Name is what the table is called on the
  // server.
  table["Common"]["values"]["Name"] = "renamed";
  for (auto& [key, field] : table["Fields"]["sections"].items()) {
    Json& common = field["sections"]["Common"]["values"];
    // `common` and `field` are references into `edited`, so these assignments change the document
    // that is dumped below. Column id is left as planned.
    if (common["SrcName"] == "word") common["Name"] = "label";
    if (common["SrcName"] == "secret") field["sections"]["Options"]["values"]["Selected"] = 0;
  }
  ASSERT_TRUE(WriteFileBytes(plan, edited.dump()));

  const std::string database = Db("zv_vf_plan");
  ASSERT_EQ(client->Run("DROP DATABASE IF EXISTS " + database + ";").exitCode, 0);
  // Load and verify are given the same edited plan, so the renamed table is both what is made and
  // what is looked for.
  const ProgramResult load =
      RunZvdump(LoadArguments(*client, db.Path(), database, {"--quiet", "--plan", plan}));
  ASSERT_EQ(load.exitCode, 0) << load.output;
  const std::string report = db.Dir().File("report.json");
  const ProgramResult planned = RunZvdump(
      VerifyArguments(*client, db.Path(), database, {"--plan", plan, "--report", report}));
  EXPECT_EQ(planned.exitCode, 0) << planned.output;
  const Json json = Json::parse(ReadFileBytes(report));
  const Json* renamed = ObjectNamed(json, "renamed");
  ASSERT_NE(renamed, nullptr) << json.dump();
  EXPECT_EQ((*renamed)["source"], "t");
  // Two rows of two columns, id and label. Had `secret` been compared as well, this would be 6.
  EXPECT_EQ((*renamed)["cells"].get<int>(), 2 * 2);
  // The whole array is compared, the table first and then its column, so a note about `id` or
  // about the column left out would fail.
  EXPECT_EQ((*renamed)["renames"],
            Json::array({"table 't' is 'renamed'", "column 'word' is 'label'"}));

  // Without the plan, verify expects the names of the source, so `renamed` is a table it does not
  // know.
  const ProgramResult afresh = RunZvdump(VerifyArguments(*client, db.Path(), database));
  EXPECT_EQ(afresh.exitCode, 1) << afresh.output;
  EXPECT_NE(afresh.output.find("not in the conversion: renamed"), std::string::npos)
      << afresh.output;
  client->Run("DROP DATABASE " + database + ";");
}

// The options that shape the conversion shape the comparison alike: names in
// lower case, a code page that lacks some of the texts' characters, another
// engine. Without --lower-case the same database is not the one planned.
TEST_P(VerifyTest, TheConversionsOptionsShapeTheComparison) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  SqliteFixture db;
  for (auto add : {AddLatin1Tables, AddPlainTables, AddMixedCaseTables}) add(db);
  db.Close();
  const std::string database = Db("zv_vf_options");
  ASSERT_EQ(client->Run("DROP DATABASE IF EXISTS " + database + ";").exitCode, 0);
  // Passed to both load and verify. An option that changes names, values or table definitions
  // belongs in this list; given to one side alone, it would make the two disagree.
  const std::vector<std::string> shape = {"--encoding", "cp1252", "--lower-case", "--engine",
                                          "MyISAM"};
  std::vector<std::string> load = shape;
  // Added to the load alone: these options change how the rows are sent and what is printed, not
  // what the database holds in the end, so verify passes without them.
  load.insert(load.end(), {"--skip-extended-insert", "--quiet"});
  const ProgramResult loaded = RunZvdump(LoadArguments(*client, db.Path(), database, load));
  ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
  const ProgramResult verified = RunZvdump(VerifyArguments(*client, db.Path(), database, shape));
  EXPECT_EQ(verified.exitCode, 0) << verified.output;
  // The same database, verified with none of the shaping options. The source's name has capitals,
  // so `orderline` is reported as a stranger.
  const ProgramResult unshaped = RunZvdump(VerifyArguments(*client, db.Path(), database));
  EXPECT_EQ(unshaped.exitCode, 1) << unshaped.output;
  EXPECT_NE(unshaped.output.find("not in the conversion: orderline"), std::string::npos)
      << unshaped.output;
  client->Run("DROP DATABASE " + database + ";");
}

}  // namespace
}  // namespace zvtest
