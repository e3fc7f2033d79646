#include "zvdump/source/SqliteSource.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/SqliteFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteFixture;
using zvtest::SqliteValue;

const char* const kShopSchema = R"(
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

std::vector<std::string> Names(const SqliteSchema& schema) {
  std::vector<std::string> names;
  for (const auto& table : schema.tables) names.push_back(table.name);
  return names;
}

class SqliteSourceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_db.Execute(kShopSchema)); }
  SqliteFixture m_db;
};

TEST_F(SqliteSourceTest, ListsTablesInOrderAndSetsTheRestAside) {
  SqliteSource source(m_db.Path());
  const SqliteSchema& schema = source.Schema();
  // sqlite_sequence, sqlite_stat1 and the virtual table's shadow tables are left out.
  EXPECT_EQ(Names(schema),
            (std::vector<std::string>{"customers", "orders", "order_lines", "keyed_desc",
                                      "keyed_int", "pairs", "computed"}));
  EXPECT_EQ(schema.views, std::vector<std::string>{"customer_names"});
  ASSERT_EQ(schema.triggers.size(), 1u);
  EXPECT_EQ(schema.triggers[0].name, "stamp");
  EXPECT_EQ(schema.triggers[0].table, "orders");
  EXPECT_EQ(schema.virtualTables, std::vector<std::string>{"notes"});
}

TEST_F(SqliteSourceTest, ReadsColumns) {
  SqliteSource source(m_db.Path());
  const SqliteTable* customers = source.Schema().FindTable("CUSTOMERS");
  ASSERT_NE(customers, nullptr);
  ASSERT_EQ(customers->columns.size(), 4u);
  const SqliteColumn& name = customers->columns[1];
  EXPECT_EQ(name.name, "name");
  EXPECT_EQ(name.declaredType, "TEXT");
  EXPECT_TRUE(name.notNull);
  EXPECT_EQ(name.defaultSql, "'nobody'");
  EXPECT_EQ(customers->columns[2].declaredType, "VARCHAR(100)");
  EXPECT_FALSE(customers->columns[2].defaultSql.has_value());
  EXPECT_EQ(customers->columns[3].defaultSql, "CURRENT_TIMESTAMP");
  EXPECT_EQ(customers->columns[0].primaryKeyPosition, 1);
  EXPECT_EQ(customers->FindColumn("EMAIL"), 2);

  const SqliteTable* computed = source.Schema().FindTable("computed");
  ASSERT_NE(computed, nullptr);
  ASSERT_EQ(computed->columns.size(), 2u);
  EXPECT_FALSE(computed->columns[0].generated);
  EXPECT_TRUE(computed->columns[1].generated);
}

TEST_F(SqliteSourceTest, FindsTheRowidAliasOnlyWhereSqliteMakesOne) {
  SqliteSource source(m_db.Path());
  const SqliteSchema& schema = source.Schema();
  static const struct {
    const char* table;
    int rowidAlias;
    std::vector<int> primaryKey;
    bool withoutRowid;
  } kRows[] = {
      {"customers", 0, {0}, false},
      {"orders", 0, {0}, false},
      {"order_lines", -1, {0, 1}, false},
      {"keyed_desc", -1, {0}, false},  // INTEGER PRIMARY KEY DESC is no alias
      {"keyed_int", -1, {0}, false},   // only INTEGER makes one, not INT
      {"pairs", -1, {1, 0}, true},
      {"computed", -1, {}, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.table);
    const SqliteTable* table = schema.FindTable(row.table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowidAlias, row.rowidAlias);
    EXPECT_EQ(table->primaryKey, row.primaryKey);
    EXPECT_EQ(table->withoutRowid, row.withoutRowid);
  }
}

TEST_F(SqliteSourceTest, ReadsIndexesWithOriginAndOrder) {
  SqliteSource source(m_db.Path());
  const SqliteTable* lines = source.Schema().FindTable("order_lines");
  ASSERT_NE(lines, nullptr);
  // The primary key's own index is not listed; the others oldest first.
  ASSERT_EQ(lines->indexes.size(), 2u);
  const SqliteIndex& byProduct = lines->indexes[0];
  EXPECT_EQ(byProduct.name, "lines_by_product");
  EXPECT_FALSE(byProduct.unique);
  EXPECT_EQ(byProduct.origin, IndexOrigin::kCreateIndex);
  ASSERT_EQ(byProduct.parts.size(), 2u);
  EXPECT_EQ(byProduct.parts[0].column, 2);
  EXPECT_TRUE(byProduct.parts[0].descending);
  EXPECT_EQ(byProduct.parts[1].column, 3);
  EXPECT_FALSE(byProduct.parts[1].descending);
  EXPECT_TRUE(lines->indexes[1].partial);

  const SqliteTable* customers = source.Schema().FindTable("customers");
  ASSERT_EQ(customers->indexes.size(), 2u);
  EXPECT_TRUE(customers->indexes[0].unique);
  EXPECT_EQ(customers->indexes[0].origin, IndexOrigin::kUniqueConstraint);
  EXPECT_EQ(customers->indexes[0].parts[0].column, 2);
  EXPECT_EQ(customers->indexes[1].name, "by_lower");
  EXPECT_EQ(customers->indexes[1].parts[0].column, -1);  // an expression
}

TEST_F(SqliteSourceTest, ReadsForeignKeysWithTheirActions) {
  ASSERT_TRUE(m_db.Execute(R"(
    CREATE TABLE shipments (
      a INT, b INT, c INT,
      FOREIGN KEY (b, a) REFERENCES order_lines (order_id, line),
      FOREIGN KEY (c) REFERENCES nowhere (id) ON UPDATE CASCADE
    );)"));
  SqliteSource source(m_db.Path());
  const SqliteSchema& schema = source.Schema();

  const SqliteTable* orders = schema.FindTable("orders");
  ASSERT_EQ(orders->foreignKeys.size(), 1u);
  const SqliteForeignKey& toCustomers = orders->foreignKeys[0];
  EXPECT_EQ(toCustomers.parentTable, "customers");
  EXPECT_EQ(toCustomers.columns, std::vector<int>{1});
  // No columns named: the parent's primary key.
  EXPECT_EQ(toCustomers.parentColumns, std::vector<std::string>{"id"});
  EXPECT_EQ(toCustomers.onDelete, "CASCADE");
  EXPECT_EQ(toCustomers.onUpdate, "NO ACTION");

  const SqliteTable* lines = schema.FindTable("order_lines");
  ASSERT_EQ(lines->foreignKeys.size(), 1u);
  EXPECT_EQ(lines->foreignKeys[0].onUpdate, "SET NULL");
  EXPECT_EQ(lines->foreignKeys[0].onDelete, "RESTRICT");

  const SqliteTable* shipments = schema.FindTable("shipments");
  ASSERT_EQ(shipments->foreignKeys.size(), 2u);
  // In the order of declaration, columns in key order.
  EXPECT_EQ(shipments->foreignKeys[0].columns, (std::vector<int>{1, 0}));
  EXPECT_EQ(shipments->foreignKeys[0].parentColumns,
            (std::vector<std::string>{"order_id", "line"}));
  EXPECT_EQ(shipments->foreignKeys[1].parentTable, "nowhere");
  EXPECT_EQ(shipments->foreignKeys[1].onUpdate, "CASCADE");
}

TEST_F(SqliteSourceTest, FindsIndexesAndKeysWhateverTheSpellingOfNames) {
  ASSERT_TRUE(m_db.Execute(R"(
    CREATE TABLE "Mixed ""Case""" (x INT, y INT ReFeReNcEs customers, z TEXT UNIQUE);
    CREATE INDEX by_x ON "mixed ""case""" (x);
    CREATE TABLE plain (a INT);
    ALTER TABLE plain ADD COLUMN b INT REFERENCES orders (id);
    CREATE TABLE untouched (a INT, b TEXT);
  )"));
  SqliteSource source(m_db.Path());
  const SqliteSchema& schema = source.Schema();

  const SqliteTable* mixed = schema.FindTable("Mixed \"Case\"");
  ASSERT_NE(mixed, nullptr);
  ASSERT_EQ(mixed->indexes.size(), 2u);
  EXPECT_EQ(mixed->indexes[0].origin, IndexOrigin::kUniqueConstraint);
  EXPECT_EQ(mixed->indexes[1].name, "by_x");
  ASSERT_EQ(mixed->foreignKeys.size(), 1u);
  EXPECT_EQ(mixed->foreignKeys[0].parentTable, "customers");
  EXPECT_EQ(mixed->foreignKeys[0].columns, std::vector<int>{1});

  const SqliteTable* plain = schema.FindTable("plain");
  ASSERT_EQ(plain->foreignKeys.size(), 1u);
  EXPECT_EQ(plain->foreignKeys[0].parentColumns, std::vector<std::string>{"id"});
  EXPECT_TRUE(plain->indexes.empty());

  const SqliteTable* untouched = schema.FindTable("untouched");
  EXPECT_TRUE(untouched->indexes.empty());
  EXPECT_TRUE(untouched->foreignKeys.empty());

  // A table WITHOUT ROWID keeps its primary key apart from its indexes.
  const SqliteTable* pairs = schema.FindTable("pairs");
  EXPECT_TRUE(pairs->indexes.empty());
  EXPECT_EQ(pairs->primaryKey, (std::vector<int>{1, 0}));
  EXPECT_EQ(pairs->rowidAlias, -1);
}

TEST_F(SqliteSourceTest, StreamsEveryCellWithItsStorageClass) {
  ASSERT_TRUE(m_db.Execute("CREATE TABLE cells (v BLOB);"));
  const std::string nulText("a\0b", 3);
  const std::string invalid("\xff\xfe", 2);
  const std::string allBytes = [] {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
  }();
  const std::vector<SqliteValue> values = {
      SqliteValue::Null(),
      SqliteValue::Int(std::numeric_limits<int64_t>::min()),
      SqliteValue::Real(-0.5),
      SqliteValue::Text(nulText),
      SqliteValue::Text(invalid),
      SqliteValue::Text(""),
      SqliteValue::Blob(""),
      SqliteValue::Blob(allBytes),
      SqliteValue::Blob(std::string(200000, '\x5a')),  // on overflow pages
  };
  for (const auto& value : values) ASSERT_TRUE(m_db.Run("INSERT INTO cells VALUES (?1)", {value}));

  SqliteSource source(m_db.Path());
  const SqliteTable* cells = source.Schema().FindTable("cells");
  EXPECT_EQ(source.CountRows(*cells), 9);
  const StorageClass expected[] = {
      StorageClass::kNull, StorageClass::kInteger, StorageClass::kReal,
      StorageClass::kText, StorageClass::kText,    StorageClass::kText,
      StorageClass::kBlob, StorageClass::kBlob,    StorageClass::kBlob};
  // Read for their bytes, and for the lengths of BLOBs alone.
  for (const BlobRead blobs : {BlobRead::kBytes, BlobRead::kLength}) {
    SCOPED_TRACE(blobs == BlobRead::kBytes ? "bytes" : "lengths");
    auto cursor = source.OpenRows(*cells, blobs);
    ASSERT_EQ(cursor->ColumnCount(), 1);
    for (size_t row = 0; row < values.size(); ++row) {
      SCOPED_TRACE(row);
      ASSERT_TRUE(cursor->Next());
      EXPECT_EQ(cursor->RowNumber(), static_cast<int64_t>(row + 1));
      ASSERT_EQ(cursor->Type(0), expected[row]);
      switch (expected[row]) {
        case StorageClass::kInteger:
          EXPECT_EQ(cursor->Integer(0), values[row].integer);
          break;
        case StorageClass::kReal:
          EXPECT_EQ(cursor->Real(0), values[row].real);
          break;
        case StorageClass::kText:
          EXPECT_EQ(cursor->Bytes(0), values[row].bytes);
          EXPECT_EQ(cursor->Length(0), static_cast<int64_t>(values[row].bytes.size()));
          break;
        case StorageClass::kBlob:
          EXPECT_EQ(cursor->Length(0), static_cast<int64_t>(values[row].bytes.size()));
          EXPECT_EQ(cursor->Bytes(0), blobs == BlobRead::kBytes
                                          ? values[row].bytes
                                          : std::string(values[row].bytes.size(), '\0'));
          break;
        case StorageClass::kNull:
          break;
      }
    }
    EXPECT_FALSE(cursor->Next());
  }
}

// A schema of many tables is read on several connections at once: every
// table gets its own columns, keys, indexes and constraints all the same.
TEST(SqliteSourceManyTablesTest, EveryTableOfAManyTableSchemaIsReadWhole) {
  SqliteFixture db;
  const int kTables = 400;
  std::string sql;
  for (int t = 0; t < kTables; ++t) {
    const std::string n = std::to_string(t);
    switch (t % 3) {
      case 0:
        sql += "CREATE TABLE t" + n + " (id INTEGER PRIMARY KEY, v TEXT COLLATE NOCASE, w INT " +
               "CONSTRAINT u" + n + " UNIQUE);";
        break;
      case 1:
        sql += "CREATE TABLE t" + n + " (k TEXT, r INT REFERENCES t" + std::to_string(t - 1) +
               "(id) ON DELETE CASCADE, CONSTRAINT c" + n +
               " CHECK (length(k) > 0), PRIMARY KEY (k)) WITHOUT ROWID;";
        break;
      default:
        sql += "CREATE TABLE t" + n + " (a, b); CREATE INDEX i" + n + " ON t" + n + " (b DESC, a);";
        break;
    }
  }
  ASSERT_TRUE(db.Execute(sql));
  db.Close();
  SqliteSource source(db.Path());
  const SqliteSchema& schema = source.Schema();
  ASSERT_EQ(schema.tables.size(), static_cast<size_t>(kTables));
  for (int t = 0; t < kTables; ++t) {
    SCOPED_TRACE(t);
    const SqliteTable& table = schema.tables[static_cast<size_t>(t)];
    const std::string n = std::to_string(t);
    EXPECT_EQ(table.name, "t" + n);
    switch (t % 3) {
      case 0:
        ASSERT_EQ(table.columns.size(), 3u);
        EXPECT_EQ(table.columns[1].collation, "NOCASE");
        EXPECT_EQ(table.rowidAlias, 0);
        ASSERT_EQ(table.indexes.size(), 1u);
        EXPECT_EQ(table.indexes[0].constraintName, "u" + n);
        EXPECT_TRUE(table.foreignKeys.empty());
        break;
      case 1:
        ASSERT_EQ(table.columns.size(), 2u);
        EXPECT_TRUE(table.withoutRowid);
        EXPECT_EQ(table.primaryKey, std::vector<int>{0});
        ASSERT_EQ(table.foreignKeys.size(), 1u);
        EXPECT_EQ(table.foreignKeys[0].parentTable, "t" + std::to_string(t - 1));
        EXPECT_EQ(table.foreignKeys[0].onDelete, "CASCADE");
        ASSERT_EQ(table.checks.size(), 1u);
        EXPECT_EQ(table.checks[0].name, "c" + n);
        EXPECT_EQ(table.checks[0].expression, "length(k) > 0");
        break;
      default:
        ASSERT_EQ(table.columns.size(), 2u);
        EXPECT_EQ(table.columns[0].collation, "BINARY");
        ASSERT_EQ(table.indexes.size(), 1u);
        EXPECT_EQ(table.indexes[0].name, "i" + n);
        ASSERT_EQ(table.indexes[0].parts.size(), 2u);
        EXPECT_EQ(table.indexes[0].parts[0].column, 1);
        EXPECT_TRUE(table.indexes[0].parts[0].descending);
        break;
    }
  }
}

// Every cell of both cursors' rows, as text that tells storage classes apart.
std::vector<std::string> CellsOf(SqliteRowCursor& cursor) {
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

// The words that make the source read collations, foreign keys and
// constraint names are found in any case.
TEST(SqliteSourceKeywordsTest, KeywordsAreFoundInAnyCase) {
  for (const char* spelling : {"lower", "UPPER", "MiXeD"}) {
    SCOPED_TRACE(spelling);
    const std::string which = spelling;
    const auto word = [&](std::string text) {
      for (size_t i = 0; i < text.size(); ++i) {
        const bool upper = which == "UPPER" || (which == "MiXeD" && i % 2 == 1);
        text[i] = static_cast<char>(upper ? std::toupper(text[i]) : std::tolower(text[i]));
      }
      return text;
    };
    SqliteFixture db;
    ASSERT_TRUE(db.Execute("CREATE TABLE p (z INTEGER PRIMARY KEY);" + word("create table") +
                           " c (x TEXT " + word("collate") + " NOCASE, y INT " +
                           word("references") + " p(z), " + word("constraint") + " ck " +
                           word("check") + " (y > 0), " + word("constraint") + " uq " +
                           word("unique") + " (x));"));
    db.Close();
    SqliteSource source(db.Path());
    const SqliteTable* table = source.Schema().FindTable("c");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns.size(), 2u);
    EXPECT_EQ(table->columns[0].collation, "NOCASE");
    ASSERT_EQ(table->foreignKeys.size(), 1u);
    EXPECT_EQ(table->foreignKeys[0].parentTable, "p");
    ASSERT_EQ(table->checks.size(), 1u);
    EXPECT_EQ(table->checks[0].name, "ck");
    ASSERT_EQ(table->indexes.size(), 1u);
    EXPECT_EQ(table->indexes[0].constraintName, "uq");
  }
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
    // A file large enough for siblings to open alongside the source.
    sql += "CREATE TABLE pad (b); INSERT INTO pad VALUES (zeroblob(1500000));";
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

TEST_F(SqliteSourceTest, GeneratedColumnsAreRead) {
  ASSERT_TRUE(m_db.Execute("INSERT INTO computed (a) VALUES (21);"));
  SqliteSource source(m_db.Path());
  auto cursor = source.OpenRows(*source.Schema().FindTable("computed"));
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Integer(1), 42);
}

TEST_F(SqliteSourceTest, ReadsOneSnapshotWhileOthersWrite) {
  ASSERT_TRUE(m_db.Execute("PRAGMA journal_mode=WAL; INSERT INTO orders (placed) VALUES (1);"));
  SqliteSource source(m_db.Path());
  const SqliteTable& orders = *source.Schema().FindTable("orders");
  EXPECT_EQ(source.CountRows(orders), 1);
  ASSERT_TRUE(m_db.Execute("INSERT INTO orders (placed) VALUES (2);"));
  EXPECT_EQ(source.CountRows(orders), 1);
  EXPECT_TRUE(source.QuickCheck().empty());
}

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

TEST(SqliteSourceSchemaTest, ReadsCollationsCountersAndConstraintNames) {
  SqliteFixture db;
  ASSERT_TRUE(
      db.Execute("CREATE TABLE e (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE,"
                 " tag TEXT COLLATE rtrim, code TEXT CONSTRAINT uq_code UNIQUE, other TEXT UNIQUE);"
                 "INSERT INTO e (name) VALUES ('a'), ('b');"
                 "DELETE FROM e WHERE id = 2;"
                 "CREATE TABLE plain (id INTEGER PRIMARY KEY);"
                 "CREATE TABLE u (a INT CONSTRAINT fk_a REFERENCES e, b INT, c INT REFERENCES e,"
                 " CONSTRAINT fk_b FOREIGN KEY (b) REFERENCES e (id));"));
  db.Close();
  SqliteSource source(db.Path());
  const SqliteSchema& schema = source.Schema();
  const SqliteTable& e = *schema.FindTable("e");
  EXPECT_EQ(e.columns[0].collation, "BINARY");
  EXPECT_EQ(e.columns[1].collation, "NOCASE");
  EXPECT_EQ(e.columns[2].collation, "rtrim");  // as written
  ASSERT_TRUE(e.sequence.has_value());
  EXPECT_EQ(*e.sequence, 2);
  EXPECT_FALSE(schema.FindTable("plain")->sequence.has_value());
  ASSERT_EQ(e.indexes.size(), 2u);
  EXPECT_EQ(e.indexes[0].constraintName, "uq_code");
  EXPECT_EQ(e.indexes[1].constraintName, "");
  const SqliteTable& u = *schema.FindTable("u");
  ASSERT_EQ(u.foreignKeys.size(), 3u);
  EXPECT_EQ(u.foreignKeys[0].name, "fk_a");
  EXPECT_EQ(u.foreignKeys[0].columns, std::vector<int>{0});
  EXPECT_EQ(u.foreignKeys[1].name, "");
  EXPECT_EQ(u.foreignKeys[1].columns, std::vector<int>{2});
  EXPECT_EQ(u.foreignKeys[2].name, "fk_b");
  EXPECT_EQ(u.foreignKeys[2].columns, std::vector<int>{1});
  EXPECT_TRUE(source.RowsPassChecks(e));
}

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

TEST(SqliteSourceErrorTest, CorruptDataIsFoundWithItsTable) {
  SqliteFixture db;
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
  for (size_t i = 2048; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);
  ASSERT_TRUE(zvtest::WriteFileBytes(db.Path(), bytes));

  SqliteSource source(db.Path());
  EXPECT_FALSE(source.QuickCheck().empty());
  try {
    auto cursor = source.OpenRows(*source.Schema().FindTable("big"));
    while (cursor->Next()) {
    }
    ADD_FAILURE() << "read a damaged table";
  } catch (const SqliteError& error) {
    EXPECT_NE(std::string(error.what()).find("table 'big'"), std::string::npos) << error.what();
  }
}

TEST(SqliteSourceErrorTest, DamagedSchemaStopsTheOpen) {
  SqliteFixture db;
  ASSERT_TRUE(db.Execute("CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
  db.Close();
  std::string bytes = zvtest::ReadFileBytes(db.Path());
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
