/*
 * Tests how SQLite CHECK constraints become MySQL or MariaDB ones. A PlanBuilder describes the
 * tables, and its Plan turns them into a DatabasePlan; PlanCheckConstraints then fills the tables'
 * `checks` with translated expressions, or adds a notice that says why one was left out. The tests
 * read both results from that plan. Columns and keys go to the table named last, so the order of
 * the builder calls matters.
 */
#include "zvdump/plan/CheckPlanner.h"

#include <gtest/gtest.h>

#include "support/PlanBuilder.h"

namespace zvdump {
namespace {

using zvtest::Int;
using zvtest::PlanBuilder;
using zvtest::Text;

TEST(CheckPlannerTest, TranslatesWhatMySqlCanEnforceAndNamesTheRest) {
  static const struct {
    const char* label;
    const char* expression;
    const char* mysql;  // null: not converted
    const char* why;    // part of the notice when not converted
  } kRows[] = {
      {"comparison", "qty >= 0", "(`qty` >= 0)", nullptr},
      {"length and BETWEEN", "length(name) BETWEEN 1 AND 20",
       "((CHAR_LENGTH(`name`) >= 1) AND (CHAR_LENGTH(`name`) <= 20))", nullptr},
      {"IS NULL and NOT", "NOT (qty IS NULL)", "NOT((`qty` IS NULL))", nullptr},
      {"no MySQL equal", "typeof(qty) = 'integer'", nullptr, "typeof()"},
      {"the AUTO_INCREMENT column", "id > 0", nullptr, "AUTO_INCREMENT column 'id'"},
      {"changes from call to call", "qty < random()", nullptr, ""},
      {"not an expression", "qty >", nullptr, "line 1"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    PlanBuilder db;
    db.Table("stock").checks.push_back({"", row.expression});
    db.Column("id", "INTEGER", {Int(1)});
    // `true` makes `id` the AUTO_INCREMENT column, which the `id > 0` row needs: MySQL takes no
    // CHECK on such a column.
    db.PrimaryKey({"id"}, true);
    db.Column("qty", "INTEGER", {Int(5)});
    db.Column("name", "TEXT", {Text("bolt")});
    DatabasePlan plan = db.Plan();
    // Plan may have left notices of its own; with those gone, the counts below cover the check
    // planner alone.
    plan.notices.clear();
    PlanCheckConstraints(plan, CheckOptions());
    const TablePlan& table = plan.tables[0];
    if (row.mysql) {
      ASSERT_EQ(table.checks.size(), 1u);
      EXPECT_EQ(table.checks[0].expression, row.mysql);
      EXPECT_EQ(table.checks[0].name, "chk_stock_1");
      EXPECT_TRUE(plan.notices.empty());
    } else {
      EXPECT_TRUE(table.checks.empty());
      ASSERT_EQ(plan.notices.size(), 1u);
      EXPECT_EQ(plan.notices[0].text.find(std::string("CHECK (") + row.expression + ")"), 0u)
          << plan.notices[0].text;
      // `why` is empty for the random() row, and an empty text is always found, so that row only
      // asks for a notice.
      EXPECT_NE(plan.notices[0].text.find(row.why), std::string::npos) << plan.notices[0].text;
    }
  }
}

TEST(CheckPlannerTest, NamesAreKeptUniqueAndRowsThatBreakAConstraintKeepItOut) {
  PlanBuilder db;
  db.Table("p");
  db.Column("id", "INTEGER", {Int(1)});
  db.PrimaryKey({"id"}, true);
  SqliteTable& child = db.Table("Child");
  // The first name collides with the foreign key's, the second holds a quote, and the third is
  // empty, so that one has to be made up.
  child.checks = {{"fk_c", "a > 0"}, {"it's", "a < 9"}, {"", "a <> 5"}};
  db.Column("a", "INTEGER", {Int(1)});
  db.ForeignKey({"a"}, "p", {"id"}).name = "fk_c";
  DatabasePlan plan = db.Plan();
  CheckOptions options;
  options.lowerCase = true;
  PlanCheckConstraints(plan, options);
  const auto& checks = plan.tables[1].checks;
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].name, "fk_c_2");  // the foreign key has fk_c
  EXPECT_EQ(checks[1].name, "it's");    // quoted by the script, as MySQL takes it
  // The 3 is the check's place in the table, not a count of unnamed checks, which would give 1.
  EXPECT_EQ(checks[2].name, "chk_Child_3");
  EXPECT_EQ(checks[0].expression, "(`a` > 0)");

  // A fresh plan, since the first call has already filled `checks`. The stub below reports rows
  // that break the constraints, and then all three checks are kept out together, with a warning on
  // the table.
  plan = db.Plan();
  options.rowsPass = [](const SqliteTable&) { return false; };
  PlanCheckConstraints(plan, options);
  EXPECT_TRUE(plan.tables[1].checks.empty());
  EXPECT_NE(zvtest::NoticesOf(plan, Notice::Level::kWarning, "Child")
                .find("rows of the table break the table's CHECK constraints"),
            std::string::npos);
}

// What a CHECK may read, and how its texts are written, by the target: no
// column that a foreign key's action writes (neither server takes the table
// then), texts in the target's binary collation, and a column whose binary
// collation ignores trailing blanks (MySQL's latin1_bin) read through that
// collation.
TEST(CheckPlannerTest, WritesWhatEachTargetTakesInACheck) {
  // ON DELETE CASCADE removes the row and writes no column, so `pid > 0` stays. SET NULL, SET
  // DEFAULT and ON UPDATE CASCADE write `pid` and keep out a check that reads it, even one that
  // reads `tag` as well; a check on `tag` alone is not touched by them.
  static const struct {
    const char* label;
    Target target;
    const char* charset;
    const char* onUpdate;
    const char* onDelete;
    const char* expression;
    const char* mysql;  // null: not converted
    const char* why;    // part of the notice when not converted
  } kRows[] = {
      {"deleting rows", Target::kMariaDb, "utf8mb4", "RESTRICT", "CASCADE", "pid > 0",
       "(`pid` > 0)", nullptr},
      {"setting NULL", Target::kMariaDb, "utf8mb4", "NO ACTION", "SET NULL", "pid > 0", nullptr,
       "it uses the column 'pid', which the foreign key 'fk_kid_1' changes by its referential "
       "action"},
      {"updating in cascade", Target::kMySql, "utf8mb4", "CASCADE", "NO ACTION",
       "tag <> '' AND pid > 0", nullptr, "the column 'pid'"},
      {"setting a default", Target::kMySql, "utf8mb4", "SET DEFAULT", "NO ACTION", "pid > 0",
       nullptr, "the column 'pid'"},
      {"another column", Target::kMySql, "utf8mb4", "CASCADE", "SET NULL", "tag <> 'x'",
       "(`tag` <> CONVERT('x' USING utf8mb4) COLLATE utf8mb4_0900_bin)", nullptr},
      {"MariaDB's collation", Target::kMariaDb, "latin1", "NO ACTION", "NO ACTION", "tag <> 'x'",
       "(`tag` <> CONVERT('x' USING utf8mb4) COLLATE utf8mb4_nopad_bin)", nullptr},
      {"a padding collation", Target::kMySql, "latin1", "NO ACTION", "NO ACTION",
       "tag < upper(tag)",
       "(CONVERT(`tag` USING utf8mb4) COLLATE utf8mb4_0900_bin < UPPER(CONVERT(`tag` USING "
       "utf8mb4) "
       "COLLATE utf8mb4_0900_bin))",
       nullptr},
      {"a formatted date", Target::kMySql, "utf8mb4", "NO ACTION", "NO ACTION",
       "strftime('%Y', born) >= '2000'",
       "(CONVERT(DATE_FORMAT(`born`,CONVERT('%Y' USING utf8mb4) COLLATE utf8mb4_0900_bin) USING "
       "utf8mb4) COLLATE utf8mb4_0900_bin >= CONVERT('2000' USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin)",
       nullptr},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    PlanBuilder db;
    db.Table("p");
    db.Column("id", "INTEGER", {Int(1)});
    db.PrimaryKey({"id"}, true);
    db.Table("kid").checks.push_back({"", row.expression});
    db.Column("id", "INTEGER", {Int(1)});
    db.PrimaryKey({"id"});
    db.Column("pid", "INTEGER", {Int(1)});
    db.Column("tag", "TEXT", {Text("bolt")});
    db.Column("born", "DATE", {Text("2001-02-03")});
    // The actions are set through the returned reference and have to be there before Plan reads
    // the tables.
    zvdump::SqliteForeignKey& key = db.ForeignKey({"pid"}, "p", {"id"});
    key.onUpdate = row.onUpdate;
    key.onDelete = row.onDelete;
    PlanOptions options;
    options.target = row.target;
    // Decides how `tag` is read: in the latin1 row for MySQL the column is converted to utf8mb4
    // before it is compared, in the utf8mb4 rows it is used as it is.
    options.charset = row.charset;
    DatabasePlan plan = db.Plan(options);
    plan.notices.clear();
    PlanCheckConstraints(plan, CheckOptions());
    const TablePlan& table = plan.tables[1];
    if (row.mysql) {
      ASSERT_EQ(table.checks.size(), 1u) << zvtest::NoticesOf(plan, Notice::Level::kWarning);
      EXPECT_EQ(table.checks[0].expression, row.mysql);
    } else {
      EXPECT_TRUE(table.checks.empty());
      ASSERT_EQ(plan.notices.size(), 1u);
      EXPECT_NE(plan.notices[0].text.find(row.why), std::string::npos) << plan.notices[0].text;
    }
  }
}

}  // namespace
}  // namespace zvdump
