/*
 * Builds small SQLite schemas with their stored values and checks the DatabasePlan made of them:
 * column types, collations, defaults, keys, names and the notices that explain a change.
 * PlanBuilder describes the tables: Table opens one, the later calls add to it, and Plan gives the
 * result. The collation tests add the questions a plan may put to the stored rows, answered first
 * by FakeProbe and then, in PlanSqlite, by probes over a real database file. Notices are matched
 * by pieces of their text, so rewording one can break a test here.
 */
#include "zvdump/plan/SchemaPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "support/PlanBuilder.h"
#include "support/SqliteFixture.h"
#include "zvdump/scan/ColumnStats.h"
#include "zvdump/scan/SourceProbes.h"

namespace zvdump {
namespace {

using Level = Notice::Level;
using Placement = DefaultPlan::Placement;
using zvtest::Int;
using zvtest::Null;
using zvtest::PlanBuilder;
using zvtest::Real;
using zvtest::Text;

// The index of a pass over foreign keys answers as FindTable does: folding
// letters past ASCII too, the first of two names alike, null for none.
TEST(SchemaPlannerTest, TablesByNameAnswersAsFindTable) {
  DatabasePlan plan;
  // The literals are split after some escapes because a hex escape runs on through the hex digits
  // that follow: \x9f with an e behind it would be read as one number. U+212A, the Kelvin sign, is
  // a k under Unicode case folding, which ASCII folding alone would miss.
  for (const char* name : {"Orders",
                           "stra\xc3\x9f"
                           "e",
                           "\xc3\x84pfel", "kilo", "orders",
                           "\xe2\x84\xaa"
                           "elvin"}) {
    plan.tables.emplace_back();
    plan.tables.back().name = name;
  }
  // The index is built once the tables are all in: it answers with pointers into plan.tables, and
  // a later emplace_back could move them.
  PlanTablesByName byName(plan);
  for (const char* asked : {"ORDERS", "orders",
                            "STRA\xc3\x9f"
                            "E",
                            "\xc3\xa4PFEL", "KILO", "kelvin", "KELVIN",
                            "\xe2\x84\xaa"
                            "ilo",
                            "ord", "", "\xff"}) {
    SCOPED_TRACE(asked);
    EXPECT_EQ(byName.Find(asked), plan.FindTable(asked));
  }
  EXPECT_EQ(byName.Find("orders"), &plan.tables[0]);
  EXPECT_EQ(byName.Find("nothing"), nullptr);
}

TEST(SchemaPlannerTest, PlansColumnsKeysAndForeignKeys) {
  PlanBuilder shop;
  shop.Table("customers");
  shop.Column("id", "INTEGER", {Int(1), Int(2)});
  auto& name = shop.Column("name", "TEXT", {Text("Ann"), Text("Z\xc3\xbc")});
  name.notNull = true;
  name.defaultSql = "'nobody'";
  shop.Column("email", "VARCHAR(100)", {Text("ann@example.com"), Null()});
  shop.Column("created", "DATETIME", {Text("2024-01-01 10:00:00"), Null()}).defaultSql =
      "CURRENT_TIMESTAMP";
  shop.PrimaryKey({"id"}, true);
  // SQLite makes up such a name for the index behind a UNIQUE constraint; the origin set here
  // marks the index as one of these.
  shop.Index("sqlite_autoindex_customers_1", true, {"email"}).origin =
      IndexOrigin::kUniqueConstraint;
  shop.Table("orders");
  shop.Column("id", "INTEGER", {Int(1)});
  shop.Column("customer", "INTEGER", {Int(2)});
  shop.Column("total", "DECIMAL(10,2)", {Real(19.99)}).defaultSql = "0";
  shop.PrimaryKey({"id"}, true);
  // The parent is written in capitals while the table is customers: the reference is resolved
  // without case, and the plan carries the table's own spelling.
  shop.ForeignKey({"customer"}, "CUSTOMERS", {"id"}).onDelete = "CASCADE";

  const DatabasePlan plan = shop.Plan();
  EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
  ASSERT_EQ(plan.tables.size(), 2u);

  const TablePlan& customers = plan.tables[0];
  ASSERT_EQ(customers.columns.size(), 4u);
  const ColumnPlan& id = customers.columns[0];
  // The declared INTEGER decides the type, not the stored 1 and 2: SQLite integers run to 64 bits,
  // which BIGINT holds.
  EXPECT_EQ(id.type.TypeText(), "BIGINT");
  EXPECT_TRUE(id.autoIncrement);
  EXPECT_EQ(id.extra, "AUTO_INCREMENT");
  EXPECT_FALSE(id.nullable);
  const ColumnPlan& nameColumn = customers.columns[1];
  EXPECT_EQ(nameColumn.type.TypeText(), "LONGTEXT");
  EXPECT_EQ(nameColumn.modifiers, "COLLATE utf8mb4_nopad_bin");
  EXPECT_FALSE(nameColumn.nullable);
  // The SQL literal 'nobody' arrives as the bare text nobody. Its placement says how it gets
  // written: this LONGTEXT default goes with the type, while the DECIMAL default of orders.total
  // is left to the library.
  EXPECT_EQ(nameColumn.defaultValue.placement, Placement::kTypeSuffix);
  EXPECT_EQ(nameColumn.defaultValue.value, "nobody");
  EXPECT_EQ(customers.columns[2].type.TypeText(), "VARCHAR(100)");
  EXPECT_EQ(customers.columns[3].type.TypeText(), "DATETIME");
  // SQLite's CURRENT_TIMESTAMP is UTC, MySQL's the session's time.
  EXPECT_EQ(customers.columns[3].extra, "DEFAULT (UTC_TIMESTAMP())");

  ASSERT_EQ(customers.indexes.size(), 2u);
  EXPECT_TRUE(customers.indexes[0].primary);
  EXPECT_EQ(customers.indexes[1].name, "email");  // named after its column
  EXPECT_TRUE(customers.indexes[1].unique);
  // 0 stands for the whole column; a positive subPart is the length of an indexed prefix, as the
  // 768 in the test of long unique keys shows.
  EXPECT_EQ(customers.indexes[1].parts[0].subPart, 0);

  const TablePlan& orders = plan.tables[1];
  EXPECT_EQ(orders.columns[2].type.TypeText(), "DECIMAL(10,2)");
  EXPECT_EQ(orders.columns[2].defaultValue.placement, Placement::kLibrary);
  EXPECT_EQ(orders.columns[2].defaultValue.value, "0");
  ASSERT_EQ(orders.foreignKeys.size(), 1u);
  const ForeignKeyPlan& key = orders.foreignKeys[0];
  EXPECT_EQ(key.name, "fk_orders_1");
  EXPECT_EQ(key.parentTable, "customers");
  // The child side is held as positions, customer being column 1 of orders, and the parent side as
  // names.
  EXPECT_EQ(key.columns, std::vector<int>{1});
  EXPECT_EQ(key.parentColumns, std::vector<std::string>{"id"});
  // 2 is CASCADE and 0 is NO ACTION, the numbers ForeignAction gives; the key set no action for
  // updates.
  EXPECT_EQ(key.onDelete, 2);
  EXPECT_EQ(key.onUpdate, 0);
}

// The same columns for MySQL: its collations, no display widths (it warns of
// them) and TEXT defaults as expressions.
TEST(SchemaPlannerTest, ColumnsForMySqlTakeItsForms) {
  PlanBuilder shop;
  shop.Table("t");
  shop.Column("id", "INTEGER", {Int(1)});
  shop.Column("name", "TEXT", {Text("Ann")}).defaultSql = "'nobody'";
  shop.Column("code", "VARCHAR(10)", {Text("x")});
  shop.Column("flag", "BOOLEAN", {Int(1)});
  shop.Column("small", "INT(11)", {Int(7)});
  shop.PrimaryKey({"id"}, true);
  PlanOptions options;
  // The target is the one option changed, so the differences from shop.Plan() further down come
  // from it alone.
  options.target = Target::kMySql;
  const DatabasePlan plan = shop.Plan(options);
  EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
  EXPECT_EQ(plan.target, Target::kMySql);
  const TablePlan& t = plan.tables.at(0);
  ASSERT_EQ(t.columns.size(), 5u);
  EXPECT_EQ(t.columns[1].modifiers, "COLLATE utf8mb4_0900_bin");
  EXPECT_TRUE(t.columns[1].defaultValue.expression);
  EXPECT_EQ(t.columns[2].modifiers, "COLLATE utf8mb4_0900_bin");
  // BOOLEAN and INT(11) are the two columns whose width shows for MariaDB, as TINYINT(1) and
  // INT(11); here both lose it.
  EXPECT_EQ(t.columns[3].type.TypeText(), "TINYINT");
  EXPECT_EQ(t.columns[4].type.TypeText(), "INT");
  // MariaDB keeps the widths and the literal.
  const DatabasePlan maria = shop.Plan();
  EXPECT_EQ(maria.tables.at(0).columns[3].type.TypeText(), "TINYINT(1)");
  EXPECT_EQ(maria.tables.at(0).columns[4].type.TypeText(), "INT(11)");
  EXPECT_FALSE(maria.tables.at(0).columns[1].defaultValue.expression);
}

TEST(SchemaPlannerTest, ForeignActionsAreTheirNumbers) {
  static const struct {
    const char* action;
    int number;
  } kRows[] = {{"NO ACTION", 0}, {"RESTRICT", 1},    {"CASCADE", 2},
               {"SET NULL", 3},  {"SET DEFAULT", 4}, {"", 0}};
  // Other tests read these numbers back from onDelete, 2 for CASCADE and 3 for SET NULL, so a
  // change of order would break them as well.
  for (const auto& row : kRows) EXPECT_EQ(ForeignAction(row.action), row.number) << row.action;
}

TEST(SchemaPlannerTest, StrictNamesAreErrorsWithTableAndColumn) {
  PlanBuilder db;
  db.Table(std::string(65, 't'));
  db.Column("ok", "INT");
  db.Table("fine");
  db.Column("trailing ", "INT");
  db.Column("smile\xf0\x9f\x98\x80", "INT");
  db.Column("", "INT");
  db.Column("\xc3\x89t\xc3\xa9", "INT");
  db.Column("\xc3\xa9T\xc3\x89", "INT");  // the same name once case is ignored
  db.Table("FINE");
  db.Column("x", "INT");
  PlanOptions strict;
  strict.strictNames = true;
  const DatabasePlan plan = db.Plan(strict);
  EXPECT_TRUE(plan.HasErrors());
  std::vector<std::pair<std::string, std::string>> faults;
  for (const auto& notice : plan.notices) {
    if (notice.level == Level::kError) faults.emplace_back(notice.table, notice.column);
  }
  // Faults come in plan order, a table's own before those of its columns. The pair of fine and an
  // empty column is the column whose name is empty; the pair with FINE is a fault of the table
  // itself, whose name meets fine once case is ignored.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {std::string(65, 't'), ""},        {"fine", "trailing "},
      {"fine", "smile\xf0\x9f\x98\x80"}, {"fine", ""},
      {"fine", "\xc3\xa9T\xc3\x89"},     {"FINE", ""},
  };
  EXPECT_EQ(faults, expected) << zvtest::NoticesOf(plan, Level::kError);
}

TEST(SchemaPlannerTest, RefusedNamesAreRenamedAndKeysFollow) {
  PlanBuilder db;
  db.Table("a|b");
  db.Column("id", "INTEGER", {Int(1)});
  db.PrimaryKey({"id"}, true);
  db.Table("fine");
  db.Column("trailing  ", "INT");
  db.Column("smile\xf0\x9f\x98\x80", "INT");
  db.Column("", "INT");
  db.Column("Code", "INT");
  db.Column("CODE", "INT");
  db.Column("it's", "INT");
  // 70 and 69 letters are both cut to the same 57, so the tails alone keep the two columns apart.
  db.Column(std::string(70, 'x'), "INT");
  db.Column(std::string(69, 'x'), "INT");
  db.Column("it_s", "INT");  // a sound name keeps itself; the mended one moves on
  db.Index("i", false, {"it's"});
  // Both names are those of the source, the parent in another case: the key has to follow the
  // renamed table to a_b.
  db.ForeignKey({"Code"}, "A|B", {"id"});
  const DatabasePlan plan = db.Plan();
  EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
  EXPECT_EQ(plan.tables[0].name, "a_b");
  const TablePlan& fine = plan.tables[1];
  ASSERT_EQ(fine.columns.size(), 9u);
  EXPECT_EQ(fine.columns[0].name, "trailing");
  EXPECT_EQ(fine.columns[1].name, "smile_");
  // An empty name has nothing to mend, so it becomes column_ and its position counted from 1.
  EXPECT_EQ(fine.columns[2].name, "column_3");
  EXPECT_EQ(fine.columns[3].name, "Code");
  EXPECT_EQ(fine.columns[4].name, "CODE_2");
  // it's mends to it_s, but the ninth column has that as its sound name, so the mended one takes
  // _2 although it stands earlier.
  EXPECT_EQ(fine.columns[5].name, "it_s_2");
  EXPECT_EQ(fine.columns[8].name, "it_s");
  for (int c : {6, 7}) {
    EXPECT_EQ(fine.columns[c].name.size(), 64u);
    EXPECT_EQ(fine.columns[c].name.substr(0, 57), std::string(57, 'x'));
  }
  EXPECT_NE(fine.columns[6].name, fine.columns[7].name);
  ASSERT_EQ(fine.foreignKeys.size(), 1u);
  EXPECT_EQ(fine.foreignKeys[0].parentTable, "a_b");
  EXPECT_EQ(fine.foreignKeys[0].parentColumns, std::vector<std::string>{"id"});
  const std::string warnings = zvtest::NoticesOf(plan, Level::kWarning);
  // A notice is filed under the new name and quotes the old one, so the column can be found in
  // either database.
  EXPECT_NE(warnings.find("a_b: renamed from 'a|b': the name holds one of the characters"),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("fine.CODE_2: renamed from 'CODE': the name meets another name"),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("fine.trailing: renamed from 'trailing  ': the name ends in a blank"),
            std::string::npos)
      << warnings;
}

TEST(SchemaPlannerTest, TablesDifferingOnlyInCaseClash) {
  // SQLite folds ASCII only, so both exist there; the library finds tables
  // by name ignoring case, so the plan cannot hold both: the second is
  // renamed, or refused with strict names.
  PlanBuilder clash;
  clash.Table("\xc3\x89TAT");
  clash.Column("a", "INT");
  // É and é differ in their bytes, and it takes a fold past ASCII to bring the two names together;
  // with ASCII folding the second table would keep its name.
  clash.Table("\xc3\xa9tat");
  clash.Column("a", "INT");
  PlanOptions strict;
  strict.strictNames = true;
  EXPECT_TRUE(clash.Plan(strict).HasErrors());
  const DatabasePlan renamed = clash.Plan();
  EXPECT_FALSE(renamed.HasErrors());
  EXPECT_EQ(renamed.tables[1].name, "\xc3\xa9tat_2");
  PlanBuilder apart;
  apart.Table("T");
  apart.Column("a", "INT");
  apart.Table("t2");
  apart.Column("a", "INT");
  PlanOptions lower;
  // Lower-casing turns T into t, which still differs from t2, so the option brings no clash of its
  // own.
  lower.lowerCase = true;
  EXPECT_FALSE(apart.Plan(lower).HasErrors());
}

TEST(SchemaPlannerTest, KeysGetNamesMySqlTakes) {
  PlanBuilder db;
  db.Table("t");
  db.Column("a", "INT");
  db.Column("b", "INT");
  // PRIMARY is the name MySQL keeps for the primary key, so this plain index is named after its
  // column a.
  db.Index("PRIMARY", false, {"a"});
  db.Index(std::string(70, 'i'), false, {"b"});
  db.Index("sqlite_autoindex_t_1", true, {"a", "b"}).origin = IndexOrigin::kUniqueConstraint;
  db.Index("sqlite_autoindex_t_2", true, {"a", "b"}).origin = IndexOrigin::kUniqueConstraint;
  // The constraint's own name wins over the one SQLite made up. The columns are b, a and so no
  // repeat of a, b: their order counts when keys are compared.
  SqliteIndex& named = db.Index("sqlite_autoindex_t_3", true, {"b", "a"});
  named.origin = IndexOrigin::kUniqueConstraint;
  named.constraintName = "uq_b";
  db.Index("again", false, {"b", "a"});
  const DatabasePlan plan = db.Plan();
  // The second (a, b) and the plain index on (b, a) repeat earlier keys.
  ASSERT_EQ(plan.tables[0].indexes.size(), 4u);
  EXPECT_EQ(plan.tables[0].indexes[0].name, "a");
  EXPECT_EQ(plan.tables[0].indexes[1].name.size(), 64u);
  EXPECT_EQ(plan.tables[0].indexes[1].name.substr(0, 58), std::string(57, 'i') + "_");
  EXPECT_FALSE(plan.tables[0].indexes[1].unique);
  EXPECT_EQ(plan.tables[0].indexes[2].name, "a_b");
  EXPECT_EQ(plan.tables[0].indexes[3].name, "uq_b");
  const std::string notes = zvtest::NoticesOf(plan, Level::kNote);
  EXPECT_NE(notes.find("index 'sqlite_autoindex_t_2' repeats the columns of an earlier key; "
                       "written once"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("index 'again' repeats the columns of key 'uq_b'"), std::string::npos)
      << notes;
}

TEST(SchemaPlannerTest, ARepeatedUniqueIndexMakesTheEarlierOneUnique) {
  PlanBuilder db;
  db.Table("t");
  db.Column("a", "INT");
  db.Index("plain", false, {"a"});
  // Dropping this index as a repeat would lose its uniqueness, so that passes to the earlier
  // index, which keeps its name.
  db.Index("strict", true, {"a"});
  const DatabasePlan plan = db.Plan();
  ASSERT_EQ(plan.tables[0].indexes.size(), 1u);
  EXPECT_EQ(plan.tables[0].indexes[0].name, "plain");
  EXPECT_TRUE(plan.tables[0].indexes[0].unique);
}

TEST(SchemaPlannerTest, ForeignKeysKeepTheirConstraintNames) {
  PlanBuilder db;
  db.Table("extent");
  db.Column("id", "INTEGER", {Int(1)});
  db.PrimaryKey({"id"}, true);
  db.Table("usage");
  db.Column("e", "INTEGER", {Int(1)});
  db.Column("f", "INTEGER", {Int(1)});
  db.Column("g", "INTEGER", {Int(1)});
  db.ForeignKey({"e"}, "extent", {"id"}).name = "fk_usage_extent";
  db.ForeignKey({"f"}, "extent", {"id"});
  db.ForeignKey({"g"}, "extent", {"id"}).name = "fk_usage_extent";  // names meet
  const DatabasePlan plan = db.Plan();
  const auto& keys = plan.tables[1].foreignKeys;
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].name, "fk_usage_extent");
  // The number is the key's position in its table, not a count of unnamed keys: this is the second
  // key and the first without a name.
  EXPECT_EQ(keys[1].name, "fk_usage_2");
  // Here the 2 is the suffix of a repeated name, though the key is the third.
  EXPECT_EQ(keys[2].name, "fk_usage_extent_2");
}

TEST(SchemaPlannerTest, ForeignKeysOutsideThePlanAreDroppedWithAWarning) {
  PlanBuilder db;
  db.Table("child");
  db.Column("p", "INT", {Int(1)});
  db.Column("q", "INT", {Int(1)}).notNull = true;
  // Two keys point nowhere, this one at a missing table and the next at a missing column of an
  // existing table. Each is dropped with a warning, while the table and its third key stay.
  db.ForeignKey({"p"}, "gone", {"id"});
  db.ForeignKey({"q"}, "child", {"missing"});
  db.ForeignKey({"q"}, "child", {"p"}).onDelete = "SET NULL";
  const DatabasePlan plan = db.Plan();
  ASSERT_EQ(plan.tables[0].foreignKeys.size(), 1u);
  EXPECT_EQ(plan.tables[0].foreignKeys[0].onDelete, 3);
  const std::string warnings = zvtest::NoticesOf(plan, Level::kWarning);
  EXPECT_NE(warnings.find("'gone' is dropped"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("'child' is dropped"), std::string::npos) << warnings;
  // SET NULL needs a nullable column (MySQL error 150 otherwise).
  EXPECT_TRUE(plan.tables[0].columns[1].nullable);
}

TEST(SchemaPlannerTest, PrimaryKeyHoldingNullBecomesUniqueKey) {
  PlanBuilder db;
  db.Table("t");
  // SQLite lets NULL into a primary key on a TEXT column such as this one. MySQL and MariaDB
  // refuse it there but accept it in a unique key, so the change keeps the row loadable.
  db.Column("k", "TEXT", {Text("a"), Null()});
  db.PrimaryKey({"k"});
  const DatabasePlan plan = db.Plan();
  ASSERT_EQ(plan.tables[0].indexes.size(), 1u);
  EXPECT_FALSE(plan.tables[0].indexes[0].primary);
  EXPECT_TRUE(plan.tables[0].indexes[0].unique);
  EXPECT_TRUE(plan.tables[0].columns[0].nullable);
  // 768 characters of utf8mb4 at up to 4 bytes each make 3072 bytes, the longest key InnoDB takes,
  // so the whole column can be indexed.
  EXPECT_EQ(plan.tables[0].columns[0].type.TypeText(), "VARCHAR(768)");
}

TEST(SchemaPlannerTest, DefaultsWidenTheirColumnOrAreDropped) {
  PlanBuilder db;
  db.Table("t");
  // 5000000000 is past 2147483647, the largest INT, so the column widens although its one stored
  // value would fit.
  db.Column("n", "INT", {Int(1)}).defaultSql = "5000000000";
  // Six characters do not fit VARCHAR(3), so the default moves the column to LONGTEXT.
  db.Column("v", "VARCHAR(3)", {Text("ab")}).defaultSql = "'abcdef'";
  // No integer type can take this default, so here the column stays and the default goes.
  db.Column("i", "INT", {Int(1)}).defaultSql = "'abc'";
  // The plain datetime('now') of the next column has a counterpart in UTC_TIMESTAMP(); with the
  // modifier the plan writes no default at all.
  db.Column("d", "DATETIME", {}).defaultSql = "datetime('now', 'start of day')";
  db.Column("s", "DATETIME", {}).defaultSql = "datetime('now')";
  db.Column("f", "DATETIME", {}).defaultSql = "'2024-01-01 00:00:00.5'";
  db.Column("g", "DATETIME", {Text("2024-01-01 00:00:00")}).defaultSql = "'2024-01-01 00:00:00.5'";
  const DatabasePlan plan = db.Plan();
  const TablePlan& table = plan.tables[0];
  EXPECT_EQ(table.columns[0].type.TypeText(), "BIGINT");
  EXPECT_EQ(table.columns[0].defaultValue.value, "5000000000");
  EXPECT_EQ(table.columns[1].type.TypeText(), "LONGTEXT");
  EXPECT_EQ(table.columns[1].defaultValue.placement, Placement::kTypeSuffix);
  EXPECT_EQ(table.columns[2].type.TypeText(), "INT");
  EXPECT_EQ(table.columns[2].defaultValue.placement, Placement::kNone);
  EXPECT_EQ(table.columns[3].defaultValue.placement, Placement::kNone);
  const std::string warnings = zvtest::NoticesOf(plan, Level::kWarning);
  EXPECT_NE(warnings.find("t.i: default 'abc' dropped"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("t.d: default datetime('now', 'start of day') dropped"),
            std::string::npos)
      << warnings;
  EXPECT_EQ(table.columns[4].extra, "DEFAULT (UTC_TIMESTAMP())");
  const std::string notes = zvtest::NoticesOf(plan, Level::kNote);
  EXPECT_NE(notes.find("t.s: default datetime('now') becomes (UTC_TIMESTAMP())"), std::string::npos)
      << notes;
  // A date-time default counts as a value: its fraction digits set the column's.
  EXPECT_EQ(table.columns[5].type.TypeText(), "DATETIME(1)");
  EXPECT_EQ(table.columns[5].extra, "DEFAULT '2024-01-01 00:00:00.5'");
  // Unless the values have others: the column stays, the default goes.
  EXPECT_EQ(table.columns[6].type.TypeText(), "DATETIME");
  EXPECT_EQ(table.columns[6].defaultValue.placement, Placement::kNone);
}

TEST(SchemaPlannerTest, InfinitiesAreAnnouncedAndMayBeNull) {
  PlanBuilder db;
  db.Table("t");
  // The infinite value will be written as NULL, so the column has to give up its NOT NULL; the
  // count of 1 in the warning leaves out the finite 1.5.
  db.Column("r", "REAL", {Real(1.5), Real(HUGE_VAL)}).notNull = true;
  const DatabasePlan plan = db.Plan();
  EXPECT_TRUE(plan.tables[0].columns[0].nullable);
  EXPECT_NE(zvtest::NoticesOf(plan, Level::kWarning).find("1 infinite or NaN values become NULL"),
            std::string::npos);
}

// SQLite stores no NULL in a NOT NULL column; a scan that finds one reads a
// damaged file (too large for the quick check of every run).
TEST(SchemaPlannerTest, NullInANotNullColumnIsCorruption) {
  PlanBuilder db;
  db.Table("t");
  db.Column("a", "INTEGER", {Int(1), Null(), Null()}).notNull = true;
  // b holds the same two NULLs but allows them, so it must raise no error.
  db.Column("b", "INTEGER", {Int(1), Null(), Null()});
  const std::string errors = zvtest::NoticesOf(db.Plan(), Level::kError);
  EXPECT_NE(errors.find("the source is corrupt: the column is NOT NULL, yet 2 rows hold NULL"),
            std::string::npos)
      << errors;
  // The search goes on one character past the first match and must find nothing: a second hit
  // would mean that b was reported too.
  EXPECT_EQ(errors.find("corrupt", errors.find("corrupt") + 1), std::string::npos) << errors;
}

TEST(SchemaPlannerTest, RowsBeyondTheDefaultPacketAreAnnounced) {
  PlanBuilder db;
  db.Table("t");
  db.Column("b", "BLOB");
  // Exactly 16 MiB gets no warning. The statistics can be changed between calls of Plan, each of
  // which reads them afresh.
  db.Stats().maxStatementBytes = 16 * 1024 * 1024;
  db.Stats().maxStatementRow = 3;
  EXPECT_EQ(zvtest::NoticesOf(db.Plan(), Level::kWarning), "");
  db.Stats().maxStatementBytes = 20 * 1024 * 1024 + 1;
  const std::string warnings = zvtest::NoticesOf(db.Plan(), Level::kWarning);
  EXPECT_NE(warnings.find("row 3 needs"), std::string::npos) << warnings;
  // One byte over 20 MiB rounds up to 21, yet the advice is 22M, so it leaves room beyond the row
  // itself.
  EXPECT_NE(warnings.find("--max-allowed-packet=22M"), std::string::npos) << warnings;
}

// No max_allowed_packet of either server takes more than 1 GiB: such a row
// stops the conversion instead of getting advice no client can follow.
TEST(SchemaPlannerTest, ARowBeyondTheLargestPacketIsAnError) {
  // The limit itself still passes: 1073741824 bytes get the packet advice, one byte more gets the
  // error.
  static const struct {
    int64_t bytes;
    bool error;
  } kRows[] = {
      {int64_t{1} << 30, false},
      {(int64_t{1} << 30) + 1, true},
      {int64_t{1907} << 20, true},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.bytes);
    PlanBuilder db;
    db.Table("t");
    db.Column("b", "BLOB");
    db.Stats().maxStatementBytes = row.bytes;
    db.Stats().maxStatementRow = 7;
    const DatabasePlan plan = db.Plan();
    const std::string errors = zvtest::NoticesOf(plan, Level::kError);
    const std::string warnings = zvtest::NoticesOf(plan, Level::kWarning);
    EXPECT_EQ(errors.find("row 7 needs") != std::string::npos, row.error) << errors;
    EXPECT_EQ(errors.find("cannot be loaded into MariaDB or MySQL") != std::string::npos, row.error)
        << errors;
    // The error replaces the advice: a row gets one or the other, not both.
    EXPECT_EQ(warnings.find("--max-allowed-packet") != std::string::npos, !row.error) << warnings;
  }
}

// A table's columns, indexes and notices, one a line.
std::string DescribeTable(const DatabasePlan& plan, const std::string& name) {
  std::string text;
  for (const TablePlan& table : plan.tables) {
    if (table.name != name) continue;
    for (const ColumnPlan& column : table.columns) {
      text +=
          column.name + " " + column.type.TypeText() + (column.nullable ? "" : " NOT NULL") + "\n";
    }
    for (const IndexPlan& index : table.indexes) {
      text += "index " + index.name + (index.unique ? " unique" : "") + "\n";
    }
  }
  // This table's notices are taken in the order the plan has them, so the text can be compared
  // between a plan of 600 tables and a plan of one.
  for (const Notice& notice : plan.notices) {
    if (notice.table == name) text += notice.column + ": " + notice.text + "\n";
  }
  return text;
}

// Many tables of several shapes, planned at once (on a few threads), plan as
// each alone does, each table's notices in their order; the source is asked
// whether texts fit on one thread at a time.
TEST(SchemaPlannerTest, ManyTablesArePlannedAsEachAlone) {
  const int kTables = 600;
  const auto define = [](PlanBuilder& db, int t) {
    const std::string n = std::to_string(t);
    db.Table("t" + n);
    db.Column("id", "INTEGER", {Int(1), Int(2)});
    db.PrimaryKey({"id"}, true);
    // Each shape leads the planner somewhere else: 0 has two names that meet without case, 1 a
    // text in an INT column under a unique key, 2 a NaN in a NOT NULL column, and the last an
    // indexed text that outgrows VARCHAR(3) once t has three digits, as € and 103 make four
    // characters.
    switch (t % 4) {
      case 0:
        db.Column("Name", "TEXT", {Text("x" + n)});
        db.Column("name", "TEXT", {Text("caf\xc3\xa9"), Null()});
        break;
      case 1:
        db.Column("q", "INT", {Int(t), Text("many " + n)});
        db.Index("by_q" + n, true, {"q"});
        break;
      case 2:
        db.Column("r", "REAL", {Real(std::nan("")), Real(2.5)}).notNull = true;
        break;
      default:
        db.Column("s", "VARCHAR(3)", {Text("\xe2\x82\xac" + n)});
        db.Index("by_s" + n, false, {"s"});
        break;
    }
  };
  std::atomic<int> inside{0};
  std::atomic<int> asked{0};
  std::atomic<bool> overlapped{false};
  PlanOptions options;
  options.charset = "latin1";
  // The answer is the same for each question, so the result cannot depend on which thread asks
  // first.
  options.textsFit = [&](const SqliteTable&, int, const std::string&) {
    // inside++ returns the count before this call, so anything above 0 means another thread is in
    // here at that moment. The counters are atomic because the calls may come from different
    // threads.
    if (inside++ > 0) overlapped = true;
    ++asked;
    --inside;
    return false;
  };
  PlanBuilder all;
  for (int t = 0; t < kTables; ++t) define(all, t);
  const DatabasePlan together = all.Plan(options);
  ASSERT_EQ(together.tables.size(), static_cast<size_t>(kTables));
  // Without a single call the check for overlap would pass while proving nothing.
  EXPECT_GT(asked.load(), 0);
  EXPECT_FALSE(overlapped.load());
  size_t notices = 0;
  for (int t = 0; t < kTables; ++t) {
    SCOPED_TRACE(t);
    PlanBuilder one;
    define(one, t);
    const DatabasePlan alone = one.Plan(options);
    const std::string name = "t" + std::to_string(t);
    EXPECT_EQ(DescribeTable(together, name), DescribeTable(alone, name));
    notices += alone.notices.size();
  }
  // DescribeTable picks notices by table name, so one filed under a name outside t0 to t599 would
  // escape it; the totals must agree as well.
  EXPECT_EQ(together.notices.size(), notices);
}

}  // namespace
}  // namespace zvdump

namespace zvdump {
namespace {

// A probe that answers `answer` and counts its calls.
struct FakeProbe {
  bool answer = false;
  int calls = 0;
  std::vector<KeyPart> lastParts;
};

PlanOptions WithProbe(FakeProbe& probe) {
  PlanOptions options;
  // The probe is captured by reference so that the test can read its count afterwards; it has to
  // outlive the options and any plan made with them.
  options.keyCollides = [&probe](const SqliteTable&, const std::vector<KeyPart>& parts) {
    ++probe.calls;
    probe.lastParts = parts;
    return probe.answer;
  };
  return options;
}

TEST(SchemaPlannerCollationTest, NoCaseAndRtrimBecomeTheSetsCollations) {
  // One call is expected where a collation coarser than the unpadded binary one is in view for the
  // key, as stored values might then meet. BINARY needs no question, and a text beyond ASCII
  // settles for the binary collation before one is asked. A collision found by the probe leads to
  // the binary collation too.
  static const struct {
    const char* label;
    const char* collation;  // of the column
    const char* indexCollation;
    std::vector<zvtest::StoredValue> values;
    bool collide;
    const char* modifiers;
    int probeCalls;
  } kRows[] = {
      {"NOCASE column",
       "NOCASE",
       "",
       {Text("Apple")},
       false,
       "COLLATE utf8mb4_general_nopad_ci",
       1},
      {"RTRIM column", "RTRIM", "", {Text("a")}, false, "COLLATE utf8mb4_bin", 1},
      {"NOCASE index on a binary column",
       "BINARY",
       "NOCASE",
       {Text("a")},
       false,
       "COLLATE utf8mb4_general_nopad_ci",
       1},
      {"stored keys that fold together",
       "NOCASE",
       "",
       {Text("a")},
       true,
       "COLLATE utf8mb4_nopad_bin",
       1},
      {"beyond ASCII in a key",
       "NOCASE",
       "",
       {Text("\xc3\xa9")},
       false,
       "COLLATE utf8mb4_nopad_bin",
       0},
      {"BINARY", "BINARY", "", {Text("a")}, false, "COLLATE utf8mb4_nopad_bin", 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    PlanBuilder db;
    db.Table("t");
    db.Column("name", "TEXT", row.values).collation = row.collation;
    db.Index("u", true, {"name"}).parts[0].collation = row.indexCollation;
    FakeProbe probe;
    probe.answer = row.collide;
    const DatabasePlan plan = db.Plan(WithProbe(probe));
    EXPECT_EQ(plan.tables[0].columns[0].modifiers, row.modifiers);
    EXPECT_EQ(probe.calls, row.probeCalls);
    // Uniqueness survives in each row, the colliding one included: the collation gives way, not
    // the key.
    EXPECT_TRUE(plan.tables[0].indexes[0].unique);
  }
  // Outside keys the collation needs no probe, whatever the texts.
  PlanBuilder db;
  db.Table("t");
  db.Column("name", "TEXT", {Text("\xc3\xa9")}).collation = "NOCASE";
  const DatabasePlan plan = db.Plan();
  EXPECT_EQ(plan.tables[0].columns[0].modifiers, "COLLATE utf8mb4_general_nopad_ci");
}

TEST(SchemaPlannerCollationTest, KeysThatWouldRefuseTheirOwnRowsBecomePlainIndexes) {
  PlanBuilder db;
  db.Table("t");
  // The number 1, the text 1 and the blob 1 are three distinct keys in SQLite because their
  // storage classes differ, but written to one MySQL column they could be equal.
  db.Column("v", "", {Int(1), Text("1"), zvtest::Blob("1")});
  db.Column("w", "", {Int(1), Int(2), Int(3)});
  db.Index("uv", true, {"v"});
  db.Index("uw", true, {"w"});  // one storage class: no probe
  FakeProbe probe;
  probe.answer = true;
  const DatabasePlan plan = db.Plan(WithProbe(probe));
  EXPECT_EQ(probe.calls, 1);
  ASSERT_EQ(plan.tables[0].indexes.size(), 2u);
  EXPECT_FALSE(plan.tables[0].indexes[0].unique);
  EXPECT_TRUE(plan.tables[0].indexes[1].unique);
  EXPECT_NE(zvtest::NoticesOf(plan, Level::kWarning)
                .find("key 'uv' holds values that MySQL would "
                      "take as equal"),
            std::string::npos);
  // Without a probe the key cannot be shown safe.
  EXPECT_FALSE(db.Plan().tables[0].indexes[0].unique);
  // Kept unique where the rows do not meet.
  probe.answer = false;
  EXPECT_TRUE(db.Plan(WithProbe(probe)).tables[0].indexes[0].unique);
}

TEST(SchemaPlannerCollationTest, InfinitiesInAPrimaryKeyMakeItUnique) {
  PlanBuilder db;
  db.Table("t");
  // Both infinities become NULL. A primary key takes none, while a unique key takes several, so
  // the two rows still load.
  db.Column("r", "REAL", {Real(1.5), Real(HUGE_VAL), Real(-HUGE_VAL)}).notNull = true;
  db.PrimaryKey({"r"});
  const DatabasePlan plan = db.Plan();
  EXPECT_FALSE(plan.tables[0].indexes[0].primary);
  EXPECT_TRUE(plan.tables[0].indexes[0].unique);
  EXPECT_TRUE(plan.tables[0].columns[0].nullable);
  EXPECT_FALSE(plan.HasErrors());
}

TEST(SchemaPlannerCollationTest, CountersPastTheLargestIdContinue) {
  static const struct {
    const char* label;
    std::optional<int64_t> sequence;
    std::vector<zvtest::StoredValue> ids;
    // 0 means that no start is set. A counter of 9 above a largest id of 4 gives 10, so the ids of
    // deleted rows are not handed out again; with both at 4 the server goes on with 5 by itself.
    // An empty table with a counter of 3 starts at 4.
    int64_t start;
  } kRows[] = {
      {"deleted ids", 9, {Int(1), Int(4)}, 10},
      {"counter at the largest id", 4, {Int(1), Int(4)}, 0},
      {"every row deleted", 3, {}, 4},
      {"no counter", std::nullopt, {Int(1)}, 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    PlanBuilder db;
    db.Table("t").sequence = row.sequence;
    db.Column("id", "INTEGER", row.ids);
    db.PrimaryKey({"id"}, true);
    EXPECT_EQ(db.Plan().tables[0].autoIncrementStart, row.start);
  }
}

}  // namespace
}  // namespace zvdump

namespace zvdump {
namespace {

// What planning a SQLite database gives, read off before its source closes.
struct PlannedSource {
  std::vector<std::string> modifiers;  // "table.column: modifiers" of every text column
  std::vector<Notice> notices;
};

// Plans every table `sql` makes, scanned and probed as a conversion does.
PlannedSource PlanSqlite(const std::string& sql, Target target, const std::string& charset) {
  zvtest::SqliteFixture db;
  EXPECT_TRUE(db.Execute(sql));
  db.Close();
  // The fixture is closed first, so the source opens a finished file. The source has to outlive
  // the planning: tables points into its schema, and the three probes below read rows through it.
  SqliteSource source(db.Path());
  std::vector<const SqliteTable*> tables;
  std::vector<TableStats> stats;
  for (const SqliteTable& table : source.Schema().tables) {
    // tables and stats are filled in step: the statistics at a position are those of the table at
    // the same position.
    tables.push_back(&table);
    stats.push_back(ScanTable(source, table, true));
  }
  PlanOptions options;
  options.target = target;
  options.charset = charset;
  // These three answer from the stored rows: whether key values would meet, whether a column's
  // texts fit a character set, and whether they hold control characters that a collation ignores.
  options.keyCollides = [&](const SqliteTable& table, const std::vector<KeyPart>& parts) {
    return KeyValuesCollide(source, table, parts);
  };
  options.textsFit = [&](const SqliteTable& table, int column, const std::string& set) {
    return TextsFitRepertoire(source, table, column, set);
  };
  options.textsHoldIgnorables = [&](const SqliteTable& table, int column) {
    return TextsHoldIgnorableControls(source, table, column);
  };
  const DatabasePlan plan = PlanDatabase(tables, stats, options);
  PlannedSource planned;
  for (const auto& table : plan.tables) {
    for (const auto& column : table.columns) {
      if (column.type.kind != MySqlKind::kText) continue;
      planned.modifiers.push_back(table.name + "." + column.name + ": " + column.modifiers);
    }
  }
  planned.notices = plan.notices;
  return planned;
}

// Joined into one string, a failed comparison prints as readable lines.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Each column compares as SQLite's collation does, on either server and in
// any set: the row names the collation every text column gets and the
// notices that must (and must not) say why.
TEST(SchemaPlannerCollationTest, EachColumnComparesAsSqliteDoesOnItsTarget) {
  // What differs is the collations a server offers. MariaDB has unpadded ones for utf8mb4 and
  // latin1; MySQL's for latin1 ignore trailing blanks, so there a key may move to utf8mb4. It does
  // so when stored values would meet: 'a' and 'a ' in t.b move, while 'a' and 'b ' in u.b stay.
  static const struct {
    const char* label;
    Target target;
    const char* charset;
    const char* sql;
    // Compared in full and in column order, unlike the notices, which are matched by a piece of
    // their text.
    std::vector<std::string> modifiers;
    std::vector<std::string> notices;  // "level table.column: a piece of the text"
    std::vector<std::string> absent;   // pieces no notice holds
  } kRows[] = {
      {"MariaDB: NO PAD collations of every set, controls weigh",
       Target::kMariaDb,
       "utf8mb4",
       "CREATE TABLE t (k TEXT COLLATE NOCASE UNIQUE, n TEXT COLLATE NOCASE, r TEXT COLLATE "
       "RTRIM UNIQUE, b TEXT UNIQUE);"
       "INSERT INTO t VALUES ('a', 'x' || char(1), 'a', 'a'), ('B', 'y', 'b', 'a ');",
       {"t.k: COLLATE utf8mb4_general_nopad_ci", "t.n: COLLATE utf8mb4_general_nopad_ci",
        "t.r: COLLATE utf8mb4_bin", "t.b: COLLATE utf8mb4_nopad_bin"},
       {},
       {"control characters", "trailing blanks", "given character set"}},
      {"MariaDB: latin1 has a binary collation without padding",
       Target::kMariaDb,
       "latin1",
       "CREATE TABLE t (b TEXT UNIQUE); INSERT INTO t VALUES ('a'), ('a ');",
       {"t.b: COLLATE latin1_nopad_bin"},
       {},
       {"trailing blanks", "given character set"}},
      {"MySQL: utf8mb4's 0900 collations, the padding binary one for RTRIM",
       Target::kMySql,
       "utf8mb4",
       "CREATE TABLE t (k TEXT COLLATE NOCASE UNIQUE, n TEXT COLLATE NOCASE, r TEXT COLLATE "
       "RTRIM UNIQUE, b TEXT UNIQUE);"
       "INSERT INTO t VALUES ('a', 'x' || char(9), 'a', 'a'), ('B ', 'caf\xc3\xa9', 'A', 'a ');",
       {"t.k: COLLATE utf8mb4_0900_as_ci", "t.n: COLLATE utf8mb4_0900_as_ci",
        "t.r: COLLATE utf8mb4_bin", "t.b: COLLATE utf8mb4_0900_bin"},
       {},
       {"control characters", "beyond ASCII", "trailing blanks", "kept binary"}},
      {"MySQL: NOCASE texts with controls its collation ignores stay binary, in keys or not",
       Target::kMySql,
       "utf8mb4",
       "CREATE TABLE t (k TEXT COLLATE NOCASE UNIQUE, n TEXT COLLATE NOCASE, z TEXT COLLATE "
       "NOCASE);"
       "INSERT INTO t VALUES ('a', 'x' || char(127), 'x' || char(0) || 'y'), ('a' || char(1), "
       "'y', 'z');",
       {"t.k: COLLATE utf8mb4_0900_bin", "t.n: COLLATE utf8mb4_0900_bin",
        "t.z: COLLATE utf8mb4_0900_bin"},
       {"warning t.k: holds control characters", "warning t.n: holds control characters",
        "warning t.z: holds control characters"},
       {}},
      {"MySQL: beyond ASCII matters in a key only",
       Target::kMySql,
       "utf8mb4",
       "CREATE TABLE t (k TEXT COLLATE NOCASE PRIMARY KEY, n TEXT COLLATE NOCASE);"
       "INSERT INTO t VALUES ('\xc3\xa9', '\xc3\x89');",
       {"t.k: COLLATE utf8mb4_0900_bin", "t.n: COLLATE utf8mb4_0900_as_ci"},
       {"warning t.k: in a key but holds characters beyond ASCII"},
       {"t.n: is COLLATE NOCASE"}},
      {"MySQL latin1: a binary key whose values differ in trailing blanks moves to utf8mb4",
       Target::kMySql,
       "latin1",
       "CREATE TABLE t (b TEXT PRIMARY KEY, o TEXT);"
       "INSERT INTO t VALUES ('a', 'x'), ('a ', 'y');"
       "CREATE TABLE u (b TEXT UNIQUE); INSERT INTO u VALUES ('a'), ('b ');",
       {"t.b: CHARACTER SET utf8mb4 COLLATE utf8mb4_0900_bin", "t.o: COLLATE latin1_bin",
        "u.b: COLLATE latin1_bin"},
       {"note t.b: given character set utf8mb4, whose utf8mb4_0900_bin keeps trailing blanks "
        "apart: the collations of latin1 ignore them, and would make stored values of the "
        "primary key equal",
        "note t: texts compare ignoring trailing blanks",
        "note u: texts compare ignoring trailing blanks"},
       {"u.b: given character set"}},
      {"MySQL latin1: NOCASE keys fold case and trailing blanks, and keep NOCASE in utf8mb4",
       Target::kMySql,
       "latin1",
       "CREATE TABLE t (k TEXT COLLATE NOCASE UNIQUE, c TEXT COLLATE NOCASE UNIQUE);"
       "INSERT INTO t VALUES ('b', 'b'), ('B ', 'c');",
       {"t.k: CHARACTER SET utf8mb4 COLLATE utf8mb4_0900_as_ci", "t.c: COLLATE latin1_swedish_ci"},
       {"note t.k: given character set utf8mb4, whose utf8mb4_0900_as_ci keeps"},
       {"t.c: given character set", "kept binary"}},
      {"MySQL latin1: NOCASE beyond ASCII in a key is binary, and pads no stored values together",
       Target::kMySql,
       "latin1",
       "CREATE TABLE t (k TEXT COLLATE NOCASE UNIQUE);"
       "INSERT INTO t VALUES ('\xc3\xa9'), ('\xc3\x89');",
       {"t.k: COLLATE latin1_bin"},
       {"warning t.k: in a key but holds characters beyond ASCII"},
       {"given character set"}},
      {"MySQL latin1: RTRIM pads as SQLite does; made binary, it moves to keep blanks apart",
       Target::kMySql,
       "latin1",
       "CREATE TABLE t (r TEXT COLLATE RTRIM, b TEXT UNIQUE);"
       "CREATE INDEX t_b ON t (b COLLATE RTRIM);"
       "INSERT INTO t VALUES ('a', 'a'), ('b', 'a ');",
       {"t.r: COLLATE latin1_bin", "t.b: CHARACTER SET utf8mb4 COLLATE utf8mb4_0900_bin"},
       {"warning t.b: kept binary", "note t.b: given character set utf8mb4"},
       {"t.r: "}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    const PlannedSource planned = PlanSqlite(row.sql, row.target, row.charset);
    EXPECT_EQ(Lines(planned.modifiers), Lines(row.modifiers));
    std::vector<std::string> said;
    for (const Notice& notice : planned.notices) {
      said.push_back(std::string(notice.level == Level::kWarning ? "warning " : "note ") +
                     notice.table + (notice.column.empty() ? "" : "." + notice.column) + ": " +
                     notice.text);
    }
    for (const std::string& expected : row.notices) {
      // The expected text is cut after its first colon and blank: 'warning t.k: holds control
      // characters' needs a line that starts with 'warning t.k: ' and has the rest anywhere in it.
      // The prefix fixes level, table and column, so 'note t: ' does not accept a notice about
      // t.b.
      const std::string where = expected.substr(0, expected.find(": ") + 2);
      const std::string piece = expected.substr(where.size());
      EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                              [&](const std::string& line) {
                                return line.starts_with(where) &&
                                       line.find(piece) != std::string::npos;
                              }))
          << expected << "\nin:\n"
          << Lines(said);
    }
    // Each piece is sought in the whole line, prefix included, so the piece 't.r: ' rules out any
    // notice on that column.
    for (const std::string& piece : row.absent) {
      for (const std::string& line : said) EXPECT_EQ(line.find(piece), std::string::npos) << line;
    }
  }
}

// The note on padded texts is one a table, and reads the same for every
// table, so the summary gives it one line.
TEST(SchemaPlannerCollationTest, PaddedTextsAreNotedOnceATable) {
  const PlannedSource planned = PlanSqlite(
      "CREATE TABLE t (a TEXT, b TEXT COLLATE NOCASE, c TEXT COLLATE RTRIM);"
      "CREATE TABLE u (a TEXT); CREATE TABLE v (r TEXT COLLATE RTRIM, n INTEGER);",
      Target::kMySql, "latin1");
  std::vector<std::string> noted;
  for (const Notice& notice : planned.notices) {
    if (notice.text.find("trailing blanks") == std::string::npos) continue;
    // The plan's first notice serves as the pattern, so this also requires that one to be about
    // trailing blanks, worded alike for t and u.
    EXPECT_EQ(notice.text, planned.notices.front().text);
    noted.push_back(notice.table + "." + notice.column);
  }
  // The column is empty in a notice about a whole table, hence the bare dot. t gets one line
  // although a and b both pad.
  EXPECT_EQ(Lines(noted), "t.\nu.\n");  // v's only text pads as SQLite's RTRIM does
}

// A unique key too long for the engine: MariaDB keeps it through a hash of
// LONGTEXT, MySQL has no such key and makes it a plain index.
TEST(SchemaPlannerCollationTest, LongUniqueKeysNeedAHashMySqlLacks) {
  for (const Target target : {Target::kMariaDb, Target::kMySql}) {
    SCOPED_TRACE(static_cast<int>(target));
    PlanBuilder db;
    db.Table("t");
    // 1000 characters exceed the 768 that fit a utf8mb4 key, so the column cannot become a VARCHAR
    // that is indexed whole.
    db.Column("v", "TEXT", {Text(std::string(1000, 'x')), Text(std::string(1000, 'y'))});
    db.Index("uv", true, {"v"});
    PlanOptions options;
    options.target = target;
    const DatabasePlan plan = db.Plan(options);
    const IndexPlan& index = plan.tables[0].indexes[0];
    EXPECT_EQ(plan.tables[0].columns[0].type.TypeText(), "LONGTEXT");
    EXPECT_EQ(index.unique, target == Target::kMariaDb);
    // MySQL indexes the first 768 characters. Such an index cannot stay unique: two values that
    // differ only after the 768th would be refused as equal.
    EXPECT_EQ(index.parts[0].subPart, target == Target::kMariaDb ? 0 : 768);
    EXPECT_EQ(zvtest::NoticesOf(plan, Level::kWarning).find("no unique key over longer values") !=
                  std::string::npos,
              target == Target::kMySql);
    EXPECT_FALSE(plan.HasErrors());
  }
}

}  // namespace
}  // namespace zvdump
