// The table writer's changes: their statements, what they do to the recorded
// table, and that a refused or failed change leaves both as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "support/ZVExpectDumpError.h"
#include "support/ZVTestFlavours.h"
#include "writers/ZVSchemaChangeFixture.h"

namespace {

using zvtest::MakeColumn;

// Tests on a recorded table named child with columns id, parent_id, code and note, indexes
// PRIMARY, ix_code and ix_parent, and foreign key fk_parent. The positions and expected texts
// below rely on that layout and its order.
class CZVMySQLDumpTableTest : public zvtest::SchemaChangeFixture {
 protected:
  // Names of the recorded child's columns, indexes and foreign keys.
  std::string Shape() {
    // The result is three bracketed lists with a blank after each name, such as "[id parent_id
    // code note ][PRIMARY ix_code ix_parent ][fk_parent ]". Because the names stand in list order,
    // comparing two shapes also catches a member that moved, but not one whose type or actions
    // changed.
    std::string shape;
    auto list = [&](const auto& members) {
      shape += "[";
      for (const auto& member : members) shape += zv::Utf16ToUtf8(member->GetName()) + " ";
      shape += "]";
    };
    list(Child().Fields);
    list(Child().Indexes);
    list(Child().ForeignKeys);
    return shape;
  }
};

TEST_F(CZVMySQLDumpTableTest, AddsMembersWithStatementsUnderEitherQuoteSetting) {
  // With quoteNames 0 the table and column names go bare, but names inside a key clause keep their
  // backquotes, and the ADD CONSTRAINT statement is the same under both settings, table name
  // included.
  static const struct {
    int quoteNames;
    const char* column;
    const char* index;
    const char* foreignKey;
  } kCases[] = {
      {1, "ALTER TABLE `child` ADD COLUMN `memo` TEXT NULL  ;\n",
       "ALTER TABLE `child` ADD KEY `ix_note` (`note` ASC);\n",
       "ALTER TABLE `child` ADD CONSTRAINT `fk_again` FOREIGN KEY (`parent_id`) REFERENCES "
       "`parent` (`id`) ON DELETE CASCADE ON UPDATE NO ACTION;\n"},
      {0, "ALTER TABLE child ADD COLUMN memo TEXT NULL  ;\n",
       "ALTER TABLE child ADD KEY `ix_note` (`note` ASC);\n",
       "ALTER TABLE `child` ADD CONSTRAINT `fk_again` FOREIGN KEY (`parent_id`) REFERENCES "
       "`parent` (`id`) ON DELETE CASCADE ON UPDATE NO ACTION;\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.quoteNames);
    // m_plan outlives a round of the loop, so it is emptied before Record sets the schema up again
    // under the other quote setting.
    m_plan.Tables.clear();
    Record(c.quoteNames);
    // Taken before the add, so that it is also the position the new column must get: with 4
    // columns recorded, memo is expected at position 4, at the end.
    const int fields = m_table.GetFieldCount();
    // Nullable, of a type without defaults, no extra text.
    auto memo = MakeColumn(u"memo", u"text", 1, u"x");
    // The u"x" handed to MakeColumn does not show up in the statement, since TEXT takes no
    // default. The places of the default and of the extra text stay empty, which gives the two
    // blanks before the semicolon.
    EXPECT_EQ(m_table.AddFieldEx(memo.get(), 0), 1);
    EXPECT_EQ(Written(), c.column);
    ASSERT_EQ(m_table.GetFieldCount(), fields + 1);
    EXPECT_EQ(m_table.GetFieldName(fields), u"memo");
    // The table records a copy: the caller still owns memo, and the copy's owner pointer must lead
    // to the recorded child, not to whatever memo belonged to.
    CZVFieldInfo* added = Child().Fields.back().get();
    EXPECT_NE(added, memo.get());
    EXPECT_EQ(added->GetTableInfo(), &Child());

    auto index = MakeIndex(u"ix_note", u"note");
    EXPECT_EQ(m_table.AddIndexEx(index.get(), 0), 1);
    EXPECT_EQ(Written(), c.index);
    EXPECT_EQ(m_table.GetIndexName(m_table.GetIndexCount() - 1), u"ix_note");
    EXPECT_EQ(Child().Indexes.back()->GetTableInfo(), &Child());

    // The action given here becomes the ON DELETE clause only; ON UPDATE stays NO ACTION in the
    // expected text.
    auto key = MakeForeignKey(u"fk_again", u"parent_id", zv::kActionCascade);
    EXPECT_EQ(m_table.AddForeignKeyEx(key.get(), 0), 1);
    EXPECT_EQ(Written(), c.foreignKey);
    EXPECT_EQ(m_table.GetForeignKeyName(m_table.GetForeignKeyCount() - 1), u"fk_again");
    EXPECT_EQ(Child().ForeignKeys.back()->GetTableInfo(), &Child());
  }
}

TEST_F(CZVMySQLDumpTableTest, RemovesMembersByNameAndByPosition) {
  // Dropping a column leaves the recorded indexes and foreign keys alone: after `code` goes,
  // ix_code is still listed. The last argument of the calls varies between 0 and 1 and makes no
  // difference to the statement or the shape.
  static const struct {
    const char* label;
    std::function<int(CZVMySQLDumpTable&)> remove;
    const char* quoted;
    const char* plain;
    const char* shape;
  } kCases[] = {
      {"column by name", [](CZVMySQLDumpTable& t) { return t.RemoveField(u"code", 0); },
       "ALTER TABLE `child` DROP COLUMN `code`;\n", "ALTER TABLE child DROP COLUMN code;\n",
       "[id parent_id note ][PRIMARY ix_code ix_parent ][fk_parent ]"},
      {"column by position", [](CZVMySQLDumpTable& t) { return t.RemoveField(3, 1); },
       "ALTER TABLE `child` DROP COLUMN `note`;\n", "ALTER TABLE child DROP COLUMN note;\n",
       "[id parent_id code ][PRIMARY ix_code ix_parent ][fk_parent ]"},
      {"index by name", [](CZVMySQLDumpTable& t) { return t.RemoveIndex(u"ix_code", 1); },
       "ALTER TABLE `child` DROP INDEX `ix_code`;\n", "ALTER TABLE child DROP INDEX ix_code;\n",
       "[id parent_id code note ][PRIMARY ix_parent ][fk_parent ]"},
      {"primary key by position", [](CZVMySQLDumpTable& t) { return t.RemoveIndex(0, 0); },
       "ALTER TABLE `child` DROP PRIMARY KEY;\n", "ALTER TABLE child DROP PRIMARY KEY;\n",
       "[id parent_id code note ][ix_code ix_parent ][fk_parent ]"},
      {"primary key of another name",
       [](CZVMySQLDumpTable& t) {
         // Renames the recorded primary key directly in the description, which writes nothing. The
         // drop must still come out as DROP PRIMARY KEY and not as DROP INDEX `pk_child`, so the
         // choice of statement cannot rest on the name PRIMARY.
         t.GetTableInfo()->Indexes[0]->SetName(u"pk_child");
         return t.RemoveIndex(u"pk_child", 0);
       },
       "ALTER TABLE `child` DROP PRIMARY KEY;\n", "ALTER TABLE child DROP PRIMARY KEY;\n",
       "[id parent_id code note ][ix_code ix_parent ][fk_parent ]"},
      {"foreign key by name",
       [](CZVMySQLDumpTable& t) { return t.RemoveForeignKey(u"fk_parent", 0); },
       "ALTER TABLE `child` DROP FOREIGN KEY `fk_parent`;\n",
       "ALTER TABLE child DROP FOREIGN KEY fk_parent;\n",
       "[id parent_id code note ][PRIMARY ix_code ix_parent ][]"},
      {"foreign key by position", [](CZVMySQLDumpTable& t) { return t.RemoveForeignKey(0, 1); },
       "ALTER TABLE `child` DROP FOREIGN KEY `fk_parent`;\n",
       "ALTER TABLE child DROP FOREIGN KEY fk_parent;\n",
       "[id parent_id code note ][PRIMARY ix_code ix_parent ][]"},
  };
  // Every case runs on a freshly recorded child, since each one takes a member away and the
  // expected shapes all start from the full table.
  for (int quoteNames : {1, 0}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.label) + (quoteNames ? " quoted" : " plain"));
      m_plan.Tables.clear();
      Record(quoteNames);
      EXPECT_EQ(c.remove(m_table), 1);
      EXPECT_EQ(Written(), quoteNames ? c.quoted : c.plain);
      EXPECT_EQ(Shape(), c.shape);
    }
  }
}

TEST_F(CZVMySQLDumpTableTest, RefusedChangesWriteAndChangeNothing) {
  using Table = CZVMySQLDumpTable;
  // The codes tell the kinds of refusal apart: -3 for a null member, 2 for a member of another
  // class family, 16, 18 and 19 for a column, index or foreign key to remove that is not found,
  // and 17 for a column to rename. With 4 columns and 3 indexes, positions 4 and 3 are the first
  // ones out of range.
  static const struct {
    const char* label;
    // A plain function pointer is enough because the lambdas capture nothing; the void return
    // drops the result, as only the error matters here.
    void (*action)(Table&);
    int error;
  } kCases[] = {
      {"loose column", [](Table& t) { t.AddField(u"x", u"INT", u"", 0); }, 1},
      {"null column", [](Table& t) { t.AddFieldEx(nullptr, 0); }, -3},
      {"core column",
       [](Table& t) {
         // A column of the core test class rather than a MySQL dump column. It lives only as long
         // as the lambda, so the table must not hold on to it.
         zvtest::CTestFieldInfo core;
         t.AddFieldEx(&core, 0);
       },
       2},
      {"null index", [](Table& t) { t.AddIndexEx(nullptr, 0); }, -3},
      {"core index",
       [](Table& t) {
         zvtest::CTestIndexInfo core;
         t.AddIndexEx(&core, 0);
       },
       2},
      {"null foreign key", [](Table& t) { t.AddForeignKeyEx(nullptr, 0); }, -3},
      {"core foreign key",
       [](Table& t) {
         zvtest::CTestForeignKeyInfo core;
         t.AddForeignKeyEx(&core, 0);
       },
       2},
      {"column of another case", [](Table& t) { t.RemoveField(u"CODE", 0); }, 16},
      {"column by empty name", [](Table& t) { t.RemoveField(u"", 0); }, 16},
      {"column one past the last", [](Table& t) { t.RemoveField(4, 0); }, 16},
      {"index one past the last", [](Table& t) { t.RemoveIndex(3, 0); }, 18},
      {"index by unknown name", [](Table& t) { t.RemoveIndex(u"ix_nowhere", 0); }, 18},
      {"foreign key at -1", [](Table& t) { t.RemoveForeignKey(-1, 0); }, 19},
      {"foreign key by unknown name", [](Table& t) { t.RemoveForeignKey(u"fk_nowhere", 0); }, 19},
      {"rename unknown column", [](Table& t) { t.RenameField(u"Code", u"y", 0); }, 17},
      {"rename column past the last", [](Table& t) { t.RenameField(4, u"y", 0); }, 17},
  };
  // The schema is recorded once for all cases. None of them may change it, so a case that did
  // would also upset the shape check of those after it.
  Record(1);
  const std::string shape = Shape();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_DUMP_ERROR(c.action(m_table), c.error);
    EXPECT_EQ(Written(), "");
    EXPECT_EQ(Shape(), shape);
  }
}

// A key whose clause would come out empty or with empty parentheses is
// refused before anything is written: no "ALTER TABLE t ADD ;".
TEST_F(CZVMySQLDumpTableTest, BrokenKeysAreRefusedAndWriteNothing) {
  Record(1);
  const std::string shape = Shape();
  // The lambdas capture the fixture, so they are held as std::function. Each one starts from a key
  // that would be accepted and damages one thing, which ties the refusal to that damage.
  const std::function<void()> kCases[] = {
      // An index over a column the table lacks.
      [&] {
        auto index = MakeIndex(u"ix_lost", u"code");
        // An index refers to its columns by ID, not by name. An ID that no column carries leaves
        // nothing to print between the parentheses.
        static_cast<CZVMySQLDumpIndexFieldInfo*>(index->GetField(0))->SetFieldID(u"{nowhere}");
        m_table.AddIndexEx(index.get(), 0);
      },
      // An index without its table.
      [&] {
        auto index = MakeIndex(u"ix_alone", u"code");
        // The column ID is resolved through the index's table, so without that table even a valid
        // ID leads to no name.
        index->SetTableInfo(nullptr);
        m_table.AddIndexEx(index.get(), 0);
      },
      // An index without columns.
      [&] {
        CZVMySQLDumpIndexInfo empty(u"ix_empty", 0, 0, 0, u"");
        // The table is set here so that the empty column list is the only thing wrong with the
        // index.
        empty.SetTableInfo(&Child());
        m_table.AddIndexEx(&empty, 0);
      },
      // A foreign key to a table the script does not hold.
      [&] {
        auto key = MakeForeignKey(u"fk_lost", u"parent_id", zv::kActionNone);
        // The referenced table is also found by its ID, so the REFERENCES part would have no name
        // to print.
        key->SetForeignTableID(u"{nowhere}");
        m_table.AddForeignKeyEx(key.get(), 0);
      },
      // A foreign key without column pairs.
      [&] {
        auto key = MakeForeignKey(u"fk_empty", u"parent_id", zv::kActionNone);
        key->FieldList.clear();
        m_table.AddForeignKeyEx(key.get(), 0);
      },
      // Actions without a clause word, on delete and on update.
      [&] {
        // A value cast to the enum that none of the clause words belongs to. The cases after it do
        // the same for the update action, once with a negative value and once with a positive one,
        // while the delete action stays valid.
        auto key = MakeForeignKey(u"fk_odd", u"parent_id", static_cast<ForeignActions>(7));
        m_table.AddForeignKeyEx(key.get(), 0);
      },
      [&] {
        auto key = MakeForeignKey(u"fk_odd", u"parent_id", zv::kActionCascade);
        key->SetActionUpdate(static_cast<ForeignActions>(-1));
        m_table.AddForeignKeyEx(key.get(), 0);
      },
      [&] {
        auto key = MakeForeignKey(u"fk_odd", u"parent_id", zv::kActionCascade);
        key->SetActionUpdate(static_cast<ForeignActions>(5));
        m_table.AddForeignKeyEx(key.get(), 0);
      },
      // A rewrite into an index over a column the table lacks.
      [&] {
        auto index = MakeIndex(u"ix_lost", u"code");
        static_cast<CZVMySQLDumpIndexFieldInfo*>(index->GetField(0))->SetFieldID(u"{nowhere}");
        // Replacing means dropping ix_code and adding the new index. The new clause has to be
        // checked before the drop is written, or the script would lose ix_code and get nothing in
        // its place.
        m_table.ReplaceIndexEx(u"ix_code", index.get(), 1);
      },
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DUMP_ERROR(kCases[i](), 20);
    EXPECT_EQ(Written(), "");
    EXPECT_EQ(Shape(), shape);
  }
  // The index writer's rewrite of an index whose column went away keeps it.
  Child().GetFieldInfoByName(u"code")->SetID(u"{gone}");
  // Index 1 is ix_code, which still holds the old ID of `code` and so no longer finds its column.
  // The shape lists names only, so the changed ID does not affect the comparison with the shape
  // taken at the start.
  EXPECT_DUMP_ERROR(m_table.GetIndex(1)->SetUnique(1, 1), 20);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(Shape(), shape);
}

// A change must not reach the recorded table unless its statement reached the output; otherwise
// later statements would be built on a structure the script never creates.
TEST_F(CZVMySQLDumpTableTest, FailedWriteLeavesTheDescriptionAsItWas) {
  Record(1);
  auto column = MakeColumn(u"x", u"int(11)", 1);
  auto index = MakeIndex(u"ix_x", u"note");
  auto key = MakeForeignKey(u"fk_x", u"parent_id", 0);
  // These only capture by reference and run later, so column, index and key must stay alive until
  // the loop below has finished.
  const std::function<void()> changes[] = {
      [&] { m_table.AddFieldEx(column.get(), 1); },
      [&] { m_table.AddIndexEx(index.get(), 1); },
      [&] { m_table.AddForeignKeyEx(key.get(), 1); },
      [&] { m_table.RemoveField(u"note", 1); },
      [&] { m_table.RemoveIndex(1, 1); },
      [&] { m_table.RemoveForeignKey(u"fk_parent", 1); },
      [&] { m_table.RenameField(u"code", u"y", 1); },
      [&] { m_table.ClearAll(); },
      [&] { m_table.SetTableName(u"renamed"); },
  };
  const std::string shape = Shape();
  // Broken only now, after the schema is recorded and its shape taken, so that the failure belongs
  // to the change under test. All nine changes can then share one table because none of them may
  // take effect.
  BreakOutput();
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DUMP_FILE_ERROR(changes[i](), 6);
    EXPECT_EQ(Shape(), shape);
    // The shape does not contain the table's own name, so the SetTableName case needs this
    // separate check.
    EXPECT_EQ(m_table.GetTableName(), u"child");
  }
}

TEST_F(CZVMySQLDumpTableTest, RenamesColumnsThroughTheColumnWriter) {
  // CHANGE COLUMN takes a full column definition, and MySQL drops attributes that are not
  // repeated. That is why type, null text and default appear in the expected statements although
  // only the name changes.
  Record(1);
  EXPECT_EQ(m_table.RenameField(u"code", u"sku", 0), 1);
  EXPECT_EQ(m_table.RenameField(3, u"remark", 1), 1);
  EXPECT_EQ(Written(),
            "ALTER TABLE `child` CHANGE COLUMN `code` `sku` VARCHAR(20) NOT NULL DEFAULT '' ;\n"
            "ALTER TABLE `child` CHANGE COLUMN `note` `remark` TEXT NULL  ;\n");
  // A rename keeps the column's position, and the index names do not follow it: ix_code stays
  // although its column is now sku.
  EXPECT_EQ(Shape(), "[id parent_id sku remark ][PRIMARY ix_code ix_parent ][fk_parent ]");
}

TEST_F(CZVMySQLDumpTableTest, ClearAllTruncatesEachTimeAndChangesNothing) {
  for (int quoteNames : {1, 0}) {
    SCOPED_TRACE(quoteNames);
    m_plan.Tables.clear();
    Record(quoteNames);
    const std::string shape = Shape();
    // Called twice in a row: nothing remembers that the table was already emptied, so both calls
    // write a statement.
    EXPECT_EQ(m_table.ClearAll(), 1);
    EXPECT_EQ(m_table.ClearAll(), 1);
    EXPECT_EQ(Written(), quoteNames ? "TRUNCATE TABLE `child`;\nTRUNCATE TABLE `child`;\n"
                                    : "TRUNCATE TABLE child;\nTRUNCATE TABLE child;\n");
    EXPECT_EQ(Shape(), shape);
  }
}

TEST_F(CZVMySQLDumpTableTest, SetTableNameRenamesThroughTheTableSetAndFollows) {
  Record(1);
  // Moves the set's cursor from parent to child, so that the check after the rename can tell
  // whether the cursor was reset.
  m_tableSet.MoveNext();
  ASSERT_EQ(m_tableSet.GetTableName(), u"child");
  EXPECT_EQ(m_table.SetTableName(u"kid"), 1);
  EXPECT_EQ(m_table.GetTableName(), u"kid");
  // The rename refreshed the table set, whose cursor is back on the first table. The table writer
  // itself stays with its table, now under the new name.
  EXPECT_EQ(m_tableSet.GetTableName(), u"parent");
  EXPECT_EQ(Recorded(), "parent,kid");
  // Works only if the writer finds the recorded table by the new name; a writer still looking for
  // child would fail here.
  EXPECT_EQ(m_table.ClearAll(), 1);
  EXPECT_EQ(Written(), "RENAME TABLE `child` TO `kid`;\nTRUNCATE TABLE `kid`;\n");
}

// Names that MySQL does not read bare are quoted even with the switch off,
// and a backquote inside a name is doubled.
TEST_F(CZVMySQLDumpTableTest, QuotesNamesThatAreNotPlainIdentifiers) {
  Record(0);
  // An assertion, because all later statements name this table. The doubled backquote exists only
  // in the written text; the recorded name keeps a single one.
  ASSERT_EQ(m_table.SetTableName(u"odd`table"), 1);
  auto column = MakeColumn(u"due date", u"date", 1);
  m_table.AddFieldEx(column.get(), 0);
  // Members are looked up by their raw names, without quotes or doubling, both here and for ix`odd
  // and fk x below.
  m_table.RemoveField(u"due date", 0);
  auto index = MakeIndex(u"ix`odd", u"note");
  m_table.AddIndexEx(index.get(), 0);
  m_table.RemoveIndex(u"ix`odd", 0);
  auto key = MakeForeignKey(u"fk x", u"parent_id", 0);
  m_table.AddForeignKeyEx(key.get(), 0);
  m_table.RemoveForeignKey(u"fk x", 0);
  m_table.ClearAll();
  EXPECT_EQ(Written(),
            "RENAME TABLE child TO `odd``table`;\n"
            "ALTER TABLE `odd``table` ADD COLUMN `due date` DATE NULL DEFAULT NULL ;\n"
            "ALTER TABLE `odd``table` DROP COLUMN `due date`;\n"
            "ALTER TABLE `odd``table` ADD KEY `ix``odd` (`note` ASC);\n"
            "ALTER TABLE `odd``table` DROP INDEX `ix``odd`;\n"
            "ALTER TABLE `odd``table` ADD CONSTRAINT `fk x` FOREIGN KEY (`parent_id`) REFERENCES "
            "`parent` (`id`) ON DELETE NO ACTION ON UPDATE NO ACTION;\n"
            "ALTER TABLE `odd``table` DROP FOREIGN KEY `fk x`;\n"
            "TRUNCATE TABLE `odd``table`;\n");
}

TEST_F(CZVMySQLDumpTableTest, WriterWithoutItsTableRefusesEveryChange) {
  Record(1);
  // Two ways of having no table: this writer has a table set but a name the set does not know, the
  // other one was never given a table set at all.
  CZVMySQLDumpTable unknown;
  unknown.Create(&m_tableSet, u"nowhere");
  CZVMySQLDumpTable unopened;
  auto column = MakeColumn(u"x", u"int", 1);
  auto index = MakeIndex(u"ix_x", u"note");
  auto key = MakeForeignKey(u"fk_x", u"parent_id", 0);
  for (CZVMySQLDumpTable* table : {&unknown, &unopened}) {
    SCOPED_TRACE(table == &unknown ? "unknown table" : "never created");
    // Adding and truncating need the table itself and report 3. Removing and renaming report the
    // member as not found, with the same codes an unknown name gets in a table that exists.
    EXPECT_DUMP_ERROR(table->AddFieldEx(column.get(), 0), 3);
    EXPECT_DUMP_ERROR(table->AddIndexEx(index.get(), 0), 3);
    EXPECT_DUMP_ERROR(table->AddForeignKeyEx(key.get(), 0), 3);
    EXPECT_DUMP_ERROR(table->ClearAll(), 3);
    EXPECT_DUMP_ERROR(table->RemoveField(u"id", 0), 16);
    EXPECT_DUMP_ERROR(table->RemoveIndex(0, 0), 18);
    EXPECT_DUMP_ERROR(table->RemoveForeignKey(u"fk_parent", 0), 19);
    EXPECT_DUMP_ERROR(table->RenameField(u"id", u"y", 0), 17);
    EXPECT_DUMP_ERROR(table->RenameField(0, u"y", 0), 17);
    // GetIndex and GetForeignKey return a usable writer even here, which is why the result is
    // dereferenced without a check; the writer just refers to no member.
    EXPECT_EQ(table->GetIndex(0)->GetIndexInfo(), nullptr);
    EXPECT_EQ(table->GetForeignKey(0)->GetForeignKeyInfo(), nullptr);
  }
  // Here the two differ. With a table set the rename gets as far as the set and fails with 8, the
  // code RenameTable also gives for an empty old name; without one it stops at 3.
  EXPECT_DUMP_ERROR(unknown.SetTableName(u"x"), 8);
  EXPECT_DUMP_ERROR(unopened.SetTableName(u"x"), 3);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(Recorded(), "parent,child");
}

TEST_F(CZVMySQLDumpTableTest, HandsOutOneIndexAndOneForeignKeyWriterAtATime) {
  Record(1);
  CZVMySQLDumpIndex* first = m_table.GetIndex(1);
  EXPECT_EQ(first->GetIndexName(), u"ix_code");
  EXPECT_EQ(first->GetTable(), &m_table);
  // Anything wanted from first is read before this call, because the table writer hands out one
  // index writer at a time.
  CZVMySQLDumpIndex* second = m_table.GetIndex(2);
  EXPECT_EQ(second->GetIndexName(), u"ix_parent");
  // The same object as in the recorded table, not a copy, so a change made through the writer is a
  // change to the description.
  EXPECT_EQ(second->GetIndexInfo(), Child().Indexes[2].get());
  CZVMySQLDumpForeignKey* key = m_table.GetForeignKey(0);
  EXPECT_EQ(key->GetForeignKeyInfo(), Child().ForeignKeys[0].get());
  EXPECT_EQ(key->GetTable(), &m_table);
  // The column writer is independent of the two.
  CZVMySQLDumpField* field = m_table.GetField(2);
  EXPECT_EQ(m_table.GetIndex(0)->GetIndexName(), u"PRIMARY");
  EXPECT_EQ(field->GetFieldName(), u"code");
}

// A writer handed out for a member that the table writer then drops refers to
// nothing: its getters answer empty and its setters fail without writing.
TEST_F(CZVMySQLDumpTableTest, DroppingAMemberDetachesTheWriterHandedOutForIt) {
  Record(1);
  // The writers are fetched before the drops and used after them, so the pointers themselves must
  // survive the removal of the members they stand for.
  CZVMySQLDumpField* field = m_table.GetField(2);
  CZVMySQLDumpIndex* index = m_table.GetIndex(1);
  CZVMySQLDumpForeignKey* key = m_table.GetForeignKey(0);
  m_table.RemoveField(u"code", 0);
  m_table.RemoveIndex(u"ix_code", 0);
  m_table.RemoveForeignKey(u"fk_parent", 0);
  (void)Written();

  // The table owns its members, so a dropped one is destroyed. A writer that kept its old pointer
  // would read freed memory here instead of answering null.
  EXPECT_EQ(field->GetFieldInfo(), nullptr);
  EXPECT_EQ(field->GetFieldName(), u"");
  EXPECT_DUMP_ERROR(field->SetNullable(1, 0), 17);
  EXPECT_EQ(index->GetIndexInfo(), nullptr);
  EXPECT_EQ(index->GetFieldCount(), 0);
  EXPECT_DUMP_ERROR(index->SetUnique(1, 1), 18);
  EXPECT_EQ(key->GetForeignKeyInfo(), nullptr);
  EXPECT_EQ(key->GetForeignKeyName(), u"");
  EXPECT_DUMP_ERROR(key->SetActionDelete(2, 1), 19);
  EXPECT_EQ(Written(), "");
}

// A writer of another member keeps its own.
TEST_F(CZVMySQLDumpTableTest, DroppingAnotherMemberKeepsTheWriter) {
  Record(1);
  // Both writers stand behind the member about to be dropped: note moves from position 3 to 2 and
  // ix_parent from 2 to 1. A writer that remembered only a position would now answer for the wrong
  // member or for none.
  CZVMySQLDumpField* field = m_table.GetField(3);
  CZVMySQLDumpIndex* index = m_table.GetIndex(2);
  m_table.RemoveField(u"code", 0);
  m_table.RemoveIndex(u"ix_code", 0);
  EXPECT_EQ(field->GetFieldName(), u"note");
  EXPECT_EQ(index->GetIndexName(), u"ix_parent");
}

}  // namespace
