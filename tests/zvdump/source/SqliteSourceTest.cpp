/*
 * Checks that an open source keeps reading one state of the database, and that a path it cannot
 * read ends in a SqliteError. The snapshot test writes through the fixture's own connection while
 * the source is open and expects the count to stay put. The error tests build unreadable paths and
 * look for the reason and the path in the message.
 */
#include "zvdump/source/SqliteSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/SqliteFixture.h"
#include "support/SqliteSourceFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteFixture;

TEST_F(SqliteSourceTest, ReadsOneSnapshotWhileOthersWrite) {
  // WAL lets the second insert commit while the source still holds its read; with a rollback
  // journal the two would block each other.
  ASSERT_TRUE(m_db.Execute("PRAGMA journal_mode=WAL; INSERT INTO orders (placed) VALUES (1);"));
  SqliteSource source(m_db.Path());
  const SqliteTable& orders = *source.Schema().FindTable("orders");
  EXPECT_EQ(source.CountRows(orders), 1);
  ASSERT_TRUE(m_db.Execute("INSERT INTO orders (placed) VALUES (2);"));
  EXPECT_EQ(source.CountRows(orders), 1);
  EXPECT_TRUE(source.QuickCheck().empty());
}

TEST(SqliteSourceErrorTest, SaysWhyTheSourceCannotBeRead) {
  zvtest::ZVTempDir dir;
  const std::string text = dir.File("notes.txt");
  ASSERT_TRUE(zvtest::WriteFileBytes(text, std::string(4096, 'x')));
  const std::string empty = dir.File("empty.db");
  ASSERT_TRUE(zvtest::WriteFileBytes(empty, ""));
  const std::string fifo = dir.File("pipe.db");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  static const struct {
    std::string path;
    const char* message;
  } kRows[] = {
      {dir.File("missing.db"), "No such file or directory"},
      {dir.Path(), "is a folder"},
      {text, "is not a SQLite database"},
      {empty, "is empty, not a SQLite database"},
      {fifo, "is not a regular file"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.path);
    try {
      SqliteSource source(row.path);
      ADD_FAILURE() << "opened";
    } catch (const SqliteError& error) {
      EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(row.path), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(SqliteSourceErrorTest, DamagedSchemaStopsTheOpen) {
  SqliteFixture db;
  ASSERT_TRUE(db.Execute("CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
  // Closed first, so that the file is complete before its bytes are replaced.
  db.Close();
  std::string bytes = zvtest::ReadFileBytes(db.Path());
  // The first 100 bytes are the SQLite header and stay intact, so the file still passes for a
  // database; the schema behind them is ruined.
  for (size_t i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x5A);
  ASSERT_TRUE(zvtest::WriteFileBytes(db.Path(), bytes));
  try {
    SqliteSource source(db.Path());
    ADD_FAILURE() << "opened a damaged schema";
  } catch (const SqliteError& error) {
    EXPECT_NE(std::string(error.what()).find(db.Path()), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace zvdump
