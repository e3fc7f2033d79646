// The index writer: answers from its index, rewrites it (drop and add in one
// statement) for every change, and never refers to an index that the drop destroyed.
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpIndex.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ZVExpectDumpError.h"
#include "writers/ZVSchemaChangeFixture.h"

namespace {

// The child table has three indexes in this order: PRIMARY, ix_code and ix_parent. The positions
// used in the tests depend on it.
class CZVMySQLDumpIndexTest : public zvtest::SchemaChangeFixture {
 protected:
  // The index writer for child's ix_code (code, ascending), its column marked
  // nullable so that GetNullable has something to say.
  CZVMySQLDumpIndex& CodeIndex() {
    // The casts are unchecked and hold only because the recorded descriptions are MySQL ones.
    // Position 1 is ix_code just after recording; a rewrite moves it to the end, so this must be
    // called before any change.
    auto* info = static_cast<CZVMySQLDumpIndexInfo*>(Child().Indexes[1].get());
    static_cast<CZVMySQLDumpIndexFieldInfo*>(info->GetField(0))->SetNULLable(1);
    return *m_table.GetIndex(1);
  }

  // The names come in list order, which shows both that an index was replaced and where the new
  // one went.
  std::string IndexNames() {
    std::string names;
    for (const auto& index : Child().Indexes) names += zv::Utf16ToUtf8(index->GetName()) + " ";
    return names;
  }
};

TEST_F(CZVMySQLDumpIndexTest, AnswersFromItsIndex) {
  Record(1);
  CZVMySQLDumpIndex& index = CodeIndex();
  EXPECT_EQ(index.GetIndexName(), u"ix_code");
  EXPECT_EQ(index.GetPrimaryKey(), 0);
  EXPECT_EQ(index.GetUnique(), 0);
  EXPECT_EQ(index.GetFullText(), 0);
  EXPECT_EQ(index.GetPacked(), u"");
  EXPECT_EQ(index.GetFieldCount(), 1);
  EXPECT_EQ(index.GetField(0), Child().Indexes[1]->GetField(0));
  EXPECT_EQ(index.GetNullable(0), 1);
  EXPECT_EQ(index.GetSubPart(0), 0);
  EXPECT_EQ(index.GetIndexInfo(), Child().Indexes[1].get());
  EXPECT_EQ(index.GetTable(), &m_table);
  EXPECT_EQ(index.GetTableSet(), &m_tableSet);
  EXPECT_EQ(index.GetDatabaseConnection(), &m_connection);
  CZVMySQLDumpIndex& primary = *m_table.GetIndex(0);
  EXPECT_EQ(primary.GetPrimaryKey(), 1);
}

// A column position outside the index is an error, -3, and not an empty answer. For SetSubPart it
// must be found before the drop, or the index would be gone by the time the call fails; the
// unchanged list and empty output check this.
TEST_F(CZVMySQLDumpIndexTest, ColumnLookupsOutsideTheIndexThrow) {
  Record(1);
  CZVMySQLDumpIndex& index = CodeIndex();
  EXPECT_DUMP_ERROR(index.GetField(1), -3);
  EXPECT_DUMP_ERROR(index.GetField(-1), -3);
  EXPECT_DUMP_ERROR(index.GetNullable(1), -3);
  EXPECT_DUMP_ERROR(index.GetSubPart(1), -3);
  EXPECT_DUMP_ERROR(index.SetSubPart(1, 8, 1), -3);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(IndexNames(), "PRIMARY ix_code ix_parent ");
}

// Each setter drops the index and adds the changed one in one statement (an
// index that backs a foreign key cannot be dropped alone), at the end of the
// list; with the refresh flag the writer then refers to the added index.
TEST_F(CZVMySQLDumpIndexTest, EverySetterDropsAndAddsTheIndex) {
  using Index = CZVMySQLDumpIndex;
  // The statement does not show all that changed. A primary key is written without a name although
  // the recorded index stays ix_code, and the packed setting does not appear in the text at all,
  // so ChangedPropertiesReachTheAddedIndex checks it on the recorded index.
  static const struct {
    const char* label;
    void (*change)(Index&);
    const char* added;
    const char* names;
  } kCases[] = {
      {"same name", [](Index& i) { i.SetIndexName(u"ix_code", 1); }, "KEY `ix_code` (`code` ASC)",
       "PRIMARY ix_parent ix_code "},
      {"new name", [](Index& i) { i.SetIndexName(u"ix_sku", 1); }, "KEY `ix_sku` (`code` ASC)",
       "PRIMARY ix_parent ix_sku "},
      {"primary key", [](Index& i) { i.SetPrimaryKey(1, 1); }, "PRIMARY KEY (`code` ASC)",
       "PRIMARY ix_parent ix_code "},
      {"unique", [](Index& i) { i.SetUnique(1, 1); }, "UNIQUE KEY `ix_code` (`code` ASC)",
       "PRIMARY ix_parent ix_code "},
      {"full text", [](Index& i) { i.SetFullText(1, 1); }, "FULLTEXT KEY `ix_code` (`code` ASC)",
       "PRIMARY ix_parent ix_code "},
      {"packed", [](Index& i) { i.SetPacked(u"DEFAULT", 1); }, "KEY `ix_code` (`code` ASC)",
       "PRIMARY ix_parent ix_code "},
      {"prefix", [](Index& i) { i.SetSubPart(0, 8, 1); }, "KEY `ix_code` (`code`(8) ASC)",
       "PRIMARY ix_parent ix_code "},
  };
  for (int quoteNames : {1, 0}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.label) + (quoteNames ? " quoted" : " plain"));
      m_plan.Tables.clear();
      Record(quoteNames);
      // This has to follow Record, which describes the indexes anew; a writer fetched in an
      // earlier round would refer to an index of the cleared plan.
      CZVMySQLDumpIndex& index = CodeIndex();
      c.change(index);
      const std::string table = quoteNames ? "`child`" : "child";
      EXPECT_EQ(Written(), "ALTER TABLE " + table + " DROP INDEX " +
                               (quoteNames ? "`ix_code`" : "ix_code") + ", ADD " + c.added + ";\n");
      EXPECT_EQ(IndexNames(), c.names);
      EXPECT_EQ(index.GetIndexInfo(), Child().Indexes.back().get());
      // Dropping position 1 moves ix_parent from 2 to 1, so the added index lands at 2. The lookup
      // uses the writer's current name, which also covers the renamed case.
      EXPECT_EQ(m_table.GetIndexIndexByName(index.GetIndexName()), 2);
    }
  }
}

TEST_F(CZVMySQLDumpIndexTest, ChangedPropertiesReachTheAddedIndex) {
  Record(1);
  CZVMySQLDumpIndex& index = CodeIndex();
  const std::u16string id = index.GetIndexInfo()->GetID();
  // Three rewrites follow one another, so each must carry over what the earlier ones set. The
  // refresh flag is needed on each call, as the next setter would otherwise have no index to
  // change.
  index.SetPacked(u"DEFAULT", 1);
  index.SetSubPart(0, 6, 1);
  index.SetUnique(1, 1);
  EXPECT_EQ(index.GetPacked(), u"DEFAULT");
  EXPECT_EQ(index.GetSubPart(0), 6);
  // No setter here touches this flag. It was put on the old index by CodeIndex, so finding it
  // shows that the column entries are copied in full.
  EXPECT_EQ(index.GetNullable(0), 1);
  EXPECT_EQ(index.GetUnique(), 1);
  // The index is a new object after each rewrite, yet it keeps its id, so whatever identifies it
  // by id still finds it.
  EXPECT_EQ(index.GetIndexInfo()->GetID(), id);
  EXPECT_EQ(index.GetIndexInfo()->GetTableInfo(), &Child());
}

// With the refresh flag 0 the index the writer referred to is gone and it
// refers to none: getters answer empty and setters fail without writing.
TEST_F(CZVMySQLDumpIndexTest, WithoutRefreshTheWriterRefersToNoIndex) {
  Record(1);
  CZVMySQLDumpIndex& index = CodeIndex();
  EXPECT_EQ(index.SetUnique(1, 0), 1);
  EXPECT_EQ(Written(),
            "ALTER TABLE `child` DROP INDEX `ix_code`, ADD UNIQUE KEY `ix_code` (`code` ASC);\n");
  EXPECT_EQ(index.GetIndexInfo(), nullptr);
  EXPECT_EQ(index.GetIndexName(), u"");
  EXPECT_EQ(index.GetUnique(), 0);
  EXPECT_EQ(index.GetFieldCount(), 0);
  // Without an index there are no columns, so even position 0 is out of range and gives -3.
  // SetSubPart below reports that same error and not the 18 of the other setters, because it fails
  // on the column first.
  EXPECT_DUMP_ERROR(index.GetField(0), -3);
  EXPECT_DUMP_ERROR(index.SetIndexName(u"ix_other", 1), 18);
  EXPECT_DUMP_ERROR(index.SetSubPart(0, 4, 1), -3);
  EXPECT_EQ(Written(), "");
  // Found again through the table writer, it is the changed index.
  CZVMySQLDumpIndex& again = *m_table.GetIndex(2);
  EXPECT_EQ(again.GetIndexName(), u"ix_code");
  EXPECT_EQ(again.GetUnique(), 1);
}

TEST_F(CZVMySQLDumpIndexTest, WriterThatFoundNoIndexAnswersEmptyAndRefusesChanges) {
  Record(1);
  CZVMySQLDumpIndex byPosition;
  // Position 3 is one past the last index, and the name below differs from ix_code only in case.
  byPosition.Create(&m_table, 3);
  CZVMySQLDumpIndex byName;
  byName.Create(&m_table, std::u16string(u"IX_CODE"));
  CZVMySQLDumpIndex unopened;
  for (CZVMySQLDumpIndex* index : {&byPosition, &byName, &unopened}) {
    EXPECT_EQ(index->GetIndexInfo(), nullptr);
    EXPECT_EQ(index->GetIndexName(), u"");
    EXPECT_EQ(index->GetPrimaryKey(), 0);
    EXPECT_EQ(index->GetPacked(), u"");
    // Getters for the index as a whole answer 0 or an empty text, but those that take a column
    // position throw. The setters fail with 18 whichever refresh flag they get.
    EXPECT_DUMP_ERROR(index->GetNullable(0), -3);
    EXPECT_DUMP_ERROR(index->SetPrimaryKey(1, 1), 18);
    EXPECT_DUMP_ERROR(index->SetFullText(1, 0), 18);
    EXPECT_DUMP_ERROR(index->SetPacked(u"x", 0), 18);
  }
  // A failed lookup still leaves the writer tied to its table, while one that was never opened has
  // neither a table nor a table set.
  EXPECT_EQ(unopened.GetTableSet(), nullptr);
  EXPECT_EQ(byName.GetTable(), &m_table);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(IndexNames(), "PRIMARY ix_code ix_parent ");
}

TEST_F(CZVMySQLDumpIndexTest, CreateByNameTakesTheFirstExactMatch) {
  Record(1);
  CZVMySQLDumpIndex index;
  // This writer belongs to the test and not to the table writer, yet its change reaches the same
  // recorded list.
  index.Create(&m_table, std::u16string(u"ix_parent"));
  EXPECT_EQ(index.GetIndexInfo(), Child().Indexes[2].get());
  // After the rename the old name no longer exists, so the refresh has to find the index by its
  // new name or place. The descending order of parent_id must survive the rewrite.
  index.SetIndexName(u"ix_up", 1);
  EXPECT_EQ(index.GetIndexName(), u"ix_up");
  EXPECT_EQ(Written(),
            "ALTER TABLE `child` DROP INDEX `ix_parent`, ADD KEY `ix_up` (`parent_id` DESC);\n");
}

}  // namespace
