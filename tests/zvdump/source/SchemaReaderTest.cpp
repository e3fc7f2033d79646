/*
 * Checks that the schema SqliteSource reads from a database file matches the statements that made
 * it: tables, columns, keys, indexes, constraints, triggers and views. Tests on the shared fixture
 * start from its ready-made database, some adding tables first, while the others build a file of
 * their own and close it before the source opens it. Columns of a table are mostly referred to by
 * their index from zero, with -1 where there is none. Constraint names come from the SQL text and
 * have to be matched with the right key or index, which several tests check by mixing named and
 * unnamed ones.
 */
#include "zvdump/source/SqliteSource.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/SqliteFixture.h"
#include "support/SqliteSourceFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteFixture;

// Keeps the order of the schema, so a comparison with the result checks the order of the tables as
// well as their names.
std::vector<std::string> Names(const SqliteSchema& schema) {
  std::vector<std::string> names;
  for (const auto& table : schema.tables) names.push_back(table.name);
  return names;
}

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
  // The lookup ignores case, as SQLite does for table names: the table was created as customers.
  // FindColumn below does the same with EMAIL.
  const SqliteTable* customers = source.Schema().FindTable("CUSTOMERS");
  ASSERT_NE(customers, nullptr);
  ASSERT_EQ(customers->columns.size(), 4u);
  const SqliteColumn& name = customers->columns[1];
  EXPECT_EQ(name.name, "name");
  EXPECT_EQ(name.declaredType, "TEXT");
  EXPECT_TRUE(name.notNull);
  // The default is kept as SQL text, quotes included, so a string literal can be told from a
  // keyword such as CURRENT_TIMESTAMP. A column without a default holds no value at all, which
  // differs from an empty text.
  EXPECT_EQ(name.defaultSql, "'nobody'");
  EXPECT_EQ(customers->columns[2].declaredType, "VARCHAR(100)");
  EXPECT_FALSE(customers->columns[2].defaultSql.has_value());
  EXPECT_EQ(customers->columns[3].defaultSql, "CURRENT_TIMESTAMP");
  // Positions in the primary key count from 1, unlike the column index that FindColumn returns,
  // which counts from 0.
  EXPECT_EQ(customers->columns[0].primaryKeyPosition, 1);
  EXPECT_EQ(customers->FindColumn("EMAIL"), 2);

  const SqliteTable* computed = source.Schema().FindTable("computed");
  ASSERT_NE(computed, nullptr);
  ASSERT_EQ(computed->columns.size(), 2u);
  EXPECT_FALSE(computed->columns[0].generated);
  // A generated column is still listed among the columns and only marked, so code that must not
  // write to it has to look at this flag.
  EXPECT_TRUE(computed->columns[1].generated);
}

TEST_F(SqliteSourceTest, FindsTheRowidAliasOnlyWhereSqliteMakesOne) {
  SqliteSource source(m_db.Path());
  const SqliteSchema& schema = source.Schema();
  static const struct {
    const char* table;
    // Index of the column that stands for the rowid, or -1 when the table has none.
    int rowidAlias;
    // Column indexes in the order of the key, not of the table: {1, 0} for pairs means that the
    // second column leads the key.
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
  // Parts name their column by its index in the table and keep the order of the index, each with
  // its own direction.
  EXPECT_EQ(byProduct.parts[0].column, 2);
  EXPECT_TRUE(byProduct.parts[0].descending);
  EXPECT_EQ(byProduct.parts[1].column, 3);
  EXPECT_FALSE(byProduct.parts[1].descending);
  EXPECT_TRUE(lines->indexes[1].partial);

  const SqliteTable* customers = source.Schema().FindTable("customers");
  ASSERT_EQ(customers->indexes.size(), 2u);
  EXPECT_TRUE(customers->indexes[0].unique);
  // Two kinds of index share this list, so the origin is what tells one made by a UNIQUE
  // constraint from one made by CREATE INDEX.
  EXPECT_EQ(customers->indexes[0].origin, IndexOrigin::kUniqueConstraint);
  EXPECT_EQ(customers->indexes[0].parts[0].column, 2);
  EXPECT_EQ(customers->indexes[1].name, "by_lower");
  EXPECT_EQ(customers->indexes[1].parts[0].column, -1);  // an expression
}

TEST_F(SqliteSourceTest, ReadsForeignKeysWithTheirActions) {
  // SQLite accepts a reference to a table that does not exist, so the schema must be readable with
  // one in it. The first key lists its columns as (b, a), against the table's order, to show that
  // the pairing with the parent's columns is kept.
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
  // The child's columns are indexes but the parent's are names, which can be given even when the
  // parent table is missing, as with nowhere below.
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
  // The index names its table in another case than CREATE TABLE did, and both spellings hold
  // doubled quotes. The table plain gets its foreign key only through ALTER TABLE, and untouched
  // has neither key nor index, so anything found there would belong to another table.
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
  // The index of the UNIQUE constraint was made together with the table, so it comes before by_x.
  EXPECT_EQ(mixed->indexes[0].origin, IndexOrigin::kUniqueConstraint);
  EXPECT_EQ(mixed->indexes[1].name, "by_x");
  ASSERT_EQ(mixed->foreignKeys.size(), 1u);
  EXPECT_EQ(mixed->foreignKeys[0].parentTable, "customers");
  EXPECT_EQ(mixed->foreignKeys[0].columns, std::vector<int>{1});

  const SqliteTable* plain = schema.FindTable("plain");
  ASSERT_EQ(plain->foreignKeys.size(), 1u);
  // This key was added after the table was created and must be found all the same.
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

// A schema of many tables is read on several connections at once: every
// table gets its own columns, keys, indexes and constraints all the same.
TEST(SqliteSourceManyTablesTest, EveryTableOfAManyTableSchemaIsReadWhole) {
  SqliteFixture db;
  // Three shapes of table take turns, so neighbours differ in columns, keys and indexes, and a
  // part given to the wrong table breaks an expectation below.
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
        // The parent is the table just before, which has the first shape and therefore an id
        // column: t4 refers to t3(id). As t is at least 1 here, the number cannot go below zero.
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
    // Tables must stand in the order of their creation, whichever connection read them, since the
    // loop takes table t by its position.
    const SqliteTable& table = schema.tables[static_cast<size_t>(t)];
    const std::string n = std::to_string(t);
    EXPECT_EQ(table.name, "t" + n);
    switch (t % 3) {
      case 0:
        ASSERT_EQ(table.columns.size(), 3u);
        EXPECT_EQ(table.columns[1].collation, "NOCASE");
        EXPECT_EQ(table.rowidAlias, 0);
        ASSERT_EQ(table.indexes.size(), 1u);
        // The number in the name ties the constraint to its table: a name read from another
        // table's statement would carry another number.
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
        // Without a COLLATE clause the collation is given as SQLite's default, BINARY, not as an
        // empty text.
        EXPECT_EQ(table.columns[0].collation, "BINARY");
        ASSERT_EQ(table.indexes.size(), 1u);
        EXPECT_EQ(table.indexes[0].name, "i" + n);
        ASSERT_EQ(table.indexes[0].parts.size(), 2u);
        // The index is declared on (b DESC, a), and b is the second column, so the first part has
        // index 1.
        EXPECT_EQ(table.indexes[0].parts[0].column, 1);
        EXPECT_TRUE(table.indexes[0].parts[0].descending);
        break;
    }
  }
}

// The words that make the source read collations, foreign keys and
// constraint names are found in any case.
TEST(SqliteSourceKeywordsTest, KeywordsAreFoundInAnyCase) {
  for (const char* spelling : {"lower", "UPPER", "MiXeD"}) {
    SCOPED_TRACE(spelling);
    const std::string which = spelling;
    // Respells a keyword on its own copy of the text. Mixed case raises the letters at odd
    // positions, so "check" becomes "cHeCk"; the blank in "create table" passes through unchanged.
    const auto word = [&](std::string text) {
      for (size_t i = 0; i < text.size(); ++i) {
        const bool upper = which == "UPPER" || (which == "MiXeD" && i % 2 == 1);
        text[i] = static_cast<char>(upper ? std::toupper(text[i]) : std::tolower(text[i]));
      }
      return text;
    };
    SqliteFixture db;
    // Only the keywords for table c change case. The names NOCASE, ck and uq stay fixed because
    // the source returns them as written. The table p uses none of the words under test, so it
    // cannot cause them to be found in c's place.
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

TEST(SqliteSourceSchemaTest, ReadsCollationsCountersAndConstraintNames) {
  SqliteFixture db;
  // Deleting row 2 leaves the largest id at 1 while SQLite's AUTOINCREMENT counter stays at 2,
  // which sets the two apart. Table u mixes named and unnamed keys, written on columns and on the
  // table.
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
  // This is the stored counter, not the largest id left in the table, which is 1.
  EXPECT_EQ(*e.sequence, 2);
  // Only a table with AUTOINCREMENT has a counter; INTEGER PRIMARY KEY alone gives none.
  EXPECT_FALSE(schema.FindTable("plain")->sequence.has_value());
  ASSERT_EQ(e.indexes.size(), 2u);
  EXPECT_EQ(e.indexes[0].constraintName, "uq_code");
  // The second UNIQUE has no name and must not take over uq_code from the first.
  EXPECT_EQ(e.indexes[1].constraintName, "");
  const SqliteTable& u = *schema.FindTable("u");
  ASSERT_EQ(u.foreignKeys.size(), 3u);
  EXPECT_EQ(u.foreignKeys[0].name, "fk_a");
  EXPECT_EQ(u.foreignKeys[0].columns, std::vector<int>{0});
  // The unnamed key lies between two named ones. If it were left out when names are matched by
  // position, fk_b would land on column c, index 2, instead of on b.
  EXPECT_EQ(u.foreignKeys[1].name, "");
  EXPECT_EQ(u.foreignKeys[1].columns, std::vector<int>{2});
  EXPECT_EQ(u.foreignKeys[2].name, "fk_b");
  EXPECT_EQ(u.foreignKeys[2].columns, std::vector<int>{1});
  // The table has no CHECK, so there is nothing its rows could break.
  EXPECT_TRUE(source.RowsPassChecks(e));
}

// Each view's columns as SQLite names them, or why it cannot: a view that
// does not compile leaves the views after it read as before.
TEST(SqliteSourceViewsTest, ReadsEachViewsColumnsOrWhyNot) {
  SqliteFixture db;
  // The views are created while t has columns a and b, and t is then made again with a alone. That
  // is why after fails on b while first and twice still compile. SQLite does not look up gone when
  // the view is created, so broken can be stored too.
  ASSERT_TRUE(
      db.Execute("CREATE TABLE t (a, b);"
                 "CREATE VIEW first AS SELECT a AS aye, a + 1 FROM t;"
                 "CREATE VIEW broken AS SELECT a FROM gone;"
                 "CREATE VIEW after AS SELECT b, a FROM t;"
                 "CREATE VIEW twice AS SELECT a, a FROM t;"
                 "DROP TABLE t; CREATE TABLE t (a);"));
  db.Close();
  SqliteSource source(db.Path());
  static const struct {
    const char* view;
    // Stays empty for a view that does not compile. SQLite names the unnamed expression by its
    // text, "a + 1", and tells the repeated column apart as "a:1".
    std::vector<std::string> columns;
    const char* error;  // a part of it, or empty for none
  } kCases[] = {
      {"first", {"aye", "a + 1"}, ""},
      {"broken", {}, "no such table: main.gone"},
      {"after", {}, "no such column: b"},
      {"twice", {"a", "a:1"}, ""},
  };
  const std::vector<SqliteView>& views = source.Schema().viewDefinitions;
  // Checked before the loop, which uses the same index for views and cases. Views that fail keep
  // their place in the list.
  ASSERT_EQ(views.size(), std::size(kCases));
  for (size_t v = 0; v < views.size(); ++v) {
    SCOPED_TRACE(kCases[v].view);
    EXPECT_EQ(views[v].name, kCases[v].view);
    EXPECT_EQ(views[v].columns, kCases[v].columns);
    // A search for an empty text always succeeds, so cases that expect no error are compared
    // outright in the other branch. For the rest only a part is searched for, which leaves room
    // for other words around it.
    if (*kCases[v].error) {
      EXPECT_NE(views[v].error.find(kCases[v].error), std::string::npos) << views[v].error;
    } else {
      EXPECT_EQ(views[v].error, "");
    }
  }
}

}  // namespace
}  // namespace zvdump
