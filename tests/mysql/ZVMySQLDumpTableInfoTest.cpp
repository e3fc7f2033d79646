// Table type and character set, their saved layout, the coupled copy
// options, factories and validity of MySQL table descriptions.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVString.h"
#include "support/ZVMemorySerializer.h"
#include "support/ZVTestFlavours.h"

namespace {

using zv::Utf16ToUtf8;

TEST(CZVMySQLDumpTableInfoTest, NewTablesAreMyISAMInLatin1) {
  CZVMySQLDumpTableInfo table;
  EXPECT_EQ(Utf16ToUtf8(table.GetTableType()), "MyISAM");
  EXPECT_EQ(Utf16ToUtf8(table.GetCharSet()), "latin1");
  EXPECT_EQ(table.GetDBType(), 3);
}

TEST(CZVMySQLDumpTableInfoTest, SavesTypeAndCharacterSetUnderMySQLDump) {
  CZVMySQLDumpTableInfo table;
  table.SetName(u"items");
  table.SetTableType(u"InnoDB");
  table.SetCharSet(u"utf8");
  CZVMemorySerializer store;
  table.Serialize(&store);
  // Depth 0 means that each section Serialize opened was closed again; a section left open would
  // put later keys in the wrong place.
  EXPECT_EQ(store.GetOpenDepth(), 0);
  // The whole dump is compared, so the order of sections and keys, the default options and the
  // empty sections are all part of the saved layout. A new option or a moved key fails here.
  EXPECT_EQ(store.Dump(),
            "[Options]\n"
            "  Selected = 1\n"
            "  LowerCase = 0\n"
            "  CopyStructure = 1\n"
            "  CopyIndexes = 1\n"
            "  CopyForeignKeys = 1\n"
            "  CopyData = 1\n"
            "  OverwriteTable = 0\n"
            "  OverwriteFields = 0\n"
            "  ModifyFields = 0\n"
            "  ModifyIndexes = 0\n"
            "  ModifyForeignKeys = 0\n"
            "  SyncInsert = 1\n"
            "  SyncUpdate = 1\n"
            "  SyncDrop = 0\n"
            "[Common]\n"
            "  Name = \"items\"\n"
            "  SrcName = \"\"\n"
            "[Fields]\n"
            "[Indexes]\n"
            "[ForeignKeys]\n"
            "[MySQLDump]\n"
            "  TableType = \"InnoDB\"\n"
            "  CharSet = \"utf8\"\n");

  CZVMySQLDumpTableInfo loaded;
  loaded.UnSerialize(&store);
  EXPECT_EQ(store.GetOpenDepth(), 0);
  EXPECT_EQ(Utf16ToUtf8(loaded.GetTableType()), "InnoDB");
  EXPECT_EQ(Utf16ToUtf8(loaded.GetCharSet()), "utf8");
  EXPECT_EQ(Utf16ToUtf8(loaded.GetName()), "items");
}

TEST(CZVMySQLDumpTableInfoTest, LoadsTheOlderMySQLSection) {
  CZVMemorySerializer store;
  store.OpenSection(u"MySQL", 1);
  store.WriteString(u"TableType", u"HEAP", 0);
  store.WriteString(u"CharSet", u"cp1251", 0);
  store.CloseSection();
  CZVMySQLDumpTableInfo table;
  table.UnSerialize(&store);
  EXPECT_EQ(Utf16ToUtf8(table.GetTableType()), "HEAP");
  EXPECT_EQ(Utf16ToUtf8(table.GetCharSet()), "cp1251");

  // The older section wins over the newer one.
  store.OpenSection(u"MySQLDump", 1);
  // This section holds no CharSet and a different TableType, so HEAP can come only from the older
  // section.
  store.WriteString(u"TableType", u"InnoDB", 0);
  store.CloseSection();
  CZVMySQLDumpTableInfo both;
  both.UnSerialize(&store);
  EXPECT_EQ(Utf16ToUtf8(both.GetTableType()), "HEAP");
}

TEST(CZVMySQLDumpTableInfoTest, LoadingWithoutTheSectionLeavesBothEmpty) {
  CZVMemorySerializer store;
  CZVMySQLDumpTableInfo table;
  // An absent section clears the MyISAM and latin1 set by the constructor instead of keeping them,
  // so a caller cannot count on the defaults after a load.
  table.UnSerialize(&store);
  EXPECT_EQ(store.GetOpenDepth(), 0);
  EXPECT_EQ(Utf16ToUtf8(table.GetTableType()), "");
  EXPECT_EQ(Utf16ToUtf8(table.GetCharSet()), "");
}

TEST(CZVMySQLDumpTableInfoTest, LoadedMembersAreMySQLDescriptions) {
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(database, u"t");
  CZVMySQLDumpFieldInfo* id = zvtest::AddMySQLField(*table, u"id");
  zvtest::AddMySQLIndex(*table, u"PRIMARY", {{id}}, 1);
  zvtest::AddMySQLForeignKey(*table, u"fk", *table, {{id, id}});
  CZVMemorySerializer store;
  table->Serialize(&store);

  CZVMySQLDumpTableInfo loaded;
  loaded.UnSerialize(&store);
  ASSERT_EQ(loaded.Fields.size(), 1u);
  ASSERT_EQ(loaded.Indexes.size(), 1u);
  ASSERT_EQ(loaded.ForeignKeys.size(), 1u);
  // The casts show which class loading created: the table has to make its own MySQL kinds of
  // members, not the plain base ones.
  EXPECT_NE(dynamic_cast<CZVMySQLDumpFieldInfo*>(loaded.Fields[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<CZVMySQLDumpIndexInfo*>(loaded.Indexes[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<CZVMySQLDumpForeignKeyInfo*>(loaded.ForeignKeys[0].get()), nullptr);
  EXPECT_EQ(Utf16ToUtf8(loaded.Fields[0]->GetName()), "id");
}

TEST(CZVMySQLDumpTableInfoTest, DataIsNeverCopiedWithoutTheStructure) {
  CZVMySQLDumpTableInfo table;
  // A new table starts with both options on. Switching the structure off takes the data with it,
  // since rows need a table to go into.
  table.SetCopyStructure(0);
  EXPECT_EQ(table.GetCopyStructure(), 0);
  EXPECT_EQ(table.GetCopyData(), 0);

  // The tie also works the other way: asking for data brings the structure back.
  table.SetCopyData(1);
  EXPECT_EQ(table.GetCopyData(), 1);
  EXPECT_EQ(table.GetCopyStructure(), 1);
  EXPECT_EQ(table.GetSelected(), 1);

  // Switching data off leaves the structure alone.
  table.SetCopyData(0);
  EXPECT_EQ(table.GetCopyData(), 0);
  EXPECT_EQ(table.GetCopyStructure(), 1);

  // Data is already off here, so the change to see is the structure, which deselecting switches
  // off too.
  table.SetSelected(0);
  EXPECT_EQ(table.GetCopyStructure(), 0);
  EXPECT_EQ(table.GetCopyData(), 0);
}

TEST(CZVMySQLDumpTableInfoTest, TheTieHoldsWhenTheDatabaseOverwrites) {
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(database, u"t");
  database.SetOverwriteDatabase(1);
  table->SetCopyStructure(0);
  EXPECT_EQ(table->GetCopyData(), 0);
  table->SetCopyData(1);
  EXPECT_EQ(table->GetCopyStructure(), 1);
  // Not set on the table itself: it follows from SetOverwriteDatabase, and the two copy options
  // must stay tied under it.
  EXPECT_EQ(table->GetOverwriteTable(), 1);
}

TEST(CZVMySQLDumpTableInfoTest, ANameWithAForbiddenCharacterIsInvalid) {
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(database, u"or:ders");
  // 0 means valid. The colon is no problem yet, because the database is given its forbidden
  // characters only on the next line.
  EXPECT_EQ(table->GetCorrect(), 0);
  database.SetGarbageSymbols(u":/");
  EXPECT_EQ(table->GetCorrect(), 3);
  // The forbidden characters live in the database, so a table cut off from it has nothing to be
  // checked against and counts as valid again.
  table->SetDatabaseInfo(nullptr);
  EXPECT_EQ(table->GetCorrect(), 0);
}

TEST(CZVMySQLDumpTableInfoTest, ClonesKeepTypeAndCharacterSetAndTheSelectedMembers) {
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(database, u"t");
  table->SetTableType(u"InnoDB");
  table->SetCharSet(u"utf8");
  zvtest::AddMySQLField(*table, u"a");
  zvtest::AddMySQLField(*table, u"b")->SetSelected(0);

  // With 1 the copy takes just the selected members, so field b is left behind; with 0, as further
  // down, it takes both.
  std::unique_ptr<CZVMySQLDumpTableInfo> copy(table->Clone(1));
  EXPECT_EQ(Utf16ToUtf8(copy->GetTableType()), "InnoDB");
  EXPECT_EQ(Utf16ToUtf8(copy->GetCharSet()), "utf8");
  EXPECT_EQ(copy->GetDatabaseInfo(), nullptr);
  ASSERT_EQ(copy->Fields.size(), 1u);
  EXPECT_NE(dynamic_cast<CZVMySQLDumpFieldInfo*>(copy->Fields[0].get()), nullptr);
  // The copied field has to point at the copy; a pointer to the source table would dangle once
  // that table is gone.
  EXPECT_EQ(copy->Fields[0]->GetTableInfo(), copy.get());

  CZVMySQLDumpTableInfo all(*table, 0);
  EXPECT_EQ(all.Fields.size(), 2u);
  EXPECT_FALSE(all == all);
  EXPECT_TRUE(all != *table);
}

TEST(CZVMySQLDumpTableInfoTest, ConfigureTakesTypeAndCharacterSetFromAMySQLTable) {
  CZVMySQLDumpTableInfo stored;
  stored.SetName(u"renamed");
  stored.SetTableType(u"BDB");
  stored.SetCharSet(u"greek");
  CZVMySQLDumpTableInfo table;
  table.Configure(&stored);
  EXPECT_EQ(Utf16ToUtf8(table.GetName()), "renamed");
  EXPECT_EQ(Utf16ToUtf8(table.GetTableType()), "BDB");
  EXPECT_EQ(Utf16ToUtf8(table.GetCharSet()), "greek");

  zvtest::CTestTableInfo core;
  core.SetName(u"core");
  // A table that is not a MySQL one has no type or character set to give, so the name changes and
  // BDB stays from the call before.
  table.Configure(&core);
  EXPECT_EQ(Utf16ToUtf8(table.GetName()), "core");
  EXPECT_EQ(Utf16ToUtf8(table.GetTableType()), "BDB");
}

}  // namespace
