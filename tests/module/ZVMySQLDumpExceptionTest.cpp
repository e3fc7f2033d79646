// The dump exception: driver error numbers, file causes, copies and the message box.
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"

#include <gtest/gtest.h>

#include <string>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/module/ZVStringTable.h"
#include "platform/ZVFile.h"
#include "platform/ZVMessageBox.h"

namespace {

// Checks how the dump exception turns an error number or a file cause into a text, a message and a
// message box. An exception built from a number has code -1, and one built from a file exception
// has number -1, so the two origins stay apart. The texts come from the module's string table,
// which the fixture loads before each test and drops afterwards. One test drops the table early to
// show what remains without it.
class CZVMySQLDumpExceptionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the init because an empty path reuses the resource name of an earlier
    // call. Without it the texts could come from another test's file instead of the compiled-in
    // table.
    zv::ResetResourceModuleName();
    ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
  }
  void TearDown() override { ZVMySQLDumpDestroy(); }
};

// Counts its destructions, to see the exception release it.
class CountedFileException : public CZVFileException {
 public:
  CountedFileException(int cause, int* destroyed)
      : CZVFileException(cause), m_destroyed(destroyed) {}
  // The count goes through a pointer to the test's own variable, so it can still be read once this
  // object is gone. That variable has to outlive the object.
  ~CountedFileException() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

// Gives the message expected while a table is loaded. Number 16 gives "Error: Can't delete field:
// field not found.", number 10 has no text and gives the bare "Unknown error.", and -100 gives
// "Error: Unknown error." because that text is its own.
std::u16string MessageFor(const std::u16string& text) {
  return text.empty() ? u"Unknown error." : u"Error: " + text;
}

TEST_F(CZVMySQLDumpExceptionTest, DriverErrorNumbersCarryTheirTexts) {
  // The rows with an empty text sit beside the known numbers: 0 and 10 enclose 1 to 9, and 25
  // follows 24. They show that a number without a text is kept as given and only loses its string.
  static const struct {
    int number;
    std::u16string text;
  } kRows[] = {
      {-100, u"Unknown error."},
      {-3, u"Memory allocation error."},
      {1, u"Unsupported operation."},
      {2, u"Wrong database type"},
      {3, u"Can't MoveTo table: table not found."},
      {4, u"Recordset: wrong mode for operation."},
      {5, u"Can't create table: no fields defined."},
      {6, u"Can't delete table: no name specified."},
      {7, u"Can't delete table: table not found."},
      {8, u"Can't rename table: old or new name not specified."},
      {9, u"Can't rename table: table not found."},
      {16, u"Can't delete field: field not found."},
      {17, u"Can't rename field: field not found."},
      {18, u"Can't delete index: index not found."},
      {19, u"Can't delete foreign key: foreign key not found."},
      {20, u"Can't write key: its table, a column or the referenced table is missing."},
      {21, u"Recordset: the table's columns have changed."},
      {22, u"Can't write value: an infinite or NaN number for a column without NULL."},
      {23, u"Can't write database statement: no database name specified."},
      {24, u"Can't write view: the query selects no columns."},
      {10, u""},
      {0, u""},
      {-1, u""},
      {25, u""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.number);
    CZVMySQLDumpException e(row.number);
    EXPECT_EQ(e.GetErrNumber(), row.number);
    EXPECT_EQ(e.GetErrCode(), -1);
    EXPECT_EQ(e.GetErrString(), row.text);
    EXPECT_EQ(e.GetErrMessage(), MessageFor(row.text));
  }
}

TEST_F(CZVMySQLDumpExceptionTest, FileCausesCarryTheirTextsAndTheFileErrorIsReleased) {
  static const struct {
    int cause;
    std::u16string text;
  } kRows[] = {
      {0, u"No error occurred"},
      {1, u"An unspecified error occurred"},
      {2, u"The file could not be located"},
      {3, u"All or part of the path is invalid"},
      {4, u"The permitted number of open files was exceeded"},
      {5, u"The file could not be accessed"},
      {6, u"There was an attempt to use an invalid file handle"},
      {7, u"The current working directory cannot be removed"},
      {8, u"There are no more directory entries"},
      {9, u"There was an error trying to set the file pointer"},
      {10, u"There was a hardware error"},
      {11, u"SHARE.EXE was not loaded, or a shared region was locked"},
      {12, u"There was an attempt to lock a region that was already locked"},
      {13, u"The disk is full"},
      {14, u"The end of file was reached"},
      {15, u""},
      {-1, u""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.cause);
    int destroyed = 0;
    CZVMySQLDumpException e(new CountedFileException(row.cause, &destroyed));
    // The exception is still alive here, so the count of 1 shows that its constructor has already
    // deleted the file exception. The caller must pass a heap object and not use or delete it
    // afterwards. The cause and text read below therefore cannot depend on that object.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(e.GetErrCode(), row.cause);
    EXPECT_EQ(e.GetErrNumber(), -1);
    EXPECT_EQ(e.GetErrString(), row.text);
    EXPECT_EQ(e.GetErrMessage(), MessageFor(row.text));
  }
}

TEST_F(CZVMySQLDumpExceptionTest, NullFileErrorIsAnUnspecifiedCause) {
  // The cast gives the null pointer the file exception type, so the constructor taking a file
  // error is the one under test.
  CZVMySQLDumpException e(static_cast<CZVFileException*>(nullptr));
  // A null pointer ends up with the same code and text as cause 1, and the number stays -1 as for
  // any file error.
  EXPECT_EQ(e.GetErrCode(), 1);
  EXPECT_EQ(e.GetErrNumber(), -1);
  EXPECT_EQ(e.GetErrString(), u"An unspecified error occurred");
}

TEST_F(CZVMySQLDumpExceptionTest, DefaultIsTheUnknownError) {
  CZVMySQLDumpException e;
  EXPECT_EQ(e.GetErrNumber(), -100);
  EXPECT_EQ(e.GetErrCode(), -1);
  EXPECT_EQ(e.GetErrString(), u"Unknown error.");
  // The prefix shows that this is the text of number -100 put through the message format. The
  // fallback for a number without a text has no prefix.
  EXPECT_EQ(e.GetErrMessage(), u"Error: Unknown error.");
}

TEST_F(CZVMySQLDumpExceptionTest, CaughtAsTheHostBaseAndCopiedKeepsAllValues) {
  try {
    // The object is thrown by value but caught by reference to the base, which keeps its full
    // type. The reference cast in the handler would throw std::bad_cast if it did not.
    throw CZVMySQLDumpException(new CZVFileException(13));
  } catch (CZVException& base) {
    CZVMySQLDumpException copy(dynamic_cast<CZVMySQLDumpException&>(base));
    // Starts from other values on purpose: the assignment must turn number 16 into -1, code -1
    // into 13, and replace the text as well.
    CZVMySQLDumpException assigned(16);
    assigned = copy;
    for (CZVException* e :
         {static_cast<CZVException*>(&copy), static_cast<CZVException*>(&assigned)}) {
      EXPECT_EQ(e->GetErrCode(), 13);
      EXPECT_EQ(e->GetErrNumber(), -1);
      EXPECT_EQ(e->GetErrString(), u"The disk is full");
      EXPECT_EQ(e->GetErrMessage(), u"Error: The disk is full");
    }
  }
}

TEST_F(CZVMySQLDumpExceptionTest, WithoutATableTextsAreEmptyAndNumbersStay) {
  // The table has to go before the exception is built. TearDown then destroys it a second time,
  // which the module allows.
  ZVMySQLDumpDestroy();
  CZVMySQLDumpException e(16);
  EXPECT_EQ(e.GetErrNumber(), 16);
  EXPECT_EQ(e.GetErrCode(), -1);
  EXPECT_EQ(e.GetErrString(), u"");
  // Without a table the message is empty too. It does not become "Unknown error.", as it does for
  // an unlisted number while a table is loaded.
  EXPECT_EQ(e.GetErrMessage(), u"");
}

TEST_F(CZVMySQLDumpExceptionTest, MessageBoxShowsTheMessageUnderTheVersionText) {
  void* seenOwner = nullptr;
  std::u16string seenCaption, seenText;
  // The handler stays installed until it is replaced and holds references to the locals above, so
  // the previous one must be put back before this test returns.
  zv::MessageBoxHandler previous = zv::SetMessageBoxHandler(
      [&](void* owner, std::u16string_view caption, std::u16string_view text) {
        seenOwner = owner;
        // The caption and text arrive as views, so they are copied into strings that can be
        // checked after the call.
        seenCaption = caption;
        seenText = text;
      });
  // Only the address matters: it stands in for a window and must reach the handler unchanged.
  int window = 0;
  CZVMySQLDumpException(16).DoMessageBox(&window);
  zv::SetMessageBoxHandler(previous);
  EXPECT_EQ(seenOwner, &window);
  EXPECT_EQ(seenCaption, u"Zorvane. MySQL dump library 1.6 (UniCode).");
  EXPECT_EQ(seenText, u"Error: Can't delete field: field not found.");
}

}  // namespace
