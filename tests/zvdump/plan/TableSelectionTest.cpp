/*
 * Checks which tables and views are picked from a SQLite schema and what is reported about the
 * rest. Shop() builds one small schema, which the tests hand to SelectTables with include and
 * exclude lists, or to UnconvertedObjects, and then compare the names and notices that come back.
 * Names() flattens a selection so that its order is compared along with its members.
 */
#include "zvdump/plan/TableSelection.h"

#include <gtest/gtest.h>

namespace zvdump {
namespace {

SqliteSchema Shop() {
  SqliteSchema schema;
  for (const char* name : {"customers", "orders", "order_lines"}) {
    SqliteTable table;
    table.name = name;
    schema.tables.push_back(table);
  }
  schema.views = {"totals"};
  schema.viewDefinitions.push_back(
      SqliteView{"totals", "CREATE VIEW totals AS SELECT 1", {"1"}, {}});
  schema.triggers = {{"stamp", "orders", ""}, {"audit", "customers", ""}};
  schema.virtualTables = {"notes"};
  return schema;
}

// Tables come first and views after them, so a selected view ends the expected list.
std::vector<std::string> Names(const TableSelection& selection) {
  std::vector<std::string> names;
  for (const auto* table : selection.tables) names.push_back(table->name);
  for (const auto* view : selection.views) names.push_back(view->name);
  return names;
}

TEST(TableSelectionTest, IncludeAndExcludeKeepTheSchemasOrder) {
  const SqliteSchema schema = Shop();
  // An empty include list takes everything, names match whatever their case (ORDER_LINES finds
  // order_lines), and exclude wins: orders in both lists leaves nothing, without a notice.
  static const struct {
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    std::vector<std::string> tables;
  } kRows[] = {
      {{}, {}, {"customers", "orders", "order_lines", "totals"}},
      {{"ORDER_LINES", "customers"}, {}, {"customers", "order_lines"}},
      {{}, {"orders"}, {"customers", "order_lines", "totals"}},
      {{"Totals"}, {}, {"totals"}},
      {{}, {"totals"}, {"customers", "orders", "order_lines"}},
      {{"orders"}, {"orders"}, {}},
  };
  for (const auto& row : kRows) {
    const TableSelection selection = SelectTables(schema, row.include, row.exclude);
    EXPECT_EQ(Names(selection), row.tables);
    EXPECT_TRUE(selection.notices.empty());
  }
}

TEST(TableSelectionTest, UnknownNamesAreErrors) {
  // The schema is a temporary that ends with this statement, and the selection lists tables by
  // pointer, so only the notices are read afterwards.
  const TableSelection selection = SelectTables(Shop(), {"orders", "ghost"}, {"phantom"});
  ASSERT_EQ(selection.notices.size(), 2u);
  EXPECT_EQ(selection.notices[0].level, Notice::Level::kError);
  EXPECT_EQ(selection.notices[0].table, "ghost");
  EXPECT_NE(selection.notices[0].text.find("--tables"), std::string::npos);
  EXPECT_EQ(selection.notices[1].table, "phantom");
  EXPECT_NE(selection.notices[1].text.find("--exclude"), std::string::npos);
}

// Views and triggers are converted (or refused with their reason) elsewhere.
TEST(TableSelectionTest, VirtualTablesAreReportedWhenEveryTableIsConverted) {
  const SqliteSchema schema = Shop();
  const std::vector<Notice> notices = UnconvertedObjects(schema, true);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].table, "notes");
  EXPECT_EQ(notices[0].object, Notice::Object::kVirtualTable);
  EXPECT_EQ(notices[0].text, "is a virtual table, which is not converted yet");
  EXPECT_TRUE(UnconvertedObjects(schema, false).empty());
}

}  // namespace
}  // namespace zvdump
