// Module entry: loading the string table, and empty texts without one.
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ZVCoreMySQLDump/module/ZVStringTable.h"
#include "platform/ZVString.h"
#include "support/ZVTempDir.h"

namespace {

// Checks loading the module's string table from a folder or from the library itself, and reading
// texts back by id. ZVMySQLDumpInit returns 1 when a table was loaded and 0 when not. Each
// successful call replaces the former table, and a failed one leaves no texts at all. The table
// and the remembered resource name are state shared by the whole process, so the fixture clears
// both around each test. Files are written under the name below into a temporary folder that is
// passed to the init call.
const char kResourceFileName[] = "ZVCoreMySQLDump_Res.strings";

// Each test starts as a fresh process does: no table, no resource name.
class ZVMySQLDumpModuleTest : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Both calls are needed: destroying the table keeps the resource name, and a name left over
  // would make the next init with an empty path look in an old folder.
  static void Reset() {
    ZVMySQLDumpDestroy();
    zv::ResetResourceModuleName();
  }

  std::u16string Folder() const { return zv::Utf8ToUtf16(m_dir.Path()); }
  void PutResourceFile(std::string_view bytes) {
    // A failed assertion leaves only this helper, not the test that called it. The test then goes
    // on and fails at its own checks.
    ASSERT_TRUE(zvtest::WriteFileBytes(m_dir.File(kResourceFileName), bytes));
  }
  void PutShippedResourceFile() {
    std::string bytes = zvtest::ReadFileBytes(ZV_RESOURCE_SOURCE);
    // An empty result would mean the source could not be read. Stopping here keeps an empty file
    // from being written and blamed on the parser.
    ASSERT_FALSE(bytes.empty());
    PutResourceFile(bytes);
  }

  zvtest::ZVTempDir m_dir;
};

TEST_F(ZVMySQLDumpModuleTest, EmptyPathLoadsTheCompiledInTable) {
  EXPECT_EQ(ZVMySQLDumpInit(u""), 1);
  EXPECT_EQ(ZVMySQLDumpGetVer(), u"Zorvane. MySQL dump library 1.6 (UniCode).");
  // In 201, 210 and 211 the text holds a backslash followed by the letter n, two characters, while
  // 300 holds real carriage returns and line feeds. The last row has an id without an entry, which
  // reads as an empty text.
  static const struct {
    unsigned id;
    std::u16string text;
  } kRows[] = {
      {102, u"Error: %s"},
      {103, u"No error occurred"},
      {104, u"An unspecified error occurred"},
      {105, u"The file could not be located"},
      {106, u"All or part of the path is invalid"},
      {107, u"The permitted number of open files was exceeded"},
      {108, u"The file could not be accessed"},
      {109, u"There was an attempt to use an invalid file handle"},
      {110, u"The current working directory cannot be removed"},
      {111, u"There are no more directory entries"},
      {112, u"There was an error trying to set the file pointer"},
      {113, u"There was a hardware error"},
      {114, u"SHARE.EXE was not loaded, or a shared region was locked"},
      {115, u"There was an attempt to lock a region that was already locked"},
      {116, u"The disk is full"},
      {117, u"The end of file was reached"},
      {118, u"Unknown error."},
      {119, u"Unsupported operation."},
      {120, u"Memory allocation error."},
      {121, u"Wrong database type"},
      {122, u"Can't create table: no fields defined."},
      {123, u"Can't delete field: field not found."},
      {124, u"Can't rename field: field not found."},
      {125, u"Can't delete index: index not found."},
      {126, u"Can't delete table: no name specified."},
      {127, u"Can't delete table: table not found."},
      {128, u"Can't rename table: old or new name not specified."},
      {129, u"Can't rename table: table not found."},
      {130, u"Can't MoveTo table: table not found."},
      {131, u"Recordset: wrong mode for operation."},
      {132, u"Can't delete foreign key: foreign key not found."},
      {133, u"Can't write key: its table, a column or the referenced table is missing."},
      {134, u"Recordset: the table's columns have changed."},
      {135, u"Can't write value: an infinite or NaN number for a column without NULL."},
      {136, u"Can't write database statement: no database name specified."},
      {137, u"Can't write view: the query selects no columns."},
      {201, u"-- File name: %s\\n-- Created by Velmora https://zorvane.example/mysqldump\\n"},
      {210, u"\\n--\\n-- Table structure for table `%s`\\n--\\n"},
      {211, u"\\n--\\n-- Dumping data for table `%s`\\n--\\n"},
      {300, u"-- MySQL Dump --\r\nFileName: %s\r\nDatabase: %s\r\n"},
      {999, u""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(LoadResourceString(row.id), row.text);
  }
}

TEST_F(ZVMySQLDumpModuleTest, ShippedFileGivesTheSameTextsAsTheCompiledInTable) {
  ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
  std::u16string compiled[400];
  // The compiled-in texts are saved first because the next init replaces the table. Walking every
  // id below 400, also those without an entry, catches a text that only one of the two sources
  // has.
  for (unsigned id = 0; id < 400; ++id) compiled[id] = LoadResourceString(id);
  PutShippedResourceFile();
  // The folder is accepted with and without a closing separator, and both forms must find the same
  // file.
  for (const std::u16string& folder : {Folder(), Folder() + u"/"}) {
    SCOPED_TRACE(zv::Utf16ToUtf8(folder));
    ASSERT_EQ(ZVMySQLDumpInit(folder), 1);
    for (unsigned id = 0; id < 400; ++id) EXPECT_EQ(LoadResourceString(id), compiled[id]) << id;
  }
}

TEST_F(ZVMySQLDumpModuleTest, TextsComeFromTheLoadedFile) {
  PutResourceFile("101 Custom build\n");
  ASSERT_EQ(ZVMySQLDumpInit(Folder()), 1);
  // The version text is simply the entry with id 101, so a file can change it.
  EXPECT_EQ(ZVMySQLDumpGetVer(), u"Custom build");
  // Id 118 exists in the compiled-in table but not in this file. A loaded file replaces that table
  // whole and gaps are not filled from it.
  EXPECT_EQ(LoadResourceString(118), u"");
}

TEST_F(ZVMySQLDumpModuleTest, FailedLoadLeavesEveryTextEmpty) {
  static const struct {
    const char* label;
    const char* content;  // null: no file in the folder
  } kRows[] = {
      {"no file", nullptr},
      {"file that does not parse", "101 fine\nnot a line\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    // A good table is loaded first, so the empty texts below prove that the failed init dropped
    // it.
    ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
    // Clears away the file of the row before. In the first row there is nothing to remove, so the
    // result is not checked.
    std::remove(m_dir.File(kResourceFileName).c_str());
    if (row.content) PutResourceFile(row.content);
    EXPECT_EQ(ZVMySQLDumpInit(Folder()), 0);
    EXPECT_EQ(ZVMySQLDumpGetVer(), u"");
    EXPECT_EQ(LoadResourceString(118), u"");
    // In the second row the line for 101 is well formed, yet its text must not survive the bad
    // line after it.
    EXPECT_EQ(LoadResourceString(101), u"");
    // The failed init named the folder. Without this reset the next row's init with an empty path
    // would look there, find no file and stop the test.
    zv::ResetResourceModuleName();
  }
}

TEST_F(ZVMySQLDumpModuleTest, RepeatedInitReplacesTheTable) {
  PutResourceFile("101 first\n");
  EXPECT_EQ(ZVMySQLDumpInit(Folder()), 1);
  // The file is overwritten under the same path, so the second init has to read it again and not
  // rely on the unchanged name.
  PutResourceFile("101 second\n");
  EXPECT_EQ(ZVMySQLDumpInit(Folder()), 1);
  EXPECT_EQ(ZVMySQLDumpGetVer(), u"second");
  ZVMySQLDumpDestroy();
  EXPECT_EQ(ZVMySQLDumpGetVer(), u"");
}

TEST_F(ZVMySQLDumpModuleTest, EmptyPathReusesTheNameOfAnEarlierCall) {
  PutResourceFile("101 from folder\n");
  ASSERT_EQ(ZVMySQLDumpInit(Folder()), 1);
  // Dropping the table leaves the resource name in place, which is why the empty path below still
  // leads to the folder.
  ZVMySQLDumpDestroy();
  EXPECT_EQ(ZVMySQLDumpInit(u""), 1);
  EXPECT_EQ(ZVMySQLDumpGetVer(), u"from folder");
  std::remove(m_dir.File(kResourceFileName).c_str());
  // Once a folder is remembered, its missing file is a failure. There is no fall back to the
  // compiled-in table.
  EXPECT_EQ(ZVMySQLDumpInit(u""), 0);
}

TEST_F(ZVMySQLDumpModuleTest, DestroyWithoutInitDoesNothing) {
  ZVMySQLDumpDestroy();
  ZVMySQLDumpDestroy();
  EXPECT_EQ(LoadResourceString(101), u"");
  // The extra destroy calls must leave the module in a state from which it can still load.
  EXPECT_EQ(ZVMySQLDumpInit(u""), 1);
  EXPECT_FALSE(ZVMySQLDumpGetVer().empty());
}

}  // namespace
