// What zvdump translates, written for MySQL: SQLite databases converted with
// --target mysql and loaded into the private MySQL server without a word
// from it, then judged against SQLite. Each converted view gives SQLite's
// rows; each statement that SQLite takes, or refuses by a CHECK constraint
// or a trigger, MySQL takes or refuses too and leaves the same rows behind;
// the clock defaults stamp rows in UTC; and what has no equal MySQL form is
// reported by name, never written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

// Texts with accents, trailing blanks and case apart, ASCII tags with LIKE's
// wildcards in them, dates and times, reals, blobs (one empty, one NULL),
// and a numeric column holding integers and texts.
const char kPeople[] = R"(
CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT, tag TEXT NOT NULL,
  born DATE, seen DATETIME, wake TIME, score REAL, qty INTEGER, photo BLOB,
  code INTEGER_OR_TEXT);
INSERT INTO people VALUES
  (1, 'Zoë Ångström', 'Malmö', 'Alpha', '1980-02-29', '2024-03-01 08:30:00', '07:15:00', 2.5, 3,
   x'00ff10', 9807),
  (2, 'ana', NULL, 'beta ', NULL, NULL, NULL, NULL, -7, x'', 'EPSG_X'),
  (3, 'Bob O''Neil', 'Rome ', 'Gamma%', '1999-12-31', '1999-12-31 23:59:59', '23:59:59', -0.1,
   0, NULL, 12),
  (4, 'Dee', 'Rome', 'a_b\c', '2000-01-01', '2000-01-01 00:00:00', '00:00:00', 123.75,
   12345678901, x'41', NULL),
  (5, 'dee', 'rome', 'x', '2024-12-09', '2024-12-09 12:00:01', '12:00:01', 0.5, 5, x'6142',
   'abc');
CREATE TABLE orders (id INTEGER PRIMARY KEY, person_id INTEGER, qty INTEGER NOT NULL, price REAL,
  note TEXT);
INSERT INTO orders VALUES (1, 1, 2, 6.5, NULL), (2, 1, 7, 0.1, 'rush'), (3, 3, 1, NULL, 'gift'),
  (4, 3, 5, 12.9, NULL), (5, 2, 3, 0.2, 'x'), (6, 1, -7, 3.75, NULL);
CREATE TABLE lines (order_id INTEGER NOT NULL, line INTEGER NOT NULL, amount REAL NOT NULL,
  PRIMARY KEY (order_id, line));
INSERT INTO lines VALUES (1, 1, 0.1), (1, 2, 0.2), (1, 3, 0.3), (2, 1, 12.9), (2, 2, 1e-3),
  (3, 1, 5);
CREATE TABLE labels (id INTEGER PRIMARY KEY, nocase TEXT COLLATE NOCASE, rtrim TEXT COLLATE RTRIM);
INSERT INTO labels VALUES (1, 'abc', 'x'), (2, 'ABC', 'x  ');
)";

struct ViewCase {
  const char* name;
  const char* select;
  bool converted;  // else reported
};

// A view for every rule of the translation. Each has a column "id" of
// distinct integers, by which the rows pair up.
const ViewCase kViews[] = {
    {"v_literals",
     "SELECT id, 1 AS i, -2 AS n, 2.5 AS r, 1e-3 AS e, 'it''s' AS t, x'00ff' AS b, NULL AS z,"
     " TRUE AS yes, FALSE AS no, 99999999999999999999 AS big, 0x10 AS hex FROM people",
     true},
    {"v_concat",
     "SELECT id, name || '/' || qty AS a, tag || born AS b, seen || '' AS c, 'at ' || wake AS d"
     " FROM people",
     true},
    {"v_arith",
     "SELECT id, qty + 1 AS a, qty - 2 AS b, qty * 3 AS c, qty / 2 AS d, qty % 3 AS e,"
     " score * 2 AS f, score / 4 AS g, -qty AS h, +score AS i, score - qty AS k FROM people",
     true},
    {"v_compare",
     "SELECT id, qty = 3 AS a, qty == 3 AS b, qty != 3 AS c, qty <> 3 AS d, qty < 3 AS e,"
     " qty <= 3 AS f, qty > 3 AS g, qty >= 3 AS h, qty IS NULL AS i, city IS NOT NULL AS j,"
     " city IS 'Rome' AS k, city IS NOT 'Rome' AS l, name = 'Dee' AS m, tag > 'b' AS n,"
     " city < 'Rome ' AS o, score > 2 AS p, qty < 2.5 AS q FROM people",
     true},
    {"v_logic",
     "SELECT id, qty > 0 AND score > 0 AS a, qty > 0 OR score IS NULL AS b, NOT qty AS c,"
     " qty AND NULL AS d, NOT score > 1 AS e FROM people",
     true},
    {"v_between_in",
     "SELECT id, qty BETWEEN 0 AND 5 AS a, qty NOT BETWEEN 0 AND 5 AS b, qty IN (3, 5, 0) AS c,"
     " qty NOT IN (3) AS d, qty IN () AS e, born BETWEEN '1990-01-01' AND '2001-01-01' AS f,"
     " wake IN ('07:15:00', '00:00:00') AS g, seen = '2000-01-01 00:00:00' AS h FROM people",
     true},
    {"v_case",
     "SELECT id, CASE WHEN qty > 3 THEN 'big' WHEN qty > 0 THEN 'some' ELSE 'none' END AS a,"
     " CASE qty WHEN 3 THEN 'three' WHEN 0 THEN 'zero' END AS b,"
     " CASE WHEN score > 1 THEN score END AS c, CASE born WHEN '2000-01-01' THEN 1 END AS d"
     " FROM people",
     true},
    {"v_cast",
     "SELECT id, CAST(score AS INTEGER) AS a, CAST(qty AS REAL) AS b, CAST(qty AS TEXT) AS c,"
     " CAST(born AS TEXT) AS d, CAST(qty AS NUMERIC) AS e, CAST(name AS TEXT) AS f,"
     " CAST(photo AS BLOB) AS g, CAST(seen AS VARCHAR(30)) AS h, CAST(score AS FLOAT) AS i"
     " FROM people",
     true},
    {"v_text_functions",
     "SELECT id, length(name) AS a, length(qty) AS b, length(born) AS c, length(photo) AS d,"
     " substr(name, 2, 3) AS e, substr(name, 3) AS f, substring(qty, 1, 2) AS g,"
     " substr(photo, 2, 1) AS h, instr(name, 'e') AS i, instr(photo, x'ff') AS j,"
     " replace(name, 'e', 'E') AS k, trim(tag) AS l, ltrim(tag, 'a') AS m, rtrim(tag, '%') AS n,"
     " trim('  ' || tag || '  ') AS o, ltrim(' ' || tag) AS p, rtrim(tag) AS q,"
     " trim(tag, 'x') AS r FROM people",
     true},
    {"v_fold_like",
     "SELECT id, upper(tag) AS a, lower(tag) AS b, tag LIKE 'a%' AS c, tag LIKE '%\\c' AS d,"
     " tag NOT LIKE '_e%' AS e, tag LIKE 'G_mma!%' AS f, tag LIKE 'gamma%' AS g FROM people",
     true},
    {"v_nulls",
     "SELECT id, coalesce(city, tag, 'x') AS a, ifnull(score, 0) AS b, nullif(qty, 0) AS c,"
     " iif(qty > 0, 'pos', 'neg') AS d, iif(qty, qty, NULL) AS e, abs(qty) AS f, abs(score) AS g,"
     " nullif(city, 'Rome') AS h FROM people",
     true},
    {"v_minmax",
     "SELECT id, max(qty, 1) AS a, min(qty, 1, 2) AS b, max(tag, 'b') AS c, min(score, 0) AS d"
     " FROM people",
     true},
    {"v_divisors", "SELECT id, 100 / qty AS a, qty % qty AS b, score / qty AS c FROM people", true},
    {"v_collations_joined",
     "SELECT l.id, l.nocase || p.name AS a, coalesce(l.rtrim, p.city) AS b,"
     " CASE WHEN l.id > 1 THEN p.tag ELSE l.nocase END AS c FROM labels l JOIN people p USING (id)",
     true},
    {"v_dates",
     "SELECT id, date(born) AS a, time(seen) AS b, datetime(seen) AS c, date(seen) AS d,"
     " time(wake) AS e, strftime('%Y/%m/%d %H:%M:%S %j %%', seen) AS f,"
     " strftime('%H.%M', wake) AS g, strftime('%d.%m.%Y', born) < '15' AS h FROM people",
     true},
    {"v_date_where",
     "SELECT id FROM people WHERE born < '1999-12-31' OR seen >= '2024-03-01 08:30:00'"
     " OR wake = '12:00:01' OR date(seen) = '2000-01-01'",
     true},
    {"v_hex_round",
     "SELECT id, hex(photo) AS a, round(qty) AS b, round(qty, 2) AS c, likely(qty) AS d,"
     " unlikely(qty > 1) AS e, likelihood(qty, 0.5) AS f FROM people",
     true},
    {"v_collate", "SELECT id FROM people WHERE city COLLATE BINARY = 'Rome'", true},
    {"v_codes", "SELECT a.id, b.id AS bid FROM people a JOIN people b ON a.code = b.code", true},
    {"v_join",
     "SELECT o.id, p.name, o.qty FROM orders AS o JOIN people p ON p.id = o.person_id"
     " WHERE o.qty > 1",
     true},
    {"v_left",
     "SELECT p.id, count(o.id) AS n, sum(o.qty) AS total, max(o.price) AS top FROM people p"
     " LEFT JOIN orders o ON o.person_id = p.id GROUP BY p.id",
     true},
    {"v_cross", "SELECT p.id * 10 + o.id AS id FROM people p, orders o WHERE o.qty > 4", true},
    {"v_using", "SELECT id, name, price FROM people JOIN orders USING (id)", true},
    {"v_natural", "SELECT * FROM people NATURAL LEFT JOIN (SELECT id, price AS amount FROM orders)",
     true},
    {"v_union", "SELECT person_id AS id FROM orders UNION SELECT id FROM people WHERE city IS NULL",
     true},
    {"v_intersect",
     "SELECT id FROM people WHERE id = 2 UNION SELECT person_id FROM orders"
     " INTERSECT SELECT id FROM people WHERE city IS NOT NULL",
     true},
    {"v_except", "SELECT id FROM people EXCEPT SELECT person_id FROM orders", true},
    {"v_union_all", "SELECT id, 'p' AS kind FROM people UNION ALL SELECT id + 100, 'o' FROM orders",
     true},
    {"v_in_exists",
     "SELECT id, name FROM people WHERE id IN (SELECT person_id FROM orders)"
     " AND EXISTS (SELECT 1 FROM orders o WHERE o.person_id = people.id AND o.qty > 2)",
     true},
    {"v_sub_from",
     "SELECT s.pid AS id, s.n FROM (SELECT person_id AS pid, count(*) AS n FROM orders"
     " GROUP BY person_id) AS s WHERE s.n > 1",
     true},
    {"v_over_view", "SELECT id, a FROM v_concat WHERE a IS NOT NULL", true},
    {"v_sums",
     "SELECT order_id AS id, sum(amount) AS total, avg(line) AS mean, total(line) AS t,"
     " count(*) AS n, count(DISTINCT amount > 1) AS kinds, min(amount) AS low FROM lines"
     " GROUP BY order_id",
     true},
    {"v_limit", "SELECT id, qty FROM orders ORDER BY id DESC LIMIT 2 OFFSET 1", true},
    {"v_scalar",
     "SELECT id, (SELECT count(*) FROM orders o WHERE o.person_id = p.id) AS orders"
     " FROM people p ORDER BY 2 DESC",
     true},
    {"v_lookup",
     "SELECT o.id, (SELECT p.name FROM people p WHERE p.id = o.person_id) AS who FROM orders o",
     true},
    {"v_distinct", "SELECT DISTINCT person_id AS id FROM orders", true},
    {"v_having",
     "SELECT person_id AS id, count(*) AS n FROM orders GROUP BY person_id HAVING n > 1", true},
    {"v_quoted", "SELECT \"id\", [name] AS [the name], `city` FROM people", true},
    // Texts by their columns' collations, integers beside reals exactly.
    {"v_nocase", "SELECT id FROM labels WHERE nocase = 'ABC'", true},
    {"v_rtrim", "SELECT id FROM labels WHERE rtrim = 'x'", true},
    {"v_integer_real", "SELECT id, min(score, qty) AS d FROM people", true},
    {"v_integer_real_compare", "SELECT id, score > qty AS p FROM people", true},
    // No equal MySQL form: reported.
    {"r_code_order", "SELECT id FROM people WHERE code < 5", false},
    {"r_like", "SELECT id FROM people WHERE name LIKE 'a%'", false},
    {"r_upper", "SELECT id, upper(name) AS u FROM people", false},
    {"r_group_concat",
     "SELECT person_id AS id, group_concat(note) AS notes FROM orders GROUP BY person_id", false},
    {"r_real_sum", "SELECT person_id AS id, sum(price) AS p FROM orders GROUP BY person_id", false},
    {"r_now", "SELECT id, date('now') AS today FROM people", false},
    {"r_tie", "SELECT id FROM orders ORDER BY person_id LIMIT 1", false},
    {"r_round_real", "SELECT id, round(score, 1) AS r FROM people", false},
    {"r_glob", "SELECT id FROM people WHERE tag GLOB 'A*'", false},
    {"r_over_refused", "SELECT id FROM r_like", false},
    {"r_union_collations",
     "SELECT id, nocase AS t FROM labels UNION ALL SELECT id + 10, tag FROM people", false},
};

// Converts the closed database `db` into `database` with `options` and
// loads the script; false, with the failure, when either step fails.
bool ConvertAndLoad(const MariaDbClient& client, const SqliteFixture& db,
                    const std::string& database, const std::vector<std::string>& options,
                    ProgramResult& run, std::string& script) {
  const std::string path = db.Dir().File("out.sql");
  std::vector<std::string> arguments = {
      "convert", db.Path(), "-o", path, "--database", database, "--drop-database", "--verbose"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  run = RunZvdump(arguments);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  if (run.exitCode != 0) return false;
  script = ReadFileBytes(path);
  const testing::AssertionResult loaded = LoadsSilently(client, path);
  EXPECT_TRUE(loaded);
  return loaded;
}

// Converts a database of every view with `options` (--target among them)
// into `database` and judges each view: converted and giving SQLite's rows,
// or reported and not written. With `exact`, each comes out as kViews says.
void JudgeViews(const MariaDbClient& client, const std::string& database,
                const std::vector<std::string>& options, bool exact) {
  SqliteFixture db;
  ASSERT_TRUE(db.Execute(kPeople));
  for (const ViewCase& view : kViews) {
    ASSERT_TRUE(db.Execute(std::string("CREATE VIEW ") + view.name + " AS " + view.select + ";"));
  }
  db.Close();
  ProgramResult run;
  std::string script;
  ASSERT_TRUE(ConvertAndLoad(client, db, database, options, run, script));
  for (const ViewCase& view : kViews) {
    SCOPED_TRACE(view.name);
    const bool written =
        script.find(std::string("CREATE VIEW `") + view.name + "`") != std::string::npos;
    const bool reported =
        run.output.find(std::string("'") + view.name + "': is a view, which is not converted") !=
        std::string::npos;
    if (exact) {
      EXPECT_EQ(written, view.converted) << run.output;
    }
    EXPECT_NE(written, reported) << run.output;
    if (!written) continue;
    const std::vector<std::string> differences =
        CompareTable(client, db.Path(), database, TableCheck{view.name, "id"}, script);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }
}

class TranslationTargetTest : public testing::TestWithParam<ServerCase> {};

// On MySQL in utf8mb4, and in latin1, whose order of texts is not SQLite's,
// with the literals in the script's code page; the same views for MariaDB
// convert and are refused alike.
TEST_P(TranslationTargetTest, ViewsGiveSQLitesRows) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  if (!GetParam().mysql) {
    JudgeViews(*client, "zv_target_views", {}, true);
    return;
  }
  JudgeViews(*client, "zv_target_views", {"--target", "mysql"}, true);
  JudgeViews(*client, "zv_target_views_latin1",
             {"--target", "mysql", "--charset", "latin1", "--encoding", "cp1252"}, false);
}

// A statement run against both sides after the load, and whether SQLite
// takes it; MySQL must do the same.
struct Change {
  const char* sql;
  bool taken;
};

// Runs `sql` on the SQLite file at `path` (foreign keys enforced, as
// MySQL's are); false when SQLite refuses it.
bool RunOnSqlite(const std::string& path, const std::string& sql, std::string& error) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
  char* message = nullptr;
  ok = ok && sqlite3_exec(db, ("PRAGMA foreign_keys = ON; " + sql).c_str(), nullptr, nullptr,
                          &message) == SQLITE_OK;
  error = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  return ok;
}

// CHECK constraints and triggers of every kind the translation writes, and
// defaults computed from constants and from the clock. A CHECK on a column
// that a foreign key's action changes has no MySQL form.
const char kRules[] = R"(
CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO parent VALUES (1, 'one'), (2, 'two');
CREATE TABLE items (id INTEGER PRIMARY KEY,
  name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 10),
  qty INTEGER CHECK (qty >= 0),
  code TEXT CHECK (code LIKE 'x%' OR code IS NULL),
  made DATE CHECK (strftime('%Y', made) >= '2000'),
  lo INTEGER, hi INTEGER,
  parent_id INTEGER REFERENCES parent (id) ON DELETE SET NULL CHECK (parent_id > 0),
  CHECK (lo <= hi), CHECK (name <> 'bad' || 'word'), CHECK (code <> name));
INSERT INTO items VALUES (1, 'bolt', 3, 'x1', '2001-02-03', 1, 2, 1),
  (2, 'nut', 0, NULL, '2020-01-01', NULL, 5, 2);
CREATE TABLE log (id INTEGER PRIMARY KEY, item INTEGER, what TEXT);
CREATE TABLE stock (item INTEGER PRIMARY KEY, level INTEGER NOT NULL);
INSERT INTO stock VALUES (1, 30), (2, 0);
CREATE TRIGGER items_first AFTER INSERT ON items BEGIN
  INSERT INTO log (item, what) VALUES (NEW.id, 'add ' || NEW.name);
END;
CREATE TRIGGER items_second AFTER INSERT ON items FOR EACH ROW BEGIN
  INSERT INTO stock VALUES (NEW.id, coalesce(NEW.qty, 0));
  INSERT INTO log (item, what) VALUES (NEW.id, 'stocked');
END;
CREATE TRIGGER items_ratio AFTER INSERT ON items WHEN NEW.qty = 0 BEGIN
  INSERT INTO log (item, what) VALUES (NEW.id, 100 / NEW.qty);
END;
CREATE TRIGGER items_guard BEFORE UPDATE ON items WHEN NEW.qty > 1000 BEGIN
  SELECT RAISE(ABORT, 'too many');
END;
CREATE TRIGGER items_moved AFTER UPDATE ON items WHEN NEW.qty <> OLD.qty BEGIN
  INSERT INTO log (item, what) VALUES (NEW.id, 'qty ' || OLD.qty || '>' || NEW.qty);
  UPDATE stock SET level = NEW.qty WHERE item = NEW.id;
END;
CREATE TRIGGER items_gone AFTER DELETE ON items BEGIN
  DELETE FROM stock WHERE item = OLD.id;
  INSERT INTO log (item, what) VALUES (OLD.id, CASE WHEN OLD.qty > 0 THEN 'gone' ELSE 'empty' END);
  SELECT RAISE(ABORT, 'keep the bolt') WHERE OLD.name = 'bolt';
END;
CREATE TABLE consts (id INTEGER PRIMARY KEY, k INTEGER DEFAULT (7 / 2), m INTEGER DEFAULT (-7 % 3),
  r REAL DEFAULT (1.0 / 4), t TEXT DEFAULT (2 * 3), n INTEGER DEFAULT (-(5) + 2 * 3));
CREATE TABLE clocks (id INTEGER PRIMARY KEY, at DATETIME DEFAULT CURRENT_TIMESTAMP,
  day DATE DEFAULT CURRENT_DATE, hm TIME DEFAULT CURRENT_TIME,
  txt TEXT DEFAULT (datetime('now')), ms TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now')),
  ep INTEGER DEFAULT (strftime('%s', 'now')));
)";

const Change kChanges[] = {
    {"INSERT INTO items (id, name, qty, code, made, parent_id) VALUES"
     " (10, 'washer', 5, 'X7', '2001-01-01', 1)",
     true},
    {"INSERT INTO items (id, name, qty) VALUES (11, 'hook', NULL)", true},
    {"INSERT INTO items (id, name, qty) VALUES (12, '', 1)", false},
    {"INSERT INTO items (id, name, qty) VALUES (13, 'abcdefghijk', 1)", false},
    {"INSERT INTO items (id, name, qty) VALUES (14, 'pin', -1)", false},
    {"INSERT INTO items (id, name, code) VALUES (15, 'pin', 'y1')", false},
    {"INSERT INTO items (id, name, made) VALUES (16, 'pin', '1999-05-05')", false},
    {"INSERT INTO items (id, name, lo, hi) VALUES (17, 'pin', 3, 2)", false},
    {"INSERT INTO items (id, name) VALUES (18, 'badword')", false},
    {"INSERT INTO items (id, name) VALUES (20, 'badword ')", true},
    {"INSERT INTO items (id, name, code) VALUES (21, 'x5', 'x5')", false},
    {"INSERT INTO items (id, name, code) VALUES (22, 'x5', 'x5 ')", true},
    {"INSERT INTO items (id, name, lo, hi) VALUES (19, 'pin', 2, 3)", true},
    {"INSERT INTO items (id, name, qty) VALUES (23, 'zero', 0)", true},
    {"UPDATE items SET qty = 1001 WHERE id = 10", false},
    {"UPDATE items SET qty = 8 WHERE id = 10", true},
    {"UPDATE items SET qty = qty WHERE id = 1", true},
    {"DELETE FROM parent WHERE id = 2", true},
    {"DELETE FROM items WHERE id = 19", true},
    {"DELETE FROM items WHERE id = 1", false},
    {"INSERT INTO consts (id) VALUES (1)", true},
};

// Converts the rules' database with `options` (--target among them) into
// `database`, runs every change on both sides and compares what they leave.
void JudgeRules(const MariaDbClient& client, const std::string& database,
                const std::vector<std::string>& options, const std::string& rules = kRules) {
  SqliteFixture db;
  ASSERT_TRUE(db.Execute(rules));
  db.Close();
  ProgramResult run;
  std::string script;
  ASSERT_TRUE(ConvertAndLoad(client, db, database, options, run, script));
  // Every CHECK constraint but one and every trigger are written.
  EXPECT_NE(run.output.find("CHECK (parent_id > 0) is not converted: it uses the column "
                            "'parent_id', which the foreign key"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("not converted"), run.output.rfind("not converted")) << run.output;
  for (const char* trigger :
       {"items_first", "items_second", "items_ratio", "items_guard", "items_moved", "items_gone"}) {
    EXPECT_NE(script.find(std::string("CREATE TRIGGER `") + trigger + "`"), std::string::npos)
        << trigger;
  }

  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.sql);
    std::string error;
    // SQLite is the judge; the table says what it decides over every rule.
    const bool taken = RunOnSqlite(db.Path(), change.sql, error);
    if (rules == kRules) {
      EXPECT_EQ(taken, change.taken) << error;
    }
    const MariaDbClient::Result result = client.Run(std::string(change.sql) + ";\n", database);
    EXPECT_EQ(result.exitCode == 0, taken) << result.output;
    if (taken) {
      EXPECT_TRUE(LoadComplaints(result.output).empty()) << result.output;
    }
  }
  for (const TableCheck& table :
       {TableCheck{"items", "id"}, TableCheck{"log", "id"}, TableCheck{"stock", "item"},
        TableCheck{"parent", "id"}, TableCheck{"consts", "id"}}) {
    SCOPED_TRACE(table.source);
    const std::vector<std::string> differences =
        CompareTable(client, db.Path(), database, table, script);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }

  // The clocks stamp a new row in UTC whatever the session's time zone: each
  // within a minute of the server's UTC clock, in SQLite's forms.
  const MariaDbClient::Result clocks = client.Run(
      "SET time_zone = '+05:00';\n"
      "INSERT INTO clocks (id) VALUES (1);\n"
      "SELECT TIMESTAMPDIFF(SECOND, at, UTC_TIMESTAMP()) BETWEEN 0 AND 60,\n"
      "  TIMESTAMPDIFF(SECOND, TIMESTAMP(day, hm), UTC_TIMESTAMP()) BETWEEN 0 AND 60,\n"
      "  TIMESTAMPDIFF(SECOND, txt, UTC_TIMESTAMP()) BETWEEN 0 AND 60 AND LENGTH(txt) = 19,\n"
      "  TIMESTAMPDIFF(SECOND, ms, UTC_TIMESTAMP()) BETWEEN 0 AND 60\n"
      "    AND ms REGEXP '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}$',\n"
      "  UNIX_TIMESTAMP() - ep BETWEEN 0 AND 60\n"
      "FROM clocks;\n",
      database);
  ASSERT_EQ(clocks.exitCode, 0) << clocks.output;
  EXPECT_EQ(clocks.output, "1\t1\t1\t1\t1\n") << script;
}

// In utf8mb4, and in latin1, whose binary collation ignores trailing blanks
// on MySQL: its texts are then compared through one that counts them.
TEST_P(TranslationTargetTest, ChecksTriggersAndDefaultsMeanTheSame) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  const std::string target = GetParam().target;
  std::string rules = kRules;
  if (!GetParam().mysql) {
    // MariaDB takes no DATE_FORMAT in a CHECK (its text follows the locale):
    // that CHECK is reported, and the rest judged without it.
    const std::string dated = " CHECK (strftime('%Y', made) >= '2000')";
    SqliteFixture db;
    ASSERT_TRUE(db.Execute(rules));
    db.Close();
    ProgramResult run;
    std::string script;
    ASSERT_TRUE(ConvertAndLoad(*client, db, "zv_target_rules_dated", {}, run, script));
    EXPECT_NE(run.output.find("DATE_FORMAT() changes from call to call or with the session, "
                              "which MariaDB 10.6 or later refuses in a CHECK"),
              std::string::npos)
        << run.output;
    rules.erase(rules.find(dated), dated.size());
  }
  JudgeRules(*client, "zv_target_rules", {"--target", target}, rules);
  JudgeRules(*client, "zv_target_rules_latin1", {"--target", target, "--charset", "latin1"}, rules);
}

INSTANTIATE_TEST_SUITE_P(Servers, TranslationTargetTest, testing::ValuesIn(kServers),
                         ServerCaseName);

}  // namespace
}  // namespace zvtest
