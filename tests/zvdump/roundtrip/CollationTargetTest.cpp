// Keys with SQLite's meaning on MySQL: NOCASE, RTRIM and binary key columns
// holding values that differ in case, trailing blanks, ignorable controls
// and letters beyond ASCII are converted for MySQL (in utf8mb4, and in
// latin1, whose collations pad there), loaded without a word from the
// server, give every row back, and refuse what SQLite refuses: each probe
// row is tried in both, each time on the loaded rows alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"

namespace zvtest {
namespace {

const char kSchema[] = R"(
CREATE TABLE bin_key (id INTEGER PRIMARY KEY, k TEXT UNIQUE);
INSERT INTO bin_key VALUES (1, 'a'), (2, 'A'), (3, 'a '), (4, 'a' || char(1)),
  (5, 'é'), (6, 'É');
CREATE TABLE nocase_key (id INTEGER PRIMARY KEY, k TEXT COLLATE NOCASE UNIQUE);
INSERT INTO nocase_key VALUES (1, 'a'), (2, 'b'), (3, 'b '), (4, 'C');
CREATE TABLE nocase_wide (id INTEGER PRIMARY KEY, k TEXT COLLATE NOCASE UNIQUE,
  n TEXT COLLATE NOCASE);
INSERT INTO nocase_wide VALUES (1, 'a', 'x' || char(1)), (2, 'a ', 'y'),
  (3, 'a' || char(1), NULL), (4, 'é', 'É'), (5, 'É', NULL);
CREATE TABLE rtrim_key (id INTEGER PRIMARY KEY, k TEXT COLLATE RTRIM UNIQUE);
INSERT INTO rtrim_key VALUES (1, 'a'), (2, 'A'), (3, 'a' || char(1)), (4, 'é');
)";

const char* const kTables[] = {"bin_key", "nocase_key", "nocase_wide", "rtrim_key"};

// A row to insert into `table` (id, k), and whether the server must answer
// as SQLite does. Where it may not, the summary says why.
struct ProbeRow {
  const char* label;
  const char* table;
  std::string value;
  bool asSqlite = true;
};

std::vector<ProbeRow> ProbeRows() {
  const std::string one(1, '\x01');
  return {
      {"binary: a repeat", "bin_key", "a"},
      {"binary: more trailing blanks", "bin_key", "a  "},
      {"binary: another case with a blank", "bin_key", "A "},
      {"binary: a repeat with a control", "bin_key", "a" + one},
      {"binary: another control", "bin_key", "a\x02"},
      {"binary: a repeat beyond ASCII", "bin_key", "\xc3\x89"},
      {"NOCASE: another case", "nocase_key", "A"},
      {"NOCASE: a trailing blank", "nocase_key", "a "},
      {"NOCASE: another case of a blank-ended value", "nocase_key", "B "},
      {"NOCASE: another case of 'C'", "nocase_key", "c"},
      {"NOCASE: a new value", "nocase_key", "d"},
      // utf8mb4_0900_as_ci weighs the control as nothing: a value no stored
      // row holds, that the key takes for 'a'.
      {"NOCASE: a control after a stored value", "nocase_key", "a" + one, false},
      // Kept binary for its letters beyond ASCII (warned): ASCII case counts.
      {"NOCASE kept binary: another case", "nocase_wide", "A", false},
      {"NOCASE kept binary: a repeat", "nocase_wide", "a"},
      {"NOCASE kept binary: more trailing blanks", "nocase_wide", "a  "},
      {"NOCASE kept binary: a repeat with a control", "nocase_wide", "a" + one},
      {"NOCASE kept binary: a new value beyond ASCII", "nocase_wide", "\xc3\xa9 "},
      {"RTRIM: more trailing blanks", "rtrim_key", "a  "},
      {"RTRIM: another case's blanks", "rtrim_key", "A "},
      {"RTRIM: a control, then a blank", "rtrim_key", "a" + one + " "},
      {"RTRIM: beyond ASCII with blanks", "rtrim_key", "\xc3\xa9  "},
      {"RTRIM: a new value", "rtrim_key", "b"},
  };
}

// Whether SQLite takes the row into the file at `path`; the row is rolled back.
bool SqliteTakes(const std::string& path, const ProbeRow& row) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  const std::string sql = std::string("INSERT INTO ") + row.table + " (id, k) VALUES (100, ?1);";
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), SQLITE_OK);
  sqlite3_bind_text(insert, 1, row.value.data(), static_cast<int>(row.value.size()),
                    SQLITE_TRANSIENT);
  const bool taken = sqlite3_step(insert) == SQLITE_DONE;
  sqlite3_finalize(insert);
  sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return taken;
}

class CollationTargetTest : public testing::TestWithParam<const char*> {};

TEST_P(CollationTargetTest, KeysRefuseWhatSqliteRefuses) {
  ZV_REQUIRE_MYSQL(client);
  const std::string charset = GetParam();
  const std::string database = "zv_collation_" + charset;
  SqliteFixture db;
  ASSERT_TRUE(db.Execute(kSchema));
  db.Close();
  const std::string path = db.Dir().File("out.sql");
  const ProgramResult run =
      RunZvdump({"convert", db.Path(), "-o", path, "--target", "mysql", "--charset", charset,
                 "--database", database, "--drop-database"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The one key kept binary, and why.
  EXPECT_NE(run.output.find("column 'k': is COLLATE NOCASE in a key but holds characters "
                            "beyond ASCII"),
            std::string::npos)
      << run.output;
  // utf8mb4's case-insensitive collation ignores controls, latin1's does not.
  EXPECT_EQ(run.output.find("column 'n': is COLLATE NOCASE but holds control characters") !=
                std::string::npos,
            charset == "utf8mb4")
      << run.output;
  ASSERT_TRUE(LoadsSilently(*client, path));

  const std::string script = ReadFileBytes(path);
  for (const char* table : kTables) {
    SCOPED_TRACE(table);
    const std::vector<std::string> differences =
        CompareTable(*client, db.Path(), database, TableCheck{table, "id"}, script);
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }

  for (const ProbeRow& row : ProbeRows()) {
    SCOPED_TRACE(row.label);
    const bool sqlite = SqliteTakes(db.Path(), row);
    const ProgramResult mysql =
        client->Run(std::string("START TRANSACTION;\nINSERT INTO ") + row.table +
                        " (id, k) VALUES (100, CONVERT(" + HexLiteral(row.value) +
                        " USING utf8mb4));\nROLLBACK;\n",
                    database);
    if (row.asSqlite) {
      EXPECT_EQ(mysql.exitCode == 0, sqlite) << mysql.output;
    } else {
      EXPECT_NE(mysql.exitCode == 0, sqlite) << mysql.output;
    }
  }
  ASSERT_EQ(client->Run("DROP DATABASE " + database + ";\n").exitCode, 0);
}

// Named for the server, so that the MySQL fixture comes with them.
INSTANTIATE_TEST_SUITE_P(Charsets, CollationTargetTest, testing::Values("utf8mb4", "latin1"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string("MySQL_") + param.param;
                         });

}  // namespace
}  // namespace zvtest
