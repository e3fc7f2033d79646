/*
 * Checks what a table writer answers about a table that has already been recorded: lookups by
 * position and by name, the column writers it hands out, and its replies when no table matched.
 * Before each test the fixture builds parent and child in m_plan, passes both through m_tableSet
 * and opens m_table on child. From then on the writer reads the connection's recorded description,
 * a separate object from the plan, so a change made there shows in its next answer.
 */
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"

#include <gtest/gtest.h>

#include "mysql/ZVMySQLBuilders.h"
#include "support/ZVExpectDumpError.h"
#include "writers/ZVWriterFixture.h"

namespace {

using zvtest::AddMySQLField;
using zvtest::AddMySQLForeignKey;
using zvtest::AddMySQLIndex;
using zvtest::AddMySQLTable;

// Two recorded tables: parent (id) and child (id, parent_id, note) with two
// indexes and a foreign key, InnoDB.
class CZVMySQLDumpTableTest : public zvtest::WriterFixture {
 protected:
  // Parent is built first because the foreign key of child takes both parent and its id column.
  // Create comes last: it looks the name up among the tables already added, so before the
  // AddTableEx calls it would find nothing.
  void SetUp() override {
    WriterFixture::SetUp();
    Open(1, 0);
    CZVMySQLDumpTableInfo* parent = AddMySQLTable(m_plan, u"parent");
    CZVMySQLDumpFieldInfo* parentId = AddMySQLField(*parent, u"id");
    CZVMySQLDumpTableInfo* child = AddMySQLTable(m_plan, u"child");
    CZVMySQLDumpFieldInfo* id = AddMySQLField(*child, u"id");
    CZVMySQLDumpFieldInfo* ref = AddMySQLField(*child, u"parent_id");
    AddMySQLField(*child, u"note", u"varchar(10)");
    AddMySQLIndex(*child, u"PRIMARY", {{id}}, 1);
    AddMySQLIndex(*child, u"ix_parent", {{ref}});
    AddMySQLForeignKey(*child, u"fk_parent", *parent, {{ref, parentId}});
    child->SetTableType(u"InnoDB");
    m_tableSet.AddTableEx(parent, 0);
    m_tableSet.AddTableEx(child, 1);
    m_table.Create(&m_tableSet, u"child");
  }

  CZVMySQLDumpTable m_table;
};

TEST_F(CZVMySQLDumpTableTest, FindsItsTableByExactName) {
  EXPECT_EQ(m_table.GetTableInfo(), m_connection.GetDatabaseInfo()->Tables[1].get());
  EXPECT_NE(m_table.GetTableInfo(), m_plan.Tables[1].get());
  EXPECT_EQ(m_table.GetTableName(), u"child");
  EXPECT_EQ(m_table.GetTableType(), u"InnoDB");
  EXPECT_EQ(m_table.GetTableSet(), &m_tableSet);
  EXPECT_EQ(m_table.GetDatabaseConnection(), &m_connection);

  // A name of another case finds nothing and keeps what was found before.
  m_table.Create(&m_tableSet, u"PARENT");
  EXPECT_EQ(m_table.GetTableName(), u"child");
  m_table.Create(&m_tableSet, u"parent");
  EXPECT_EQ(m_table.GetTableName(), u"parent");
}

TEST_F(CZVMySQLDumpTableTest, AnswersFromTheRecordedDescription) {
  EXPECT_EQ(m_table.GetFieldCount(), 3);
  EXPECT_EQ(m_table.GetIndexCount(), 2);
  EXPECT_EQ(m_table.GetForeignKeyCount(), 1);

  // One number is put to three lists of lengths 3, 2 and 1. Position 1 is a column and an index
  // but lies past the only foreign key, so that name is empty; -1 and 3 miss all three lists.
  static const struct {
    int index;
    const char16_t* field;
    const char16_t* key;
    const char16_t* foreignKey;
  } kNames[] = {
      {-1, u"", u"", u""},
      {0, u"id", u"PRIMARY", u"fk_parent"},
      {1, u"parent_id", u"ix_parent", u""},
      {2, u"note", u"", u""},
      {3, u"", u"", u""},
  };
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.index);
    EXPECT_EQ(m_table.GetFieldName(n.index), n.field);
    EXPECT_EQ(m_table.GetIndexName(n.index), n.key);
    EXPECT_EQ(m_table.GetForeignKeyName(n.index), n.foreignKey);
  }

  // Columns and indexes are searched apart, so PRIMARY is index 0 and no column. Case counts, as
  // NOTE gives -1 although note is column 2.
  static const struct {
    const char16_t* name;
    int field;
    int index;
  } kPositions[] = {
      {u"id", 0, -1},        {u"note", 2, -1},    {u"NOTE", -1, -1},
      {u"ix_parent", -1, 1}, {u"PRIMARY", -1, 0}, {u"", -1, -1},
  };
  for (const auto& p : kPositions) {
    SCOPED_TRACE(zv::Utf16ToUtf8(p.name));
    EXPECT_EQ(m_table.GetFieldIndexByName(p.name), p.field);
    EXPECT_EQ(m_table.GetIndexIndexByName(p.name), p.index);
  }
}

TEST_F(CZVMySQLDumpTableTest, FollowsChangesToTheDescription) {
  CZVTableInfo* recorded = m_table.GetTableInfo();
  // The last column is renamed and then removed, leaving id and parent_id. A writer that had kept
  // its own count or names would still answer 3 or find remark.
  recorded->Fields[2]->SetName(u"remark");
  recorded->Fields.pop_back();
  EXPECT_EQ(m_table.GetFieldCount(), 2);
  EXPECT_EQ(m_table.GetFieldIndexByName(u"remark"), -1);
}

TEST_F(CZVMySQLDumpTableTest, HandsOutOneColumnWriterAtATime) {
  // Everything asked of first is asked before GetField runs again, and first is not used
  // afterwards.
  CZVMySQLDumpField* first = m_table.GetField(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetFieldName(), u"parent_id");
  EXPECT_EQ(first->GetTable(), &m_table);
  CZVMySQLDumpField* second = m_table.GetField(2);
  EXPECT_EQ(second->GetFieldName(), u"note");
  EXPECT_EQ(second->GetFieldInfo(), m_table.GetTableInfo()->Fields[2].get());
}

TEST_F(CZVMySQLDumpTableTest, RefusesLooseColumns) {
  // The refusal must come before any output: the same script text and the same three columns show
  // that neither file nor description was touched.
  const std::string before = Script();
  EXPECT_DUMP_ERROR(m_table.AddField(u"x", u"INT", u"", 0), 1);
  EXPECT_EQ(Script(), before);
  EXPECT_EQ(m_table.GetFieldCount(), 3);
}

TEST_F(CZVMySQLDumpTableTest, UnknownTableAnswersAsEmpty) {
  // A fresh writer is needed here, since a Create that finds nothing leaves m_table on child.
  CZVMySQLDumpTable unknown;
  unknown.Create(&m_tableSet, u"nowhere");
  EXPECT_EQ(unknown.GetTableInfo(), nullptr);
  EXPECT_EQ(unknown.GetTableName(), u"");
  EXPECT_EQ(unknown.GetTableType(), u"");
  EXPECT_EQ(unknown.GetFieldCount(), 0);
  EXPECT_EQ(unknown.GetIndexCount(), 0);
  EXPECT_EQ(unknown.GetForeignKeyCount(), 0);
  EXPECT_EQ(unknown.GetFieldIndexByName(u"id"), -1);
  EXPECT_EQ(unknown.GetFieldName(0), u"");
  // Even without a table GetField returns an object, and the missing column shows as its null
  // description.
  EXPECT_EQ(unknown.GetField(0)->GetFieldInfo(), nullptr);
}

}  // namespace
