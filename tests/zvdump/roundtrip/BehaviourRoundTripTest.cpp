// What a database promises beyond its cells, judged in each server: a script
// converted with default options for its target is loaded, then probed with
// rows SQLite would refuse (the server must refuse them too) and rows SQLite
// would accept (the server must take them).
#include <gtest/gtest.h>

#include <sstream>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"

namespace zvtest {
namespace {

constexpr char kDatabase[] = "zv_rt_promises";

// One table of each kind of promise.
const char kSchema[] = R"(
CREATE TABLE "odd|name" (id INTEGER PRIMARY KEY, "it's" TEXT);
INSERT INTO "odd|name" VALUES (1, 'first'), (2, 'second');

CREATE TABLE extent (id INTEGER PRIMARY KEY, label TEXT);
INSERT INTO extent VALUES (1, 'world');
CREATE TABLE usage (id INTEGER PRIMARY KEY, extent INTEGER,
  CONSTRAINT fk_usage_extent FOREIGN KEY (extent) REFERENCES extent (id));
INSERT INTO usage VALUES (1, 1);

CREATE TABLE fruit (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE UNIQUE,
  tag TEXT COLLATE RTRIM UNIQUE);
INSERT INTO fruit VALUES (1, 'Apple', 'a'), (2, 'pear', 'b');
CREATE TABLE accents (id INTEGER PRIMARY KEY, word TEXT COLLATE NOCASE UNIQUE);
INSERT INTO accents VALUES (1, 'é'), (2, 'É'), (3, 'e');

CREATE TABLE ticket (id INTEGER PRIMARY KEY AUTOINCREMENT, t TEXT);
INSERT INTO ticket (t) VALUES ('a'), ('b'), ('c'), ('d');
DELETE FROM ticket WHERE id >= 3;

CREATE TABLE codes (code TEXT PRIMARY KEY, id INTEGER UNIQUE);
CREATE TABLE short_codes (id INTEGER PRIMARY KEY, code TEXT UNIQUE);
INSERT INTO short_codes VALUES (1, 'ABCDEFGH');

CREATE TABLE reals (id INTEGER UNIQUE, r REAL PRIMARY KEY);
INSERT INTO reals VALUES (1, 1.5), (2, 9e999), (3, -9e999);
CREATE TABLE mixed (id INTEGER PRIMARY KEY, v UNIQUE);
INSERT INTO mixed VALUES (1, 1), (2, '1'), (3, x'31'), (4, 'two');

CREATE TABLE stock (id INTEGER PRIMARY KEY, qty INTEGER CHECK (qty >= 0), name TEXT,
  CONSTRAINT name_length CHECK (length(name) BETWEEN 1 AND 20),
  CHECK (typeof(qty) = 'integer'));
INSERT INTO stock VALUES (1, 5, 'bolt');

CREATE TABLE items (id INTEGER PRIMARY KEY, qty INTEGER);
CREATE TABLE item_log (id INTEGER PRIMARY KEY, item INTEGER, what TEXT, qty INTEGER);
INSERT INTO items VALUES (1, 3);
CREATE TRIGGER items_added AFTER INSERT ON items
BEGIN
  INSERT INTO item_log (item, what, qty) VALUES (NEW.id, 'added', NEW.qty);
END;
CREATE TRIGGER items_counted AFTER INSERT ON items
BEGIN
  INSERT INTO item_log (item, what, qty) VALUES (NEW.id, 'counted', NEW.qty);
END;
CREATE TRIGGER items_changed AFTER UPDATE ON items WHEN NEW.qty <> OLD.qty
BEGIN
  INSERT INTO item_log (item, what, qty) VALUES (NEW.id, 'changed', NEW.qty - OLD.qty);
END;
CREATE TRIGGER items_not_negative BEFORE INSERT ON items WHEN NEW.qty < 0
BEGIN
  SELECT RAISE(ABORT, 'a quantity may not be negative');
END;
CREATE TRIGGER items_gone BEFORE DELETE ON items FOR EACH ROW
BEGIN
  DELETE FROM item_log WHERE item = OLD.id;
END;

CREATE TABLE twice (id INTEGER PRIMARY KEY, a INTEGER);
CREATE INDEX twice_a ON twice (a);
CREATE INDEX twice_a_again ON twice (a);
INSERT INTO twice VALUES (1, 7);
)";

class BehaviourRoundTripTest : public testing::TestWithParam<ServerCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_db.Execute(kSchema));
    m_db.Close();
    m_script = m_db.Dir().File("out.sql");
    const ProgramResult run =
        RunZvdump(WithTarget({"convert", m_db.Path(), "-o", m_script, "--quiet", "--database",
                              kDatabase, "--drop-database"},
                             GetParam()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }

  // Runs `sql` in the converted database: the exit code and what the client said.
  ProgramResult Probe(const MariaDbClient& client, const std::string& sql) const {
    return client.Run(sql, kDatabase);
  }
  std::string Query(const MariaDbClient& client, const std::string& sql) const {
    const ProgramResult result = Probe(client, sql);
    EXPECT_EQ(result.exitCode, 0) << sql << "\n" << result.output;
    return result.output;
  }

  SqliteFixture m_db;
  std::string m_script;
};

INSTANTIATE_TEST_SUITE_P(Servers, BehaviourRoundTripTest, testing::ValuesIn(kServers),
                         ServerCaseName);

TEST_P(BehaviourRoundTripTest, TheConvertedDatabaseKeepsSqlitesPromises) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  ASSERT_TRUE(LoadsSilently(*client, m_script));
  const std::string script = ReadFileBytes(m_script);

  // Every cell of every table, the renamed one under its new names.
  const std::vector<TableCheck> checks = {
      {"odd|name", "id", "odd_name", {"id", "it_s"}},
      {"extent", "id"},
      {"usage", "id"},
      {"fruit", "id"},
      {"accents", "id"},
      {"ticket", "id"},
      {"short_codes", "id"},
      {"reals", "id"},
      {"mixed", "id"},
      {"twice", "id"},
      {"stock", "id"},
      {"items", "id"},
      {"item_log", "id"},
  };
  for (const TableCheck& check : checks) {
    SCOPED_TRACE(check.source);
    const std::vector<std::string> differences =
        CompareTable(*client, m_db.Path(), kDatabase, check, script);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }

  static const struct {
    const char* label;
    const char* sql;
    bool accepted;  // as SQLite answers it
  } kProbes[] = {
      {"NOCASE refuses another case", "INSERT INTO fruit (id, name) VALUES (10, 'APPLE');", false},
      {"NOCASE takes a new name", "INSERT INTO fruit (id, name) VALUES (11, 'Plum');", true},
      {"NOCASE tells trailing blanks apart", "INSERT INTO fruit (id, name) VALUES (12, 'pear ');",
       true},
      {"RTRIM refuses trailing blanks", "INSERT INTO fruit (id, tag) VALUES (13, 'a  ');", false},
      {"RTRIM takes another case", "INSERT INTO fruit (id, tag) VALUES (14, 'A');", true},
      {"an empty table's text key takes 100 characters",
       "INSERT INTO codes VALUES (REPEAT('x', 100), 1);", true},
      {"a short code column takes a longer code",
       "INSERT INTO short_codes VALUES (2, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ');", true},
      {"the text key still refuses a repeat", "INSERT INTO short_codes VALUES (3, 'ABCDEFGH');",
       false},
      {"the foreign key refuses a missing parent", "INSERT INTO `usage` VALUES (2, 99);", false},
      {"the foreign key takes a parent", "INSERT INTO `usage` VALUES (3, 1);", true},
      {"the CHECK refuses a negative quantity", "INSERT INTO stock VALUES (2, -1, 'nut');", false},
      {"the named CHECK refuses an empty name", "INSERT INTO stock VALUES (3, 1, '');", false},
      {"both CHECKs take a good row", "INSERT INTO stock VALUES (4, 0, 'washer');", true},
  };
  for (const auto& probe : kProbes) {
    SCOPED_TRACE(probe.label);
    const ProgramResult result = Probe(*client, probe.sql);
    EXPECT_EQ(result.exitCode == 0, probe.accepted) << result.output;
  }

  // The triggers fire as in SQLite: on a new row (the one made last first,
  // as SQLite orders triggers of the same event), on a changed quantity only
  // (their WHEN), and before a delete.
  const ProgramResult refused = Probe(*client, "INSERT INTO items VALUES (3, -1);");
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.output.find("a quantity may not be negative"), std::string::npos)
      << refused.output;
  Query(*client, "INSERT INTO items VALUES (2, 10);");
  Query(*client, "UPDATE items SET qty = 10 WHERE id = 2;");
  Query(*client, "UPDATE items SET qty = 4 WHERE id = 1;");
  EXPECT_EQ(Query(*client, "SELECT item, what, qty FROM item_log ORDER BY id;"),
            "2\tcounted\t10\n2\tadded\t10\n1\tchanged\t1\n");
  Query(*client, "DELETE FROM items WHERE id = 2;");
  EXPECT_EQ(Query(*client, "SELECT COUNT(*) FROM item_log WHERE item = 2;"), "0\n");

  // The counter continues past the deleted ids 3 and 4.
  Query(*client, "INSERT INTO ticket (t) VALUES ('e');");
  EXPECT_EQ(Query(*client, "SELECT MAX(id) FROM ticket;"), "5\n");
  // The foreign key keeps its name.
  EXPECT_EQ(Query(*client,
                  "SELECT CONSTRAINT_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS"
                  " WHERE CONSTRAINT_SCHEMA = 'zv_rt_promises' AND TABLE_NAME = 'usage';"),
            "fk_usage_extent\n");
  // The same index twice is written once.
  EXPECT_EQ(Query(*client,
                  "SELECT GROUP_CONCAT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS"
                  " WHERE TABLE_SCHEMA = 'zv_rt_promises' AND TABLE_NAME = 'twice'"
                  " AND INDEX_NAME <> 'PRIMARY';"),
            "twice_a\n");
  // (MySQL's CHECK_CONSTRAINTS names no table; both servers' TABLE_CONSTRAINTS do.)
  EXPECT_EQ(Query(*client,
                  "SELECT GROUP_CONCAT(CONSTRAINT_NAME ORDER BY CONSTRAINT_NAME) FROM"
                  " information_schema.TABLE_CONSTRAINTS WHERE CONSTRAINT_SCHEMA ="
                  " 'zv_rt_promises' AND TABLE_NAME = 'stock' AND CONSTRAINT_TYPE = 'CHECK';"),
            "chk_stock_1,name_length\n");
}

class CharsetRoundTripTest : public testing::TestWithParam<ServerCase> {};

INSTANTIATE_TEST_SUITE_P(Servers, CharsetRoundTripTest, testing::ValuesIn(kServers),
                         ServerCaseName);

// A column keeps the asked-for character set when every stored character is
// in it; a set that moves ASCII letters is not assumed to hold them.
TEST_P(CharsetRoundTripTest, ColumnsKeepTheAskedForSetWhereTheirTextsFit) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  SqliteFixture db;
  ASSERT_TRUE(db.Execute(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, western TEXT, greek TEXT, brackets TEXT,"
      " plain TEXT UNIQUE);"
      "INSERT INTO t VALUES (1, 'café 20°', 'αβγ', '[x]', 'a'), (2, NULL, NULL, NULL, 'A'),"
      " (3, NULL, NULL, NULL, 'a ');"));
  db.Close();
  struct SetRow {
    const char* charset;
    const char* sets;  // of western, greek, brackets, plain
  };
  static const SetRow kMariaDbRows[] = {
      {"latin1", "latin1\nutf8mb4\nlatin1\nlatin1\n"},
      {"greek", "utf8mb4\ngreek\ngreek\ngreek\n"},
      {"swe7", "utf8mb4\nutf8mb4\nutf8mb4\nswe7\n"},
      {"macroman", "macroman\nutf8mb4\nmacroman\nmacroman\n"},
  };
  // MySQL's sets pad their keys (only utf8mb4 has NO PAD collations), so the
  // unique column, whose 'a' and 'a ' are two keys, keeps utf8mb4 whatever
  // set is asked for; and MySQL warns of macroman, so cp1250 stands in for a
  // Western set that lacks Greek.
  static const SetRow kMySqlRows[] = {
      {"latin1", "latin1\nutf8mb4\nlatin1\nutf8mb4\n"},
      {"greek", "utf8mb4\ngreek\ngreek\nutf8mb4\n"},
      {"swe7", "utf8mb4\nutf8mb4\nutf8mb4\nutf8mb4\n"},
      {"cp1250", "cp1250\nutf8mb4\ncp1250\nutf8mb4\n"},
  };
  const std::vector<SetRow> rows =
      GetParam().mysql ? std::vector<SetRow>(std::begin(kMySqlRows), std::end(kMySqlRows))
                       : std::vector<SetRow>(std::begin(kMariaDbRows), std::end(kMariaDbRows));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.charset);
    const std::string out = db.Dir().File("out.sql");
    const ProgramResult run =
        RunZvdump(WithTarget({"convert", db.Path(), "-o", out, "--quiet", "--database",
                              "zv_rt_sets", "--drop-database", "--charset", row.charset},
                             GetParam()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(LoadsSilently(*client, out));
    const ProgramResult sets = client->Run(
        "SELECT CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA ="
        " 'zv_rt_sets' AND TABLE_NAME = 't' AND COLUMN_NAME <> 'id' ORDER BY ORDINAL_POSITION;");
    EXPECT_EQ(sets.output, row.sets);
    const std::vector<std::string> differences =
        CompareTable(*client, db.Path(), "zv_rt_sets", {"t", "id"}, ReadFileBytes(out));
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }
}

}  // namespace
}  // namespace zvtest
