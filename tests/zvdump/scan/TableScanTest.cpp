// The scan on several connections finds what one scan finds.
#include "zvdump/scan/TableScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SqliteFixture.h"
#include "support/ZvdumpRun.h"

namespace zvdump {
namespace {

// Every field of the stats, one a line, for comparing whole stats.
std::string Describe(const TableStats& stats) {
  std::string text = "rows " + std::to_string(stats.rows) + ", longest statement " +
                     std::to_string(stats.maxStatementBytes) + " bytes in row " +
                     std::to_string(stats.maxStatementRow) + "\n";
  for (const ColumnStats& c : stats.columns) {
    for (int64_t v : {c.nulls,
                      c.integers,
                      c.reals,
                      c.texts,
                      c.blobs,
                      c.intMin,
                      c.intMax,
                      c.nonFiniteReals,
                      static_cast<int64_t>(c.realIntDigits),
                      static_cast<int64_t>(c.realFracDigits),
                      c.maxNumberChars,
                      c.invalidTexts,
                      c.nulTexts,
                      c.maxTextChars,
                      c.maxTextBytes,
                      static_cast<int64_t>(c.maxCodePoint),
                      c.dateTexts,
                      c.dateTimeTexts,
                      c.timeTexts,
                      c.integerTexts,
                      c.maxBlobBytes}) {
      text += std::to_string(v) + " ";
    }
    text += "'" + c.firstOtherText + "'\n";
  }
  return text;
}

class TableScanTest : public testing::Test {
 protected:
  // Tables large enough to be cut into rowid ranges, with every kind of value
  // spread over the ranges, the longest row and the first other text late.
  void SetUp() override {
    ASSERT_TRUE(m_db.Execute(
        "CREATE TABLE a (id INTEGER PRIMARY KEY, n, r REAL, s TEXT, b BLOB);"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 150000) "
        "INSERT INTO a SELECT i * 3 - 1000, CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN i * i * 1000 "
        "  WHEN 2 THEN -i / 7.0 ELSE i END, "
        "  CASE WHEN i = 140000 THEN 1e308 ELSE i / 1024.0 END, "
        "  CASE WHEN i < 100000 THEN date(i, 'unixepoch') WHEN i = 123456 THEN 'first \xc3\xa9' "
        "    WHEN i % 999 = 0 THEN CAST(X'C0' AS TEXT) ELSE 'x' || i END, "
        "  CASE WHEN i = 149000 THEN zeroblob(5000) WHEN i % 7 = 0 THEN randomblob(i % 50) END "
        "FROM k;"
        "CREATE TABLE small (k TEXT PRIMARY KEY, v);"
        "INSERT INTO small VALUES ('one', 1), ('two', 'zwei');"
        "CREATE TABLE norowid (k INTEGER PRIMARY KEY, v TEXT) WITHOUT ROWID;"
        "INSERT INTO norowid VALUES (1, 'a'), (2, NULL);"));
  }

  // The stats of the scan are those of one scan of each table; the rows the
  // scan kept are given again as the file holds them.
  void ExpectSameAsOneByOne() {
    m_db.Close();
    SqliteSource source(m_db.Path());
    std::vector<const SqliteTable*> tables;
    for (const SqliteTable& table : source.Schema().tables) tables.push_back(&table);
    const std::vector<TableStats> together = ScanTables(source, tables, true);
    ASSERT_EQ(together.size(), tables.size());
    SqliteSource fresh(m_db.Path());
    for (size_t t = 0; t < tables.size(); ++t) {
      SCOPED_TRACE(tables[t]->name);
      EXPECT_EQ(RowsOf(*source.OpenRows(*tables[t])),
                RowsOf(*fresh.OpenRows(fresh.Schema().tables[t])));
      EXPECT_EQ(Describe(together[t]), Describe(ScanTable(source, *tables[t], true)));
    }
  }

  // Every cell, its storage class told apart.
  static std::string RowsOf(SqliteRowCursor& cursor) {
    std::string text;
    while (cursor.Next()) {
      for (int c = 0; c < cursor.ColumnCount(); ++c) {
        switch (cursor.Type(c)) {
          case StorageClass::kNull:
            text += "N|";
            break;
          case StorageClass::kInteger:
            text += "I" + std::to_string(cursor.Integer(c)) + "|";
            break;
          case StorageClass::kReal:
            text += "R" + std::to_string(cursor.Real(c)) + "|";
            break;
          case StorageClass::kText:
            text += "T" + std::string(cursor.Bytes(c)) + "|";
            break;
          case StorageClass::kBlob:
            text += "B" + std::string(cursor.Bytes(c)) + "|";
            break;
        }
      }
      text += "\n";
    }
    return text;
  }

  zvtest::SqliteFixture m_db;
};

TEST_F(TableScanTest, RangesAndTablesMergeIntoTheStatsOfOneScan) {
  ExpectSameAsOneByOne();
}

TEST_F(TableScanTest, SmallTablesAroundLargeOnesKeepTheirOwnStats) {
  // Small tables before and after the large one, and more rows in small tables
  // than one connection reads before leaving the rest to the workers.
  std::string sql =
      "CREATE TABLE first (id INTEGER PRIMARY KEY, v); "
      "INSERT INTO first VALUES (5, 'five'), (7, 2.5);";
  for (int t = 0; t < 40; ++t) {
    const std::string name = "mid" + std::to_string(t);
    sql += "CREATE TABLE " + name + " (v, w TEXT);" +
           "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
           std::to_string(8000 + t * 10) + ") INSERT INTO " + name +
           " SELECT CASE WHEN i % 3 THEN i * " + std::to_string(t + 1) +
           " END, CASE WHEN i = 7777 THEN 'late " + name + "' ELSE 'w' || i END FROM k;";
  }
  sql +=
      "CREATE TABLE just_above (id INTEGER PRIMARY KEY, v);"
      "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 8193) "
      "INSERT INTO just_above SELECT i, CASE WHEN i = 8193 THEN 'the last' ELSE i END FROM k;";
  ASSERT_TRUE(m_db.Execute(sql));
  ExpectSameAsOneByOne();
}

TEST_F(TableScanTest, ManySmallTablesAreReadOnSeveralConnections) {
  // Enough tables for more connections than one, of several shapes, a few
  // too large to be read whole among them.
  std::vector<std::string> names;
  for (int t = 0; t < 300; ++t) names.push_back("s " + std::to_string(t));
  const std::string sql =
      zvtest::ManySmallTablesSql(names, [](int t) { return t % 97 == 5 ? 9000 : t % 7; });
  ASSERT_TRUE(m_db.Execute(sql));
  ExpectSameAsOneByOne();
}

// With no writer beside it, a WAL file is scanned on several connections too.
TEST_F(TableScanTest, AWalFileWithoutAWriterIsScannedLikeAnyOther) {
  ASSERT_TRUE(m_db.Execute("PRAGMA journal_mode = WAL;"));
  ExpectSameAsOneByOne();
}

}  // namespace
}  // namespace zvdump
