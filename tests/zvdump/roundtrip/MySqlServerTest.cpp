// The private MySQL server answers the stock client: it is MySQL 9, and a
// table with one of MySQL's own collations stores, sorts and compares rows by
// that collation.
#include <gtest/gtest.h>

#include <string>

#include "support/MariaDbClient.h"

namespace zvdump {
namespace {

TEST(MySqlServerTest, IsMySqlNine) {
  ZV_REQUIRE_MYSQL(client);
  const zvtest::MariaDbClient::Result result = client->Run("SELECT VERSION();\n");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(result.output.starts_with("9.")) << result.output;
}

// utf8mb4_0900_bin orders by code point and tells 'a' from 'A' and from an
// accented 'a', where the server's default collation would take all three
// for one; a server without the collation refuses the table. Each start of
// the server has a fresh data folder, so the database is new.
TEST(MySqlServerTest, KeepsRowsByBinaryCollation) {
  ZV_REQUIRE_MYSQL(client);
  const std::string script = R"(SET NAMES utf8mb4;
CREATE DATABASE zv_mysql_smoke;
USE zv_mysql_smoke;
CREATE TABLE names (
  id INT PRIMARY KEY,
  name VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_0900_bin NOT NULL
);
INSERT INTO names VALUES (1, 'a'), (2, 'A'), (3, )" +
                             zvtest::HexLiteral("\xc3\xa1") + "), (4, " +
                             zvtest::HexLiteral("\xf0\x9f\x98\x80") + R"(), (5, 'b');
SELECT id, HEX(name) FROM names ORDER BY name;
SELECT COUNT(*) FROM names WHERE name = 'a';
SELECT COLLATION(name) FROM names WHERE id = 1;
DROP DATABASE zv_mysql_smoke;
)";
  const zvtest::MariaDbClient::Result result = client->Run(script);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, R"(2	41
1	61
5	62
3	C3A1
4	F09F9880
1
utf8mb4_0900_bin
)");
}

}  // namespace
}  // namespace zvdump
