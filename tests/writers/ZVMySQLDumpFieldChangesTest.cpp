// The column writer's changes: the CHANGE COLUMN statement each writes, what
// it does to the recorded column, and that a refused or failed change leaves
// the column as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ZVCoreMySQLDump/writers/ZVMySQLDumpField.h"
#include "support/ZVExpectDumpError.h"
#include "support/ZVTestFlavours.h"
#include "writers/ZVSchemaChangeFixture.h"

namespace {

using zvtest::MakeColumn;

// Exposes the statement builder to check the settings no setter gives alone.
class ChangeProbe : public CZVMySQLDumpField {
 public:
  using CZVMySQLDumpField::FieldChange;
  using CZVMySQLDumpField::MakeChangeFieldQuery;
};

// The tests record the child table afresh, change a column through its writer, then compare the
// SQL text from Written() and the column's description with what they expect. Written() hands back
// the text put out since it was last read, so a test that expects an empty string proves that the
// steps before it wrote nothing.
class CZVMySQLDumpFieldTest : public zvtest::SchemaChangeFixture {
 protected:
  // The child table with four more columns after id, parent_id, code, note:
  // price DECIMAL(10,2) NOT NULL DEFAULT 0, label VARCHAR(10) NULL DEFAULT
  // 'x', serial INT NOT NULL AUTO_INCREMENT, `due date` DATE NULL.
  void RecordColumns(int quoteNames) {
    // A test may record more than once, so the tables of the previous round have to go first.
    // Otherwise the plan would still hold the old child table next to the new one.
    m_plan.Tables.clear();
    Record(quoteNames);
    // After the name and type come the nullable flag, the default and the extra text. The four
    // columns land at positions 4 to 7, behind the fixture's own four, which
    // RefreshFindsTheColumnAtTheSamePositionAgain relies on.
    for (auto& column : {MakeColumn(u"price", u"decimal(10,2)", 0, u"0"),
                         MakeColumn(u"label", u"varchar(10)", 1, u"x"),
                         MakeColumn(u"serial", u"int(11)", 0, u"", u"auto_increment"),
                         MakeColumn(u"due date", u"date", 1)}) {
      m_table.AddFieldEx(column.get(), 0);
    }
    (void)Written();
  }

  // This hands out a reference to the table writer's own field writer. A test that needs a writer
  // independent of the table writer has to copy it.
  CZVMySQLDumpField& ColumnWriter(const char16_t* name) {
    return *m_table.GetField(m_table.GetFieldIndexByName(name));
  }

  // What the description says of the column, to see that it did not change.
  static std::string Snapshot(CZVMySQLDumpField& field) {
    // The default is dereferenced unchecked, so the writer must refer to a column; one without a
    // column returns a null pointer here. A NULL default shows as "(null)" and an empty text as
    // nothing, so the snapshot of code ends in a blank after NOT NULL and the two cannot be
    // confused.
    const CZVVariant* value = field.GetDefault();
    return zv::Utf16ToUtf8(field.GetFieldName() + u" " + field.GetSQLTypeString() + u" " +
                           (field.GetNullable() ? u"NULL" : u"NOT NULL") + u" " +
                           (value->IsNULL() ? u"(null)" : value->GetWideString()));
  }
};

// MySQL replaces the whole definition on CHANGE COLUMN, so an attribute left out would be lost on
// the server. That is why changing one setting must still write the type, nullability, default and
// extra text. These parts are joined by single blanks even when one is empty: with neither default
// nor extra, NOT NULL is followed by two blanks and the semicolon.
TEST_F(CZVMySQLDumpFieldTest, EachSetterRestatesTheWholeColumn) {
  using Field = CZVMySQLDumpField;
  // The expected text comes in two spellings, but the recorded result is the same for both. The
  // change is a plain function pointer, so its lambdas cannot capture and must build their values
  // inside. Some cases drop the DEFAULT clause: a NOT NULL column with a NULL default has none to
  // write, and code turned into TEXT loses its DEFAULT '' because MySQL takes no literal default
  // there. The name `due date` keeps its backticks even in the plain spelling, since the blank
  // would split it.
  static const struct {
    const char* label;
    const char16_t* column;
    void (*change)(Field&);
    const char* quoted;
    const char* plain;
    const char* after;
  } kCases[] = {
      {"rename", u"price", [](Field& f) { f.SetFieldName(u"cost", 0); },
       "ALTER TABLE `child` CHANGE COLUMN `price` `cost` DECIMAL(10,2) NOT NULL DEFAULT 0 ;\n",
       "ALTER TABLE child CHANGE COLUMN price cost DECIMAL(10,2) NOT NULL DEFAULT 0 ;\n",
       "cost DECIMAL(10,2) NOT NULL 0"},
      {"rename to the same name", u"code", [](Field& f) { f.SetFieldName(u"code", 1); },
       "ALTER TABLE `child` CHANGE COLUMN `code` `code` VARCHAR(20) NOT NULL DEFAULT '' ;\n",
       "ALTER TABLE child CHANGE COLUMN code code VARCHAR(20) NOT NULL DEFAULT '' ;\n",
       "code VARCHAR(20) NOT NULL "},
      {"not null over a NULL default", u"parent_id", [](Field& f) { f.SetNullable(0, 0); },
       "ALTER TABLE `child` CHANGE COLUMN `parent_id` `parent_id` INT(11) NOT NULL  ;\n",
       "ALTER TABLE child CHANGE COLUMN parent_id parent_id INT(11) NOT NULL  ;\n",
       "parent_id INT(11) NOT NULL (null)"},
      {"nullable", u"serial", [](Field& f) { f.SetNullable(1, 1); },
       "ALTER TABLE `child` CHANGE COLUMN `serial` `serial` INT(11) NULL  AUTO_INCREMENT;\n",
       "ALTER TABLE child CHANGE COLUMN serial serial INT(11) NULL  AUTO_INCREMENT;\n",
       "serial INT(11) NULL 0"},
      {"text default", u"code",
       [](Field& f) {
         // The apostrophe is escaped only in the SQL text, as 'O\'Neil'. The recorded default
         // stays O'Neil, or a later statement would escape it twice.
         CZVVariant value(u"O'Neil", zv::kDataTypeText);
         f.SetDefault(&value, 0);
       },
       "ALTER TABLE `child` CHANGE COLUMN `code` `code` VARCHAR(20) NOT NULL DEFAULT "
       "'O\\'Neil' ;\n",
       "ALTER TABLE child CHANGE COLUMN code code VARCHAR(20) NOT NULL DEFAULT 'O\\'Neil' ;\n",
       "code VARCHAR(20) NOT NULL O'Neil"},
      {"number default", u"price",
       [](Field& f) {
         // The value is held as text but typed as a number, so it is written bare as 1.5, without
         // quotes.
         CZVVariant value(u"1.5", zv::kDataTypeNumber);
         f.SetDefault(&value, 0);
       },
       "ALTER TABLE `child` CHANGE COLUMN `price` `price` DECIMAL(10,2) NOT NULL DEFAULT 1.5 ;\n",
       "ALTER TABLE child CHANGE COLUMN price price DECIMAL(10,2) NOT NULL DEFAULT 1.5 ;\n",
       "price DECIMAL(10,2) NOT NULL 1.5"},
      {"number default that is no numeric literal", u"price",
       [](Field& f) {
         // The number type alone does not decide the quoting. The text starts like the literal
         // 1e5, but the trailing x makes it no number, and written bare it would break the
         // statement, so it goes out as '1e5x'.
         CZVVariant value(u"1e5x", zv::kDataTypeNumber);
         f.SetDefault(&value, 0);
       },
       "ALTER TABLE `child` CHANGE COLUMN `price` `price` DECIMAL(10,2) NOT NULL DEFAULT '1e5x' "
       ";\n",
       "ALTER TABLE child CHANGE COLUMN price price DECIMAL(10,2) NOT NULL DEFAULT '1e5x' ;\n",
       "price DECIMAL(10,2) NOT NULL 1e5x"},
      {"NULL default", u"label",
       [](Field& f) {
         // A variant built without a value is NULL. As label is nullable, this is written out as
         // DEFAULT NULL, and passing a null pointer in the next case has the same result.
         CZVVariant null;
         f.SetDefault(&null, 0);
       },
       "ALTER TABLE `child` CHANGE COLUMN `label` `label` VARCHAR(10) NULL DEFAULT NULL ;\n",
       "ALTER TABLE child CHANGE COLUMN label label VARCHAR(10) NULL DEFAULT NULL ;\n",
       "label VARCHAR(10) NULL (null)"},
      {"no default value at all", u"label", [](Field& f) { f.SetDefault(nullptr, 0); },
       "ALTER TABLE `child` CHANGE COLUMN `label` `label` VARCHAR(10) NULL DEFAULT NULL ;\n",
       "ALTER TABLE child CHANGE COLUMN label label VARCHAR(10) NULL DEFAULT NULL ;\n",
       "label VARCHAR(10) NULL (null)"},
      {"type without defaults", u"code", [](Field& f) { f.SetSQLType(u"TEXT", 0, 0, 0); },
       "ALTER TABLE `child` CHANGE COLUMN `code` `code` TEXT NOT NULL  ;\n",
       "ALTER TABLE child CHANGE COLUMN code code TEXT NOT NULL  ;\n", "code TEXT NOT NULL "},
      {"type synonym", u"price", [](Field& f) { f.SetSQLType(u"numeric", 8, 0, 1); },
       "ALTER TABLE `child` CHANGE COLUMN `price` `price` DECIMAL(8,0) NOT NULL DEFAULT 0 ;\n",
       "ALTER TABLE child CHANGE COLUMN price price DECIMAL(8,0) NOT NULL DEFAULT 0 ;\n",
       "price DECIMAL(8,0) NOT NULL 0"},
      {"length and scale", u"price", [](Field& f) { f.SetSQLLength(12, 4, 0); },
       "ALTER TABLE `child` CHANGE COLUMN `price` `price` DECIMAL(12,4) NOT NULL DEFAULT 0 ;\n",
       "ALTER TABLE child CHANGE COLUMN price price DECIMAL(12,4) NOT NULL DEFAULT 0 ;\n",
       "price DECIMAL(12,4) NOT NULL 0"},
      {"name that is no plain identifier", u"due date", [](Field& f) { f.SetNullable(0, 0); },
       "ALTER TABLE `child` CHANGE COLUMN `due date` `due date` DATE NOT NULL  ;\n",
       "ALTER TABLE child CHANGE COLUMN `due date` `due date` DATE NOT NULL  ;\n",
       "due date DATE NOT NULL (null)"},
  };
  // The table is recorded again for each case, so no case sees an earlier change. After the first
  // case, for instance, price is called cost and the later cases for price would not find their
  // column.
  for (int quoteNames : {1, 0}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.label) + (quoteNames ? " quoted" : " plain"));
      RecordColumns(quoteNames);
      CZVMySQLDumpField& field = ColumnWriter(c.column);
      // The address is taken before the change to show afterwards that the description was updated
      // in place. Pointers to it held elsewhere therefore stay valid, whichever refresh flag the
      // setter was given.
      const CZVFieldInfo* described = field.GetFieldInfo();
      c.change(field);
      EXPECT_EQ(Written(), quoteNames ? c.quoted : c.plain);
      EXPECT_EQ(field.GetFieldInfo(), described);
      EXPECT_EQ(Snapshot(field), c.after);
    }
  }
}

// The source's settings are copied into the description the table already holds, so the source
// stays the caller's and the table's list keeps its object.
TEST_F(CZVMySQLDumpFieldTest, SetFieldInfoTakesOverAllButTheOwningTable) {
  RecordColumns(1);
  CZVMySQLDumpField& field = ColumnWriter(u"code");
  auto source = MakeColumn(u"sku", u"varchar(32) binary", 1, u"n/a", u"");
  // The source name is set to something other than the column's name, so that copying it can be
  // told from deriving it from sku.
  source->SetSrcName(u"source_sku");
  EXPECT_EQ(field.SetFieldInfo(source.get(), 1), 1);
  EXPECT_EQ(Written(),
            "ALTER TABLE `child` CHANGE COLUMN `code` `sku` VARCHAR(32) BINARY NULL DEFAULT 'n/a' "
            ";\n");
  // Position 2 is where code was, after id and parent_id. The id and source name now come from the
  // source, while the link to the owning table must still lead to child, or the column would no
  // longer belong to the table that lists it.
  const CZVFieldInfo* info = field.GetFieldInfo();
  EXPECT_EQ(info, Child().Fields[2].get());
  EXPECT_EQ(info->GetID(), source->GetID());
  EXPECT_EQ(info->GetSrcName(), u"source_sku");
  EXPECT_EQ(info->GetTableInfo(), &Child());
  EXPECT_EQ(Snapshot(field), "sku VARCHAR(32) BINARY NULL n/a");
}

// The writer does have a column here, so the errors come from the argument: 2 for a description
// that is not a MySQL one and -3 for a null pointer. Both are raised before anything is written.
TEST_F(CZVMySQLDumpFieldTest, SetFieldInfoRefusesWhatIsNoMySQLColumn) {
  RecordColumns(1);
  CZVMySQLDumpField& field = ColumnWriter(u"code");
  const std::string before = Snapshot(field);
  zvtest::CTestFieldInfo core;
  EXPECT_DUMP_ERROR(field.SetFieldInfo(&core, 0), 2);
  EXPECT_DUMP_ERROR(field.SetFieldInfo(nullptr, 0), -3);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(Snapshot(field), before);
}

TEST_F(CZVMySQLDumpFieldTest, FailedWriteLeavesTheColumnAsItWas) {
  RecordColumns(1);
  CZVMySQLDumpField& field = ColumnWriter(u"label");
  const std::string before = Snapshot(field);
  CZVVariant value(u"y", zv::kDataTypeText);
  auto source = MakeColumn(u"other", u"int(11)", 0, u"7");
  // These lambdas capture local variables, so they need std::function instead of the function
  // pointers used above. None of them runs until the loop calls it, after the output is broken.
  const std::function<void()> changes[] = {
      [&] { field.SetFieldName(u"renamed", 1); },
      [&] { field.SetDefault(&value, 1); },
      [&] { field.SetSQLType(u"CHAR", 3, 0, 1); },
      [&] { field.SetSQLLength(30, 0, 1); },
      [&] { field.SetNullable(0, 1); },
      [&] { field.SetFieldInfo(source.get(), 1); },
  };
  // The output may be broken only after the columns are recorded, because recording writes to it
  // as well.
  BreakOutput();
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    // A change may reach the recorded column only once its statement is out. All six changes share
    // one writer and one snapshot, so a setting that slipped through in one round would also show
    // in the rounds after it.
    EXPECT_DUMP_FILE_ERROR(changes[i](), 6);
    EXPECT_EQ(Snapshot(field), before);
  }
}

TEST_F(CZVMySQLDumpFieldTest, WriterWithoutAColumnRefusesEveryChange) {
  RecordColumns(1);
  // A position past the last column still gives a writer, not a null pointer, but one that refers
  // to no column. Its setters then fail with 17.
  CZVMySQLDumpField* field = m_table.GetField(99);
  ASSERT_EQ(field->GetFieldInfo(), nullptr);
  CZVVariant value(u"y", zv::kDataTypeText);
  auto source = MakeColumn(u"other", u"int(11)", 0, u"7");
  EXPECT_DUMP_ERROR(field->SetFieldName(u"x", 1), 17);
  EXPECT_DUMP_ERROR(field->SetDefault(&value, 1), 17);
  EXPECT_DUMP_ERROR(field->SetSQLType(u"CHAR", 3, 0, 1), 17);
  EXPECT_DUMP_ERROR(field->SetSQLLength(30, 0, 1), 17);
  EXPECT_DUMP_ERROR(field->SetNullable(0, 1), 17);
  EXPECT_DUMP_ERROR(field->SetFieldInfo(source.get(), 1), 17);
  // A writer on which Create was never called has no table either, and it must report the same
  // error instead of following a null pointer.
  CZVMySQLDumpField unopened;
  EXPECT_DUMP_ERROR(unopened.SetNullable(0, 0), 17);
  EXPECT_EQ(Written(), "");
}

// The refresh flag looks the column up again at the writer's position, which
// may by then hold another column.
TEST_F(CZVMySQLDumpFieldTest, RefreshFindsTheColumnAtTheSamePositionAgain) {
  RecordColumns(1);
  // The writer is copied so that its position, 3, and the column it refers to are its own and do
  // not depend on what the table writer does with its field writers.
  CZVMySQLDumpField writer = *m_table.GetField(3);
  ASSERT_EQ(writer.GetFieldName(), u"note");
  // Removing position 1 moves note from 3 to 2 and price from 4 to 3. The copy still has position
  // 3 but refers to note.
  m_table.RemoveField(u"parent_id", 0);
  writer.SetNullable(0, 0);
  EXPECT_EQ(writer.GetFieldName(), u"note");
  // The statement is written for note, the column held at the time of the call. Only then does the
  // flag look up position 3 again, which now gives price, so the next change through this writer
  // would go to a different column.
  writer.SetNullable(1, 1);
  EXPECT_EQ(writer.GetFieldName(), u"price");
  EXPECT_EQ(Written(),
            "ALTER TABLE `child` DROP COLUMN `parent_id`;\n"
            "ALTER TABLE `child` CHANGE COLUMN `note` `note` TEXT NOT NULL  ;\n"
            "ALTER TABLE `child` CHANGE COLUMN `note` `note` TEXT NULL  ;\n");
}

TEST_F(CZVMySQLDumpFieldTest, ChangeQueryAppliesEveryGivenSettingToACopyOnly) {
  RecordColumns(0);
  CZVMySQLDumpField& field = ColumnWriter(u"price");
  const std::string before = Snapshot(field);
  CZVVariant value(u"abc", zv::kDataTypeText);
  // Settings left unset keep the column's own value. The name is not given here, so price is
  // repeated as both old and new name.
  ChangeProbe::FieldChange change;
  change.type = u"enum";
  change.values = u"'a','b c'";
  change.modifiers = u"";
  change.nullText = u"not null";
  change.extra = u"on update x";
  change.defaultValue = &value;
  // The null text and extra text are upper-cased, while the type is written as given. The value
  // list takes the place of the column's length and scale, so no (10,2) appears.
  EXPECT_EQ(ChangeProbe::MakeChangeFieldQuery(&m_table, &field, change),
            u"ALTER TABLE child CHANGE COLUMN price price enum('a','b c') NOT NULL DEFAULT 'abc' "
            u"ON UPDATE X;");
  // The reset clears the earlier settings; otherwise the value list, the extra text and the
  // default would carry over into the second statement.
  change = {};
  change.name = u"cost";
  change.type = u"INT";
  change.modifiers = u"UNSIGNED";
  change.nullText = u"NULL";
  change.length = 9;
  // DEFAULT 0 is the default recorded for price, not the 'abc' of the first statement, which shows
  // that the first call worked on a copy.
  EXPECT_EQ(ChangeProbe::MakeChangeFieldQuery(&m_table, &field, change),
            u"ALTER TABLE child CHANGE COLUMN price cost INT(9) UNSIGNED NULL DEFAULT 0 ;");
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(Snapshot(field), before);
}

}  // namespace
