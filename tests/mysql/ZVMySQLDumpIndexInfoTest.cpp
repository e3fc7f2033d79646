// Key clauses, validity and comparison of MySQL index descriptions.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVString.h"

namespace {

using zv::Utf16ToUtf8;
using zvtest::AddMySQLIndex;

class CZVMySQLDumpIndexInfoTest : public ::testing::Test {
 protected:
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(database, u"t");
  CZVMySQLDumpFieldInfo* id = zvtest::AddMySQLField(*table, u"id");
  CZVMySQLDumpFieldInfo* name = zvtest::AddMySQLField(*table, u"name", u"varchar(40)");
  CZVMySQLDumpFieldInfo* code = zvtest::AddMySQLField(*table, u"code", u"varchar(40)");
};

TEST_F(CZVMySQLDumpIndexInfoTest, BuildsTheKeyClauseOfEachKind) {
  // A column is given as itself, its order (1 ascending, 0 descending) and its prefix length; left
  // out, they give ASC and no length. The numbers after the list are the primary, unique and
  // full-text flags. A primary key's name is not written.
  EXPECT_EQ(Utf16ToUtf8(AddMySQLIndex(*table, u"PRIMARY", {{id}, {name}}, 1)->BuildQuery()),
            "PRIMARY KEY (`id` ASC,`name` ASC)");
  EXPECT_EQ(Utf16ToUtf8(AddMySQLIndex(*table, u"ux", {{code, 0, 10}}, 0, 1)->BuildQuery()),
            "UNIQUE KEY `ux` (`code`(10) DESC)");
  EXPECT_EQ(Utf16ToUtf8(AddMySQLIndex(*table, u"ft", {{name}}, 0, 0, 1)->BuildQuery()),
            "FULLTEXT KEY `ft` (`name` ASC)");
  EXPECT_EQ(Utf16ToUtf8(AddMySQLIndex(*table, u"ix", {{name, 1, 5}, {id, 0}})->BuildQuery()),
            "KEY `ix` (`name`(5) ASC,`id` DESC)");
  // The shortest prefix is one character.
  EXPECT_EQ(Utf16ToUtf8(AddMySQLIndex(*table, u"one", {{code, 1, 1}})->BuildQuery()),
            "KEY `one` (`code`(1) ASC)");
}

TEST_F(CZVMySQLDumpIndexInfoTest, TheFirstFlagSetChoosesThePattern) {
  // The flags are tried in the order primary, full-text, unique: the first index has primary and
  // full-text set and comes out as PRIMARY, the second has unique and full-text set and comes out
  // as FULLTEXT.
  EXPECT_EQ(Utf16ToUtf8(AddMySQLIndex(*table, u"a", {{id}}, 1, 0, 1)->BuildQuery()),
            "PRIMARY KEY (`id` ASC)");
  EXPECT_EQ(Utf16ToUtf8(AddMySQLIndex(*table, u"b", {{id}}, 0, 1, 1)->BuildQuery()),
            "FULLTEXT KEY `b` (`id` ASC)");
}

TEST_F(CZVMySQLDumpIndexInfoTest, NamesAreQuotedWithBackquotesDoubled) {
  name->SetName(u"na`me");
  CZVMySQLDumpIndexInfo* index = AddMySQLIndex(*table, u"i`x", {{name}});
  EXPECT_EQ(Utf16ToUtf8(index->BuildQuery()), "KEY `i``x` (`na``me` ASC)");
  // With this flag on, the name IX is written as `ix`.
  index->SetLowerCase(1);
  index->SetName(u"IX");
  EXPECT_EQ(Utf16ToUtf8(index->BuildQuery()), "KEY `ix` (`na``me` ASC)");
}

TEST_F(CZVMySQLDumpIndexInfoTest, EmptyWithoutTableOrWithAnUnknownColumn) {
  CZVMySQLDumpIndexInfo* index = AddMySQLIndex(*table, u"ix", {{id}});
  // The known column id is still in the list, but one identifier that the table lacks empties the
  // whole clause instead of shortening it.
  index->FieldList.emplace_back(new CZVMySQLDumpIndexFieldInfo(u"{missing}", 1, 0, 0));
  EXPECT_EQ(Utf16ToUtf8(index->BuildQuery()), "");

  // A clone belongs to no table, and column names are looked up in the table, so it has no clause
  // until SetTableInfo is called on it.
  std::unique_ptr<CZVMySQLDumpIndexInfo> copy(AddMySQLIndex(*table, u"k", {{id}})->Clone(0));
  EXPECT_EQ(copy->GetTableInfo(), nullptr);
  EXPECT_EQ(Utf16ToUtf8(copy->BuildQuery()), "");
}

TEST_F(CZVMySQLDumpIndexInfoTest, ColumnsAreFoundByIdentifierIgnoringCase) {
  CZVMySQLDumpIndexInfo* index = AddMySQLIndex(*table, u"ix", {});
  index->FieldList.emplace_back(new CZVMySQLDumpIndexFieldInfo(zv::ToLower(id->GetID()), 1, 0, 0));
  EXPECT_EQ(Utf16ToUtf8(index->BuildQuery()), "KEY `ix` (`id` ASC)");
}

TEST_F(CZVMySQLDumpIndexInfoTest, AnUnselectedColumnMakesTheIndexInvalid) {
  CZVMySQLDumpIndexInfo* index = AddMySQLIndex(*table, u"ix", {{id}, {name}});
  // An identifier the table does not have is no fault to GetCorrect, which answers 0 here, though
  // BuildQuery gives an empty text for such an index. A 0 therefore does not promise a clause.
  index->FieldList.emplace_back(new CZVMySQLDumpIndexFieldInfo(u"{missing}", 1, 0, 0));
  EXPECT_EQ(index->GetCorrect(), 0);
  name->SetSelected(0);
  EXPECT_EQ(index->GetCorrect(), 4);
  // The columns are checked before the name.
  database.SetGarbageSymbols(u"x");
  EXPECT_EQ(index->GetCorrect(), 4);
  name->SetSelected(1);
  EXPECT_EQ(index->GetCorrect(), 3);
}

TEST_F(CZVMySQLDumpIndexInfoTest, AForbiddenCharacterInTheNameMakesItInvalid) {
  database.SetGarbageSymbols(u"*");
  CZVMySQLDumpIndexInfo* index = AddMySQLIndex(*table, u"i*x", {{id}});
  EXPECT_EQ(index->GetCorrect(), 3);
  database.SetGarbageSymbols(u"");
  EXPECT_EQ(index->GetCorrect(), 0);
  // This index is in no table, so it has no database to take forbidden characters from.
  CZVMySQLDumpIndexInfo loose(u"a*b", 0, 0, 0, u"");
  EXPECT_EQ(loose.GetCorrect(), 0);
}

TEST_F(CZVMySQLDumpIndexInfoTest, EqualityComparesColumnsFlagsAndPackedText) {
  // Both indexes hold the same two records in opposite order and have different names. They are
  // equal all the same: neither the column order nor the index name counts.
  CZVMySQLDumpIndexInfo* a = AddMySQLIndex(*table, u"a", {{id}, {name, 0}}, 0, 1);
  CZVMySQLDumpIndexInfo* b = AddMySQLIndex(*table, u"b", {{name, 0}, {id}}, 0, 1);
  EXPECT_TRUE(*a == *b);
  b->SetPacked(u"DEFAULT");
  EXPECT_TRUE(*a != *b);
  // The packed text is compared with its case, so "default" and "DEFAULT" differ.
  a->SetPacked(u"default");
  EXPECT_FALSE(*a == *b);
  // From here each difference is undone before the next is made, so that every unequal result has
  // a single cause.
  a->SetPacked(u"DEFAULT");
  a->SetFullText(1);
  EXPECT_FALSE(*a == *b);
  a->SetFullText(0);
  a->SetPrimaryKey(1);
  EXPECT_FALSE(*a == *b);
  a->SetPrimaryKey(0);
  static_cast<CZVMySQLDumpIndexFieldInfo*>(b->GetField(0))->SetSubPart(3);
  EXPECT_FALSE(*a == *b);

  // Compared with a description of another kind, an index answers unequal.
  CZVMySQLDumpForeignKeyInfo key;
  EXPECT_FALSE(AddMySQLIndex(*table, u"c", {})->operator==(key));
}

TEST(CZVMySQLDumpIndexFieldInfoTest, RecordsCompareOrderNullabilityAndPrefix) {
  // The identifiers {A} and {B} differ and the records are still equal: a record compares only its
  // order, nullability and prefix, so code that matches columns must compare identifiers itself.
  CZVMySQLDumpIndexFieldInfo a(u"{A}", 1, 0, 4);
  CZVMySQLDumpIndexFieldInfo b(u"{B}", 1, 0, 4);
  EXPECT_TRUE(a == b);
  b.SetNULLable(1);
  EXPECT_TRUE(a != b);
  b.SetNULLable(0);
  b.SetOrder(0);
  EXPECT_FALSE(a == b);
  b.SetOrder(1);
  b.SetSubPart(0);
  EXPECT_FALSE(a == b);

  std::unique_ptr<CZVMySQLDumpIndexFieldInfo> copy(a.Clone());
  EXPECT_EQ(Utf16ToUtf8(copy->GetFieldID()), "{A}");
  EXPECT_EQ(copy->GetSubPart(), 4);
  EXPECT_EQ(copy->GetDBType(), 3);
}

TEST_F(CZVMySQLDumpIndexInfoTest, CopiesKeepFlagsAndOwnTheirRecords) {
  CZVMySQLDumpIndexInfo* index = AddMySQLIndex(*table, u"ux", {{code, 0, 10}}, 0, 1, 0);
  index->SetPacked(u"1");
  std::unique_ptr<CZVMySQLDumpIndexInfo> copy(index->Clone(0));
  EXPECT_EQ(copy->GetID(), index->GetID());
  EXPECT_EQ(copy->GetUnique(), 1);
  EXPECT_EQ(Utf16ToUtf8(copy->GetPacked()), "1");
  ASSERT_EQ(copy->FieldList.size(), 1u);
  // The records are copied, not shared, so changing one in the clone leaves the original index as
  // it was.
  EXPECT_NE(copy->GetField(0), index->GetField(0));
  // The clone kept its column identifiers, so once it is given the same table they resolve and the
  // full clause comes back.
  copy->SetTableInfo(table);
  EXPECT_EQ(Utf16ToUtf8(copy->BuildQuery()), "UNIQUE KEY `ux` (`code`(10) DESC)");
  EXPECT_EQ(copy->GetDBType(), 3);
}

}  // namespace
