// The command and its always-empty statement result.
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpRecordsetQuery.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/module/ZVStringTable.h"
#include "platform/ZVString.h"
#include "support/ZVExpectDumpError.h"
#include "support/ZVTempDir.h"

namespace {

// Gives each test an initialized module, a connection writing to its own temporary script and a
// command bound to that connection. The alias below runs the recordset tests on the same setup
// under their own suite name.
class CZVMySQLDumpCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    zv::ResetResourceModuleName();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
    // The script holds only the commands' statements.
    m_connection.SetKeepBackslashEscapes(0);
    m_connection.Create(u"", zv::Utf8ToUtf16(m_path), u"\r\n", 1, 0);
    m_command.Create(&m_connection);
  }
  void TearDown() override { ZVMySQLDumpDestroy(); }

  // Declaration order matters: `m_path` is built from `m_dir`, and the command and connection are
  // destroyed before the directory they write into.
  zvtest::ZVTempDir m_dir;
  const std::string m_path = m_dir.File("run.sql");
  CZVMySQLDumpDatabaseConnection m_connection;
  CZVMySQLDumpCommand m_command;
};

using CZVMySQLDumpRecordsetQueryTest = CZVMySQLDumpCommandTest;

TEST_F(CZVMySQLDumpCommandTest, StatementIsWrittenUnchangedAndCountsNothing) {
  EXPECT_EQ(m_command.ExecuteSQL(u"DELETE FROM t;"), 0u);
  // An empty statement still writes its line end, which is the blank line in the expected script.
  EXPECT_EQ(m_command.ExecuteSQL(u""), 0u);
  CZVMySQLDumpCommand copy(m_command);
  // Called through the base class, as a host holding only a CZVCommand would do. The copy writes
  // to the same connection as its source.
  CZVCommand& host = copy;
  EXPECT_EQ(host.ExecuteSQL(u"UPDATE t SET a = 'x''y';"), 0u);
  EXPECT_EQ(host.GetDatabaseConnection(), &m_connection);
  // Read with the connection still open and not flushed, so each statement must have reached the
  // file when ExecuteSQL returns.
  EXPECT_EQ(zvtest::ReadFileBytes(m_path), "DELETE FROM t;\r\n\r\nUPDATE t SET a = 'x''y';\r\n");
}

TEST_F(CZVMySQLDumpRecordsetQueryTest, ResultOfAStatementIsWrittenAndEmpty) {
  CZVMySQLDumpRecordsetQuery result;
  m_command.ExecuteSQL(u"OPTIMIZE TABLE t;", &result, 7);
  EXPECT_EQ(zvtest::ReadFileBytes(m_path), "OPTIMIZE TABLE t;\r\n");
  EXPECT_EQ(result.GetStatement(), u"OPTIMIZE TABLE t;");
  EXPECT_EQ(result.GetDatabaseConnection(), &m_connection);
  EXPECT_EQ(result.GetRecordCount(), 0);
  EXPECT_EQ(result.GetFieldCount(), 0);
  EXPECT_EQ(result.GetEOF(), 1);
  // Index 5 lies beyond the zero fields, yet the result is a NULL value rather than a null
  // pointer. Index 0 gives the same object, which belongs to the result and is not deleted here.
  CZVVariant* value = result.GetFieldValue(5);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->IsNULL(), 1);
  EXPECT_EQ(value->GetType(), 0);
  EXPECT_EQ(result.GetFieldValue(0), value);
  CZVMySQLDumpRecordsetQuery copy(result);
  EXPECT_EQ(copy.GetStatement(), u"OPTIMIZE TABLE t;");
  EXPECT_EQ(copy.GetDatabaseConnection(), &m_connection);
}

TEST_F(CZVMySQLDumpRecordsetQueryTest, MovingInTheEmptyResultIsUnsupported) {
  CZVMySQLDumpRecordsetQuery result;
  result.Create(&m_connection, u"SELECT 1;", 0);
  // The lambdas give the four moves one signature, since MoveOffset alone takes an argument.
  static const struct {
    const char* label;
    std::function<int(CZVRecordsetQuery&)> move;
  } kRows[] = {
      {"MoveFirst", [](CZVRecordsetQuery& r) { return r.MoveFirst(); }},
      {"MoveNext", [](CZVRecordsetQuery& r) { return r.MoveNext(); }},
      {"MovePrev", [](CZVRecordsetQuery& r) { return r.MovePrev(); }},
      {"MoveOffset", [](CZVRecordsetQuery& r) { return r.MoveOffset(3); }},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_DUMP_ERROR(row.move(result), 1);
  }
}

TEST_F(CZVMySQLDumpCommandTest, FailedWritesReachTheCaller) {
  CZVMySQLDumpDatabaseConnection full;
  full.SetKeepBackslashEscapes(0);
  // On Linux /dev/full opens normally and fails every write with "no space left", so the error
  // appears in ExecuteSQL and not in Create.
  full.Create(u"", u"/dev/full", u"\r\n", 1, 0);
  CZVMySQLDumpCommand command;
  command.Create(&full);
  EXPECT_DUMP_FILE_ERROR(command.ExecuteSQL(u"DELETE FROM t;"), 13);
  CZVMySQLDumpRecordsetQuery result;
  EXPECT_DUMP_FILE_ERROR(command.ExecuteSQL(u"DELETE FROM t;", &result, 0), 13);
}

TEST_F(CZVMySQLDumpCommandTest, WithoutAConnectionNothingIsWritten) {
  // Create is left out on purpose, so the command has no connection.
  CZVMySQLDumpCommand command;
  EXPECT_EQ(command.GetDatabaseConnection(), nullptr);
  EXPECT_DUMP_ERROR(command.ExecuteSQL(u"DELETE FROM t;"), -100);
  CZVMySQLDumpRecordsetQuery result;
  EXPECT_DUMP_ERROR(command.ExecuteSQL(u"DELETE FROM t;", &result, 0), -100);
  // The failed call must not leave the result attached to anything.
  EXPECT_EQ(result.GetDatabaseConnection(), nullptr);
}

}  // namespace
