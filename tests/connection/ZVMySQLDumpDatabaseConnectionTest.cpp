// The dump connection: the script it writes byte for byte, its failures, and its descriptions.
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/module/ZVStringTable.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"
#include "support/ZVExpectDumpError.h"
#include "support/ZVTempDir.h"

namespace {

// Second line of the header, after the file name, written when comments are on. It carries no line
// break of its own, so the tests can append whichever line feed they passed to Create.
const char kCreatedBy[] = "-- Created by Velmora https://zorvane.example/mysqldump";
// Every script starts with the first statement and Close ends it with the
// second, so that the session keeps backslash escapes while it loads.
const std::string kKeep =
    "SET @ZV_SCRIPT_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=TRIM(BOTH ',' FROM "
    "REPLACE(CONCAT(',',@@SQL_MODE,','),',NO_BACKSLASH_ESCAPES,',','));";
// Appears once a script has been closed, by the connection's destructor or by a second Create. A
// test that reads the file while its connection is still alive must leave this line out of the
// expected text.
const std::string kRestore = "SET SQL_MODE=@ZV_SCRIPT_OLD_SQL_MODE;";

// Gives each test its own folder, loaded resource texts and a fixed code page. The header text
// comes from the loaded string table, so a test that skipped the Init call would see an empty line
// in its place. The code page is a global setting, which is why it is saved and put back around
// each test.
class CZVMySQLDumpDatabaseConnectionTest : public testing::Test {
 protected:
  void SetUp() override {
    zv::ResetResourceModuleName();
    // A fatal failure here makes gtest skip the test body, but TearDown still runs and destroys
    // the module.
    ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
    // Fixes the bytes the tests compare with: in Windows-1252 U+00E9 is the single byte E9, while
    // U+0416 has no byte at all and is written as a question mark.
    zv::SetAnsiCodePage(zv::AnsiCodePage::kWindows1252);
  }
  void TearDown() override {
    // Without this, the page set by one test would carry over into the next tests of the same
    // process.
    zv::SetAnsiCodePage(m_savedPage);
    ZVMySQLDumpDestroy();
  }

  // Reads the file afresh at each call, often while the connection is still open. A match then
  // also shows that the statement had reached the file without waiting for a close.
  std::string Script() const { return zvtest::ReadFileBytes(m_path); }

  // Members are initialised in the order they are declared: the path is built from the folder and
  // the wide path from the path, so these three lines must stay in this order.
  zvtest::ZVTempDir m_dir;
  const std::string m_path = m_dir.File("shop.sql");
  const std::u16string m_widePath = zv::Utf8ToUtf16(m_path);

 private:
  // Read when the fixture is constructed, which is before SetUp changes the page; an assignment
  // made later would save the test's own setting.
  zv::AnsiCodePage m_savedPage = zv::GetAnsiCodePage();
};

TEST_F(CZVMySQLDumpDatabaseConnectionTest, NewScriptHasHeaderAndDatabaseStatements) {
  CZVMySQLDumpDatabaseConnection connection;
  // The empty database name asks for a new script. The last two arguments switch on quoting of
  // names and the header comments.
  connection.Create(u"", m_widePath, u"\r\n", 1, 1);
  connection.DeleteDB(u"shop");
  // NewDB writes two statements, CREATE DATABASE and USE, and then an empty line; DeleteDB above
  // writes its statement with no empty line after it.
  connection.NewDB(u"shop");
  EXPECT_EQ(Script(), "-- File name: " + m_path + "\r\n" + kCreatedBy +
                          "\r\n"
                          "\r\n" +
                          kKeep +
                          "\r\n"
                          "DROP DATABASE IF EXISTS `shop`;\r\n"
                          "CREATE DATABASE `shop`;\r\n"
                          "USE `shop`;\r\n"
                          "\r\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, SwitchesAndLineFeedShapeTheStatements) {
  using Action = std::function<void(CZVMySQLDumpDatabaseConnection&)>;
  // Each action runs on a connection that Create has just opened. The expected text leaves out the
  // header and the kKeep line, which the loop puts in front with the row's own line feed.
  static const struct {
    const char* label;
    const char16_t* lineFeed;
    int quoteNames;
    int insertComments;
    Action action;
    std::string expected;  // after the header, when comments are on
  } kRows[] = {
      {"comments off: no header", u"\r\n", 1, 0, [](auto& c) { c.SelectDB(u"shop"); },
       "USE `shop`;\r\n\r\n"},
      {"quote names off: plain name bare", u"\r\n", 0, 0, [](auto& c) { c.NewDB(u"shop"); },
       "CREATE DATABASE shop;\r\nUSE shop;\r\n\r\n"},
      {"quote names off: other names still quoted", u"\r\n", 0, 0,
       [](auto& c) {
         // With quoting off, a name that cannot stand bare still gets its backquotes: this one
         // holds a blank and the next is nothing but a digit, whereas shop in the row above stays
         // plain.
         c.SelectDB(u"a b");
         c.DeleteDB(u"1");
       },
       "USE `a b`;\r\n\r\nDROP DATABASE IF EXISTS `1`;\r\n"},
      {"backquote inside a name is doubled", u"\r\n", 1, 0,
       [](auto& c) { c.NewDB(u"x`; DROP DATABASE y; --"); },
       "CREATE DATABASE `x``; DROP DATABASE y; --`;\r\nUSE `x``; DROP DATABASE y; --`;\r\n\r\n"},
      {"empty statement is the line feed alone", u"\r\n", 1, 0,
       [](auto& c) {
         // An empty statement is not skipped: it still gets its line feed, which leaves an empty
         // line in the script.
         c.WriteQuery(u"");
         c.WriteQuery(u"SELECT 1;");
       },
       "\r\nSELECT 1;\r\n"},
      {"line feed LF alone", u"\n", 1, 1, [](auto& c) { c.DeleteDB(u"shop"); },
       "DROP DATABASE IF EXISTS `shop`;\n"},
      {"no line feed at all", u"", 1, 0,
       [](auto& c) {
         // Nothing is put between statements when the line feed is empty, so kKeep, A; and B; run
         // together on one line.
         c.WriteQuery(u"A;");
         c.WriteQuery(u"B;");
       },
       "A;B;"},
      {"character outside the code page", u"\r\n", 1, 0,
       [](auto& c) { c.WriteQuery(u"INSERT INTO t VALUES ('\u0416\u00e9');"); },
       "INSERT INTO t VALUES ('?\xe9');\r\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMySQLDumpDatabaseConnection connection;
    // The empty name makes Create empty the file, so the rows can share one path without seeing
    // each other's output.
    connection.Create(u"", m_widePath, row.lineFeed, row.quoteNames, row.insertComments);
    row.action(connection);
    const std::string lf = zv::Utf16ToUtf8(row.lineFeed);
    std::string expected = kKeep + lf + row.expected;
    if (row.insertComments) {
      // The header is two comment lines and an empty line, and it stands before the kKeep
      // statement.
      expected = "-- File name: " + m_path + lf + kCreatedBy + lf + lf + expected;
    }
    EXPECT_EQ(Script(), expected);
  }
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, FileNameCannotEndTheHeaderComment) {
  static const struct {
    const char* label;
    // The name the file has on disk. In the first row it holds a backslash followed by the letter
    // n, two ordinary characters that must not turn into a line feed in the header.
    std::string name;
    // The name as the header shows it. An SQL comment opened by two dashes ends at the line break,
    // so a raw break in the name would let the rest of it run as a statement. Carriage return and
    // line feed each become one blank, hence two blanks before DROP.
    std::string shown;
  } kRows[] = {
      {"marker in the name stays literal", "a\\nb.sql", "a\\nb.sql"},
      {"line break in the name becomes a blank", "c\r\nDROP.sql", "c  DROP.sql"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMySQLDumpDatabaseConnection connection;
    // Only the header text is altered: the file is created, and read back below, under the
    // unchanged name with its line break.
    connection.Create(u"", zv::Utf8ToUtf16(m_dir.File(row.name)), u"\n", 1, 1);
    EXPECT_EQ(zvtest::ReadFileBytes(m_dir.File(row.name)),
              "-- File name: " + m_dir.File(row.shown) + "\n" + kCreatedBy + "\n\n" + kKeep + "\n");
  }
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, UtfEightCodePageKeepsEveryCharacter) {
  // Replaces the page chosen in SetUp; TearDown restores the saved one whatever is set here.
  zv::SetAnsiCodePage(zv::AnsiCodePage::kUtf8);
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", m_widePath, u"\r\n", 1, 0);
  // Seven Cyrillic letters, each two bytes in UTF-8, so 14 bytes are expected between the
  // backquotes.
  connection.SelectDB(u"\u043c\u0430\u0433\u0430\u0437\u0438\u043d");
  // This character is a surrogate pair in UTF-16. The two units must be joined into one four-byte
  // sequence, F0 9F 98 80, and not be converted one by one.
  connection.WriteQuery(u"SELECT '\U0001F600';");
  EXPECT_EQ(Script(), kKeep +
                          "\r\n"
                          "USE `\xd0\xbc\xd0\xb0\xd0\xb3\xd0\xb0\xd0\xb7\xd0\xb8\xd0\xbd`;\r\n\r\n"
                          "SELECT '\xf0\x9f\x98\x80';\r\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, NewScriptEmptiesAndContinuedScriptAppends) {
  ASSERT_TRUE(zvtest::WriteFileBytes(m_path, "old contents\r\n"));
  {
    // The inner block matters: leaving it destroys the connection, which writes kRestore and frees
    // the file for the next one.
    CZVMySQLDumpDatabaseConnection connection;
    // A database name asks to continue an existing script. No header is written although comments
    // are on, and no USE statement either, but kKeep is repeated because each continued part sets
    // and restores the mode for itself.
    connection.Create(u"shop", m_widePath, u"\r\n", 1, 1);
    connection.WriteQuery(u"SELECT 1;");
  }
  EXPECT_EQ(Script(), "old contents\r\n" + kKeep + "\r\nSELECT 1;\r\n" + kRestore + "\r\n");
  {
    CZVMySQLDumpDatabaseConnection connection;
    // With the empty name, the old contents and the part appended above are both gone afterwards.
    connection.Create(u"", m_widePath, u"\r\n", 1, 0);
    connection.WriteQuery(u"SELECT 2;");
  }
  EXPECT_EQ(Script(), kKeep + "\r\nSELECT 2;\r\n" + kRestore + "\r\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, CreateAgainClosesTheFirstScript) {
  const std::string second = m_dir.File("second.sql");
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", m_widePath, u"\n", 1, 0);
  connection.WriteQuery(u"A;");
  // Create on an open connection first ends the script it holds, so kRestore lands in the first
  // file before the second one is opened.
  connection.Create(u"", zv::Utf8ToUtf16(second), u"\n", 1, 0);
  connection.WriteQuery(u"B;");
  EXPECT_EQ(Script(), kKeep + "\nA;\n" + kRestore + "\n");
  // No kRestore here, because the connection still has the second script open.
  EXPECT_EQ(zvtest::ReadFileBytes(second), kKeep + "\nB;\n");
  EXPECT_EQ(connection.GetConnectionString(), zv::Utf8ToUtf16(second));
  // The first file is free again.
  CZVMySQLDumpDatabaseConnection other;
  // If the first file were still held, this Create would fail with cause 11, as in
  // ScriptIsNotSharedWhileOpen.
  other.Create(u"shop", m_widePath, u"\n", 1, 0);
  other.WriteQuery(u"C;");
  // The first part is a complete frame with its kRestore; the appended part lacks one because its
  // connection is still open.
  EXPECT_EQ(Script(), kKeep + "\nA;\n" + kRestore + "\n" + kKeep + "\nC;\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, ScriptIsNotSharedWhileOpen) {
  CZVMySQLDumpDatabaseConnection first;
  first.Create(u"", m_widePath, u"\n", 1, 0);
  first.WriteQuery(u"A;");
  CZVMySQLDumpDatabaseConnection second;
  // An empty name would normally empty the file. The refusal has to come before that happens, or
  // the first connection's statement would be lost, which the next check rules out.
  EXPECT_DUMP_FILE_ERROR(second.Create(u"", m_widePath, u"\n", 1, 1), 11);
  EXPECT_EQ(Script(), kKeep + "\nA;\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, OpenFailureKeepsTheArgumentsAndNoFile) {
  const std::u16string missing = zv::Utf8ToUtf16(m_dir.File("nowhere/shop.sql"));
  CZVMySQLDumpDatabaseConnection connection;
  // A missing folder gives cause 3 both for a new script and for a continued one.
  EXPECT_DUMP_FILE_ERROR(connection.Create(u"", missing, u"\n", 0, 1), 3);
  EXPECT_DUMP_FILE_ERROR(connection.Create(u"shop", missing, u"\n", 0, 1), 3);
  // The arguments are stored even though the open failed, so a host can still ask which path and
  // switches were tried.
  EXPECT_EQ(connection.GetConnectionString(), missing);
  EXPECT_EQ(connection.GetLineFeedChars(), u"\n");
  EXPECT_EQ(connection.GetQuoteNames(), 0);
  EXPECT_EQ(connection.GetInsertComments(), 1);
  EXPECT_FALSE(connection.GetFile()->IsOpen());
  // Cause 6 is what a write reports when no file is open.
  EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"SELECT 1;"), 6);
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, FullDiskFailsTheWriteAndKeepsTheFileOpen) {
  CZVMySQLDumpDatabaseConnection connection;
  // On Linux /dev/full opens normally and fails each write for lack of space. Here the header is
  // the first thing written and so the first to fail.
  EXPECT_DUMP_FILE_ERROR(connection.Create(u"", u"/dev/full", u"\r\n", 1, 1), 13);
  // Without comments Create still writes the kKeep statement, and fails on that instead.
  EXPECT_DUMP_FILE_ERROR(connection.Create(u"", u"/dev/full", u"\r\n", 1, 0), 13);
  // With this switch off Create has nothing to write and succeeds, so the first failure comes from
  // WriteQuery.
  connection.SetKeepBackslashEscapes(0);
  connection.Create(u"", u"/dev/full", u"\r\n", 1, 0);
  EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"SELECT 1;"), 13);
  EXPECT_TRUE(connection.GetFile()->IsOpen());
  // Cause 13 again, not 6: a failed write leaves the file open, unlike a failed open.
  EXPECT_DUMP_FILE_ERROR(connection.NewDB(u"shop"), 13);
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, ContinuedScriptWhoseEndCannotBeFoundIsClosed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe can be opened for writing by this path, but it cannot be positioned. Continuing a
  // script needs the end of the file, so Create fails with cause 9 after the open itself has
  // worked.
  const std::u16string pipePath = zv::Utf8ToUtf16("/proc/self/fd/" + std::to_string(fds[1]));
  CZVMySQLDumpDatabaseConnection connection;
  EXPECT_DUMP_FILE_ERROR(connection.Create(u"shop", pipePath, u"\n", 1, 0), 9);
  // The half-opened file must not stay behind, or later statements would go to an unknown
  // position; the write below therefore reports cause 6.
  EXPECT_FALSE(connection.GetFile()->IsOpen());
  EXPECT_DUMP_FILE_ERROR(connection.WriteQuery(u"SELECT 1;"), 6);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, WithoutAStringTableTheHeaderIsAnEmptyLine) {
  // Unloads the texts the header is made from. TearDown calls this a second time, so the test also
  // relies on a repeated destroy being harmless.
  ZVMySQLDumpDestroy();
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", m_widePath, u"\r\n", 1, 1);
  // Even with comments on, neither the file name nor the second header line appears; just the line
  // feed is left of the header.
  EXPECT_EQ(Script(), "\r\n" + kKeep + "\r\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, LargeStatementsAreWrittenWhole) {
  // 3 << 20 is 3,145,728 characters, each of which becomes one byte in Windows-1252.
  std::u16string big(3 << 20, u'\u00e9');
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", m_widePath, u"\n", 1, 0);
  connection.WriteQuery(big);
  // A short statement after the long one shows that nothing of the long text is left over or
  // missing at the join.
  connection.WriteQuery(u"small;");
  EXPECT_EQ(Script(), kKeep + "\n" + std::string(3 << 20, '\xe9') + "\nsmall;\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, AnswersWithoutWriting) {
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", m_widePath, u"\n", 1, 0);
  EXPECT_EQ(connection.GetSpecialSymbols(), u"|'\"\\:/*<>");
  // The answer is 0 for each name, even for an empty one, which the writing methods refuse.
  for (const char16_t* name : {u"", u"shop", u"mysql"}) EXPECT_EQ(connection.ExistDB(name), 0);
  EXPECT_EQ(connection.GetConnectionString(), m_widePath);
  // The kKeep line comes from Create; the questions above must add nothing to the script.
  EXPECT_EQ(Script(), kKeep + "\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, SettingsObjectReportsTheConnectionState) {
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", m_widePath, u"\n", 0, 1);
  // Create was given an empty name, so the shop reported below can only come from this call.
  connection.SelectDB(u"shop");
  CZVMySQLDumpDatabaseConnectionInfo* info = connection.GetDatabaseConnectionInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetDatabaseName(), u"shop");
  EXPECT_EQ(info->GetUserName(), u"");
  EXPECT_EQ(info->GetUserPass(), u"");
  EXPECT_EQ(info->GetOutputFileName(), m_widePath);
  EXPECT_EQ(info->GetLineFeedChars(), u"\n");
  EXPECT_EQ(info->GetQuoteNames(), 0);
  EXPECT_EQ(info->GetInsertComments(), 1);
  // DeleteDB leaves the current database; the next object sees the same.
  connection.DeleteDB(u"other");
  // Seen through the base class the same call returns the base type, hence the cast to reach the
  // database name.
  CZVDatabaseConnection& base = connection;
  EXPECT_EQ(static_cast<CZVMySQLDumpDatabaseConnectionInfo*>(base.GetDatabaseConnectionInfo())
                ->GetDatabaseName(),
            u"shop");
}

// Records a table in the connection's database description, as the table
// set writer does.
void AddTable(CZVMySQLDumpDatabaseConnection& connection, const char16_t* name) {
  CZVMySQLDumpDatabaseInfo* database = connection.GetDatabaseInfo();
  // Ownership moves into the Tables list, so the table lives no longer than the description that
  // holds it.
  auto table = std::make_unique<CZVMySQLDumpTableInfo>();
  table->SetName(name);
  table->SetDatabaseInfo(database);
  database->Tables.push_back(std::move(table));
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, DatabaseDescriptionForbidsTheSpecialSymbols) {
  CZVMySQLDumpDatabaseConnection connection;
  // Both passes use the same connection: the description has to be complete before any script is
  // open and again after Create.
  for (int created = 0; created < 2; ++created) {
    SCOPED_TRACE(created ? "after Create" : "before Create");
    if (created) connection.Create(u"", m_widePath, u"\n", 1, 0);
    CZVDatabaseConnection& host = connection;
    CZVDatabaseInfo* database = host.GetDatabaseInfo();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->GetGarbageSymbols(), u"|'\"\\:/*<>");
    EXPECT_EQ(database->GetGarbageReplace(), u"_");
    EXPECT_EQ(database->GetDBType(), 3);
    EXPECT_TRUE(database->Tables.empty());
  }
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, CharacterSetsAreListedOnceHoweverOftenAsked) {
  static const std::vector<std::u16string> kCharSets = {
      u"armscii8", u"ascii",   u"big5",   u"binary", u"cp1250", u"cp1251",  u"cp1256",
      u"cp1257",   u"cp850",   u"cp852",  u"cp866",  u"dec8",   u"euckr",   u"gb2312",
      u"gbk",      u"geostd8", u"greek",  u"hebrew", u"hp8",    u"keybcs2", u"koi8r",
      u"koi8u",    u"latin1",  u"latin2", u"latin5", u"latin7", u"macce",   u"macroman",
      u"sjis",     u"swe7",    u"tis620", u"ucs2",   u"ujis",   u"utf8",
  };
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", m_widePath, u"\n", 1, 0);
  // The result is dropped on purpose. If each call appended its names, the second call would
  // return 68 of them instead of 34.
  connection.GetDatabaseInfo();
  CZVMySQLDumpDatabaseInfo* database = connection.GetDatabaseInfo();
  EXPECT_EQ(*database->GetSupportedCharSets(), kCharSets);
  // A list changed through the pointer is whole again at the next call.
  static const struct {
    const char* change;
    // The first change keeps the length at 34 and alters one entry, so comparing sizes would not
    // be enough to notice it.
    void (*apply)(std::vector<std::u16string>&);
  } kChanges[] = {
      {"one renamed", [](std::vector<std::u16string>& list) { list[5] = u"cp1252"; }},
      {"last dropped", [](std::vector<std::u16string>& list) { list.pop_back(); }},
      {"one added", [](std::vector<std::u16string>& list) { list.push_back(u"utf8mb4"); }},
      {"emptied", [](std::vector<std::u16string>& list) { list.clear(); }},
  };
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.change);
    c.apply(*database->GetSupportedCharSets());
    // The repair happens in GetDatabaseInfo. The pointer taken earlier is used again in the next
    // round, so these calls must not replace the description.
    EXPECT_EQ(*connection.GetDatabaseInfo()->GetSupportedCharSets(), kCharSets);
  }
}

// An empty database name would make `CREATE DATABASE ``;` and `USE ``;`,
// which the server refuses: each statement refuses it, changing nothing.
TEST_F(CZVMySQLDumpDatabaseConnectionTest, AnEmptyDatabaseNameIsRefused) {
  using Action = std::function<void(CZVMySQLDumpDatabaseConnection&)>;
  static const struct {
    const char* label;
    Action action;
  } kRows[] = {
      {"SelectDB", [](auto& c) { c.SelectDB(u""); }},
      {"NewDB", [](auto& c) { c.NewDB(u""); }},
      {"DeleteDB", [](auto& c) { c.DeleteDB(u""); }},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMySQLDumpDatabaseConnection connection;
    connection.Create(u"", m_widePath, u"\n", 1, 0);
    // Has to come before AddTable: a successful SelectDB renews the description and would drop the
    // table.
    connection.SelectDB(u"shop");
    AddTable(connection, u"orders");
    const std::string before = Script();
    EXPECT_DUMP_ERROR(row.action(connection), 23);
    EXPECT_EQ(Script(), before);
    // The table is still there, so the empty name was refused before the description was renewed.
    EXPECT_EQ(connection.GetDatabaseInfo()->Tables.size(), 1u);
  }
}

TEST_F(CZVMySQLDumpDatabaseConnectionTest, CreateSelectAndNewRenewTheDescriptionDeleteKeepsIt) {
  using Action = std::function<void(CZVMySQLDumpDatabaseConnection&)>;
  static const struct {
    const char* label;
    Action action;
    // Tables left of the one recorded beforehand: 0 where the call starts a fresh description, 1
    // where it keeps the old one.
    std::size_t tablesAfter;
  } kRows[] = {
      {"SelectDB", [](auto& c) { c.SelectDB(u"shop"); }, 0},
      {"NewDB", [](auto& c) { c.NewDB(u"shop"); }, 0},
      {"Create", [](auto& c) { c.Create(u"shop", c.GetConnectionString(), u"\n", 1, 0); }, 0},
      {"DeleteDB", [](auto& c) { c.DeleteDB(u"shop"); }, 1},
      {"WriteQuery", [](auto& c) { c.WriteQuery(u"SELECT 1;"); }, 1},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMySQLDumpDatabaseConnection connection;
    connection.Create(u"", m_widePath, u"\n", 1, 0);
    AddTable(connection, u"orders");
    ASSERT_EQ(connection.GetDatabaseInfo()->Tables.size(), 1u);
    // The Create row passes the path this connection already has open, so its own file must be
    // closed before the path is opened again.
    row.action(connection);
    // Asked for again after the action, since a pointer taken earlier may belong to a description
    // that has been renewed.
    CZVMySQLDumpDatabaseInfo* database = connection.GetDatabaseInfo();
    EXPECT_EQ(database->Tables.size(), row.tablesAfter);
    // A renewed description must be set up like the first one, with the special symbols filled in.
    EXPECT_EQ(database->GetGarbageSymbols(), connection.GetSpecialSymbols());
  }
}

}  // namespace
