// The descriptions of a plan of many tables, made on several threads, are
// those each table's plan makes alone, with the foreign keys between them.
#include "zvdump/plan/PlanDescriptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "core/ZVForeignKeyInfo.h"
#include "core/ZVIndexInfo.h"
#include "platform/ZVString.h"
#include "support/PlanBuilder.h"
#include "zvdump/app/Summary.h"

namespace zvdump {
namespace {

using zvtest::Int;
using zvtest::Text;

// The columns and indexes of a description, one a line.
std::string Describe(const CZVTableInfo& table) {
  std::string text = zv::Utf16ToUtf8(table.GetName()) + "\n";
  for (const auto& field : table.Fields) {
    const auto& column = static_cast<const CZVMySQLDumpFieldInfo&>(*field);
    text += zv::Utf16ToUtf8(column.GetName() + u" " + column.GetSQLTypeString()) + "\n";
  }
  for (const auto& index : table.Indexes) {
    text += "index " + zv::Utf16ToUtf8(index->GetName()) + " of " +
            std::to_string(index->FieldList.size()) + "\n";
  }
  return text;
}

TEST(PlanDescriptionsTest, ManyTablesAreDescribedAsEachAlone) {
  zvtest::PlanBuilder db;
  const int kTables = 600;
  for (int t = 0; t < kTables; ++t) {
    const std::string n = std::to_string(t);
    db.Table("t" + n);
    db.Column("id", "INTEGER", {Int(1), Int(2)});
    db.PrimaryKey({"id"}, true);
    db.Column("name" + n, t % 2 ? "VARCHAR(20)" : "TEXT", {Text("x" + n)});
    db.Index("by_name" + n, t % 3 == 0, {"name" + n});
    if (t > 0) {
      db.Column("up", "INTEGER", {Int(1)});
      db.ForeignKey({"up"}, "t" + std::to_string(t - 1), {"id"});
    }
  }
  const DatabasePlan plan = db.Plan();
  ASSERT_FALSE(plan.HasErrors());
  const auto all = BuildDescriptions(plan, DescriptionOptions{});
  ASSERT_EQ(all->Tables.size(), plan.tables.size());
  for (size_t t = 0; t < plan.tables.size(); ++t) {
    SCOPED_TRACE(t);
    DatabasePlan alone;
    alone.charset = plan.charset;
    alone.engine = plan.engine;
    alone.tables.push_back(plan.tables[t]);
    const auto one = BuildDescriptions(alone, DescriptionOptions{});
    const CZVTableInfo& table = *all->Tables[t];
    EXPECT_EQ(Describe(table), Describe(*one->Tables[0]));
    EXPECT_EQ(table.GetDatabaseInfo(), all.get());
    ASSERT_EQ(table.ForeignKeys.size(), t > 0 ? 1u : 0u);
    if (t > 0) {
      EXPECT_EQ(table.ForeignKeys[0]->GetForeignTableName(), all->Tables[t - 1]->GetName());
      EXPECT_EQ(table.ForeignKeys[0]->GetForeignTableID(), all->Tables[t - 1]->GetID());
    }
  }
}

// Faults planted in some tables of many: a table, column or index name with
// a character the driver refuses. The checks of all of them at
// once tell what the checks of each table alone tell, in table order.
TEST(PlanDescriptionsTest, ManyTablesAreCheckedAsEachAlone) {
  zvtest::PlanBuilder db;
  const int kTables = 600;
  for (int t = 0; t < kTables; ++t) {
    const std::string n = std::to_string(t);
    db.Table("t" + n);
    db.Column("id", "INTEGER", {Int(1), Int(2)});
    db.PrimaryKey({"id"}, true);
    db.Column("name", "TEXT", {Text("x" + n)});
    db.Index("by_name" + n, t % 3 == 0, {"name"});
  }
  const DatabasePlan plan = db.Plan();
  ASSERT_FALSE(plan.HasErrors());
  DescriptionOptions options;
  options.forbiddenChars = u"|'\"\\:/*<>";
  const auto plant = [](CZVTableInfo& table, size_t t) {
    if (t % 7 == 3) table.SetName(table.GetName() + u"|");
    if (t % 5 == 1) table.Fields[1]->SetName(u"na:me");
    if (t % 11 == 2) table.Indexes.back()->SetName(u"by*" + table.GetName());
  };
  const auto all = BuildDescriptions(plan, options);
  for (size_t t = 0; t < all->Tables.size(); ++t) plant(*all->Tables[t], t);
  std::vector<std::string> expected;
  for (size_t t = 0; t < plan.tables.size(); ++t) {
    DatabasePlan alone;
    alone.charset = plan.charset;
    alone.engine = plan.engine;
    alone.tables.push_back(plan.tables[t]);
    const auto one = BuildDescriptions(alone, options);
    plant(*one->Tables[0], t);
    for (const Notice& notice : CheckDescriptions(*one)) expected.push_back(NoticeLine(notice));
  }
  std::vector<std::string> lines;
  for (const Notice& notice : CheckDescriptions(*all)) lines.push_back(NoticeLine(notice));
  // Every kind of fault is told somewhere.
  EXPECT_GE(expected.size(), static_cast<size_t>(kTables / 7 + kTables / 5 + kTables / 11));
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace zvdump
