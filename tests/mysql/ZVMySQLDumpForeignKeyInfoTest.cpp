// Constraint clauses and validity of MySQL foreign key descriptions.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "core/query/ZVSelectItem.h"
#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVString.h"

namespace {

using zv::Utf16ToUtf8;
using zvtest::AddMySQLField;
using zvtest::AddMySQLForeignKey;

// Table s (columns a, b) refers to table t (columns x, y).
class CZVMySQLDumpForeignKeyInfoTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the database must stay above the
  // tables and each table above its columns. The tests hold plain pointers and never free them.
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* s = zvtest::AddMySQLTable(database, u"s");
  CZVMySQLDumpTableInfo* t = zvtest::AddMySQLTable(database, u"t");
  CZVMySQLDumpFieldInfo* a = AddMySQLField(*s, u"a");
  CZVMySQLDumpFieldInfo* b = AddMySQLField(*s, u"b");
  CZVMySQLDumpFieldInfo* x = AddMySQLField(*t, u"x");
  CZVMySQLDumpFieldInfo* y = AddMySQLField(*t, u"y");
};

TEST_F(CZVMySQLDumpForeignKeyInfoTest, BuildsTheConstraintClause) {
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"fk1", *t, {{a, x}, {b, y}});
  // The two actions get different values so that a swap would show: 2 must come out after ON
  // DELETE as CASCADE, and 0 after ON UPDATE as NO ACTION.
  key->SetActionDelete(2);
  key->SetActionUpdate(0);
  EXPECT_EQ(Utf16ToUtf8(key->MySQLBuildQuery()),
            "CONSTRAINT `fk1` FOREIGN KEY (`a`,`b`) REFERENCES `t` (`x`,`y`) "
            "ON DELETE CASCADE ON UPDATE NO ACTION");
}

TEST_F(CZVMySQLDumpForeignKeyInfoTest, EachActionHasItsWord) {
  // 7 and -1 lie outside the range 0 to 4. They give an empty word but keep the text around it, so
  // the clause then ends in "ON DELETE ", " ON UPDATE " and nothing more.
  static const struct {
    ForeignActions action;
    const char* word;
  } kCases[] = {{0, "NO ACTION"},   {1, "RESTRICT"}, {2, "CASCADE"}, {3, "SET NULL"},
                {4, "SET DEFAULT"}, {7, ""},         {-1, ""}};
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"fk", *t, {{a, x}});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.action);
    key->SetActionDelete(c.action);
    key->SetActionUpdate(c.action);
    EXPECT_EQ(Utf16ToUtf8(key->MySQLBuildQuery()),
              std::string("CONSTRAINT `fk` FOREIGN KEY (`a`) REFERENCES `t` (`x`) ON DELETE ") +
                  c.word + " ON UPDATE " + c.word);
  }
}

TEST_F(CZVMySQLDumpForeignKeyInfoTest, NoPairsGiveEmptyColumnLists) {
  // The test sets no action on this key, and both still come out as NO ACTION. An empty pair list
  // does not empty the clause, unlike a pair that cannot be resolved.
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"fk", *t);
  EXPECT_EQ(Utf16ToUtf8(key->MySQLBuildQuery()),
            "CONSTRAINT `fk` FOREIGN KEY () REFERENCES `t` () ON DELETE NO ACTION ON UPDATE "
            "NO ACTION");
}

TEST_F(CZVMySQLDumpForeignKeyInfoTest, NamesAreQuotedWithBackquotesDoubled) {
  // The outer quotes are added after the doubling: x` becomes x`` and then `x```, while `a becomes
  // ``a and then ```a`.
  t->SetName(u"or`ders");
  a->SetName(u"`a");
  x->SetName(u"x`");
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"f`k", *t, {{a, x}});
  EXPECT_EQ(Utf16ToUtf8(key->MySQLBuildQuery()),
            "CONSTRAINT `f``k` FOREIGN KEY (```a`) REFERENCES `or``ders` (`x```) "
            "ON DELETE NO ACTION ON UPDATE NO ACTION");
}

TEST_F(CZVMySQLDumpForeignKeyInfoTest, EmptyWhenSomethingCannotBeFound) {
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"fk", *t, {{a, x}});
  // The clause has to be non-empty at the start, or the empty results below would prove nothing
  // about the change made before each.
  ASSERT_NE(Utf16ToUtf8(key->MySQLBuildQuery()), "");

  // The first identifier is a real column of s and only the second is unknown. One pair that
  // cannot be resolved empties the whole clause, rather than being left out of the two lists.
  key->FieldList.emplace_back(new CZVMySQLDumpForeignKeyFieldInfo(b->GetID(), u"{missing}"));
  EXPECT_EQ(Utf16ToUtf8(key->MySQLBuildQuery()), "");
  // A null entry in the list must be tolerated and gives the same empty text. It is taken out
  // again before the next step, so that each step has one cause.
  key->FieldList.back().reset();
  EXPECT_EQ(Utf16ToUtf8(key->MySQLBuildQuery()), "");
  key->FieldList.pop_back();

  key->SetForeignTableID(u"{missing}");
  EXPECT_EQ(Utf16ToUtf8(key->MySQLBuildQuery()), "");
  key->SetForeignTableID(t->GetID());

  // The referenced table is looked up by identifier through the database of the key's own table,
  // so a table detached from its database leaves t out of reach.
  s->SetDatabaseInfo(nullptr);
  EXPECT_EQ(Utf16ToUtf8(key->MySQLBuildQuery()), "");
  s->SetDatabaseInfo(&database);

  // Every earlier change has been undone by now, so the empty text comes from the copy itself: a
  // clone made this way has not been put into a table.
  std::unique_ptr<CZVMySQLDumpForeignKeyInfo> copy(key->Clone(0));
  EXPECT_EQ(Utf16ToUtf8(copy->MySQLBuildQuery()), "");
}

TEST_F(CZVMySQLDumpForeignKeyInfoTest, AnUnselectedColumnOnEitherSideMakesItInvalid) {
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"fk", *t, {{a, x}, {b, y}});
  EXPECT_EQ(key->GetCorrect(), 0);
  // Column y is on the referenced side and b on the key's own side. y is selected again before b
  // is dropped, so the second 5 is owed to b alone.
  y->SetSelected(0);
  EXPECT_EQ(key->GetCorrect(), 5);
  y->SetSelected(1);
  b->SetSelected(0);
  EXPECT_EQ(key->GetCorrect(), 5);
}

TEST_F(CZVMySQLDumpForeignKeyInfoTest, AForbiddenCharacterInTheNameMakesItInvalid) {
  database.SetGarbageSymbols(u"<>");
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"fk<1>", *t, {{a, x}});
  EXPECT_EQ(key->GetCorrect(), 3);
  // The forbidden characters belong to the database. With the table detached there is nothing to
  // check the name against, and the same name passes with 0.
  s->SetDatabaseInfo(nullptr);
  EXPECT_EQ(key->GetCorrect(), 0);
}

TEST_F(CZVMySQLDumpForeignKeyInfoTest, AKeyOnACircleOfSelectedKeysIsInvalid) {
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"s_t", *t, {{a, x}});
  EXPECT_EQ(key->GetCorrect(), 0);
  // The second key closes the circle s to t to s. It uses other columns (y and b) than the first,
  // so the circle is one of tables, not of columns.
  CZVMySQLDumpForeignKeyInfo* back = AddMySQLForeignKey(*t, u"t_s", *s, {{y, b}});
  EXPECT_EQ(key->GetCorrect(), 6);
  // Columns first, then the name, then the circle.
  database.SetGarbageSymbols(u"_");
  // The name "s_t" contains the underscore, so 3 now hides the 6, although the circle is still
  // there.
  EXPECT_EQ(key->GetCorrect(), 3);
  x->SetSelected(0);
  EXPECT_EQ(key->GetCorrect(), 5);
  x->SetSelected(1);
  database.SetGarbageSymbols(u"");
  // Column and name are in order again at this point. Dropping only the returning key opens the
  // circle, so a key that is not selected does not count towards one.
  back->SetSelected(0);
  EXPECT_EQ(key->GetCorrect(), 0);
  // A key to its own table is no circle.
  EXPECT_EQ(AddMySQLForeignKey(*s, u"s_s", *s, {{b, a}})->GetCorrect(), 0);
}

// The check without the circle answers as GetCorrect does, save for the circle.
TEST_F(CZVMySQLDumpForeignKeyInfoTest, TheCheckApartFromTheCircleKeepsEveryOtherFault) {
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"s_t", *t, {{a, x}});
  AddMySQLForeignKey(*t, u"t_s", *s, {{y, b}});
  static const struct {
    const char* state;
    const char16_t* garbage;
    int xSelected;
    // The expected answers of GetCorrect and of GetCorrectApartFromCircle. The circle exists in
    // every row, but only the first row shows it, because 5 and 3 are reported before 6; there the
    // answers part as 6 and 0.
    int whole, apart;
  } kCases[] = {
      {"on a circle", u"", 1, 6, 0},
      {"forbidden name", u"_", 1, 3, 3},
      {"unselected column", u"", 0, 5, 5},
      {"both faults", u"_", 0, 5, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.state);
    // Each row sets both the characters and the selection, so no row depends on what the one
    // before it left behind.
    database.SetGarbageSymbols(c.garbage);
    x->SetSelected(c.xSelected);
    EXPECT_EQ(key->GetCorrect(), c.whole);
    EXPECT_EQ(key->GetCorrectApartFromCircle(), c.apart);
  }
}

// Two tables that refer to each other are a valid schema: the circle is the
// keys' own answer, and a view reading either table is not refused for it.
TEST_F(CZVMySQLDumpForeignKeyInfoTest, ACircleOfKeysLeavesItsTablesValidSources) {
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"s_t", *t, {{a, x}});
  CZVMySQLDumpForeignKeyInfo* back = AddMySQLForeignKey(*t, u"t_s", *s, {{y, b}});
  ASSERT_EQ(key->GetCorrect(), 6);
  ASSERT_EQ(back->GetCorrect(), 6);
  for (int allFields : {0, 1}) {
    SCOPED_TRACE(allFields);
    EXPECT_EQ(s->GetCorrectSource(allFields), 0);
    EXPECT_EQ(t->GetCorrectSource(allFields), 0);
  }
  auto* view = new CZVMySQLDumpQueryInfo;
  view->SetName(u"v");
  view->SetSrcName(u"v");
  view->SetDatabaseInfo(&database);
  database.Querys.emplace_back(view);
  // The view reads only table s and only its column a. Table t is reached through the key s_t
  // alone, which matters for the last two answers of this test.
  view->Sources[s->GetSrcName()] = s->GetID();
  view->UsedFields[u"1"] = std::make_unique<CFieldObject>(u"s", u"a");
  EXPECT_EQ(view->GetCorrect(), 0);
  // What else makes a source invalid still does.
  database.SetGarbageSymbols(u"_");
  // Neither the view, the table nor the column has an underscore in its name. The 3 comes from the
  // key s_t, through its table s, up to the view.
  EXPECT_EQ(view->GetCorrect(), 3);
  database.SetGarbageSymbols(u"");
  // Column x belongs to t, which the view does not read. Its fault still travels from the key to s
  // and on to the view as 5.
  x->SetSelected(0);
  EXPECT_EQ(view->GetCorrect(), 5);
}

TEST_F(CZVMySQLDumpForeignKeyInfoTest, CopiesKeepActionsAndNeverCompareEqual) {
  CZVMySQLDumpForeignKeyInfo* key = AddMySQLForeignKey(*s, u"fk", *t, {{a, x}});
  key->SetActionUpdate(3);
  key->SetActionDelete(1);
  std::unique_ptr<CZVMySQLDumpForeignKeyInfo> copy(key->Clone(1));
  EXPECT_EQ(copy->GetActionUpdate(), 3);
  EXPECT_EQ(copy->GetActionDelete(), 1);
  EXPECT_EQ(copy->GetForeignTableID(), t->GetID());
  EXPECT_EQ(copy->GetDBType(), 3);
  ASSERT_EQ(copy->FieldList.size(), 1u);
  // The pairs compare equal one by one, yet the keys that hold them do not: a key is unequal even
  // to itself. Code that looks for changed keys cannot rely on == here.
  EXPECT_TRUE(*copy->GetField(0) == *key->GetField(0));
  EXPECT_EQ(copy->GetField(0)->GetDBType(), 3);
  EXPECT_FALSE(*key == *key);
  EXPECT_TRUE(*key != *copy);
}

TEST(CZVMySQLDumpForeignKeyFieldInfoTest, PairsCompareBothIdentifiersExactly) {
  CZVMySQLDumpForeignKeyFieldInfo pair(u"{A}", u"{X}");
  EXPECT_TRUE(pair == CZVMySQLDumpForeignKeyFieldInfo(u"{A}", u"{X}"));
  // Case counts when pairs are compared, so {a} and {A} are different identifiers.
  EXPECT_TRUE(pair != CZVMySQLDumpForeignKeyFieldInfo(u"{a}", u"{X}"));
  EXPECT_TRUE(pair != CZVMySQLDumpForeignKeyFieldInfo(u"{A}", u"{Y}"));
  std::unique_ptr<CZVMySQLDumpForeignKeyFieldInfo> copy(pair.Clone());
  EXPECT_TRUE(*copy == pair);
}

}  // namespace
