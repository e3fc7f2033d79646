#include "zvdump/source/SqliteSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/SqliteFixture.h"
#include "support/SqliteSourceFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteFixture;

TEST_F(SqliteSourceTest, SiblingsReadTheSameStateUntilAWalWriterCommits) {
  ASSERT_TRUE(m_db.Execute("INSERT INTO orders (placed) VALUES (1);"));
  {
    SqliteSource source(m_db.Path());
    const SqliteTable& orders = *source.Schema().FindTable("orders");
    {
      const std::unique_ptr<SqliteSource> sibling = source.OpenSibling();
      EXPECT_TRUE(sibling->Schema().tables.empty());
      EXPECT_EQ(sibling->CountRows(orders), 1);
    }
    EXPECT_EQ(source.CountRows(orders), 1);  // a sibling gone leaves the first reading
  }
  // In WAL mode a writer may commit beside the source: siblings opened before
  // read the source's state, none is opened after.
  ASSERT_TRUE(m_db.Execute("PRAGMA journal_mode=WAL;"));
  SqliteSource source(m_db.Path());
  const SqliteTable& orders = *source.Schema().FindTable("orders");
  EXPECT_TRUE(source.SiblingsReadThisState());
  const std::unique_ptr<SqliteSource> before = source.OpenSibling();
  ASSERT_TRUE(m_db.Execute("INSERT INTO orders (placed) VALUES (2);"));
  EXPECT_FALSE(source.SiblingsReadThisState());
  EXPECT_THROW(source.OpenSibling(), SqliteError);
  EXPECT_THROW(source.SiblingOpener(), SqliteError);
  EXPECT_EQ(source.CountRows(orders), 1);
  EXPECT_EQ(before->CountRows(orders), 1);
}

// The siblings that read a large schema's tables are lent once more, each on
// the thread it opened on, reading the source's own rows; a WAL file lends
// none, since its siblings read their tables on no connection but the source's.
TEST(SqliteSourceManyTablesTest, SiblingsThatReadTheTablesAreLentOnce) {
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "WAL" : "rollback journal");
    SqliteFixture db;
    const int kTables = 300;
    std::string sql = wal ? "PRAGMA journal_mode = WAL;" : "";
    for (int t = 0; t < kTables; ++t) {
      const std::string n = std::to_string(t);
      sql += "CREATE TABLE t" + n + " (id INTEGER PRIMARY KEY, v); INSERT INTO t" + n +
             " VALUES (1, " + n + "), (2, 'x" + n + "');";
    }
    // Rows enough for siblings to pay for their parse of the schema.
    sql += "CREATE TABLE pad (b); INSERT INTO pad VALUES (zeroblob(12000000));";
    ASSERT_TRUE(db.Execute(sql));
    db.Close();
    SqliteSource source(db.Path());
    const std::vector<SqliteTable>& tables = source.Schema().tables;
    constexpr size_t kMost = 3;
    std::vector<std::thread::id> threads(kMost);
    std::vector<std::vector<std::string>> cells(kMost);
    std::vector<int> runs(kMost, 0);
    const size_t lent = source.LendEarlySiblings(kMost, [&](SqliteSource& sibling, size_t i) {
      threads[i] = std::this_thread::get_id();
      ++runs[i];
      for (size_t t = i; t < tables.size(); t += kMost) {
        for (std::string& cell : CellsOf(*sibling.OpenRows(tables[t]))) {
          cells[i].push_back(std::move(cell));
        }
      }
    });
    EXPECT_EQ(source.LendEarlySiblings(kMost, [](SqliteSource&, size_t) {}), 0u);
    source.CloseEarlySiblings();
    EXPECT_EQ(source.LendEarlySiblings(kMost, [](SqliteSource&, size_t) {}), 0u);
    if (wal || std::thread::hardware_concurrency() < 2) {
      EXPECT_EQ(lent, 0u);
      continue;
    }
    ASSERT_GE(lent, 1u);
    ASSERT_LE(lent, kMost);
    for (size_t i = 0; i < lent; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(runs[i], 1);
      EXPECT_NE(threads[i], std::this_thread::get_id());
      for (size_t j = 0; j < i; ++j) EXPECT_NE(threads[i], threads[j]);
      std::vector<std::string> expected;
      for (size_t t = i; t < tables.size(); t += kMost) {
        for (std::string& cell : CellsOf(*source.OpenRows(tables[t]))) {
          expected.push_back(std::move(cell));
        }
      }
      EXPECT_EQ(cells[i], expected);
    }
    for (size_t i = lent; i < kMost; ++i) EXPECT_EQ(runs[i], 0);
  }
}

// Siblings open only for work that pays for their parse of the schema: many
// views and no rows lend none, few rows in many tables pay for no new one,
// and a table of many rows pays for as many as asked (each sibling reads
// kBytesPerObject for every object of the schema).
TEST(SqliteSourceManyTablesTest, SiblingsOpenOnlyWhereTheRowsPayForThem) {
  static const struct {
    const char* label;
    int tables;
    int views;
    int rowsPerTable;
    bool paysForSiblings;
  } kCases[] = {
      {"many views, no rows", 1, 300, 0, false},
      {"many tables of few rows", 300, 0, 2, false},
      {"one table of many rows", 1, 0, 40000, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    SqliteFixture db;
    std::string sql = "BEGIN;";
    for (int t = 0; t < c.tables; ++t) {
      const std::string n = std::to_string(t);
      sql += "CREATE TABLE t" + n + " (id INTEGER PRIMARY KEY, v);";
      sql += "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(c.rowsPerTable) + ") INSERT INTO t" + n +
             " SELECT i, printf('%0100d', i) FROM n WHERE " + std::to_string(c.rowsPerTable) +
             " > 0;";
    }
    for (int v = 0; v < c.views; ++v) {
      sql += "CREATE VIEW v" + std::to_string(v) + " AS SELECT id, v FROM t0 WHERE id > " +
             std::to_string(v) + ";";
    }
    ASSERT_TRUE(db.Execute(sql + "COMMIT;"));
    db.Close();
    SqliteSource source(db.Path());
    EXPECT_GT(source.UsedBytes(), 0);
    constexpr size_t kMost = 3;
    EXPECT_EQ(source.SiblingsWorth(source.UsedBytes(), kMost),
              c.paysForSiblings ? kMost : size_t{0});
    if (!c.paysForSiblings) {
      EXPECT_EQ(source.LendEarlySiblings(kMost, [](SqliteSource&, size_t) {}), 0u);
    }
  }
}

}  // namespace
}  // namespace zvdump
