// Round trips of the dates and clocks that ORMs leave in SQLite: date-times
// with fractions of a second come back as the same texts from temporal
// columns, and SQLite's timestamp defaults stamp a new row in each server
// with the same time, in a session whose time zone is not UTC.
#include <gtest/gtest.h>

#include <sstream>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

constexpr const char* kDatabase = "zv_rt_temporal";

// Every shape of value: the fraction lengths an ORM writes, NULLs, and a
// column whose values mix fraction lengths.
void AddStamps(SqliteFixture& db) {
  db.Execute(
      "CREATE TABLE stamps (id INTEGER PRIMARY KEY, whole DATETIME, milli DATETIME,"
      " micro TIMESTAMP, declared TIMESTAMP(3), tenths datetime, plain TIME, fine TIME,"
      " day DATE, mixed DATETIME);");
  static const char* const kRows[] = {
      "(1, '2001-01-01 00:00:00', '2001-01-01 00:00:00.000', '2001-01-01 00:00:00.000000',"
      " '2024-02-29 23:59:59.999', '1999-12-31 12:00:00.5', '00:00:00', '12:34:56.000000',"
      " '1000-01-01', '2001-01-01 00:00:00')",
      "(2, '9999-12-31 23:59:59', '2024-06-01 08:30:15.120', '2024-06-01 08:30:15.000001',"
      " '2024-06-01 08:30:15.100', '2024-06-01 08:30:15.0', '23:59:59', '23:59:59.999999',"
      " '9999-12-31', '2001-01-01 00:00:00.123')",
      "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '2001-01-01 00:00:00.123456')",
  };
  for (const char* row : kRows) db.Execute(std::string("INSERT INTO stamps VALUES ") + row + ";");
}

// Each of SQLite's ways to stamp a row, on the column types they meet.
void AddClockDefaults(SqliteFixture& db) {
  db.Execute(
      "CREATE TABLE clocks (id INTEGER PRIMARY KEY,"
      " now_dt DATETIME DEFAULT (datetime('now')),"
      " now_date DATE DEFAULT (date('now')),"
      " now_time TIME DEFAULT (time('now')),"
      " local_dt DATETIME DEFAULT (datetime(current_timestamp, 'localtime')),"
      " local_ms TIMESTAMP(3) DEFAULT (datetime(current_timestamp, 'localtime')),"
      " utc_dt DATETIME NOT NULL DEFAULT (datetime(current_timestamp, 'utc')),"
      " fmt_dt DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now')),"
      " ts_dt DATETIME DEFAULT CURRENT_TIMESTAMP,"
      " ts_date DATE DEFAULT CURRENT_TIMESTAMP,"
      " ts_time TIME DEFAULT CURRENT_TIMESTAMP,"
      " ts_text TEXT DEFAULT CURRENT_TIMESTAMP,"
      " ms_text VARCHAR(23) DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now')),"
      " epoch INTEGER DEFAULT (strftime('%s', 'now')),"
      " sum INTEGER DEFAULT (1+2),"
      " quotient INTEGER DEFAULT (7 / 2),"
      " quarter REAL DEFAULT (1.0 / 4),"
      " real_text TEXT DEFAULT 1e20);");
}

// "label\tvalue" lines of one query, as the client prints them.
std::vector<std::pair<std::string, std::string>> LabelledLines(const MariaDbClient& client,
                                                               const std::string& sql) {
  const ProgramResult result = client.Run(sql);
  EXPECT_EQ(result.exitCode, 0) << sql << "\n" << result.output;
  EXPECT_TRUE(LoadComplaints(result.output).empty()) << result.output;
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) lines.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return lines;
}

class TemporalRoundTripTest : public testing::TestWithParam<ServerCase> {};

INSTANTIATE_TEST_SUITE_P(Servers, TemporalRoundTripTest, testing::ValuesIn(kServers),
                         ServerCaseName);

TEST_P(TemporalRoundTripTest, FractionsComeBackAndClocksStampNewRows) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  SqliteFixture db;
  AddStamps(db);
  AddClockDefaults(db);
  const std::string path = db.Dir().File("out.sql");
  const ProgramResult run = RunZvdump(WithTarget(
      {"convert", db.Path(), "-o", path, "--database", kDatabase, "--drop-database"}, GetParam()));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(LoadsSilently(*client, path));
  const std::string script = ReadFileBytes(path);

  // The summary says why the mixed column stays text and which defaults
  // changed their form.
  for (const char* said : {
           "column 'mixed': DATETIME holds dates with times with 0, 3 and 6 fraction digits",
           "column 'now_dt': default datetime('now') becomes (UTC_TIMESTAMP())",
           "column 'local_ms': default datetime(current_timestamp, 'localtime') becomes "
           "CURRENT_TIMESTAMP(3)",
           "column 'ts_date': default CURRENT_TIMESTAMP becomes (UTC_DATE())",
           "column 'quotient': default 7 / 2 becomes (7 DIV 2)",
       }) {
    EXPECT_NE(run.output.find(said), std::string::npos) << said << "\n" << run.output;
  }

  // Temporal types with the data's fraction digits, and every text back.
  // (MySQL shows no display width of an integer.)
  const auto types = LabelledLines(
      *client, std::string("SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS") +
                   " WHERE TABLE_SCHEMA = '" + kDatabase +
                   "' AND TABLE_NAME = 'stamps' ORDER BY ORDINAL_POSITION;");
  const std::vector<std::pair<std::string, std::string>> expectedTypes = {
      {"id", GetParam().mysql ? "bigint" : "bigint(20)"},
      {"whole", "datetime"},
      {"milli", "datetime(3)"},
      {"micro", "datetime(6)"},
      {"declared", "datetime(3)"},
      {"tenths", "datetime(1)"},
      {"plain", "time"},
      {"fine", "time(6)"},
      {"day", "date"},
      {"mixed", "longtext"},
  };
  EXPECT_EQ(types, expectedTypes);
  const std::vector<std::string> differences =
      CompareTable(*client, db.Path(), kDatabase, {"stamps", "id"}, script);
  EXPECT_TRUE(differences.empty()) << JoinLines(differences);

  // The same row stamped on both sides, the server's in a session five and a
  // half hours east of UTC: what SQLite stamps in UTC must agree with
  // UTC_TIMESTAMP() there, and with SQLite's own stamp.
  db.Execute("INSERT INTO clocks (id) VALUES (1);");
  const SourceTable source = ReadSourceTable(db.Path(), "clocks", "id");
  ASSERT_EQ(source.rows.size(), 1u);
  const auto sqliteText = [&](const std::string& column) {
    for (size_t c = 0; c < source.columns.size(); ++c) {
      const SqliteValue& value = source.rows[0][c];
      if (source.columns[c] != column) continue;
      return value.kind == SqliteValue::Kind::kInteger ? std::to_string(value.integer)
                                                       : "'" + value.bytes + "'";
    }
    ADD_FAILURE() << "no column " << column;
    return std::string("NULL");
  };
  const std::string near = "BETWEEN -5 AND 5";
  const auto utcStamp = [&](const std::string& column) {
    return "ABS(TIMESTAMPDIFF(SECOND, " + column + ", UTC_TIMESTAMP())) <= 5 AND " +
           "ABS(TIMESTAMPDIFF(SECOND, " + column + ", " + sqliteText(column) + ")) <= 5";
  };
  // label, condition that must hold
  const std::vector<std::pair<std::string, std::string>> checks = {
      {"now_dt", utcStamp("now_dt")},
      {"utc_dt", utcStamp("utc_dt")},
      {"fmt_dt", utcStamp("fmt_dt")},
      {"ts_dt", utcStamp("ts_dt")},
      {"ts_text", utcStamp("ts_text") + " AND ts_text REGEXP '^[0-9-]{10} [0-9:]{8}$'"},
      {"ms_text", utcStamp("ms_text") + " AND ms_text REGEXP '^[0-9-]{10} [0-9:]{8}[.][0-9]{3}$'"},
      {"now_date", "now_date = DATE(now_dt) AND now_date = DATE(" + sqliteText("now_date") + ")"},
      {"ts_date", "ts_date = DATE(now_dt)"},
      {"now_time", "ABS(TIMESTAMPDIFF(SECOND, TIMESTAMP(now_date, now_time), now_dt)) <= 1"},
      {"ts_time", "ABS(TIMESTAMPDIFF(SECOND, TIMESTAMP(ts_date, ts_time), now_dt)) <= 1"},
      // 'localtime' is the session's time: here UTC + 5:30.
      {"local_dt", "TIMESTAMPDIFF(SECOND, now_dt, local_dt) - 19800 " + near},
      {"local_ms", "TIMESTAMPDIFF(SECOND, now_dt, local_ms) - 19800 " + near},
      {"epoch",
       "epoch - UNIX_TIMESTAMP() " + near + " AND epoch - " + sqliteText("epoch") + " " + near},
      {"sum", "sum = 3"},
      {"quotient", "quotient = 3"},
      {"quarter", "quarter = 0.25"},
      {"real_text", "real_text = " + sqliteText("real_text")},  // as SQLite writes a real
  };
  std::string sql = "SET time_zone = '+05:30';\nINSERT INTO " + std::string(kDatabase) +
                    ".clocks (id) VALUES (1);\n";
  for (size_t i = 0; i < checks.size(); ++i) {
    sql += std::string(i == 0 ? "" : "UNION ALL ") + "SELECT '" + checks[i].first + "', CONCAT(" +
           checks[i].first + " IS NOT NULL AND " + checks[i].second + ", ' ', " + checks[i].first +
           ") FROM " + kDatabase + ".clocks\n";
  }
  const auto results = LabelledLines(*client, sql + ";");
  ASSERT_EQ(results.size(), checks.size());
  for (size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(checks[i].first + ": " + checks[i].second);
    EXPECT_EQ(results[i].first, checks[i].first);
    EXPECT_TRUE(results[i].second.starts_with("1 ")) << results[i].second;
  }
  const auto local = LabelledLines(
      *client, std::string("SELECT 'type', COLUMN_TYPE FROM information_schema.COLUMNS") +
                   " WHERE TABLE_SCHEMA = '" + kDatabase +
                   "' AND TABLE_NAME = 'clocks' AND COLUMN_NAME = 'local_ms';");
  EXPECT_EQ(local, (std::vector<std::pair<std::string, std::string>>{{"type", "datetime(3)"}}));
}

// With --detect-dates the texts of dates and times in TEXT columns come back
// from temporal columns unchanged; a column holding one text the server
// would give back otherwise stays text. --text-type narrows what is left.
TEST_P(TemporalRoundTripTest, DetectedDatesAndNarrowTextsComeBackUnchanged) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  // A database of its own: the test beside it may run at the same time.
  constexpr const char* kDetected = "zv_rt_detected";
  SqliteFixture db;
  db.Execute(
      "CREATE TABLE texts (id INTEGER PRIMARY KEY, created TEXT, day TEXT, at TEXT, fine TEXT,"
      " leap TEXT, iso TEXT, padded TEXT, late TEXT, name TEXT);"
      "INSERT INTO texts VALUES"
      " (1, '2001-01-01 00:00:00', '1000-01-01', '00:00:00', '12:34:56.000100',"
      "  '2024-02-29', '2024-06-01T08:30:15', '2024-6-1', '23:59:59', 'Zoë'),"
      " (2, '9999-12-31 23:59:59', '9999-12-31', '23:59:59', '23:59:59.999999',"
      "  '2023-02-29', '2024-06-01 08:30:15', '2024-06-01', '24:00:00', 'a'),"
      " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);");
  const std::string path = db.Dir().File("out.sql");
  const ProgramResult run =
      RunZvdump(WithTarget({"convert", db.Path(), "-o", path, "--database", kDetected,
                            "--drop-database", "--detect-dates", "--text-type", "VARCHAR(20)"},
                           GetParam()));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(LoadsSilently(*client, path));
  const auto types = LabelledLines(
      *client, std::string("SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS") +
                   " WHERE TABLE_SCHEMA = '" + kDetected +
                   "' AND TABLE_NAME = 'texts' ORDER BY ORDINAL_POSITION;");
  const std::vector<std::pair<std::string, std::string>> expectedTypes = {
      {"id", GetParam().mysql ? "bigint" : "bigint(20)"},
      {"created", "datetime"},
      {"day", "date"},
      {"at", "time"},
      {"fine", "time(6)"},
      {"leap", "varchar(20)"},    // 29 February 2023 is no date
      {"iso", "varchar(20)"},     // the T and the blank mix two shapes
      {"padded", "varchar(20)"},  // a server gives 2024-06-01 back
      {"late", "varchar(20)"},    // a TIME gives 24:00:00 back, not as a time of day
      {"name", "varchar(20)"},
  };
  EXPECT_EQ(types, expectedTypes);
  const std::vector<std::string> differences =
      CompareTable(*client, db.Path(), kDetected, {"texts", "id"}, ReadFileBytes(path));
  EXPECT_TRUE(differences.empty()) << JoinLines(differences);
}

}  // namespace
}  // namespace zvtest
