/*
 * Checks how SQLite triggers become MySQL ones: a trigger is either rewritten in full and attached
 * to its table's plan, or refused with one warning that names the reason. The fixture plans two
 * small tables from stored values, then PlanTriggers adds to that plan, writing statements into
 * the table's triggers and refusals into the plan's notices. The plan has to exist first, because
 * the rewriting depends on the planned names, column types and stored values.
 */
#include "zvdump/plan/TriggerPlanner.h"

#include <gtest/gtest.h>

#include "support/PlanBuilder.h"

namespace zvdump {
namespace {

using zvtest::Int;
using zvtest::PlanBuilder;
using zvtest::Text;

// Two tables: items (id, qty, big) and log (id, item, what), planned.
class TriggerPlannerTest : public testing::Test {
 protected:
  // Order matters: items becomes tables[0] and Log tables[1], the indexes the tests use. Log is
  // capitalised while the triggers write log, so the expected statements show that the plan's
  // spelling is the one written. The value in big is the smallest 64-bit integer, which the
  // overflow rows need; qty holds 3, so arithmetic on it stays in range.
  void SetUp() override {
    m_db.Table("items");
    m_db.Column("id", "INTEGER", {Int(1)});
    m_db.PrimaryKey({"id"}, true);
    m_db.Column("qty", "INTEGER", {Int(3)});
    m_db.Column("big", "INTEGER", {Int(INT64_MIN)});
    m_db.Table("Log");
    m_db.Column("id", "INTEGER", {Int(1)});
    m_db.PrimaryKey({"id"}, true);
    m_db.Column("item", "INTEGER", {Int(1)});
    m_db.Column("what", "TEXT", {Text("a")});
  }

  // The plan after PlanTriggers with one trigger on items.
  DatabasePlan Plan(const std::string& sql, const TriggerOptions& options = {}) {
    DatabasePlan plan = m_db.Plan();
    // Planning the tables may leave notices of its own; clearing them means that whatever a test
    // finds afterwards came from PlanTriggers.
    plan.notices.clear();
    PlanTriggers(plan, {{"t1", "items", sql}}, options);
    return plan;
  }

  PlanBuilder m_db;
};

TEST_F(TriggerPlannerTest, WritesTheBodyFromItsParsedStatements) {
  // Statements are rebuilt, not copied. An INSERT without a column list gets the planned columns
  // spelled out (id, item, what), a WHEN wraps the whole body in one IF, and RAISE(ABORT) becomes
  // a SIGNAL, inside an IF only when its SELECT has a WHERE. With qty 3, 10 DIV 3 gives 3 as
  // SQLite's integer division does; with qty 0 the divisor is NULL and so is the result.
  static const struct {
    const char* label;
    const char* sql;
    const char* mysql;
  } kRows[] = {
      {"insert with NEW",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN INSERT INTO log (item) VALUES (NEW.id); END",
       "CREATE TRIGGER `t1` AFTER INSERT ON `items` FOR EACH ROW BEGIN INSERT INTO `Log` "
       "(`item`) VALUES (NEW.`id`); END"},
      // SQLite divides by zero into NULL, MySQL's strict mode of the
      // trigger fails: a divisor that may be zero is NULL instead.
      {"a divisor that may be zero",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN INSERT INTO log (item) VALUES "
       "(10 / NEW.qty); END",
       "CREATE TRIGGER `t1` AFTER INSERT ON `items` FOR EACH ROW BEGIN INSERT INTO `Log` (`item`) "
       "VALUES (((10 DIV NULLIF(NEW.`qty`,0)) + 0)); END"},
      {"WHEN, update and delete",
       "CREATE TRIGGER IF NOT EXISTS main.t1 BEFORE UPDATE ON \"items\" FOR EACH ROW "
       "WHEN NEW.qty > OLD.qty BEGIN UPDATE log SET item = NEW.qty WHERE id = OLD.id;\n"
       "DELETE FROM log WHERE item = 0; END;",
       "CREATE TRIGGER `t1` BEFORE UPDATE ON `items` FOR EACH ROW BEGIN IF (NEW.`qty` > "
       "OLD.`qty`) THEN UPDATE `Log` SET `item` = NEW.`qty` WHERE (`id` = OLD.`id`); DELETE FROM "
       "`Log` WHERE (`item` = 0); END IF; END"},
      {"RAISE(ABORT) where a condition holds",
       "CREATE TRIGGER t1 BEFORE INSERT ON items BEGIN SELECT RAISE(ABORT, 'it''s negative') "
       "WHERE NEW.qty < 0; SELECT RAISE(ABORT, 'always'); END",
       "CREATE TRIGGER `t1` BEFORE INSERT ON `items` FOR EACH ROW BEGIN IF (NEW.`qty` < 0) THEN "
       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'it\\'s negative'; END IF; SIGNAL SQLSTATE "
       "'45000' SET MESSAGE_TEXT = 'always'; END"},
      {"every column, CASE ... END inside",
       "CREATE TRIGGER t1 AFTER DELETE ON items BEGIN INSERT INTO log VALUES (OLD.id, "
       "CASE WHEN OLD.qty > 0 THEN 1 ELSE 0 END, 'x'); END",
       "CREATE TRIGGER `t1` AFTER DELETE ON `items` FOR EACH ROW BEGIN INSERT INTO `Log` (`id`, "
       "`item`, `what`) VALUES (OLD.`id`, IF((OLD.`qty` > 0),1,0), "
       "CONVERT('x' USING utf8mb4) COLLATE utf8mb4_nopad_bin); END"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    const DatabasePlan plan = Plan(row.sql);
    // An assertion, since the next line reads the first trigger and would be out of range if the
    // trigger had been refused; the warnings are printed to say why.
    ASSERT_EQ(plan.tables[0].triggers.size(), 1u)
        << zvtest::NoticesOf(plan, Notice::Level::kWarning);
    EXPECT_EQ(plan.tables[0].triggers[0].statement, row.mysql);
    // A trigger that is converted leaves no notice behind, so notices mean refusals here.
    EXPECT_TRUE(plan.notices.empty());
  }
}

// For MySQL the texts are in its binary utf8mb4 collation, and a column
// whose binary collation ignores trailing blanks (latin1_bin) is read
// through that collation.
TEST_F(TriggerPlannerTest, WritesTheTargetsCollations) {
  // The fixture's helper plans with default options, so this test builds its plan itself. Both
  // sides of the text comparison are converted to utf8mb4 and compared under utf8mb4_0900_bin,
  // where 'a' and 'a ' differ as they do in SQLite. The integer comparison beside it needs no
  // collation and stays bare.
  PlanOptions options;
  options.target = Target::kMySql;
  options.charset = "latin1";
  DatabasePlan plan = m_db.Plan(options);
  plan.notices.clear();
  PlanTriggers(plan,
               {{"t1", "items",
                 "CREATE TRIGGER t1 AFTER DELETE ON items BEGIN DELETE FROM log WHERE what = 'a' "
                 "AND item = OLD.id; END"}},
               {});
  ASSERT_EQ(plan.tables[0].triggers.size(), 1u) << zvtest::NoticesOf(plan, Notice::Level::kWarning);
  EXPECT_EQ(plan.tables[0].triggers[0].statement,
            "CREATE TRIGGER `t1` AFTER DELETE ON `items` FOR EACH ROW BEGIN DELETE FROM `Log` "
            "WHERE ((CONVERT(`what` USING utf8mb4) COLLATE utf8mb4_0900_bin = CONVERT('a' USING "
            "utf8mb4) COLLATE utf8mb4_0900_bin) AND (`item` = OLD.`id`)); END");
}

TEST_F(TriggerPlannerTest, RefusesWhatMySqlWouldDoOtherwiseByName) {
  // The third field is only a part of the notice's text, enough to tell one reason from another.
  // Several rows depend on the fixture's values: big is -2^63, so -NEW.big would be 2^63, one past
  // the largest 64-bit integer, and NEW.big * 2 would be -2^64. Others depend on the planned
  // types: 2.5 into the BIGINT column item would be rounded, where SQLite keeps the real.
  static const struct {
    const char* label;
    const char* sql;
    const char* why;
  } kRows[] = {
      {"its own table",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN UPDATE items SET qty = 0; END",
       "changes its own table"},
      {"UPDATE OF", "CREATE TRIGGER t1 AFTER UPDATE OF qty ON items BEGIN DELETE FROM log; END",
       "UPDATE OF"},
      {"INSTEAD OF", "CREATE TRIGGER t1 INSTEAD OF DELETE ON items BEGIN DELETE FROM log; END",
       "INSTEAD OF"},
      {"RAISE(FAIL)", "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN SELECT RAISE(FAIL, 'no'); END",
       "RAISE(FAIL) has no MySQL equal"},
      {"a sub-select",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN SELECT RAISE(ABORT, 'no') "
       "WHERE (SELECT 1 FROM log) = 1; END",
       "line 1, column"},
      {"another SELECT", "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN SELECT 1; END",
       "a SELECT statement"},
      {"OLD in an insert",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN DELETE FROM log WHERE "
       "id = OLD.id; END",
       "OLD is not there"},
      {"a table not converted",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN DELETE FROM ghost; END", "'ghost'"},
      {"a text condition",
       "CREATE TRIGGER t1 AFTER INSERT ON items WHEN 'x' BEGIN DELETE FROM "
       "log; END",
       "WHEN condition"},
      {"no MySQL equal",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN DELETE FROM log WHERE typeof(id) = 'x'; END",
       "typeof()"},
      {"a real into an integer column",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN INSERT INTO log (item) VALUES "
       "(NEW.qty * 1.5); END",
       "into 'item', a BIGINT column, which rounds what SQLite keeps as a real"},
      {"a real set into an integer column",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN UPDATE log SET item = 2.5 WHERE id = NEW.id; "
       "END",
       "it writes real into 'item'"},
      {"a text into an integer column",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN INSERT INTO log (item) VALUES ('x'); END",
       "it writes text into 'item', a BIGINT column, which keeps it otherwise"},
      {"a real into a text column",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN INSERT INTO log (what) VALUES "
       "(NEW.qty / 2.0); END",
       "it writes real into 'what'"},
      {"the negation of a stored -2^63",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN INSERT INTO log (item) VALUES (-NEW.big); "
       "END",
       "-2^63"},
      {"a product past 64 bits on the stored values",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN INSERT INTO log (item) VALUES "
       "(NEW.big * 2); END",
       "past 64 bits"},
      {"values for columns",
       "CREATE TRIGGER t1 AFTER INSERT ON items BEGIN INSERT INTO log "
       "(item) VALUES (1, 2); END",
       "2 values for 1 columns"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    const DatabasePlan plan = Plan(row.sql);
    // A refusal is complete: no half-written trigger stays in the plan, and one notice carries the
    // trigger's own name in its table field, not the name of the table it belongs to.
    EXPECT_TRUE(plan.tables[0].triggers.empty());
    ASSERT_EQ(plan.notices.size(), 1u);
    EXPECT_EQ(plan.notices[0].object, Notice::Object::kTrigger);
    EXPECT_EQ(plan.notices[0].table, "t1");
    EXPECT_NE(plan.notices[0].text.find(row.why), std::string::npos) << plan.notices[0].text;
  }
}

TEST_F(TriggerPlannerTest, NamesFollowTheOptions) {
  // With lowerCase set, the table planned as Log is written as log, unlike in the tests above that
  // keep the plan's spelling.
  TriggerOptions lower;
  lower.lowerCase = true;
  const DatabasePlan plan =
      Plan("CREATE TRIGGER t1 AFTER INSERT ON items BEGIN DELETE FROM log; END", lower);
  ASSERT_EQ(plan.tables[0].triggers.size(), 1u);
  EXPECT_EQ(
      plan.tables[0].triggers[0].statement,
      "CREATE TRIGGER `t1` AFTER INSERT ON `items` FOR EACH ROW BEGIN DELETE FROM `log`; END");
  // Triggers of tables outside the plan are not this plan's.
  DatabasePlan other = m_db.Plan();
  // Cleared again, so an empty list shows that a trigger on an unplanned table is passed over
  // silently, not refused.
  other.notices.clear();
  PlanTriggers(other,
               {{"t2", "elsewhere", "CREATE TRIGGER t2 AFTER INSERT ON elsewhere BEGIN END"}}, {});
  EXPECT_TRUE(other.notices.empty());
}

// A trigger on a view that is converted is reported, not lost without a word;
// one on a view left out stays as quiet as one on a table left out.
TEST_F(TriggerPlannerTest, TriggersOnConvertedViewsAreReported) {
  // The first trigger names its view as Shown while the options list shown, so views are matched
  // without regard to case.
  const std::vector<SqliteTrigger> triggers = {
      {"tv", "Shown", "CREATE TRIGGER tv INSTEAD OF INSERT ON shown BEGIN DELETE FROM log; END"},
      {"th", "hidden", "CREATE TRIGGER th INSTEAD OF INSERT ON hidden BEGIN DELETE FROM log; END"}};
  TriggerOptions options;
  // Converted views are not among the plan's tables, so the caller names them here; without this
  // entry tv would be as silent as th.
  options.views = {"shown"};
  DatabasePlan plan = m_db.Plan();
  plan.notices.clear();
  PlanTriggers(plan, triggers, options);
  // Two triggers go in and one notice comes out: tv is reported and th, whose view is not listed,
  // is not.
  ASSERT_EQ(plan.notices.size(), 1u);
  EXPECT_EQ(plan.notices[0].object, Notice::Object::kTrigger);
  EXPECT_EQ(plan.notices[0].level, Notice::Level::kWarning);
  EXPECT_EQ(plan.notices[0].table, "tv");
  EXPECT_NE(plan.notices[0].text.find("INSTEAD OF"), std::string::npos) << plan.notices[0].text;
  // Both bodies delete from log, yet neither trigger may end up on that table or on items.
  EXPECT_TRUE(plan.tables[0].triggers.empty());
  EXPECT_TRUE(plan.tables[1].triggers.empty());
}

}  // namespace
}  // namespace zvdump
