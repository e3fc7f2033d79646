// What the source's tests share: a source file with the shop's schema, and a
// cursor's cells as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/SqliteFixture.h"
#include "zvdump/source/SqliteSource.h"

namespace zvdump {

// A shop's tables with their keys and indexes, a view, a trigger, a virtual
// table and SQLite's own tables: something of every kind the source reads.
inline const char* const kShopSchema = R"(
  CREATE TABLE customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL DEFAULT 'nobody',
    email VARCHAR(100) UNIQUE,
    created DATETIME DEFAULT CURRENT_TIMESTAMP
  );
  CREATE TABLE orders (
    id INTEGER PRIMARY KEY,
    customer INTEGER REFERENCES customers ON DELETE CASCADE,
    placed DATE
  );
  CREATE TABLE order_lines (
    order_id INTEGER,
    line INT,
    product TEXT,
    qty INT,
    PRIMARY KEY (order_id, line),
    FOREIGN KEY (order_id) REFERENCES orders (id) ON UPDATE SET NULL ON DELETE RESTRICT
  );
  CREATE INDEX lines_by_product ON order_lines (product DESC, qty);
  CREATE INDEX big_orders ON order_lines (qty) WHERE qty > 100;
  CREATE INDEX by_lower ON customers (lower(name));
  CREATE VIEW customer_names AS SELECT name FROM customers;
  CREATE TRIGGER stamp AFTER INSERT ON orders BEGIN SELECT 1; END;
  CREATE TABLE keyed_desc (x INTEGER PRIMARY KEY DESC, y);
  CREATE TABLE keyed_int (x INT PRIMARY KEY, y);
  CREATE TABLE pairs (a TEXT, b INT, PRIMARY KEY (b, a)) WITHOUT ROWID;
  CREATE TABLE computed (a INT, b INT GENERATED ALWAYS AS (a * 2) VIRTUAL);
  CREATE VIRTUAL TABLE notes USING fts5(body);
  ANALYZE;
)";

// Each test's own file, made with kShopSchema.
class SqliteSourceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_db.Execute(kShopSchema)); }
  zvtest::SqliteFixture m_db;
};

// Every cell of a cursor's rows, as text that tells storage classes apart.
inline std::vector<std::string> CellsOf(SqliteRowCursor& cursor) {
  std::vector<std::string> cells;
  while (cursor.Next()) {
    for (int c = 0; c < cursor.ColumnCount(); ++c) {
      std::string cell = std::to_string(cursor.RowNumber()) + ":";
      switch (cursor.Type(c)) {
        case StorageClass::kNull:
          cell += "null";
          break;
        case StorageClass::kInteger:
          cell += "int " + std::to_string(cursor.Integer(c));
          break;
        case StorageClass::kReal:
          cell +=
              "real " + std::to_string(cursor.Real(c)) + " " + std::to_string(cursor.Integer(c));
          break;
        case StorageClass::kText:
          cell += "text " + std::string(cursor.Bytes(c));
          break;
        case StorageClass::kBlob:
          cell += "blob " + std::string(cursor.Bytes(c));
          break;
      }
      cells.push_back(std::move(cell));
    }
  }
  return cells;
}

}  // namespace zvdump
