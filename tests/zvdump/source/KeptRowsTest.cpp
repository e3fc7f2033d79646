#include "zvdump/source/KeptRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "zvdump/scan/ColumnStats.h"
#include "zvdump/source/SqliteSource.h"

#include "support/SqliteFixture.h"
#include "support/SqliteSourceFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteValue;

TEST_F(SqliteSourceTest, RowsReadWholeAreGivenAgainAsTheyWere) {
  ASSERT_TRUE(m_db.Execute("CREATE TABLE mixed (a, b, c);"));
  const std::vector<std::vector<SqliteValue>> rows = {
      {SqliteValue::Null(), SqliteValue::Int(std::numeric_limits<int64_t>::min()),
       SqliteValue::Real(-2.75)},
      {SqliteValue::Text(std::string("a\0b", 3)), SqliteValue::Text("\xff\xfe"),
       SqliteValue::Text("")},
      {SqliteValue::Blob(""), SqliteValue::Blob(std::string("\0\1\2", 3)), SqliteValue::Int(7)},
  };
  for (const auto& row : rows) ASSERT_TRUE(m_db.Run("INSERT INTO mixed VALUES (?1, ?2, ?3)", row));
  ASSERT_TRUE(
      m_db.Execute("CREATE TABLE large (a); INSERT INTO large VALUES (1);"
                   "CREATE TABLE typed (b BLOB); INSERT INTO typed VALUES (X'616263'), (5);"));
  ASSERT_TRUE(
      m_db.Run("INSERT INTO large VALUES (?1)", {SqliteValue::Blob(std::string(6 << 20, 'x'))}));
  SqliteSource reference(m_db.Path());
  const std::vector<std::string> expected =
      CellsOf(*reference.OpenRows(*reference.Schema().FindTable("mixed")));
  ASSERT_EQ(expected.size(), 9u);

  // Limits below, at and above the table's rows: only a read that found
  // fewer rows than its limit read the whole table.
  for (int64_t limit : {int64_t{2}, int64_t{3}, int64_t{4}, int64_t{100}}) {
    SCOPED_TRACE(limit);
    SqliteSource source(m_db.Path());
    const SqliteTable& mixed = *source.Schema().FindTable("mixed");
    const std::vector<std::string> first = CellsOf(*source.OpenFirstRows(mixed, limit));
    EXPECT_EQ(first,
              std::vector<std::string>(
                  expected.begin(),
                  expected.begin() + static_cast<std::ptrdiff_t>(std::min<int64_t>(limit, 3) * 3)));
    // Given again (or read again), then read from the file.
    EXPECT_EQ(CellsOf(*source.OpenRows(mixed)), expected);
    EXPECT_EQ(CellsOf(*source.OpenRows(mixed)), expected);
  }

  // A read of BLOBs for their lengths keeps none of their zeros.
  {
    SqliteSource source(m_db.Path());
    const SqliteTable& typed = *source.Schema().FindTable("typed");
    const std::vector<std::string> bytes = CellsOf(*source.OpenRows(typed));
    EXPECT_EQ(bytes, (std::vector<std::string>{"1:blob abc", "2:int 5"}));
    EXPECT_NE(CellsOf(*source.OpenFirstRows(typed, 100, BlobRead::kLength)), bytes);
    EXPECT_EQ(CellsOf(*source.OpenRows(typed)), bytes);
  }

  // A read left before its end keeps nothing.
  SqliteSource source(m_db.Path());
  const SqliteTable& mixed = *source.Schema().FindTable("mixed");
  {
    auto partial = source.OpenFirstRows(mixed, 100);
    ASSERT_TRUE(partial->Next());
  }
  EXPECT_EQ(CellsOf(*source.OpenRows(mixed)), expected);

  // Rows larger than what a source keeps are read from the file again.
  const SqliteTable& large = *source.Schema().FindTable("large");
  const std::vector<std::string> all = CellsOf(*source.OpenFirstRows(large, 100));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1], "2:blob " + std::string(6 << 20, 'x'));
  EXPECT_EQ(CellsOf(*source.OpenRows(large)), all);
}

// A table read whole is kept for its copy when it is small: the scan's read
// of it is then its only one. One of more than a mebibyte is read again.
TEST_F(SqliteSourceTest, TheScanKeepsSmallTablesForTheCopy) {
  ASSERT_TRUE(m_db.Execute(
      "CREATE TABLE small (a, b); INSERT INTO small VALUES (1, 'one'), (2.5, NULL);"
      "CREATE TABLE wide (a); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
      "WHERE i < 2000) INSERT INTO wide SELECT printf('%01000d', i) FROM n;"));
  static const struct {
    const char* table;
    bool kept;
  } kCases[] = {{"small", true}, {"wide", false}, {"customers", true}};
  SqliteSource source(m_db.Path());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.table);
    const SqliteTable& table = *source.Schema().FindTable(c.table);
    const std::vector<std::string> read = CellsOf(*source.OpenRows(table));
    EXPECT_FALSE(source.KeepsRows(table));
    const TableStats stats = ScanTable(source, table, true);
    EXPECT_EQ(stats.rows * static_cast<int64_t>(table.columns.size()),
              static_cast<int64_t>(read.size()));
    EXPECT_EQ(source.KeepsRows(table), c.kept);
    EXPECT_EQ(CellsOf(*source.OpenRows(table)), read);
    EXPECT_FALSE(source.KeepsRows(table));  // given once
  }
}

}  // namespace
}  // namespace zvdump
