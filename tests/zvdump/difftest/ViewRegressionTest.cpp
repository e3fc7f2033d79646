// What the differential run has found, kept as rows: each view is judged as
// the run judges one, and must give SQLite's rows when converted; whether it
// is converted is part of the row, so that a rule that starts refusing what
// it converted (or converting what it refused) shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "difftest/ViewJudge.h"
#include "support/ServerCase.h"

namespace zvtest {
namespace {

// Texts of each collation (NOCASE's '_x' orders before 'b', as SQLite folds
// to lower case), integers at both ends of 64 bits and beyond 2^53, reals at
// the end of the doubles, small integers, and an integer column holding a
// text.
const char kSchema[] = R"(CREATE TABLE t (id INTEGER PRIMARY KEY, nc TEXT COLLATE NOCASE,
  rt TEXT COLLATE RTRIM, b TEXT, i INTEGER, r REAL, s INTEGER, j INTEGER);
INSERT INTO t VALUES (1, 'abc', 'x ', 'x', -9223372036854775808, 9007199254740992.0, 5, 2);
INSERT INTO t VALUES (2, 'ABC', 'x', 'B', 9223372036854775807, 1e308, -3, '7x');
INSERT INTO t VALUES (3, '_x', NULL, 'b', 9007199254740993, 1.5, 0, NULL);
INSERT INTO t VALUES (4, NULL, 'y  ', '', 3, -0.0, 7, 1);
CREATE TABLE u (id INTEGER PRIMARY KEY, r REAL, s INTEGER);
INSERT INTO u VALUES (1, 2.5, 9), (2, -7.25, -4), (3, NULL, 6), (4, 0.5, 0);
)";

struct Row {
  const char* found;  // what the run found the view to do before
  const char* select;
  bool converted;
};

const Row kRows[] = {
    {"found no row: NOCASE compared in binary", "SELECT id FROM t WHERE nc = 'abc'", true},
    {"ordered by MariaDB's case folding", "SELECT id, max('B', nc) AS m, min(nc, 'b') AS n FROM t",
     true},
    {"refused: nullif() of NOCASE and RTRIM texts",
     "SELECT id, nullif(nc, 'ABC') AS n, nullif(rt, 'x') AS r, nullif(b, nc) AS q FROM t", true},
    {"ordered '_x' after 'b'",
     "SELECT id, nc < 'b' AS lt, 'b' > nc AS gt, nc IN ('abc') AS i FROM t", true},
    {"refused at load: RTRIM beside binary",
     "SELECT id, rt || b AS c, rt >= b AS ge, coalesce(rt, b) AS co, iif(id > 1, rt, b) AS f FROM "
     "t",
     true},
    {"refused at load: NOCASE beside RTRIM", "SELECT id, nc || rt AS c, rt = nc AS e FROM t", true},
    {"refused at load: a UNION ALL of NOCASE and RTRIM",
     "SELECT id, nc AS v FROM t UNION ALL SELECT id + 10, rt FROM t", false},
    {"compared in doubles",
     "SELECT id, i = 9223372036854775808.0 AS e, i < r AS lt, i >= r AS ge, i IS r AS same,"
     " r > i AS gt FROM t",
     true},
    {"failed the read: integer overflow", "SELECT id, i - 5 AS d FROM t", false},
    {"failed the read: negated -2^63", "SELECT id, -i AS n FROM t", false},
    {"failed the read: real overflow", "SELECT id, r * 10 AS m FROM t", false},
    {"rounded integers beside reals", "SELECT id, iif(id > 2, i, r) AS v FROM t", false},
    {"small integers beside reals",
     "SELECT id, iif(id > 2, s, r) AS v, coalesce(NULL, s, 1.5) AS w FROM t", true},
    {"a text one character short",
     "SELECT 0 AS id, 'x' AS v UNION ALL SELECT id, -9223372036854775807 / id FROM t", true},
    {"failed the read on MySQL: a real past 2^63 made an integer",
     "SELECT id, CAST(9.2233720368547758e18 AS INTEGER) AS a, CAST(r AS INTEGER) AS b,"
     " CAST(-1e300 AS INTEGER) AS c FROM t",
     true},
    {"crashed", "SELECT id, -j AS n, CAST(j AS NUMERIC) AS c, j || 'a' AS t FROM t", false},
    {"failed the read: a CAST MySQL folds where it is not taken",
     "SELECT id FROM t WHERE -1e308 BETWEEN id AND s", true},
    {"refused: % of reals", "SELECT id, r % 2 AS m, s % 2.5 AS k, 7.5 % s AS q FROM u", true},
    {"refused: round() of reals",
     "SELECT id, round(r) AS a, round(-0.3) AS z, round(s / 2.0) AS h FROM u", true},
    {"refused: texts compared with numbers",
     "SELECT id, b = 7 AS e, b < 10 AS lt, s = '5' AS f, s < 'a' AS g, (id + 0) = '1' AS h,"
     " s = ' 5 ' AS k FROM t",
     true},
    {"refused: functions of texts given integers",
     "SELECT id, upper(s) AS u, ltrim(s, '-') AS l, hex(s) AS h, hex(b) AS x, instr(s, 3) AS p"
     " FROM t",
     true},
};

class ViewRegressionTest : public testing::TestWithParam<ServerCase> {};

TEST_P(ViewRegressionTest, FoundViewsGiveSQLitesRowsOrAreRefused) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  std::vector<GeneratedView> views;
  for (size_t r = 0; r < std::size(kRows); ++r) {
    views.push_back({"v" + std::to_string(r), kRows[r].select});
  }
  ViewJudge judge(*client, GetParam(), "zv_diffrows_");
  judge.Judge(kSchema, views);
  for (const Finding& finding : judge.Findings()) {
    ADD_FAILURE() << OutcomeName(finding.outcome) << ": " << finding.view.select << "\n"
                  << finding.detail;
  }
  for (size_t r = 0; r < std::size(kRows); ++r) {
    SCOPED_TRACE(std::string(kRows[r].found) + ": " + kRows[r].select);
    const auto verdict = judge.Verdicts().find(views[r].name);
    ASSERT_NE(verdict, judge.Verdicts().end()) << "SQLite does not read the view";
    EXPECT_EQ(verdict->second, kRows[r].converted ? Outcome::kEqual : Outcome::kRefused);
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, ViewRegressionTest, testing::ValuesIn(kServers), ServerCaseName);

}  // namespace
}  // namespace zvtest
