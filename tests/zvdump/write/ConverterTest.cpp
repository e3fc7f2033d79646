// Whole conversions without a server: the script byte for byte, the options
// that shape it, and what is left on disk when a conversion fails.
#include "zvdump/write/Converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ConversionFixture.h"
#include "support/ZVFileSizeLimit.h"
#include "support/ZvdumpRun.h"
#include "zvdump/app/Summary.h"

namespace zvdump {
namespace {

using zvtest::kRestoredSettings;
using zvtest::kUtf8Settings;

// The shop of the tests: a table with a key, a text with an apostrophe and
// an accent, a text that is not UTF-8, a real and an infinity; a second table
// with a foreign key to it; and a view.
const char kShop[] =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price REAL);"
    "INSERT INTO t VALUES (1, 'O''Neil', 2.5), (2, 'caf\xc3\xa9', NULL),"
    "  (3, CAST(X'FF00' AS TEXT), 1e999);"
    "CREATE TABLE u (k VARCHAR(10) PRIMARY KEY, t_id INTEGER REFERENCES t (id));"
    "INSERT INTO u VALUES ('a', 1);"
    "CREATE VIEW v AS SELECT * FROM t;";

// What the shop's first table must become. `name` is declared TEXT but made LONGBLOB, because the
// bytes FF 00 in its third row are not valid UTF-8 and a text column could not hold them
// unchanged.
const char kTableT[] =
    "DROP TABLE IF EXISTS `t`;\n"
    "\n--\n-- Table structure for table `t`\n--\n\n"
    "CREATE TABLE `t` (\n"
    "  `id` BIGINT NOT NULL  AUTO_INCREMENT,\n"
    "  `name` LONGBLOB NOT NULL,\n"
    "  `price` DOUBLE NULL DEFAULT NULL,\n"
    "  PRIMARY KEY (`id` ASC)\n"
    ") DEFAULT CHARSET=utf8mb4 ENGINE=InnoDB;\n";
// Three ways of writing a value: the apostrophe, doubled in the source, is escaped with a
// backslash; the bytes that are not UTF-8 become the hexadecimal literal 0xff00; and 1e999, which
// SQLite reads as infinity, becomes NULL.
const char kRowsT[] =
    "\n--\n-- Dumping data for table `t`\n--\n\n"
    "START TRANSACTION;\n"
    "INSERT INTO `t` (`id`,`name`,`price`) VALUES "
    "(1,'O\\'Neil',2.5),(2,'caf\xc3\xa9',NULL),(3,0xff00,NULL);\n"
    "COMMIT;\n";
// The same, one INSERT a row.
const char kRowsTOneRow[] =
    "\n--\n-- Dumping data for table `t`\n--\n\n"
    "START TRANSACTION;\n"
    "INSERT INTO `t` (`id`,`name`,`price`) VALUES (1,'O\\'Neil',2.5);\n"
    "INSERT INTO `t` (`id`,`name`,`price`) VALUES (2,'caf\xc3\xa9',NULL);\n"
    "INSERT INTO `t` (`id`,`name`,`price`) VALUES (3,0xff00,NULL);\n"
    "COMMIT;\n";
// The collation on `k` compares by code point and does not pad, so 'a', 'A' and 'a ' stay three
// different keys, as they are in SQLite. The foreign key has no name in the source and gets one
// made from the table's name and a number.
const char kTableU[] =
    "DROP TABLE IF EXISTS `u`;\n"
    "\n--\n-- Table structure for table `u`\n--\n\n"
    "CREATE TABLE `u` (\n"
    "  `k` VARCHAR(10) COLLATE utf8mb4_nopad_bin NOT NULL,\n"
    "  `t_id` BIGINT NULL DEFAULT NULL,\n"
    "  PRIMARY KEY (`k` ASC),\n"
    "  CONSTRAINT `fk_u_1` FOREIGN KEY (`t_id`) REFERENCES `t` (`id`) ON DELETE NO ACTION ON "
    "UPDATE NO ACTION\n"
    ") DEFAULT CHARSET=utf8mb4 ENGINE=InnoDB;\n";
// The same when its foreign key's parent is not converted.
const char kTableUAlone[] =
    "DROP TABLE IF EXISTS `u`;\n"
    "\n--\n-- Table structure for table `u`\n--\n\n"
    "CREATE TABLE `u` (\n"
    "  `k` VARCHAR(10) COLLATE utf8mb4_nopad_bin NOT NULL,\n"
    "  `t_id` BIGINT NULL DEFAULT NULL,\n"
    "  PRIMARY KEY (`k` ASC)\n"
    ") DEFAULT CHARSET=utf8mb4 ENGINE=InnoDB;\n";
// The rows are the same with or without the foreign key, so this text follows kTableU and
// kTableUAlone alike.
const char kRowsU[] =
    "\n--\n-- Dumping data for table `u`\n--\n\n"
    "START TRANSACTION;\n"
    "INSERT INTO `u` (`k`,`t_id`) VALUES ('a',1);\n"
    "COMMIT;\n";

// The view, after every table.
const char kViewV[] =
    "DROP VIEW IF EXISTS `v`;\n"
    "CREATE VIEW `v` AS (SELECT `t`.`id` AS `id`,`t`.`name` AS `name`,`t`.`price` AS `price` "
    "FROM `t`);\n";

// Starts each test with the shop already in the source database. Tests set m_options, call
// Convert() and compare Script() with the pieces above, so a change in the script's wording is
// made in those pieces. Tests that add tables of their own usually name them in m_options.tables,
// to keep the shop out of the script.
class ConverterTest : public zvtest::ConversionFixture {
 protected:
  void SetUp() override {
    // The base class goes first, since the shop is put into the database it holds. If the
    // assertion fails here, googletest does not run the test's body.
    ConversionFixture::SetUp();
    ASSERT_TRUE(m_db.Execute(kShop));
  }

  // True when neither the script nor its partial file exists.
  bool NothingWritten() const {
    // Both paths matter: a script that was begun and given up could be left under its partial name
    // although the final one is absent.
    return !std::filesystem::exists(Out()) && !std::filesystem::exists(Partial());
  }
};

TEST_F(ConverterTest, WritesTheWholeScriptAndReportsWhatItChanged) {
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  // The order is part of the contract: the settings come before any table, a table's rows directly
  // after its definition, the view after the tables it reads, and the restored settings last.
  const std::string expected =
      Header() + kUtf8Settings + kTableT + kRowsT + kTableU + kRowsU + kViewV + kRestoredSettings;
  EXPECT_EQ(Script(), expected);
  EXPECT_FALSE(std::filesystem::exists(Partial()));

  EXPECT_EQ(result.totals.tables, 2);
  EXPECT_EQ(result.totals.views, 1);
  EXPECT_EQ(result.totals.rows, 4);
  // The byte count covers the entire file, the header and the restored settings included.
  EXPECT_EQ(result.totals.bytes, static_cast<int64_t>(expected.size()));
  // Just the infinity counts. The price in row 2 was NULL in the source already, so nothing was
  // changed there.
  EXPECT_EQ(result.totals.nulledValues, 1);
  // Joined into one text so that the comparison also fixes the order of the notices and rules out
  // additional ones.
  std::string notices;
  for (const Notice& notice : result.notices) notices += NoticeLine(notice) + "\n";
  EXPECT_EQ(notices,
            "note: table 't', column 'name': TEXT holds text that is not valid UTF-8; made "
            "LONGBLOB\n"
            "warning: table 't', column 'price': 1 infinite or NaN values become NULL\n");
}

TEST_F(ConverterTest, OptionsShapeTheScript) {
  m_options.database = "shop";
  m_options.dropDatabase = true;
  m_options.tables = {"U"};  // names compare as SQLite compares them
  // Takes away the headings above each table and its rows. The closing "Conversion completed" line
  // stays, as the expected text shows.
  m_options.noComments = true;
  // Names lose their quotes in the DROP, CREATE and USE lines and in the column list, but the
  // expected text keeps them in PRIMARY KEY and in INSERT.
  m_options.noQuoteNames = true;
  m_options.lowerCase = true;
  // Applies to each line of the script, the guard on the first line and the completed line on the
  // last included.
  m_options.lineFeed = LineFeed::kCrLf;
  m_options.noDropTable = true;
  m_options.engine = "MyISAM";
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  // The foreign key's parent is not converted, so the key is dropped.
  EXPECT_EQ(
      Script(),
      std::string(zvtest::kMariaDbGuard) + "\r\n" +
          "SET NAMES utf8mb4;\r\n"
          "SET @ZV_OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00';\r\n"
          "SET @ZV_OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;\r\n"
          "SET @ZV_OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0;\r\n"
          "SET @ZV_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='STRICT_ALL_TABLES,NO_AUTO_VALUE_ON_ZERO,"
          "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';\r\n"
          "DROP DATABASE IF EXISTS shop;\r\n"
          "CREATE DATABASE shop;\r\n"
          "USE shop;\r\n"
          "\r\n"
          "CREATE TABLE u (\r\n"
          "  k VARCHAR(10) COLLATE utf8mb4_nopad_bin NOT NULL,\r\n"
          "  t_id BIGINT NULL DEFAULT NULL,\r\n"
          "  PRIMARY KEY (`k` ASC)\r\n"
          ") DEFAULT CHARSET=utf8mb4 ENGINE=MyISAM;\r\n"
          "START TRANSACTION;\r\n"
          "INSERT INTO `u` (`k`,`t_id`) VALUES ('a',1);\r\n"
          "COMMIT;\r\n"
          "SET SQL_MODE=@ZV_OLD_SQL_MODE;\r\n"
          "SET UNIQUE_CHECKS=@ZV_OLD_UNIQUE_CHECKS;\r\n"
          "SET FOREIGN_KEY_CHECKS=@ZV_OLD_FOREIGN_KEY_CHECKS;\r\n"
          "SET TIME_ZONE=@ZV_OLD_TIME_ZONE;\r\n"
          "-- Conversion completed on " +
          zvtest::kScriptTime + "\r\n");
}

TEST_F(ConverterTest, RowsGatherIntoStatementsOfTheSizeAsked) {
  // The texts are 100 digits long, so a row is about 106 bytes and holds no parenthesis, comma or
  // semicolon of its own. The searches below depend on that.
  ASSERT_TRUE(
      m_db.Execute("CREATE TABLE n (id INTEGER PRIMARY KEY, s TEXT);"
                   "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 500) "
                   "INSERT INTO n SELECT i, printf('%0100d', i) FROM r;"));
  m_options.tables = {"n"};
  m_options.noComments = true;
  static const struct {
    bool extended;
    // The largest size of a statement, its semicolon counted, the line feed not.
    size_t bytes;
    // The most rows in one statement; 0 sets no such limit and leaves the size to decide. With 7,
    // 71 statements take 497 rows and the 72nd takes the last 3.
    size_t rows;
    size_t statements;  // INSERTs expected; 0: as many as the size limit makes
  } kRows[] = {
      {false, size_t{1} << 20, 0, 500},  // one a row
      {true, size_t{1} << 20, 0, 1},     // all in one
      {true, size_t{1} << 20, 7, 72},    // 500 / 7, rounded up
      {true, 4096, 0, 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::to_string(row.bytes) + " bytes, " + std::to_string(row.rows) + " rows");
    m_options.extendedInsert = row.extended;
    m_options.statementBytes = row.bytes;
    m_options.rowsPerStatement = row.rows;
    const ConversionResult result = Convert();
    ASSERT_TRUE(result.ok) << result.error;
    const std::string script = Script();
    size_t statements = 0;
    size_t rows = 0;
    size_t previousBytes = 0;  // of the statement before, which the next row did not fit
    for (size_t at = script.find("INSERT INTO"); at != std::string::npos;
         at = script.find("INSERT INTO", at + 1)) {
      // The first semicolon before a line feed ends the statement, as the texts are nothing but
      // digits.
      const size_t end = script.find(";\n", at);
      ASSERT_NE(end, std::string::npos);
      EXPECT_LE(end + 1 - at, row.bytes);
      // Where the size alone decides, each statement must also be full. The first statement has
      // none before it to check, and under a row limit statements end early by design.
      if (row.extended && row.rows == 0 && previousBytes > 0) {
        const size_t firstRow = script.find("(", script.find("VALUES", at));
        const size_t nextRow = script.find_first_of(",;", script.find(")", firstRow));
        // The statement before, a comma and this row together must exceed the limit. With 4096
        // bytes the first statement holds 37 rows in 4021 bytes; row 38 has 107 bytes, and 4021 +
        // 1 + 107 = 4129 does not fit.
        EXPECT_GT(previousBytes + 1 + (nextRow - firstRow), row.bytes) << "a row that fit";
      }
      previousBytes = end + 1 - at;
      ++statements;
      // The first row is found by its parenthesis after VALUES, the later ones by the comma and
      // parenthesis that join them. A match at or past `end` belongs to a later statement and
      // stops the loop.
      for (size_t r = script.find("(", script.find("VALUES", at)); r < end;
           r = script.find(",(", r + 1)) {
        ++rows;
        const std::string start = "(" + std::to_string(rows) + ",";
        // Steps over the joining comma where there is one. `rows` counts on across statements, so
        // a row lost, repeated or moved between two of them is noticed.
        EXPECT_EQ(script.compare(r + (script[r] == ',' ? 1 : 0), start.size(), start), 0)
            << "row " << rows;
      }
    }
    if (row.statements > 0) {
      EXPECT_EQ(statements, row.statements);
    } else {
      // The limit of 4096 bytes gives about 37 rows a statement and so about 14 statements. The
      // exact number is left open, since the check above already holds each one to the limit.
      EXPECT_GT(statements, 10u);
    }
    EXPECT_EQ(rows, 500u);
  }
}

// A large table is read on several connections at once, range by range; the
// rows still come out once each, in rowid order, also across sparse and
// negative rowids.
TEST_F(ConverterTest, LargeTablesComeOutInRowidOrder) {
  // The ids go up in steps of 3, and those of i above 100000 are moved down by 5000000: i = 1 gets
  // -199997 and i = 100000 gets 100000, while i = 100001 gets -4899997. This leaves a gap of
  // millions between two dense stretches, and makes the order of the ids differ from the order of
  // insertion.
  ASSERT_TRUE(m_db.Execute(
      "CREATE TABLE w (id INTEGER PRIMARY KEY, v INTEGER);"
      "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 150000) "
      "INSERT INTO w SELECT i * 3 - 200000 - (i > 100000) * 5000000, i FROM r;"));
  m_options.tables = {"w"};
  m_options.noComments = true;
  {
    const ConversionResult result = Convert();
    ASSERT_TRUE(result.ok) << result.error;
    const std::string script = Script();
    std::vector<int64_t> values;
    // Each row is "(id,v)" after "VALUES " or a comma.
    for (size_t at = script.find('('); at != std::string::npos; at = script.find('(', at + 1)) {
      // The column lists and the table's definition also open with a parenthesis, but a digit or a
      // minus follows in rows alone.
      const char next = script[at + 1];
      if (next != '-' && (next < '0' || next > '9')) continue;
      const size_t comma = script.find(',', at);
      values.push_back(std::stoll(script.substr(comma + 1, script.find(')', comma) - comma - 1)));
    }
    // Checked before the values, so that a lost or doubled row is told as a wrong count and not as
    // a mismatch somewhere further on.
    ASSERT_EQ(values.size(), 150000u);
    // Rows above 100000 have the lowest rowids, so they come first.
    for (size_t i = 0; i < values.size(); ++i) {
      // v holds the original i. The first 50000 places belong to i = 100001 to 150000; from there
      // on i starts again at 1. Place 49999 holds 150000, place 50000 holds 1, and the last place,
      // 149999, holds 100000.
      const int64_t expected =
          i < 50000 ? 100001 + static_cast<int64_t>(i) : static_cast<int64_t>(i) - 50000 + 1;
      ASSERT_EQ(values[i], expected) << "row " << i;
    }
  }
}

// Rows far larger than the table's average fill several batches of one
// range; the ranges after it still follow in order, every text whole.
TEST_F(ConverterTest, LargeRowsAmongSmallOnesKeepTheirPlace) {
  // Forty rows in the middle carry 600000 characters each: zeroblob(150000) has 300000 hexadecimal
  // zeros, and each becomes "ab". The id in front of the colon is joined on after the replacement,
  // so its own zeros are untouched.
  ASSERT_TRUE(m_db.Execute(
      "CREATE TABLE w (id INTEGER PRIMARY KEY, v TEXT);"
      "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 70000) "
      "INSERT INTO w SELECT i, CASE WHEN i BETWEEN 30001 AND 30040 "
      "THEN printf('%d:', i) || replace(hex(zeroblob(150000)), '0', 'ab') ELSE 'v' || i END "
      "FROM r;"));
  m_options.tables = {"w"};
  m_options.noComments = true;
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  const std::string script = Script();
  size_t at = script.find("VALUES (");
  ASSERT_NE(at, std::string::npos);
  // Each search starts where the row before ended and does not go back, so a row that came out too
  // early is not found and fails the test. Text between two rows, such as the start of a new
  // INSERT, is allowed.
  for (int64_t id = 1; id <= 70000; ++id) {
    std::string text = "v" + std::to_string(id);
    if (id > 30000 && id <= 30040) {
      text = std::to_string(id) + ":";
      // Builds the same 600000 characters as the source's SQL; the two must be changed together.
      for (int k = 0; k < 300000; ++k) text += "ab";
    }
    const std::string row = "(" + std::to_string(id) + ",'" + text + "')";
    at = script.find(row, at);
    ASSERT_NE(at, std::string::npos) << "row " << id;
    at += row.size();
  }
}

TEST_F(ConverterTest, SkipExtendedInsertWritesOneInsertARow) {
  m_options.extendedInsert = false;
  m_options.tables = {"t"};
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  // One INSERT a row changes nothing around the rows: the expected text still has a single
  // transaction for the whole table.
  EXPECT_EQ(Script(), Header() + kUtf8Settings + kTableT + kRowsTOneRow + kRestoredSettings);
}

// MyISAM and Aria tables with a non-unique key have their keys disabled
// just outside the transaction of their rows; no other table does.
TEST_F(ConverterTest, KeysWaitForTheRowsOfMyIsamAndAriaTables) {
  // One table for each reason to defer the keys or not: `keyed` has a plain index, `uniq` a unique
  // one, and `hollow` a plain index but no rows.
  ASSERT_TRUE(
      m_db.Execute("CREATE TABLE keyed (id INTEGER PRIMARY KEY, c INTEGER, s TEXT);"
                   "CREATE INDEX keyed_c ON keyed (c, s);"
                   "INSERT INTO keyed VALUES (1, 5, 'a'), (2, 7, NULL);"
                   "CREATE TABLE uniq (id INTEGER PRIMARY KEY, c INTEGER UNIQUE);"
                   "INSERT INTO uniq VALUES (1, 5);"
                   "CREATE TABLE hollow (id INTEGER PRIMARY KEY, c INTEGER);"
                   "CREATE INDEX hollow_c ON hollow (c);"));
  m_options.noComments = true;
  static const struct {
    // Given in lower case for Aria, which must be recognised all the same.
    const char* engine;
    bool noCreate;
    const char* table;
    bool deferred;
  } kRows[] = {
      {"MyISAM", false, "keyed", true},   {"aria", false, "keyed", true},
      {"InnoDB", false, "keyed", false},  {"MEMORY", false, "keyed", false},
      {"MyISAM", true, "keyed", false},    // the existing table's engine is unknown
      {"MyISAM", false, "t", false},       // the primary key alone
      {"MyISAM", false, "u", false},       // a foreign key makes no key of MyISAM's
      {"MyISAM", false, "uniq", false},    // unique keys are built with the rows anyway
      {"MyISAM", false, "hollow", false},  // no rows
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.engine) + (row.noCreate ? " --no-create " : " ") + row.table);
    m_options.engine = row.engine;
    m_options.noCreate = row.noCreate;
    m_options.tables = {row.table};
    // MEMORY keeps no TEXT column.
    m_options.textType = std::string(row.engine) == "MEMORY" ? "VARCHAR(16)" : "";
    // The options are set anew for each case on the same fixture, and each conversion replaces the
    // script of the one before.
    const ConversionResult result = Convert();
    ASSERT_TRUE(result.ok) << result.error;
    const std::string script = Script();
    const std::string alter = std::string("ALTER TABLE `") + row.table + "` ";
    const std::string disable = alter + "DISABLE KEYS;\n";
    const std::string enable = alter + "ENABLE KEYS;\n";
    // Both positions are needed below. If there is no START TRANSACTION, the search for COMMIT
    // starts at npos and finds nothing, so the one assertion covers both. It holds for `hollow`
    // too: a table without rows still has its transaction.
    const size_t begin = script.find("START TRANSACTION;\n");
    const size_t commit = script.find("COMMIT;\n", begin);
    ASSERT_NE(commit, std::string::npos);
    size_t mentions = 0;
    // "KEYS;" ends both the DISABLE and the ENABLE statement and occurs in none of the settings,
    // so this counts the two kinds together.
    for (size_t at = script.find("KEYS;"); at != std::string::npos;
         at = script.find("KEYS;", at + 1)) {
      ++mentions;
    }
    if (!row.deferred) {
      EXPECT_EQ(mentions, 0u) << script;
      continue;
    }
    EXPECT_EQ(mentions, 2u) << script;
    // Keeps the subtraction in the next line from wrapping round, as both sizes are unsigned.
    ASSERT_GE(begin, disable.size());
    EXPECT_EQ(script.substr(begin - disable.size(), disable.size()), disable) << script;
    // 8 is the length of "COMMIT;" with its line feed, so ENABLE KEYS must be the very next
    // statement.
    EXPECT_EQ(script.compare(commit + 8, enable.size(), enable), 0) << script;
    EXPECT_NE(script.find("INSERT INTO", begin), std::string::npos);
    // The last INSERT comes before the COMMIT, so no row is written once the keys are enabled
    // again.
    EXPECT_LT(script.rfind("INSERT INTO"), commit);
  }
}

TEST_F(ConverterTest, StructureOrRowsAlone) {
  static const struct {
    const char* label;
    bool noData;
    bool noCreate;
    // What stands between the two blocks of settings. The view goes with the structure: --no-data
    // keeps it and --no-create leaves it out.
    std::string body;
  } kRows[] = {
      {"--no-data", true, false, std::string(kTableT) + kTableU + kViewV},
      {"--no-create", false, true, std::string(kRowsT) + kRowsU},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    m_options.noData = row.noData;
    m_options.noCreate = row.noCreate;
    const ConversionResult result = Convert();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Script(), Header() + kUtf8Settings + row.body + kRestoredSettings);
    // The total counts the rows written, not those the source has: 3 of t and 1 of u, or none
    // under --no-data.
    EXPECT_EQ(result.totals.rows, row.noData ? 0 : 4);
  }
}

// Rows alone go into tables a full script made, triggers included, and
// those fire for every row loaded: the summary says so, the script has none.
TEST_F(ConverterTest, RowsAloneWarnOfTheTriggersTheyMeet) {
  // The trigger is on t alone, so u serves as the table that must not be warned about.
  ASSERT_TRUE(m_db.Execute(
      "CREATE TABLE log (id INTEGER PRIMARY KEY, note TEXT);"
      "CREATE TRIGGER t_log AFTER INSERT ON t BEGIN INSERT INTO log (note) VALUES ('x'); END;"));
  m_options.noCreate = true;
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(Script().find("TRIGGER"), std::string::npos);
  std::string notices;
  for (const Notice& notice : result.notices) notices += NoticeLine(notice) + "\n";
  EXPECT_NE(notices.find("table 't': has triggers"), std::string::npos) << notices;
  EXPECT_EQ(notices.find("table 'u': has triggers"), std::string::npos) << notices;

  m_options.noCreate = false;
  // The same source with its structure included: the warning depends on the option, not on the
  // mere presence of a trigger.
  const ConversionResult full = Convert();
  ASSERT_TRUE(full.ok) << full.error;
  for (const Notice& notice : full.notices)
    EXPECT_EQ(notice.text.find("has triggers"), std::string::npos);
}

// A view comes after the views it reads, whatever the order SQLite holds
// them in; views that read each other are reported.
TEST_F(ConverterTest, ViewsComeInTheOrderTheyReadEachOther) {
  // `a` is created before the `b` it reads, which SQLite allows because a view's names are looked
  // up when it is used. Writing the views in the order they are stored would therefore fail on a
  // server. c1 and c2 read each other, so no order would do for them.
  ASSERT_TRUE(
      m_db.Execute("CREATE VIEW a AS SELECT id, id * 2 AS twice FROM b;"
                   "CREATE VIEW b AS SELECT id, price FROM t;"
                   "CREATE VIEW c1 AS SELECT * FROM c2; CREATE VIEW c2 AS SELECT * FROM c1;"));
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  const std::string script = Script();
  const size_t a = script.find("CREATE VIEW `a`");
  const size_t b = script.find("CREATE VIEW `b`");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(b, a);
  // The prefix `c covers c1 and c2 in one search.
  EXPECT_EQ(script.find("CREATE VIEW `c"), std::string::npos);
  std::string notices;
  for (const Notice& notice : result.notices) notices += NoticeLine(notice) + "\n";
  EXPECT_NE(notices.find("'c1': is a view, which is not converted"), std::string::npos) << notices;
  EXPECT_NE(notices.find("'c2': is a view, which is not converted"), std::string::npos) << notices;
  // a, b and the shop's own v; the two that are left out are not counted.
  EXPECT_EQ(result.totals.views, 3);
}

TEST_F(ConverterTest, TablesAndExcludeChooseTheTables) {
  m_options.exclude = {"t"};
  ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(Script(), Header() + kUtf8Settings + kTableUAlone + kRowsU + kRestoredSettings);
  // The view reads the table left out: it is reported, not written.
  ASSERT_FALSE(result.notices.empty());
  // The position is counted from 1 in the view's own SQL: in "CREATE VIEW v AS SELECT * FROM t"
  // the final t is character 32.
  EXPECT_EQ(NoticeLine(result.notices.back()),
            "warning: view 'v': is a view, which is not converted: line 1, column 32: reads "
            "'t', which is not converted");

  // A name the source lacks stops the conversion before anything is written.
  std::filesystem::remove(Out());
  // The exclusion is cleared because it names t, which is now asked for by name.
  m_options.exclude.clear();
  m_options.tables = {"t", "missing"};
  result = Convert();
  EXPECT_FALSE(result.ok);
  // t exists and `missing` does not, so one error is expected, for the name that was not found.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(NoticeLine(result.errors[0]),
            "error: table 'missing': is named by --tables but the source has no such table or "
            "view");
  EXPECT_EQ(result.error, "no script written: 1 error above");
  EXPECT_TRUE(NothingWritten());
}

TEST_F(ConverterTest, AppendContinuesTheScriptWithAPartOfItsOwn) {
  m_options.database = "shop";
  m_options.tables = {"t"};
  // The first part must be a finished script, since the second run adds to it and does not replace
  // it.
  ASSERT_TRUE(Convert().ok);
  const std::string first = Script();

  m_options.append = true;
  // u refers to t, which is in the first part, but each run judges by its own tables. The foreign
  // key is therefore dropped here too, and the expected text is kTableUAlone.
  m_options.tables = {"u"};
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  const std::string script = Script();
  // An assertion that ends the test, because the rest is cut off by the length of `first` and
  // would mean nothing if that part had changed.
  ASSERT_EQ(script.substr(0, first.size()), first);
  // No header comment, the database selected again, its own completed line.
  EXPECT_EQ(script.substr(first.size()), std::string(kUtf8Settings) + "USE `shop`;\n\n" +
                                             kTableUAlone + kRowsU + kRestoredSettings);
  // The total covers what this run added, not the size of the whole file.
  EXPECT_EQ(result.totals.bytes, static_cast<int64_t>(script.size() - first.size()));
  EXPECT_FALSE(std::filesystem::exists(Partial()));
}

TEST_F(ConverterTest, StrictNamesStopTheConversionWithTableAndColumn) {
  // Two bad names of different kinds in one table: both must be reported in one run, in column
  // order, so that a user need not fix them one at a time.
  ASSERT_TRUE(m_db.Execute("CREATE TABLE w (\"trailing \" INTEGER, \"a/b\" TEXT);"));
  m_options.strictNames = true;
  const ConversionResult result = Convert();
  EXPECT_FALSE(result.ok);
  std::string errors;
  for (const Notice& notice : result.errors) errors += NoticeLine(notice) + "\n";
  EXPECT_EQ(errors,
            "error: table 'w', column 'trailing ': the column name ends in a blank; MySQL "
            "refuses it\n"
            "error: table 'w', column 'a/b': the column name holds one of the characters | ' \" "
            "\\ : / * < >, which the driver refuses\n");
  EXPECT_EQ(result.error, "no script written: 2 errors above");
  EXPECT_TRUE(NothingWritten());
}

TEST_F(ConverterTest, ACodePageScriptKeepsWhatItCannotHoldAsBytes) {
  ASSERT_TRUE(
      m_db.Execute("CREATE TABLE p (s TEXT);"
                   "INSERT INTO p VALUES ('caf\xc3\xa9'), ('\xe4\xb8\xad');"));
  m_options.tables = {"p"};
  m_options.encoding = ScriptEncoding::kCp1252;
  m_options.noComments = true;
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << result.error;
  const std::string script = Script();
  // The script is read by lines: first the guard, then SET NAMES. The name latin1 is right for
  // cp1252, because that is the code page the server means by it.
  const size_t names = script.find('\n') + 1;
  EXPECT_EQ(script.substr(0, names), std::string(zvtest::kMariaDbGuard) + "\n");
  EXPECT_EQ(script.substr(names, script.find('\n', names) + 1 - names), "SET NAMES latin1;\n");
  // The accented letter exists in cp1252 and shrinks from the bytes c3 a9 to the single byte e9.
  // The Chinese character does not, so its three UTF-8 bytes are written as the literal 0xe4b8ad
  // and survive the conversion.
  EXPECT_NE(script.find("VALUES ('caf\xe9'),(0xe4b8ad);\n"), std::string::npos) << script;
}

TEST_F(ConverterTest, LongTablesStreamInRowOrderWithLargeValuesIntact) {
  // Row 1500 holds 3000000 zero bytes, which take 6000000 hexadecimal digits in the script; the
  // other rows hold two bytes. The large value thus lies between long runs of tiny ones.
  ASSERT_TRUE(m_db.Execute(
      "CREATE TABLE big (id INTEGER PRIMARY KEY, b BLOB);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
      "INSERT INTO big SELECT i, CASE WHEN i = 1500 THEN zeroblob(3000000) ELSE x'0102' END "
      "FROM n;"));
  m_options.tables = {"big"};
  m_options.noComments = true;
  for (const bool extended : {true, false}) {
    SCOPED_TRACE(extended ? "extended" : "one row");
    m_options.extendedInsert = extended;
    const ConversionResult result = Convert();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.totals.rows, 6000);
    const std::string script = Script();
    const std::string opening = "INSERT INTO `big` (`id`,`b`) VALUES ";
    // From here on `at` moves over the text piece by piece. Unlike a search, the comparisons below
    // leave no room for anything unexpected between two rows.
    size_t at = script.find(opening);
    for (int id = 1; id <= 6000; ++id) {
      // A row starts its own statement one a row, and when it is too large
      // to join the others (the large value, and the row after it).
      const bool starts = !extended || id == 1 || id == 1500 || id == 1501;
      const std::string row =
          (starts ? opening : std::string(",")) + "(" + std::to_string(id) + ",";
      ASSERT_EQ(script.compare(at, row.size(), row), 0) << "row " << id;
      at += row.size();
      const std::string value = id == 1500 ? "0x" + std::string(6000000, '0') : "0x0102";
      ASSERT_EQ(script.compare(at, value.size() + 1, value + ")"), 0) << "row " << id;
      at += value.size() + 1;
      // The counterpart of `starts`: a statement ends at row 1499 because 1500 does not fit behind
      // it, at 1500 because nothing fits behind that, and at the last row.
      const bool ends = !extended || id == 1499 || id == 1500 || id == 6000;
      if (ends) {
        ASSERT_EQ(script.compare(at, 2, ";\n"), 0) << "row " << id;
        at += 2;
      }
    }
  }
}

// A table's part of the script, from its DROP TABLE to the next table's, or
// to the settings restored at the end.
std::string TablePart(const std::string& script, const std::string& name) {
  // The backquotes and the semicolon make the name match as a whole, so s1 does not find s10. The
  // script must have been written with its DROP TABLE lines.
  const std::string drop = "DROP TABLE IF EXISTS `" + name + "`;\n";
  const size_t from = script.find(drop);
  // An empty result means the table is not in the script. Two empty results compare equal, so a
  // caller has to check for the table separately.
  if (from == std::string::npos) return "";
  // npos is the largest size_t, so the smaller of the two is the nearer one that was found. The
  // first search begins after this table's own DROP, which it would otherwise find again.
  const size_t to = std::min(script.find("DROP TABLE IF EXISTS `", from + drop.size()),
                             script.find(kRestoredSettings, from));
  return script.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Many small tables of several shapes, with a large one among them: each
// table's part of the whole script is what a script of a few tables alone
// (whose rows are read as they are written) gives it.
TEST_F(ConverterTest, EachOfManySmallTablesGetsItsOwnRows) {
  const int kTables = 320;
  std::vector<std::string> names;
  for (int t = 0; t < kTables; ++t) names.push_back("s" + std::to_string(t));
  // Table t has t % 9 rows, from none to 8, except number 150 with its 5000.
  std::string sql =
      zvtest::ManySmallTablesSql(names, [](int t) { return t == 150 ? 5000 : t % 9; });
  // Large enough a file for the schema to be read on several connections.
  sql += "CREATE TABLE pad (b); INSERT INTO pad VALUES (zeroblob(1500000));";
  ASSERT_TRUE(m_db.Execute(sql));
  // `pad` is not named, so it adds to the size of the file and not to the script.
  m_options.tables = names;
  const ConversionResult whole = Convert();
  ASSERT_TRUE(whole.ok) << whole.error;
  const std::string script = Script();
  // 320 tables in groups of 20 make 16 further conversions, each compared with the one of the
  // whole.
  constexpr size_t kAlone = 20;
  for (size_t first = 0; first < names.size(); first += kAlone) {
    const size_t last = std::min(first + kAlone, names.size());
    m_options.tables.assign(names.begin() + static_cast<std::ptrdiff_t>(first),
                            names.begin() + static_cast<std::ptrdiff_t>(last));
    const ConversionResult part = Convert();
    ASSERT_TRUE(part.ok) << part.error;
    const std::string few = Script();
    for (const std::string& name : m_options.tables) {
      SCOPED_TRACE(name);
      const std::string alone = TablePart(few, name);
      // Rules out the empty text TablePart gives for a table it does not find, which could match
      // on both sides.
      ASSERT_NE(alone.find("CREATE TABLE `" + name + "`"), std::string::npos);
      // Every table but those of no rows (t % 9 == 0) has its rows.
      if (std::stoi(name.substr(1)) % 9 != 0) {
        EXPECT_NE(alone.find("INSERT INTO `" + name + "`"), std::string::npos);
      }
      // The part must be equal to the byte, so rows that ended up under a neighbouring table are
      // noticed even if their number is right.
      EXPECT_EQ(TablePart(script, name), alone);
    }
  }
}

using zvtest::FileSizeLimit;

// Has a source of its own in place of the shop, large enough to overrun a small file limit: 5000
// rows with a text of 100 digits make more than 500000 bytes, against the 65536 the tests allow.
class ConverterFailureTest : public zvtest::ConversionFixture {
 protected:
  void SetUp() override {
    ConversionFixture::SetUp();
    ASSERT_TRUE(m_db.Execute(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO t SELECT i, printf('%0100d', i) FROM n;"));
  }

  static bool FailedInARowOfT(const ConversionResult& result) {
    // Start and end are checked but not the row's number, which depends on how much is buffered
    // before a write fails.
    return result.error.starts_with("table 't', row ") &&
           result.error.ends_with(": Error: The disk is full");
  }
};

TEST_F(ConverterFailureTest, AFailedScriptNeverLooksComplete) {
  // A finished script already stands at the output path, so the test also shows that a failing run
  // leaves it alone.
  ASSERT_TRUE(zvtest::WriteFileBytes(Out(), "the previous script\n"));
  ConversionResult result;
  {
    // The limit ends with this block, so that reading the script back and looking for files happen
    // without it.
    const FileSizeLimit limit(64 * 1024);
    result = Convert();
  }
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(FailedInARowOfT(result)) << result.error;
  // The old text is still there in full, so the new script may take the output's name only once it
  // is complete.
  EXPECT_EQ(Script(), "the previous script\n");
  EXPECT_FALSE(std::filesystem::exists(Partial()));
}

TEST_F(ConverterFailureTest, AFailedAppendIsCutBackToWhereItsPartBegan) {
  m_options.database = "shop";
  // Without its rows the first part stays far below the limit, and the run that follows fails in
  // the part it adds.
  m_options.noData = true;
  ASSERT_TRUE(Convert().ok);
  const std::string first = Script();
  // Makes sure the starting point is a script that counts as complete, which is the state the
  // failed run has to restore.
  ASSERT_TRUE(zvtest::EndsCompleted(first));

  m_options.append = true;
  m_options.noData = false;
  ConversionResult result;
  {
    const FileSizeLimit limit(64 * 1024);
    result = Convert();
  }
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(FailedInARowOfT(result)) << result.error;
  // Equal to the byte: nothing of the failed part may remain, and the completed line of the first
  // part is again the last.
  EXPECT_EQ(Script(), first);
}

TEST_F(ConverterFailureTest, TheOutputMayNotBeTheSource) {
  // A script put in place under this name would replace the database that is being read.
  m_options.output = m_db.Path();
  const ConversionResult result = Convert();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "'" + m_db.Path() + "' is the source database itself");
  // The path is built by hand from the source's name, because the output was changed to that. No
  // partial file means the refusal came before anything was opened for writing.
  EXPECT_FALSE(std::filesystem::exists(m_db.Path() + ".partial"));
}

}  // namespace
}  // namespace zvdump
