/*
 * Builds databases on disk, closes the fixture's connection and reads the files back through
 * SqliteSource to see how it judges the data in them. One test covers rows that keep or break
 * their CHECK constraints, the other a file whose pages have been overwritten.
 */
#include "zvdump/source/SqliteSource.h"

#include <gtest/gtest.h>

#include <string>

#include "support/SqliteFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteFixture;
using zvtest::SqliteValue;

TEST(SqliteSourceSchemaTest, ReadsChecksAndFindsRowsThatBreakThem) {
  SqliteFixture db;
  ASSERT_TRUE(db.Execute(
      "CREATE TABLE t (a INT CHECK (a > (0)), b TEXT, CONSTRAINT short CHECK (length(b) < 3));"
      "INSERT INTO t VALUES (1, 'ab');"
      "CREATE TABLE broken (a INT CHECK (a > 0));"
      "PRAGMA ignore_check_constraints = 1;"
      "INSERT INTO broken VALUES (-1);"));
  db.Close();
  SqliteSource source(db.Path());
  const SqliteTable& t = *source.Schema().FindTable("t");
  ASSERT_EQ(t.checks.size(), 2u);
  EXPECT_EQ(t.checks[0].name, "");
  EXPECT_EQ(t.checks[0].expression, "a > (0)");
  EXPECT_EQ(t.checks[1].name, "short");
  EXPECT_EQ(t.checks[1].expression, "length(b) < 3");
  EXPECT_TRUE(source.RowsPassChecks(t));
  EXPECT_FALSE(source.RowsPassChecks(*source.Schema().FindTable("broken")));
}

TEST(SqliteSourceErrorTest, CorruptDataIsFoundWithItsTable) {
  SqliteFixture db;
  // Small pages spread the rows out: 200 texts of 100 characters take at least 20000 bytes, well
  // over the 8192 that are needed below.
  ASSERT_TRUE(
      db.Execute("PRAGMA page_size=1024; CREATE TABLE big (id INTEGER PRIMARY KEY, t);"
                 "BEGIN;"));
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(
        db.Run("INSERT INTO big (t) VALUES (?1)", {SqliteValue::Text(std::string(100, 'a'))}));
  }
  ASSERT_TRUE(db.Execute("COMMIT;"));
  db.Close();
  // Damage the pages past the schema page: the file still opens, but its rows
  // cannot be read.
  std::string bytes = zvtest::ReadFileBytes(db.Path());
  ASSERT_GT(bytes.size(), 8192u);
  // With pages of 1024 bytes this overwrites pages 3 to 8 and leaves pages 1 and 2 as they were.
  for (size_t i = 2048; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);
  ASSERT_TRUE(zvtest::WriteFileBytes(db.Path(), bytes));

  SqliteSource source(db.Path());
  EXPECT_FALSE(source.QuickCheck().empty());
  try {
    // Opening and stepping both stand inside the try, so the error may come from either. Reaching
    // the line after the loop means that the damage went unnoticed.
    auto cursor = source.OpenRows(*source.Schema().FindTable("big"));
    while (cursor->Next()) {
    }
    ADD_FAILURE() << "read a damaged table";
  } catch (const SqliteError& error) {
    EXPECT_NE(std::string(error.what()).find("table 'big'"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace zvdump
