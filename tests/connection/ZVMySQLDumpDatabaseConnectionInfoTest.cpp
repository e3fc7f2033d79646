// The dump target's settings: defaults, description, copies, saving and loading.
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnectionInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/module/ZVStringTable.h"
#include "support/ZVMemorySerializer.h"

namespace {

// Initializes the module around each test and supplies one filled object and one comparison, so
// the copy, save and load tests check the same seven values.
class CZVMySQLDumpDatabaseConnectionInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    zv::ResetResourceModuleName();
    ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
  }
  void TearDown() override { ZVMySQLDumpDestroy(); }

  // Every value differs from its default ("admin" against "root", LF against CR LF, 0 against 1),
  // so a value lost in copying or loading shows up as a mismatch. Keep that true when adding a
  // setting.
  static CZVMySQLDumpDatabaseConnectionInfo Filled() {
    CZVMySQLDumpDatabaseConnectionInfo info;
    info.SetDatabaseName(u"shop");
    info.SetUserName(u"admin");
    // The quote and the backslash test escaping: the password p"w\d appears in the store's dump as
    // p\"w\\d.
    info.SetUserPass(u"p\"w\\d");
    info.SetOutputFileName(u"/srv/dumps/shop.sql");
    info.SetLineFeedChars(u"\n");
    info.SetInsertComments(0);
    info.SetQuoteNames(0);
    return info;
  }

  // Non-fatal checks, so one run reports every value that differs. A new setting has to be added
  // here too, or the copy and load tests will not notice its loss.
  static void ExpectSameValues(const CZVMySQLDumpDatabaseConnectionInfo& a,
                               const CZVMySQLDumpDatabaseConnectionInfo& b) {
    EXPECT_EQ(a.GetDatabaseName(), b.GetDatabaseName());
    EXPECT_EQ(a.GetUserName(), b.GetUserName());
    EXPECT_EQ(a.GetUserPass(), b.GetUserPass());
    EXPECT_EQ(a.GetOutputFileName(), b.GetOutputFileName());
    EXPECT_EQ(a.GetLineFeedChars(), b.GetLineFeedChars());
    EXPECT_EQ(a.GetInsertComments(), b.GetInsertComments());
    EXPECT_EQ(a.GetQuoteNames(), b.GetQuoteNames());
  }
};

TEST_F(CZVMySQLDumpDatabaseConnectionInfoTest, DefaultsSuitAScriptTarget) {
  CZVMySQLDumpDatabaseConnectionInfo info;
  EXPECT_EQ(info.GetDatabaseName(), u"");
  // The user name is the one text besides the line feed that does not start empty; the load test
  // below relies on the difference.
  EXPECT_EQ(info.GetUserName(), u"root");
  EXPECT_EQ(info.GetUserPass(), u"");
  EXPECT_EQ(info.GetOutputFileName(), u"");
  EXPECT_EQ(info.GetLineFeedChars(), u"\r\n");
  EXPECT_EQ(info.GetInsertComments(), 1);
  EXPECT_EQ(info.GetQuoteNames(), 1);
  EXPECT_EQ(info.GetDBType(), 3);
  EXPECT_EQ(info.IsFileWriter(), 1);
}

TEST_F(CZVMySQLDumpDatabaseConnectionInfoTest, DescriptionShowsTheFilePartAndTheDatabase) {
  // Both separators are covered. A path ending in one has no file part, so it is shown whole
  // instead of as an empty name.
  static const struct {
    std::u16string output;
    std::u16string shown;
  } kRows[] = {
      {u"C:\\dumps\\shop.sql", u"shop.sql"},
      {u"C:\\dumps\\", u"C:\\dumps\\"},
      {u"/srv/dumps/shop.sql", u"shop.sql"},
      {u"/srv/dumps/", u"/srv/dumps/"},
      {u"shop.sql", u"shop.sql"},
      {u"", u""},
  };
  for (const auto& row : kRows) {
    // Narrows unit by unit, which is enough for the ASCII paths in the table.
    SCOPED_TRACE(std::string(row.output.begin(), row.output.end()));
    CZVMySQLDumpDatabaseConnectionInfo info;
    info.SetOutputFileName(row.output);
    info.SetDatabaseName(u"shop");
    EXPECT_EQ(info.GetDatabaseConnectionInfo(),
              u"-- MySQL Dump --\r\nFileName: " + row.shown + u"\r\nDatabase: shop\r\n");
    EXPECT_EQ(info.GetDatabaseNameShort(), u"shop");
  }
}

TEST_F(CZVMySQLDumpDatabaseConnectionInfoTest, CopiesAndClonesCarryAllSevenValues) {
  const CZVMySQLDumpDatabaseConnectionInfo original = Filled();
  // The caller owns what Clone returns, so it goes straight into a unique_ptr.
  std::unique_ptr<CZVDatabaseConnectionInfo> clone(original.Clone());
  // Checks that a clone made for the base type is still the MySQL dump class and not a cut-down
  // copy. The assertion after it protects the dereference.
  auto* typed = dynamic_cast<CZVMySQLDumpDatabaseConnectionInfo*>(clone.get());
  ASSERT_NE(typed, nullptr);
  ExpectSameValues(*typed, original);
  // Starts from the defaults, so each value compared must have come through the assignment.
  CZVMySQLDumpDatabaseConnectionInfo assigned;
  assigned = original;
  ExpectSameValues(assigned, original);
}

TEST_F(CZVMySQLDumpDatabaseConnectionInfoTest, SaveWritesBothSections) {
  CZVMemorySerializer store;
  Filled().Serialize(&store);
  // Depth zero means that every section opened while saving was closed again.
  EXPECT_EQ(store.GetOpenDepth(), 0);
  // Pins section names, key names, their order and which texts are stored verbatim: the password
  // and the line feed, whose special characters must survive. Renaming a key would leave values
  // saved under the old name unread.
  EXPECT_EQ(store.Dump(),
            "[Common]\n"
            "  DBType = 3\n"
            "  DatabaseName = \"shop\"\n"
            "  UserName = \"admin\"\n"
            "  UserPass = verbatim \"p\\\"w\\\\d\"\n"
            "[MySQLDump]\n"
            "  OutputFileName = \"/srv/dumps/shop.sql\"\n"
            "  LineFeedChars = verbatim \"\\n\"\n"
            "  InsertComments = 0\n"
            "  QuoteNames = 0\n");
}

TEST_F(CZVMySQLDumpDatabaseConnectionInfoTest, SaveAndLoadGiveBackEveryValue) {
  CZVMemorySerializer store;
  const CZVMySQLDumpDatabaseConnectionInfo saved = Filled();
  saved.Serialize(&store);
  CZVMySQLDumpDatabaseConnectionInfo loaded;
  // Reads from the same store that was just written, into an object still holding defaults, so
  // equality can only come from the stored values.
  loaded.UnSerialize(&store);
  EXPECT_EQ(store.GetOpenDepth(), 0);
  ExpectSameValues(loaded, saved);
}

TEST_F(CZVMySQLDumpDatabaseConnectionInfoTest, LoadFallsBackOnOlderKeysAndDefaults) {
  // Each row gives the stored older keys and the line feed and quoting expected from them. Where
  // `writeOld` is 0, the two numbers after it are not written at all.
  static const struct {
    const char* label;
    int writeOld;  // write the older keys with these values
    int versionNew;
    int lineFeedWindows;
    std::u16string lineFeed;
    int quoteNames;
  } kRows[] = {
      {"empty store", 0, 0, 0, u"\r\n", 1},
      {"older save, LF and no quoting", 1, 0, 0, u"\n", 0},
      {"older save, CR LF and quoting", 1, 1, 1, u"\r\n", 1},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMemorySerializer store;
    if (row.writeOld) {
      // Only this section is written, without "Common", so the database name, user name and
      // password load as empty in every row.
      store.OpenSection(u"MySQLDump", 1);
      store.WriteInt(u"VersionNew", row.versionNew);
      store.WriteInt(u"LineFeedWindows", row.lineFeedWindows);
      store.WriteString(u"OutputFileName", u"old.sql", 0);
      store.CloseSection();
    }
    CZVMySQLDumpDatabaseConnectionInfo info;
    info.UnSerialize(&store);
    EXPECT_EQ(store.GetOpenDepth(), 0);
    EXPECT_EQ(info.GetDatabaseName(), u"");
    EXPECT_EQ(info.GetUserName(), u"");  // the loaded empty name replaces "root"
    EXPECT_EQ(info.GetUserPass(), u"");
    EXPECT_EQ(info.GetOutputFileName(), row.writeOld ? u"old.sql" : u"");
    EXPECT_EQ(info.GetLineFeedChars(), row.lineFeed);
    // A new object starts with 1, but loading a store without this key sets 0, even when the store
    // is empty.
    EXPECT_EQ(info.GetInsertComments(), 0);
    // Unlike the comments setting, quoting stays on for an empty store and goes off only in the
    // row whose older keys are 0.
    EXPECT_EQ(info.GetQuoteNames(), row.quoteNames);
  }
}

}  // namespace
