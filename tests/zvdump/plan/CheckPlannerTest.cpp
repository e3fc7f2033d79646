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
    db.PrimaryKey({"id"}, true);
    db.Column("qty", "INTEGER", {Int(5)});
    db.Column("name", "TEXT", {Text("bolt")});
    DatabasePlan plan = db.Plan();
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
  EXPECT_EQ(checks[2].name, "chk_Child_3");
  EXPECT_EQ(checks[0].expression, "(`a` > 0)");

  plan = db.Plan();
  options.rowsPass = [](const SqliteTable&) { return false; };
  PlanCheckConstraints(plan, options);
  EXPECT_TRUE(plan.tables[1].checks.empty());
  EXPECT_NE(zvtest::NoticesOf(plan, Notice::Level::kWarning, "Child")
                .find("rows of the table break the table's CHECK constraints"),
            std::string::npos);
}

}  // namespace
}  // namespace zvdump
