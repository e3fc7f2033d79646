// The connection's output: buffered and unbuffered writes give the same
// script, and a failed write never leaves part of a statement behind.
#include <gtest/gtest.h>

#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"
#include "support/ZVExpectDumpError.h"
#include "support/ZVFileSizeLimit.h"
#include "support/ZVTempDir.h"

namespace {

constexpr int kDiskFull = 13;

class CZVMySQLDumpBufferedOutputTest : public testing::Test {
 protected:
  void SetUp() override { zv::SetAnsiCodePage(zv::AnsiCodePage::kUtf8); }
  void TearDown() override { zv::SetAnsiCodePage(m_savedPage); }

  std::string Script() const { return zvtest::ReadFileBytes(m_path); }
  // The script holds only the statements written here: the session
  // statements around a script are tested with the connection.
  void Open(CZVMySQLDumpDatabaseConnection& connection, std::size_t buffer) {
    connection.SetKeepBackslashEscapes(0);
    connection.SetOutputBuffer(buffer);
    connection.Create(u"", m_widePath, u"\n", 1, 0);
  }

  zvtest::ZVTempDir m_dir;
  const std::string m_path = m_dir.File("out.sql");
  const std::u16string m_widePath = zv::Utf8ToUtf16(m_path);

 private:
  zv::AnsiCodePage m_savedPage = zv::GetAnsiCodePage();
};

TEST_F(CZVMySQLDumpBufferedOutputTest, StatementsGatherUntilTheBufferFillsOrIsFlushed) {
  CZVMySQLDumpDatabaseConnection connection;
  Open(connection, 32);
  connection.WriteQuery(u"SELECT 1;");
  connection.WriteEncodedQuery("SELECT 'caf\xc3\xa9';");
  EXPECT_EQ(Script(), "") << "nothing is written before the buffer fills";
  connection.WriteQuery(u"SELECT 'caf\u00e9';");
  EXPECT_EQ(Script(), "SELECT 1;\nSELECT 'caf\xc3\xa9';\nSELECT 'caf\xc3\xa9';\n");
  connection.WriteQuery(u"A;");
  connection.Flush();
  EXPECT_EQ(Script(), "SELECT 1;\nSELECT 'caf\xc3\xa9';\nSELECT 'caf\xc3\xa9';\nA;\n");
  connection.WriteQuery(u"B;");
  connection.Close();
  EXPECT_EQ(Script(), "SELECT 1;\nSELECT 'caf\xc3\xa9';\nSELECT 'caf\xc3\xa9';\nA;\nB;\n");
  EXPECT_EQ(connection.GetWrittenQueryCount(), 5u) << "statements are counted, not writes";
}

TEST_F(CZVMySQLDumpBufferedOutputTest, EveryWayToTheFileGivesTheSameBytes) {
  const std::string big(100, 'x');
  std::string expected;
  for (const std::size_t buffer :
       {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{1} << 20}) {
    SCOPED_TRACE(buffer);
    {
      CZVMySQLDumpDatabaseConnection connection;
      Open(connection, buffer);
      connection.NewDB(u"shop");
      connection.WriteEncodedQuery(big);  // larger than some buffers: written past them
      connection.WriteQuery(u"SELECT '\u20ac';");
      connection.WriteEncodedQuery("");
      // The end of the connection writes what is left.
    }
    if (expected.empty()) expected = Script();
    EXPECT_EQ(Script(), expected);
  }
  EXPECT_EQ(expected,
            "CREATE DATABASE `shop`;\nUSE `shop`;\n\n" + big + "\nSELECT '\xe2\x82\xac';\n\n");
}

TEST_F(CZVMySQLDumpBufferedOutputTest, CreateWritesWhatThePreviousScriptHeld) {
  CZVMySQLDumpDatabaseConnection connection;
  Open(connection, 1 << 20);
  connection.WriteQuery(u"A;");
  const std::string other = m_dir.File("other.sql");
  connection.Create(u"", zv::Utf8ToUtf16(other), u"\n", 1, 0);
  EXPECT_EQ(Script(), "A;\n");
  connection.WriteQuery(u"B;");
  connection.Close();
  EXPECT_EQ(zvtest::ReadFileBytes(other), "B;\n");
  EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"C;"), 6);
}

// A write that crosses the limit is cut short by the kernel: the file is cut
// back to the end of the last whole statement.
TEST_F(CZVMySQLDumpBufferedOutputTest, AFailedWriteLeavesNoPartOfItsStatement) {
  CZVMySQLDumpDatabaseConnection connection;
  Open(connection, 0);
  {
    const zvtest::FileSizeLimit limit(20);
    connection.WriteQuery(u"AAAAAAAA;");
    EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"BBBBBBBBBBBB;"), kDiskFull);
    EXPECT_EQ(Script(), "AAAAAAAA;\n");
    // Unbuffered, only that statement is lost: the next one follows whole.
    connection.WriteQuery(u"C;");
    EXPECT_DUMP_FILE_ERROR(connection.WriteEncodedQuery(std::string(30, 'D')), kDiskFull);
  }
  EXPECT_EQ(Script(), "AAAAAAAA;\nC;\n");
}

TEST_F(CZVMySQLDumpBufferedOutputTest, AFailedBufferedWriteIsReportedUntilTheNextScript) {
  CZVMySQLDumpDatabaseConnection connection;
  Open(connection, 16);
  {
    const zvtest::FileSizeLimit limit(20);
    connection.WriteQuery(u"AAAAAAAA;");
    connection.WriteQuery(u"BBBB;");  // 16 bytes: written
    connection.WriteQuery(u"CCCCCCCC;");
    connection.WriteQuery(u"D;");
    EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"E;"), kDiskFull);
    EXPECT_EQ(Script(), "AAAAAAAA;\nBBBB;\n");
    // What the buffer held is gone: nothing more reaches the file.
    EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"F;"), kDiskFull);
    EXPECT_DUMP_FILE_ERROR(connection.Flush(), kDiskFull);
    EXPECT_DUMP_FILE_ERROR(connection.Close(), kDiskFull);
  }
  EXPECT_EQ(Script(), "AAAAAAAA;\nBBBB;\n");
  connection.Create(u"", m_widePath, u"\n", 1, 0);
  connection.WriteQuery(u"G;");
  connection.Close();
  EXPECT_EQ(Script(), "G;\n");
}

// A buffer smaller than every statement writes each at once, and is still a
// buffered connection: after a failed write no statement follows.
TEST_F(CZVMySQLDumpBufferedOutputTest, AFailedWriteThroughATinyBufferRefusesWhatFollows) {
  CZVMySQLDumpDatabaseConnection connection;
  Open(connection, 1);
  {
    const zvtest::FileSizeLimit limit(20);
    connection.WriteQuery(u"AAAAAAAA;");
    EXPECT_EQ(Script(), "AAAAAAAA;\n");
    EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"BBBBBBBBBBBB;"), kDiskFull);
  }
  // The file could take more now; the connection still takes nothing.
  EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"C;"), kDiskFull);
  EXPECT_DUMP_FILE_ERROR(connection.WriteEncodedQuery("D;"), kDiskFull);
  EXPECT_DUMP_FILE_ERROR(connection.Close(), kDiskFull);
  EXPECT_EQ(Script(), "AAAAAAAA;\n");
}

TEST_F(CZVMySQLDumpBufferedOutputTest, AFailedLargeStatementIsCutOffWhole) {
  CZVMySQLDumpDatabaseConnection connection;
  Open(connection, 8);
  {
    const zvtest::FileSizeLimit limit(40);
    connection.WriteQuery(u"A;");
    EXPECT_DUMP_FILE_ERROR(connection.WriteEncodedQuery(std::string(50, 'x')), kDiskFull);
  }
  EXPECT_EQ(Script(), "A;\n");
}

}  // namespace
