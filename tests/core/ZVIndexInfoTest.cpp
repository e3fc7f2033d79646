// Index descriptions: deep copies, record lookups, refreshing identifiers by
// name, and the comparison of two indexes by the columns they cover.
#include "core/ZVIndexInfo.h"

#include <gtest/gtest.h>

#include "platform/ZVString.h"
#include "support/ZVTestFlavours.h"

namespace {

using zvtest::CTestIndexFieldInfo;
using zvtest::CTestIndexInfo;
using zvtest::CTestTableInfo;

CTestIndexFieldInfo* Entry(CZVIndexInfo& index, int position) {
  // GetField returns the base record, while Order belongs to the test's own type. The result is
  // null for a position out of range or a record of another type, and the callers here use it
  // unchecked.
  return dynamic_cast<CTestIndexFieldInfo*>(index.GetField(position));
}

TEST(CZVIndexInfoTest, CopyOwnsNewEqualRecordsAndNoTable) {
  CTestTableInfo table;
  CZVFieldInfo* a = zvtest::AddField(table, u"a");
  CZVFieldInfo* b = zvtest::AddField(table, u"b");
  CTestIndexInfo* index = zvtest::AddIndex(table, u"ix", {a, b});
  // Only the second record leaves the value a new record has, so a copy that dropped or mixed up
  // Order would fail below.
  Entry(*index, 1)->Order = 0;

  std::unique_ptr<CTestIndexInfo> copy(index->Clone(0));
  EXPECT_EQ(copy->GetTableInfo(), nullptr);
  EXPECT_EQ(copy->GetID(), index->GetID());
  ASSERT_EQ(copy->FieldList.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Different addresses with equal contents: the records are duplicated, not shared.
    EXPECT_NE(copy->GetField(i), index->GetField(i));
    EXPECT_EQ(copy->GetField(i)->GetFieldID(), index->GetField(i)->GetFieldID());
    EXPECT_EQ(copy->GetField(i)->GetFieldName(), index->GetField(i)->GetFieldName());
    EXPECT_EQ(Entry(*copy, i)->Order, Entry(*index, i)->Order);
  }
  // Destroys the source index and its records, so `index` must not be used after this line.
  table.Indexes.clear();  // the copy outlives its source
  EXPECT_EQ(copy->GetField(0)->GetFieldName(), u"a");
}

TEST(CZVIndexInfoTest, FindsRecordsByPositionIdentifierAndColumnName) {
  CTestTableInfo table;
  CZVFieldInfo* a = zvtest::AddField(table, u"Alpha");
  CZVFieldInfo* b = zvtest::AddField(table, u"Beta");
  zvtest::AddField(table, u"Gamma");
  CTestIndexInfo* index = zvtest::AddIndex(table, u"ix", {a, b});
  // The third record has an empty identifier. It makes 2 the last valid position, so 3 below is
  // just past the end.
  index->FieldList.emplace_back(new CTestIndexFieldInfo(u""));

  EXPECT_EQ(index->GetField(-1), nullptr);
  EXPECT_EQ(index->GetField(3), nullptr);
  EXPECT_EQ(index->GetField(1)->GetFieldID(), b->GetID());
  EXPECT_EQ(index->GetFieldByID(u""), nullptr);  // although an entry has an empty ID
  EXPECT_EQ(index->GetFieldByID(a->GetID()), index->GetField(0));
  EXPECT_EQ(index->GetFieldByID(zv::ToLower(a->GetID())), nullptr);  // exact case
  // The name is first looked up among the table's columns, and the identifier found there among
  // the records: "Beta" gives b, which is at position 1. Gamma passes the first step and fails the
  // second.
  EXPECT_EQ(index->GetFieldByName(u"Beta"), index->GetField(1));
  EXPECT_EQ(index->GetFieldByName(u"beta"), nullptr);
  EXPECT_EQ(index->GetFieldByName(u"Gamma"), nullptr);  // column not in the index

  CTestIndexInfo loose;
  // The identifier belongs to a real column, so only the missing table can make the lookup by name
  // fail.
  loose.FieldList.emplace_back(new CTestIndexFieldInfo(a->GetID()));
  EXPECT_EQ(loose.GetFieldByName(u"Alpha"), nullptr);  // no owning table
}

TEST(CZVIndexInfoTest, UpdateIDsStopsAtFirstUnknownName) {
  CTestTableInfo table;
  CZVFieldInfo* a = zvtest::AddField(table, u"a");
  CZVFieldInfo* c = zvtest::AddField(table, u"c");
  CTestIndexInfo* index = zvtest::AddIndex(table, u"ix");
  for (const char16_t* name : {u"a", u"missing", u"c"}) {
    // All records start with an identifier that no column has, so a refreshed record can be told
    // from an untouched one.
    auto* entry = new CTestIndexFieldInfo(u"old");
    entry->SetFieldName(name);
    index->FieldList.emplace_back(entry);
  }
  index->UpdateIDs();
  EXPECT_EQ(index->GetField(0)->GetFieldID(), a->GetID());
  EXPECT_EQ(index->GetField(1)->GetFieldID(), u"old");
  // Column c exists, yet its record keeps the old identifier because the refresh ended at
  // "missing".
  EXPECT_EQ(index->GetField(2)->GetFieldID(), u"old");
  // Makes sure the check above means something: had c really carried the identifier "old", an
  // updated record would look the same.
  EXPECT_NE(c->GetID(), u"old");

  CTestIndexInfo loose;
  loose.FieldList.emplace_back(new CTestIndexFieldInfo(u"old"));
  loose.GetField(0)->SetFieldName(u"a");
  // Without an owning table there are no columns to search, so the record stays as it is.
  loose.UpdateIDs();
  EXPECT_EQ(loose.GetField(0)->GetFieldID(), u"old");
}

// Two tables with columns of the same names but their own identifiers.
struct TwoTables {
  TwoTables() {
    // Both tables get the same three names in the same order, so positions 0, 1 and 2 are id, name
    // and code on either side.
    for (CTestTableInfo* t : {&left, &right}) {
      zvtest::AddField(*t, u"id");
      zvtest::AddField(*t, u"name");
      zvtest::AddField(*t, u"code");
    }
  }
  // The pointer is good only while the column stays in its table; the rows that remove a column do
  // so after building their indexes.
  CZVFieldInfo* L(int i) { return left.Fields[i].get(); }
  CZVFieldInfo* R(int i) { return right.Fields[i].get(); }
  CTestTableInfo left, right;
};

TEST(CZVIndexInfoTest, ComparesColumnSetsByNameInAnyOrder) {
  static const struct {
    const char* label;
    // The pointers are passed by reference so that a row can hand both indexes back to the loop.
    void (*build)(TwoTables&, CTestIndexInfo*&, CTestIndexInfo*&);
    bool equal;
  } kCases[] = {
      {"same columns in another order",
       [](TwoTables& t, CTestIndexInfo*& a, CTestIndexInfo*& b) {
         a = zvtest::AddIndex(t.left, u"a", {t.L(0), t.L(1)});
         // The identifiers differ between the tables and the order is reversed, so the two can
         // only match by column name.
         b = zvtest::AddIndex(t.right, u"b", {t.R(1), t.R(0)});
       },
       true},
      {"the other index lacks a column",
       [](TwoTables& t, CTestIndexInfo*& a, CTestIndexInfo*& b) {
         a = zvtest::AddIndex(t.left, u"a", {t.L(0), t.L(1)});
         b = zvtest::AddIndex(t.right, u"b", {t.R(0)});
       },
       false},
      {"the other index has an extra column",
       [](TwoTables& t, CTestIndexInfo*& a, CTestIndexInfo*& b) {
         a = zvtest::AddIndex(t.left, u"a", {t.L(0)});
         b = zvtest::AddIndex(t.right, u"b", {t.R(0), t.R(2)});
       },
       false},
      {"records differ",
       [](TwoTables& t, CTestIndexInfo*& a, CTestIndexInfo*& b) {
         a = zvtest::AddIndex(t.left, u"a", {t.L(0)});
         b = zvtest::AddIndex(t.right, u"b", {t.R(0)});
         // Both indexes cover "id", but the records themselves are compared too, and a different
         // Order makes them unequal.
         Entry(*b, 0)->Order = 0;
       },
       false},
      {"a column of this index gone from its table is ignored",
       [](TwoTables& t, CTestIndexInfo*& a, CTestIndexInfo*& b) {
         a = zvtest::AddIndex(t.left, u"a", {t.L(0), t.L(2)});
         b = zvtest::AddIndex(t.right, u"b", {t.R(0)});
         // Removes "code" after the index was built. Its record in the first index no longer leads
         // to a column and is skipped, which leaves "id" on both sides.
         t.left.Fields.pop_back();
       },
       true},
      {"a column of the other index gone from its table fails",
       [](TwoTables& t, CTestIndexInfo*& a, CTestIndexInfo*& b) {
         a = zvtest::AddIndex(t.left, u"a", {t.L(0)});
         b = zvtest::AddIndex(t.right, u"b", {t.R(0), t.R(2)});
         // The same removal on the other side gives the opposite result: the record in the second
         // index that leads to no column counts as a difference. The comparison is therefore not
         // symmetric.
         t.right.Fields.pop_back();
       },
       false},
      {"the other index has no table",
       [](TwoTables& t, CTestIndexInfo*& a, CTestIndexInfo*& b) {
         a = zvtest::AddIndex(t.left, u"a", {t.L(0)});
         b = zvtest::AddIndex(t.right, u"b", {t.R(0)});
         // The left index has a column to look for, and without a table the right one cannot
         // supply it.
         b->SetTableInfo(nullptr);
       },
       false},
      {"an index with no table equals any index",
       [](TwoTables& t, CTestIndexInfo*& a, CTestIndexInfo*& b) {
         a = zvtest::AddIndex(t.left, u"a", {t.L(0)});
         b = zvtest::AddIndex(t.right, u"b", {t.R(1), t.R(2)});
         // With no table on the left there is no column name to check, so the result is true
         // although "id" is compared with "name" and "code". Which index stands on the left
         // matters.
         a->SetTableInfo(nullptr);
       },
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // New tables for each row, because some rows remove columns or detach an index.
    TwoTables tables;
    CTestIndexInfo* a = nullptr;
    CTestIndexInfo* b = nullptr;
    c.build(tables, a, b);
    EXPECT_EQ(*a == *b, c.equal);
    // Checks that != gives the opposite of == in each row, including those where the result
    // depends on the order of the operands.
    EXPECT_EQ(*a != *b, !c.equal);
  }
}

}  // namespace
