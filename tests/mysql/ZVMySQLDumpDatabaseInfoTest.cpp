// Table types, character sets, member factories and validity of MySQL
// database descriptions.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVString.h"
#include "support/ZVMemorySerializer.h"

namespace {

using zv::Utf16ToUtf8;

// Checks the MySQL database description: its lists of table types and character sets, its copies,
// storing and loading, and its validity check. Clones and loaded databases must hold MySQL tables
// and queries and not just the general base kinds, so the tests cast the members back. Members are
// added through the shared builders, and names are turned into UTF-8 so that failures print
// readably.
std::vector<std::string> Utf8List(const std::vector<std::u16string>& list) {
  std::vector<std::string> out;
  for (const std::u16string& item : list) out.push_back(Utf16ToUtf8(item));
  return out;
}

TEST(CZVMySQLDumpDatabaseInfoTest, OffersTheFiveTableTypesOnce) {
  CZVMySQLDumpDatabaseInfo database;
  const std::vector<std::string> expected = {"InnoDB", "MyISAM", "HEAP", "BDB", "ISAM"};
  std::vector<std::u16string>* types = database.GetSupportedTableTypes();
  EXPECT_EQ(Utf8List(*types), expected);
  // The list belongs to the database and the caller can write to it. The next call returns the
  // same list with the five names again, so the extra entry is gone and the names are not added
  // twice.
  types->push_back(u"extra");
  EXPECT_EQ(database.GetSupportedTableTypes(), types);
  EXPECT_EQ(Utf8List(*types), expected);
}

TEST(CZVMySQLDumpDatabaseInfoTest, CopiesKeepTheCharacterSetsInOrder) {
  CZVMySQLDumpDatabaseInfo database;
  // Starts empty and is filled through the returned pointer. Unlike the table types, what is put
  // in here stays.
  EXPECT_TRUE(database.GetSupportedCharSets()->empty());
  *database.GetSupportedCharSets() = {u"utf8", u"latin1", u"ascii"};
  // The caller owns the clone, hence the smart pointer.
  std::unique_ptr<CZVMySQLDumpDatabaseInfo> copy(database.Clone(0));
  EXPECT_EQ(Utf8List(*copy->GetSupportedCharSets()),
            (std::vector<std::string>{"utf8", "latin1", "ascii"}));
  // The copy has a list of its own, so a later change to one database does not reach the other.
  EXPECT_NE(copy->GetSupportedCharSets(), database.GetSupportedCharSets());
  EXPECT_EQ(copy->GetID(), database.GetID());
}

TEST(CZVMySQLDumpDatabaseInfoTest, ClonesHoldMySQLCopiesOfTheSelectedTables) {
  CZVMySQLDumpDatabaseInfo database;
  zvtest::AddMySQLTable(database, u"a")->SetTableType(u"InnoDB");
  // Only b is deselected. The clone made with 1 then holds just a, while the copy made with 0 at
  // the end takes both tables.
  zvtest::AddMySQLTable(database, u"b")->SetSelected(0);
  std::unique_ptr<CZVMySQLDumpDatabaseInfo> copy(database.Clone(1));
  ASSERT_EQ(copy->Tables.size(), 1u);
  auto* table = dynamic_cast<CZVMySQLDumpTableInfo*>(copy->Tables[0].get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Utf16ToUtf8(table->GetTableType()), "InnoDB");
  // The copied table must point to its new owner. A link to the source database would dangle once
  // that is destroyed.
  EXPECT_EQ(table->GetDatabaseInfo(), copy.get());
  EXPECT_EQ(CZVMySQLDumpDatabaseInfo(database, 0).Tables.size(), 2u);
}

TEST(CZVMySQLDumpDatabaseInfoTest, LoadsTablesAndQueriesAsMySQLDescriptions) {
  CZVMySQLDumpDatabaseInfo database;
  zvtest::AddMySQLTable(database, u"t")->SetCharSet(u"utf8");
  auto* query = new CZVMySQLDumpQueryInfo;
  query->SetName(u"v");
  database.Querys.emplace_back(query);
  CZVMemorySerializer store;
  database.Serialize(&store);

  CZVMySQLDumpDatabaseInfo loaded;
  // Loading starts from an empty database, which has to create the members itself. The casts below
  // show that it makes them as MySQL kinds.
  loaded.UnSerialize(&store);
  // Every level opened in the store while writing and reading has been closed again.
  EXPECT_EQ(store.GetOpenDepth(), 0);
  ASSERT_EQ(loaded.Tables.size(), 1u);
  ASSERT_EQ(loaded.Querys.size(), 1u);
  auto* table = dynamic_cast<CZVMySQLDumpTableInfo*>(loaded.Tables[0].get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Utf16ToUtf8(table->GetCharSet()), "utf8");
  EXPECT_EQ(Utf16ToUtf8(table->GetName()), "t");
  EXPECT_EQ(loaded.Querys[0]->GetDBType(), 3);
  EXPECT_NE(dynamic_cast<CZVMySQLDumpQueryInfo*>(loaded.Querys[0].get()), nullptr);
  EXPECT_EQ(Utf16ToUtf8(loaded.Querys[0]->GetName()), "v");
}

TEST(CZVMySQLDumpDatabaseInfoTest, ANameWithItsOwnForbiddenCharacterIsInvalid) {
  CZVMySQLDumpDatabaseInfo database;
  database.SetName(u"shop|2");
  // The bar alone is no fault: the name becomes invalid only once the bar is among the forbidden
  // characters set below. Taking it out of the name makes the result 0 again while the forbidden
  // set stays.
  EXPECT_EQ(database.GetCorrect(), 0);
  database.SetGarbageSymbols(u"|");
  EXPECT_EQ(database.GetCorrect(), 3);
  database.SetName(u"shop");
  EXPECT_EQ(database.GetCorrect(), 0);
}

TEST(CZVMySQLDumpDatabaseInfoTest, DatabaseDescriptionsAlwaysCompareEqual) {
  CZVMySQLDumpDatabaseInfo a;
  CZVMySQLDumpDatabaseInfo b;
  // The names differ and the two still compare equal, so this comparison cannot be used to find
  // out whether a database has changed.
  b.SetName(u"other");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_EQ(a.GetDBType(), 3);
}

}  // namespace
