// Views through the real servers: SQLite views of many kinds converted by
// zvdump for each server's target, loaded by the stock client, and each
// converted view's rows compared with SQLite's, value by value; the views without an equal MySQL
// form are reported in the summary, never written.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

// Customers with accents and NULL cities, orders with NULL prices and notes,
// order lines with reals, a column of mixed values, and blobs (one NULL).
const char kTables[] = R"(
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT, born DATE);
INSERT INTO customers VALUES (1, 'Zoë Ångström', 'Malmö', '1980-02-29'),
  (2, 'ana', NULL, NULL), (3, 'Bob O''Neil', 'Cork', '1999-12-31'), (4, 'Dee', 'Rome', NULL);
CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers (id),
  qty INTEGER NOT NULL, price REAL, note TEXT);
INSERT INTO orders VALUES (1, 1, 2, 6.5, NULL), (2, 1, 7, 0.1, 'rush'), (3, 3, 1, NULL, 'gift'),
  (4, 3, 5, 12.9, NULL), (5, 2, 3, 0.2, 'x'), (6, 1, -7, 3.75, NULL);
CREATE TABLE lines (order_id INTEGER NOT NULL, line INTEGER NOT NULL, amount REAL NOT NULL,
  PRIMARY KEY (order_id, line));
INSERT INTO lines VALUES (1, 1, 0.1), (1, 2, 0.2), (1, 3, 0.3), (2, 1, 12.9), (2, 2, 1e-3),
  (3, 1, 5);
CREATE TABLE misc (id INTEGER PRIMARY KEY, v);
INSERT INTO misc VALUES (1, 1), (2, '1'), (3, 2.5);
CREATE TABLE files (id INTEGER PRIMARY KEY, data BLOB);
INSERT INTO files VALUES (1, x'00ff10'), (2, x''), (3, NULL);
CREATE TABLE codes (id INTEGER PRIMARY KEY, code INTEGER_OR_TEXT);
INSERT INTO codes VALUES (1, 9807), (2, 'EPSG_X'), (3, 12);
CREATE TABLE refs (id INTEGER PRIMARY KEY, code INTEGER_OR_TEXT);
INSERT INTO refs VALUES (10, 9807), (11, 'EPSG_X'), (12, 'nope'), (13, NULL);
)";

// One view to create in SQLite and the outcome expected of it. In the table below the prefix of a
// name agrees with the flag, v_ for converted and r_ for reported, but no code reads the prefix:
// only the flag is judged.
struct ViewCase {
  // Goes unquoted into CREATE VIEW and is then searched for between backquotes in the script, so
  // it must be a plain identifier that needs no quoting and no renaming.
  const char* name;
  // May read the tables of kTables and views that stand earlier in the list, as v_over_view reads
  // v_concat and r_over_refused reads r_like.
  const char* select;
  // Compared only when JudgeViews runs with `exact`; under other settings a view may change sides
  // without failing the test.
  bool converted;  // else reported
};

// Every view has a column "id" of distinct integers, by which rows pair up.
const ViewCase kViews[] = {
    {"v_concat", "SELECT id, name || ' (' || city || ')' AS label FROM customers", true},
    {"v_arith",
     "SELECT id, qty / 2 AS half, qty % 3 AS rest, price / 2 AS half_price, qty * price AS cost,"
     " -qty + 1 AS neg FROM orders",
     true},
    {"v_join",
     "SELECT o.id, c.name, o.qty FROM orders AS o JOIN customers c ON c.id = o.customer_id"
     " WHERE o.qty > 1",
     true},
    {"v_left",
     "SELECT c.id, count(o.id) AS n, sum(o.qty) AS total FROM customers c"
     " LEFT JOIN orders o ON o.customer_id = c.id GROUP BY c.id",
     true},
    {"v_case",
     "SELECT id, CASE WHEN qty >= 5 THEN 'big' WHEN qty >= 2 THEN 'mid' ELSE 'small' END AS size,"
     " CAST(price AS INTEGER) AS whole, CAST(qty AS TEXT) AS qty_text,"
     " CASE customer_id WHEN 1 THEN 'first' END AS who FROM orders",
     true},
    {"v_text",
     "SELECT id, length(name) AS len, substr(name, 2, 3) AS part, instr(name, 'a') AS pos,"
     " replace(name, 'o', '0') AS zeroed, trim('  ' || name || ' ') AS trimmed FROM customers",
     true},
    {"v_union",
     "SELECT customer_id AS id FROM orders UNION SELECT id FROM customers WHERE city IS NULL",
     true},
    {"v_intersect",
     "SELECT id FROM customers WHERE id = 2 UNION SELECT customer_id FROM orders"
     " INTERSECT SELECT id FROM customers WHERE city IS NOT NULL",
     true},
    {"v_union_all",
     "SELECT id, 'c' AS kind FROM customers UNION ALL SELECT id + 100, 'o' FROM orders", true},
    {"v_in_exists",
     "SELECT id, name FROM customers WHERE id IN (SELECT customer_id FROM orders)"
     " AND EXISTS (SELECT 1 FROM orders o WHERE o.customer_id = customers.id AND o.qty > 2)",
     true},
    {"v_sub_from",
     "SELECT s.cid AS id, s.n FROM (SELECT customer_id AS cid, count(*) AS n FROM orders"
     " GROUP BY customer_id) AS s WHERE s.n > 1",
     true},
    {"v_over_view", "SELECT id, label FROM v_concat WHERE label IS NOT NULL", true},
    {"v_minmax",
     "SELECT id, max(qty, 3) AS at_least, min(qty, 3) AS at_most, coalesce(note, 'none') AS note,"
     " ifnull(price, 0.5) AS price, abs(qty) AS size, nullif(qty, 1) AS not_one FROM orders",
     true},
    {"v_sums",
     "SELECT order_id AS id, sum(amount) AS total, avg(line) AS mean_line, total(line) AS t,"
     " count(*) AS n FROM lines GROUP BY order_id",
     true},
    {"v_limit", "SELECT id, qty FROM orders ORDER BY id DESC LIMIT 2 OFFSET 1", true},
    {"v_quoted", "SELECT \"id\", [name] AS [the name], `city` FROM customers", true},
    {"v_between",
     "SELECT id FROM orders WHERE qty BETWEEN 2 AND 5 AND id NOT IN (1, 2) OR price IS NULL", true},
    {"v_dates",
     "SELECT id, strftime('%Y/%m', born) AS ym, date(born) AS d FROM customers"
     " WHERE born IS NOT NULL AND born < '1990-01-01'",
     true},
    {"v_scalar",
     "SELECT id, (SELECT count(*) FROM orders o WHERE o.customer_id = c.id) AS orders"
     " FROM customers c ORDER BY 2 DESC",
     true},
    {"v_star", "SELECT * FROM orders WHERE note IS NOT NULL", true},
    {"v_using", "SELECT id, name, qty FROM customers JOIN orders USING (id)", true},
    {"v_natural",
     "SELECT * FROM customers NATURAL LEFT JOIN (SELECT id, qty AS amount FROM orders)", true},
    {"v_lookup",
     "SELECT o.id, (SELECT c.name FROM customers c WHERE c.id = o.customer_id) AS who"
     " FROM orders o",
     true},
    {"v_distinct", "SELECT DISTINCT customer_id AS id FROM orders", true},
    {"v_having",
     "SELECT customer_id AS id, count(*) AS n FROM orders GROUP BY customer_id HAVING n > 1", true},
    {"v_like", "SELECT id, note FROM orders WHERE note LIKE 'G%' OR note NOT LIKE '_u%'", true},
    {"v_hex", "SELECT id, hex(data) AS h, length(data) AS n FROM files", true},
    {"v_codes",
     "SELECT r.id, c.id AS cid, r.code FROM refs r LEFT JOIN codes c ON c.code = r.code"
     " UNION ALL SELECT id, NULL, code FROM codes",
     true},
    // No equal MySQL form: reported.
    {"r_like", "SELECT id FROM customers WHERE name LIKE 'a%'", false},
    {"r_group_concat",
     "SELECT customer_id AS id, group_concat(note) AS notes FROM orders"
     " GROUP BY customer_id",
     false},
    {"r_bare", "SELECT customer_id AS id, qty, max(price) FROM orders GROUP BY customer_id", false},
    {"r_mixed", "SELECT id FROM misc WHERE v = 1", false},
    {"r_tie", "SELECT id FROM orders ORDER BY customer_id LIMIT 1", false},
    {"r_upper", "SELECT id, upper(name) AS u FROM customers", false},
    {"r_real_sum", "SELECT customer_id AS id, sum(price) AS p FROM orders GROUP BY customer_id",
     false},
    {"r_now", "SELECT id, date('now') AS today FROM customers", false},
    {"r_over_refused", "SELECT id FROM r_like", false},
    {"r_alias_blank", "SELECT s.id FROM (SELECT id FROM orders) AS \"s \"", false},
    {"r_code_max", "SELECT 1 AS id, max(code) AS m FROM codes", false},
    {"r_scalar_rows", "SELECT id, (SELECT name FROM customers) AS anyone FROM orders", false},
};

// Needs no state of its own: the parameter names the server, and each test builds its own SQLite
// file and loads its own database, so the tests do not depend on the order they run in.
class ViewRoundTripTest : public testing::TestWithParam<ServerCase> {};

// Runs every TEST_P of this suite once for each entry of kServers. It may stand before the tests
// because GoogleTest pairs tests with their parameters only when it starts up, not where the macro
// is written.
INSTANTIATE_TEST_SUITE_P(Servers, ViewRoundTripTest, testing::ValuesIn(kServers), ServerCaseName);

// Converts the views' database for `server` with `options` into `database`
// and judges every view: converted and giving SQLite's rows, or reported and
// not written. With `exact`, each view must come out as kViews says.
void JudgeViews(const MariaDbClient& client, const ServerCase& server, const std::string& database,
                const std::vector<std::string>& options, bool exact) {
  // Owns the file that zvdump converts and that CompareTable reads again at the end, so it must
  // stay in scope for the whole function.
  SqliteFixture db;
  // An ASSERT in this void helper leaves the helper only, not the test that called it. A caller
  // that does more work after the call would have to check for the failure itself.
  ASSERT_TRUE(db.Execute(kTables));
  for (const ViewCase& view : kViews) {
    ASSERT_TRUE(db.Execute(std::string("CREATE VIEW ") + view.name + " AS " + view.select + ";"));
  }
  // Closed before zvdump opens the same file by its path, so that the converter works on finished
  // data and not beside an open connection.
  db.Close();
  const std::string path = db.Dir().File("out.sql");
  // Every notice on its own line: the summary groups those of one kind.
  std::vector<std::string> arguments = {
      "convert", db.Path(), "-o", path, "--database", database, "--drop-database", "--verbose"};
  // The extra options come after the common ones, so each run differs from the plain one only by
  // what its test passes in.
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ProgramResult run = RunZvdump(WithTarget(arguments, server));
  // Refused views do not make the run fail: the exact run includes views that must be reported,
  // and zvdump is still expected to exit with 0.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Loading has to succeed before any view is judged, since the comparison below queries the views
  // on the server.
  ASSERT_TRUE(LoadsSilently(client, path));
  const std::string script = ReadFileBytes(path);

  // Counted from what the script really holds, not from the flags in kViews, so the check of the
  // summary also holds when `exact` is false. In the exact run they must end at 28 and 12.
  int converted = 0, reported = 0;
  for (const ViewCase& view : kViews) {
    SCOPED_TRACE(view.name);
    // The closing backquote makes the whole name match. Without it the search for v_union would
    // also be satisfied by v_union_all.
    const std::string created = std::string("CREATE VIEW `") + view.name + "`";
    // Must follow zvdump's wording to the letter. The quotes around the name keep one view's
    // notice from passing for that of another whose name merely contains it.
    const std::string notice =
        std::string("'") + view.name + "': is a view, which is not converted";
    const bool written = script.find(created) != std::string::npos;
    if (exact) {
      EXPECT_EQ(written, view.converted) << run.output;
    }
    // A view that is missing from the script must be named in the output, so nothing is dropped
    // silently. There is then nothing on the server to compare, hence the early continue.
    if (!written) {
      EXPECT_NE(run.output.find(notice), std::string::npos) << run.output;
      ++reported;
      continue;
    }
    // The other half of the rule: a view that was written must not be reported as well, so each
    // view ends in exactly one of the two groups.
    EXPECT_EQ(run.output.find(notice), std::string::npos);
    // Rows are paired by "id", not by position, so the order in which either side returns them
    // does not matter. That is why ids must be distinct: v_union_all adds 100 to the order ids to
    // keep order 1 (101) apart from customer 1.
    const std::vector<std::string> differences =
        CompareTable(client, db.Path(), database, TableCheck{view.name, "id"}, script);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
    ++converted;
  }
  // Ties the summary to the script: the number of views zvdump claims must be the number found
  // written above.
  EXPECT_NE(run.output.find(std::to_string(converted) + " views"), std::string::npos) << run.output;
  // Without `exact` no expectation fixes how many views convert, so the split is printed to let a
  // reader of the log see a shift from converted to reported.
  std::printf("views converted: %d, reported: %d\n", converted, reported);
}

// With zvdump's default settings the result is fixed, so every flag in kViews is enforced here.
TEST_P(ViewRoundTripTest, ConvertedViewsGiveSQLitesRowsAndTheOthersAreReported) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  JudgeViews(*client, GetParam(), "zv_rt_views", {}, true);
}

// Other character sets order texts by other rules, and another code page
// writes the literals otherwise: what is converted still gives SQLite's rows.
TEST_P(ViewRoundTripTest, UnderOtherSettingsAViewIsStillEqualOrReported) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  // Uses a database name of its own, apart from the one of the exact run. `exact` is false because
  // a view may lawfully be refused under latin1; one that is written must still give equal rows.
  JudgeViews(*client, GetParam(), "zv_rt_views_latin1",
             {"--charset", "latin1", "--encoding", "cp1252"}, false);
}

// The view of the bundled sample shop converts and gives SQLite's rows; with
// --no-views no view is written, and --exclude leaves one out.
TEST_P(ViewRoundTripTest, TheSampleShopsViewAndTheViewOptions) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  SqliteFixture db;
  // Reads the sample from the source tree through a path fixed at build time, so the test needs
  // that tree in place when it runs.
  ASSERT_TRUE(db.Execute(ReadFileBytes(std::string(ZV_SOURCE_DIR) + "/zvdump/sample/shop.sql")));
  db.Close();
  const std::string path = db.Dir().File("out.sql");
  // Not const, unlike in the other tests: the loop below stores the results of its own runs in the
  // same variable.
  ProgramResult run = RunZvdump(WithTarget({"convert", db.Path(), "-o", path, "--database",
                                            "zv_rt_shop_views", "--drop-database", "--lower-case"},
                                           GetParam()));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(LoadsSilently(*client, path));
  std::string script = ReadFileBytes(path);
  EXPECT_NE(script.find("CREATE VIEW `order_totals`"), std::string::npos) << run.output;
  // This view's rows are paired by order_id, where the views of kViews use "id".
  const std::vector<std::string> differences = CompareTable(
      *client, db.Path(), "zv_rt_shop_views", TableCheck{"order_totals", "order_id"}, script);
  EXPECT_TRUE(differences.empty()) << JoinLines(differences);

  // These runs are judged by the script and the output alone; nothing is loaded, so no database is
  // named.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--no-views"},
        std::vector<std::string>{"--exclude", "ORDER_TOTALS"}}) {
    // Writes to the same out.sql as the run above. The new script has to replace the old one, or
    // the search below would still find the earlier CREATE VIEW.
    std::vector<std::string> arguments = {"convert", db.Path(), "-o", path};
    arguments.insert(arguments.end(), options.begin(), options.end());
    run = RunZvdump(WithTarget(arguments, GetParam()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    script = ReadFileBytes(path);
    // Stricter than looking for the view's name: the word VIEW in capitals may occur nowhere in
    // the script, in whatever kind of statement.
    EXPECT_EQ(script.find("VIEW"), std::string::npos) << options[0];
    // A view left out on request is not a view that failed to convert, so the output must not
    // mention it at all.
    EXPECT_EQ(run.output.find("order_totals"), std::string::npos) << run.output;
  }
}

// Views whose names or column names MySQL or the driver refuses are renamed
// as tables are: the nearest name taken, apart from the tables' and the other
// views' names once case is ignored, each rename a warning; the renamed views
// load and give SQLite's rows.
TEST_P(ViewRoundTripTest, ViewsWithNamesMySqlRefusesAreRenamedAndGiveSQLitesRows) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  // The order of entries matters. "w " comes first and becomes w; "W  " then meets it once case is
  // ignored and becomes W_2. The entry with the empty name stands seventh and is expected as
  // view_7.
  static const struct {
    const char* name;  // as SQLite holds it (a double-quoted name)
    const char* select;
    // The name expected on the server, searched for in the script and used to query the converted
    // view.
    const char* target;
    // Expected column names in the order of the select. A name that needs no change keeps its
    // place even when it comes later: "k " loses its blank, meets K and becomes k_2, while K
    // stays.
    std::vector<std::string> targetColumns;
  } kRenamed[] = {
      {"v blank ", "SELECT id, name AS \"who \" FROM customers", "v blank", {"id", "who"}},
      {"v_dup ", "SELECT id FROM orders", "v_dup_2", {"id"}},  // meets the table v_dup
      {"w ", "SELECT id, qty FROM orders", "w", {"id", "qty"}},
      {"W  ", "SELECT id, qty AS \"k \", price AS K FROM orders", "W_2", {"id", "k_2", "K"}},
      {"t|x", "SELECT id FROM \"v blank \"", "t_x_2", {"id"}},  // meets the table t_x
      {"Ωmega", "SELECT id, city AS \"Ωcity\" FROM customers", "_mega", {"id", "_city"}},
      {"", "SELECT id FROM customers", "view_7", {"id"}},
  };
  SqliteFixture db;
  ASSERT_TRUE(db.Execute(kTables));
  // Two tables already hold the names that "v_dup " and "t|x" would get once mended, which forces
  // both views on to the suffix _2.
  ASSERT_TRUE(
      db.Execute("CREATE TABLE v_dup (id INTEGER PRIMARY KEY); INSERT INTO v_dup VALUES (1);"
                 "CREATE TABLE t_x (id INTEGER PRIMARY KEY);"));
  for (const auto& view : kRenamed) {
    // Double quotes keep blanks, the bar and even the empty name exactly as listed, so no name
    // here may itself contain a double quote.
    ASSERT_TRUE(
        db.Execute(std::string("CREATE VIEW \"") + view.name + "\" AS " + view.select + ";"));
  }
  db.Close();
  const std::string path = db.Dir().File("out.sql");
  // Code page 1252 has no Ω, and the names expected for Ωmega and Ωcity are _mega and _city. The
  // accented letters in the customers' names do exist in it.
  const ProgramResult run =
      RunZvdump(WithTarget({"convert", db.Path(), "-o", path, "--database", "zv_rt_renamed_views",
                            "--drop-database", "--verbose", "--encoding", "cp1252"},
                           GetParam()));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(LoadsSilently(*client, path));
  const std::string script = ReadFileBytes(path);
  // All seven views must be counted as converted; none may be lost to its name.
  EXPECT_NE(run.output.find(std::to_string(std::size(kRenamed)) + " views"), std::string::npos)
      << run.output;
  for (const auto& view : kRenamed) {
    SCOPED_TRACE(view.target);
    EXPECT_NE(script.find(std::string("CREATE VIEW `") + view.target + "`"), std::string::npos);
    // The warning quotes the source name with its blanks, which is what tells 'w ' from 'W  '
    // here.
    EXPECT_NE(run.output.find(std::string("renamed from '") + view.name + "'"), std::string::npos)
        << run.output;
    // The two sides use different names: SQLite is read under the original view name, the server
    // under the target name and target columns. The key "id" is the same on both.
    const std::vector<std::string> differences =
        CompareTable(*client, db.Path(), "zv_rt_renamed_views",
                     TableCheck{view.name, "id", view.target, view.targetColumns}, script);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }
  // Renamed columns are announced like renamed views, each under its original name.
  for (const char* column : {"who ", "k ", "Ωcity"}) {
    EXPECT_NE(run.output.find(std::string("renamed from '") + column + "'"), std::string::npos)
        << run.output;
  }
  EXPECT_EQ(run.output.find("not converted"), std::string::npos) << run.output;

  // --strict-names keeps the refusal: such views are reported, not renamed.
  const ProgramResult strict = RunZvdump(
      WithTarget({"convert", db.Path(), "-o", path, "--strict-names", "--verbose"}, GetParam()));
  // Refusing names under --strict-names is still a successful run, as with any other view that is
  // reported.
  ASSERT_EQ(strict.exitCode, 0) << strict.output;
  EXPECT_EQ(strict.output.find("renamed from"), std::string::npos) << strict.output;
  for (const char* name : {"v blank ", "t|x", "W  "}) {
    EXPECT_NE(strict.output.find(std::string("'") + name + "': is a view, which is not converted"),
              std::string::npos)
        << strict.output;
  }
}

}  // namespace
}  // namespace zvtest
