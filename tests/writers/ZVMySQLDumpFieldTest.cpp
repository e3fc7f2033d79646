/*
 * Checks that a column writer answers its getters from the description of the column it was opened
 * on, and what it answers when there is no such column. The fixture describes a table t with three
 * columns, adds it to the table set and opens the table writer on it by name, so the table has to
 * be in the set first. Each test then opens field writers on that table writer with Create, by
 * position or by name. No test changes a column through a writer or looks at the written SQL.
 */
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpField.h"

#include <gtest/gtest.h>

#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "core/ZVVariant.h"
#include "mysql/ZVMySQLBuilders.h"
#include "writers/ZVWriterFixture.h"

namespace {

using zvtest::AddMySQLField;
using zvtest::AddMySQLTable;

class CZVMySQLDumpFieldTest : public zvtest::WriterFixture {
 protected:
  void SetUp() override {
    WriterFixture::SetUp();
    Open(1, 0);
    CZVMySQLDumpTableInfo* table = AddMySQLTable(m_plan, u"t");
    // The types are given in lower case and expected back in upper case. Between them they cover
    // modifiers, a length with scale and a value list.
    AddMySQLField(*table, u"id", u"int(10) unsigned zerofill", u"auto_increment")->SetNULLable(0);
    AddMySQLField(*table, u"price", u"decimal(10,2)")->SetDefault(u"9.5");
    AddMySQLField(*table, u"kind", u"enum('a','b')");
    m_tableSet.AddTableEx(table, 1);
    m_table.Create(&m_tableSet, u"t");
  }

  CZVMySQLDumpTable m_table;
};

TEST_F(CZVMySQLDumpFieldTest, AnswersFromTheColumnDescription) {
  static const struct {
    const char16_t* name;
    const char16_t* type;
    int length;
    int scale;
    int nullable;
    int autoIncrement;
    int isUnsigned;
    const char16_t* typeString;
    const char16_t* modifiers;
    const char16_t* values;
    const char16_t* extra;
  } kColumns[] = {
      {u"id", u"INT", 10, 0, 0, 1, 1, u"INT(10) UNSIGNED ZEROFILL", u"UNSIGNED ZEROFILL", u"",
       u"AUTO_INCREMENT"},
      {u"price", u"DECIMAL", 10, 2, 1, 0, 0, u"DECIMAL(10,2)", u"", u"", u""},
      {u"kind", u"ENUM", 0, 0, 1, 0, 0, u"ENUM('a','b')", u"", u"'a','b'", u""},
  };
  // Both ways of opening a writer must end at the same description object, so the two run through
  // the same checks. For decimal(10,2) that means length 10 and scale 2, while the enum has
  // neither and reports 0 for both.
  for (int position = 0; position < 3; ++position) {
    const auto& c = kColumns[position];
    SCOPED_TRACE(zv::Utf16ToUtf8(c.name));
    CZVMySQLDumpField byPosition;
    byPosition.Create(&m_table, position);
    CZVMySQLDumpField byName;
    byName.Create(&m_table, std::u16string(c.name));
    for (CZVMySQLDumpField* field : {&byPosition, &byName}) {
      EXPECT_EQ(field->GetFieldInfo(), m_table.GetTableInfo()->Fields[position].get());
      EXPECT_EQ(field->GetFieldName(), c.name);
      EXPECT_EQ(field->GetSQLType(), c.type);
      EXPECT_EQ(field->GetSQLLength(), c.length);
      EXPECT_EQ(field->GetSQLScale(), c.scale);
      EXPECT_EQ(field->GetNullable(), c.nullable);
      EXPECT_EQ(field->GetAutoIncrement(), c.autoIncrement);
      EXPECT_EQ(field->GetUnsigned(), c.isUnsigned);
      EXPECT_EQ(field->GetSQLTypeString(), c.typeString);
      EXPECT_EQ(field->GetSQLTypeModifiers(), c.modifiers);
      EXPECT_EQ(field->GetSQLTypeValues(), c.values);
      EXPECT_EQ(field->GetExtra(), c.extra);
      EXPECT_EQ(field->GetDefault(), field->GetFieldInfo()->GetDefault());
      EXPECT_EQ(field->GetTable(), &m_table);
      EXPECT_EQ(field->GetTableSet(), &m_tableSet);
      EXPECT_EQ(field->GetDatabaseConnection(), &m_connection);
    }
  }
  CZVMySQLDumpField price;
  price.Create(&m_table, 1);
  EXPECT_EQ(std::u16string(price.GetDefault()->GetWideString()), u"9.5");
}

TEST_F(CZVMySQLDumpFieldTest, ColumnNotFoundKeepsWhatWasThere) {
  CZVMySQLDumpField field;
  // Position 3 is one past the last column. This writer had no column before, so its texts are
  // empty, its numbers 0 and its default a null pointer.
  field.Create(&m_table, 3);
  EXPECT_EQ(field.GetFieldInfo(), nullptr);
  EXPECT_EQ(field.GetFieldName(), u"");
  EXPECT_EQ(field.GetSQLTypeString(), u"");
  EXPECT_EQ(field.GetDefault(), nullptr);
  EXPECT_EQ(field.GetSQLLength(), 0);

  field.Create(&m_table, u"kind");
  // Names are compared with their case, so KIND is not found. A failed lookup leaves the writer on
  // the column it had, here kind, so a caller cannot take an answer as proof that the last Create
  // succeeded.
  field.Create(&m_table, u"KIND");
  EXPECT_EQ(field.GetFieldName(), u"kind");
  field.Create(&m_table, -1);
  EXPECT_EQ(field.GetFieldName(), u"kind");
}

}  // namespace
