// Rows made ahead reach the row writer as the copier writes them.
#include "zvdump/write/RowCopier.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "core/ZVTableInfo.h"
#include "support/PlanBuilder.h"
#include "writers/ZVWriterFixture.h"
#include "zvdump/plan/PlanDescriptions.h"
#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

using zvtest::Int;

class RowCopierTest : public zvtest::WriterFixture {};

// A row the library refused where its text was made ends the copy at the
// writer, with its number in the table, once the rows before it are written.
TEST_F(RowCopierTest, ARefusedRowEndsTheCopyWithItsNumber) {
  zvtest::PlanBuilder db;
  db.Table("t");
  db.Column("id", "INTEGER", {Int(1), Int(2), Int(3)});
  const DatabasePlan plan = db.Plan();
  ASSERT_FALSE(plan.HasErrors());
  const auto descriptions = BuildDescriptions(plan, DescriptionOptions{});
  Open(1, 0);
  m_tableSet.AddTableEx(descriptions->Tables[0].get(), 1);
  CZVMySQLDumpTable table;
  table.Create(&m_tableSet, u"t");
  CZVMySQLDumpRecordset rows;
  rows.Create(&table, 0);
  Written();

  std::vector<RowCopier::Batch> made(2);
  made[0].text = "(1)(2)";
  made[0].rowEnds = {3, 6};
  made[1].text = "(3)";
  made[1].rowEnds = {3};
  made[1].refusal = "no room";
  const ScriptPage page;
  RowCopier copier(plan.tables[0], page);
  Progress progress(stderr, false);
  try {
    copier.Copy(made, rows, progress);
    ADD_FAILURE() << "the refused row passed";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "table 't', row 4: no room");
  }
  EXPECT_EQ(copier.Rows(), 3);
  const std::string insert = "INSERT INTO `t` (`id`) VALUES ";
  EXPECT_EQ(Written(), insert + "(1);\n" + insert + "(2);\n" + insert + "(3);\n");
}

}  // namespace
}  // namespace zvdump
