// One table's rows as the script and a dump directory's chunk write them:
// the banner, the host's statements around one transaction, and the rows.
#include "zvdump/write/TableRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "support/SqliteFixture.h"
#include "writers/ZVWriterFixture.h"
#include "zvdump/plan/PlanDescriptions.h"
#include "zvdump/plan/SchemaPlanner.h"
#include "zvdump/scan/TableScan.h"
#include "zvdump/source/SqliteSource.h"

namespace zvdump {
namespace {

// Reads a small SQLite table through the scan and the planner, then compares what WriteTableRows
// puts in the script with the exact text expected. SetUp makes the source, the plan and the
// descriptions once, and every case of the test reads those same three. Each case opens the script
// anew, records the table, and only then has its rows written, with the host's statements going
// through a command on the same connection.
class TableRowsTest : public zvtest::WriterFixture {
 protected:
  // Five rows, the fourth with an infinity the script writes as NULL.
  void SetUp() override {
    WriterFixture::SetUp();
    // SQLite reads 1e999 as infinity, since it is beyond a double's range. Row 2 holds a NULL of
    // its own, so the two ways to a NULL in the output can be told apart.
    ASSERT_TRUE(m_db.Execute(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, r REAL);"
        "INSERT INTO t VALUES (1, 'a', 0.5), (2, 'b', NULL), (3, 'c', 1), (4, 'd', 1e999),"
        "  (5, 'e', 2);"));
    m_db.Close();
    m_source = std::make_unique<SqliteSource>(m_db.Path());
    // The pointer reaches into the schema m_source owns, so m_source has to exist before this and
    // outlive the scan and the planning.
    const std::vector<const SqliteTable*> tables = {&m_source->Schema().tables[0]};
    m_plan = PlanDatabase(tables, ScanTables(*m_source, tables, true), PlanOptions{});
    ASSERT_FALSE(m_plan.HasErrors());
    m_descriptions = BuildDescriptions(m_plan, DescriptionOptions{});
  }

  // The cast is unchecked: it relies on BuildDescriptions having made the first entry a
  // CZVMySQLDumpTableInfo.
  const CZVMySQLDumpTableInfo& Table() const {
    return *static_cast<const CZVMySQLDumpTableInfo*>(m_descriptions->Tables[0].get());
  }

  zvtest::SqliteFixture m_db;
  std::unique_ptr<SqliteSource> m_source;
  DatabasePlan m_plan;
  std::unique_ptr<CZVMySQLDumpDatabaseInfo> m_descriptions;
};

// The rows of a table made elsewhere: recorded without a statement, then
// written between the host's statements, all of them or a rowid range.
TEST_F(TableRowsTest, WritesTheRowsBetweenTheHostsStatements) {
  static const std::string insert = "INSERT INTO `t` (`id`,`name`,`r`) VALUES ";
  static const struct {
    const char* label;
    // Both ends count: 2 to 4 gives rows 2, 3 and 4. An end past the last row is fine, as 5 to 9
    // gives row 5 alone, and no value means the whole table.
    std::optional<std::pair<int64_t, int64_t>> rowids;
    bool extendedInsert;
    std::vector<std::u16string> before;
    std::vector<std::u16string> after;
    std::string rows;  // inside the transaction
    int64_t written;
    // Counts values turned into NULL, not NULLs already stored: rows 2 to 4 show two NULLs but
    // count 1, for the infinity in row 4.
    int64_t nulled;
  } kRows[] = {
      {"every row, one statement",
       std::nullopt,
       true,
       {},
       {},
       insert + "(1,'a',0.5),(2,'b',NULL),(3,'c',1),(4,'d',NULL),(5,'e',2);\n",
       5,
       1},
      {"a range, a statement a row",
       std::make_pair(2, 4),
       false,
       {u"SET UNIQUE_CHECKS=1;", u"SET @a=1;"},
       {u"SET @b=2;"},
       insert + "(2,'b',NULL);\n" + insert + "(3,'c',1);\n" + insert + "(4,'d',NULL);\n",
       3,
       1},
      {"a range from the last rowid on",
       std::make_pair(5, 9),
       true,
       {},
       {u"SET @b=2;"},
       insert + "(5,'e',2);\n",
       1,
       0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    Open(1, 1);
    // The execute callback below holds this by reference, so it must live until WriteTableRows
    // returns.
    CZVMySQLDumpCommand command;
    command.Create(&m_connection);
    // Taking the header out here keeps it from the comparisons below.
    Written();  // the header
    RecordTable(m_connection, Table());
    EXPECT_EQ(Recorded(), "t");
    EXPECT_EQ(Written(), "");

    ConvertOptions options;
    options.extendedInsert = row.extendedInsert;
    const ScriptPage page;
    Progress quiet(nullptr, false);
    const RowsWritten written = WriteTableRows(
        {.tableSet = m_tableSet,
         .table = Table(),
         .plan = m_plan.tables[0],
         .page = page,
         .options = options,
         .source = *m_source,
         .progress = quiet,
         .execute = [&command](const std::u16string& statement) { command.ExecuteSQL(statement); },
         .rowids = row.rowids,
         .before = row.before,
         .after = row.after});
    std::string expected = "\n--\n-- Dumping data for table `t`\n--\n\n";
    // The statements in before come after the banner yet ahead of START TRANSACTION, and those in
    // after follow COMMIT, so neither group runs inside the transaction.
    for (const std::u16string& statement : row.before)
      expected += zv::Utf16ToUtf8(statement) + "\n";
    expected += "START TRANSACTION;\n" + row.rows + "COMMIT;\n";
    for (const std::u16string& statement : row.after) expected += zv::Utf16ToUtf8(statement) + "\n";
    EXPECT_EQ(Written(), expected);
    EXPECT_EQ(written.rows, row.written);
    EXPECT_EQ(written.nulled, row.nulled);
    m_connection.Close();
  }
}

}  // namespace
}  // namespace zvdump
