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

}  // namespace
}  // namespace zvdump
