// Foreign key descriptions: deep copies, pair lookups and equality,
// refreshing identifiers by name, and circular chains of keys.
#include "core/ZVForeignKeyInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ZVString.h"
#include "support/ZVTestFlavours.h"

namespace {

using zvtest::CTestDatabaseInfo;
using zvtest::CTestForeignKeyFieldInfo;
using zvtest::CTestForeignKeyInfo;
using zvtest::CTestTableInfo;

TEST(CZVForeignKeyInfoTest, CopyOwnsNewPairsAndNoTable) {
  CTestTableInfo table;
  // The key refers to its own table, so the foreign identifier has a known value to compare below.
  CTestForeignKeyInfo* key = zvtest::AddForeignKey(table, u"fk", &table);
  // The pair takes its two identifiers here; the names are set separately. No column has these
  // identifiers, and copying does not need one.
  key->FieldList.emplace_back(new CTestForeignKeyFieldInfo(u"f1", u"g1"));
  key->GetField(0)->SetFieldName(u"a");
  key->GetField(0)->SetForeignFieldName(u"b");

  std::unique_ptr<CTestForeignKeyInfo> copy(key->Clone(0));
  // The copy is not attached to a table. Whoever adds it to one has to set the owner, without
  // which lookups by name and chain searches find nothing.
  EXPECT_EQ(copy->GetTableInfo(), nullptr);
  EXPECT_EQ(copy->GetForeignTableID(), table.GetID());
  EXPECT_EQ(copy->GetForeignTableName(), key->GetForeignTableName());
  ASSERT_EQ(copy->FieldList.size(), 1u);
  EXPECT_NE(copy->GetField(0), key->GetField(0));
  EXPECT_TRUE(*copy->GetField(0) == *key->GetField(0));
  // Names are checked separately because pairs compare by identifiers only, so the equality above
  // would not notice a lost name.
  EXPECT_EQ(copy->GetField(0)->GetFieldName(), u"a");
  EXPECT_EQ(copy->GetField(0)->GetForeignFieldName(), u"b");
}

TEST(CZVForeignKeyInfoTest, KeysNeverEqualPairsByBothIdentifiers) {
  CTestForeignKeyInfo key;
  // Not even a key compared with itself is equal, so == cannot be used to search for a key in a
  // list.
  EXPECT_FALSE(key == key);
  EXPECT_TRUE(key != key);

  static const struct {
    const char16_t *field1, *foreign1, *field2, *foreign2;
    bool equal;
  } kPairs[] = {
      {u"a", u"b", u"a", u"b", true},
      {u"a", u"b", u"A", u"b", false},
      {u"a", u"b", u"a", u"c", false},
  };
  for (const auto& p : kPairs) {
    CTestForeignKeyFieldInfo x(p.field1, p.foreign1), y(p.field2, p.foreign2);
    EXPECT_EQ(x == y, p.equal);
    EXPECT_EQ(x != y, !p.equal);
  }
}

TEST(CZVForeignKeyInfoTest, FindsPairsByPositionIdentifierAndColumnName) {
  CTestTableInfo table;
  CZVFieldInfo* a = zvtest::AddField(table, u"a");
  CTestForeignKeyInfo* key = zvtest::AddForeignKey(table, u"fk");
  // A pair without a column identifier, placed first, so that a search for an empty identifier
  // would find it if empty were not turned away.
  key->FieldList.emplace_back(new CTestForeignKeyFieldInfo(u"", u"x"));
  key->FieldList.emplace_back(new CTestForeignKeyFieldInfo(a->GetID(), u"y"));
  // Positions run from 0 to 1 here; one past the end and a negative one both give null.
  EXPECT_EQ(key->GetField(2), nullptr);
  EXPECT_EQ(key->GetField(-1), nullptr);
  EXPECT_EQ(key->GetFieldByID(u""), nullptr);
  EXPECT_EQ(key->GetFieldByID(a->GetID()), key->GetField(1));
  // The pair was built from identifiers alone, so the name is resolved through the owning table:
  // "a" leads to the column, its identifier to the pair at position 1.
  EXPECT_EQ(key->GetFieldByName(u"a"), key->GetField(1));
  EXPECT_EQ(key->GetFieldByName(u"A"), nullptr);
}

TEST(CZVForeignKeyInfoTest, UpdateIDsFindsTableAndColumnsByName) {
  CTestDatabaseInfo db;
  CTestTableInfo* orders = zvtest::AddTable(db, u"Orders");
  CTestTableInfo* customers = zvtest::AddTable(db, u"Customers");
  CZVFieldInfo* customerRef = zvtest::AddField(*orders, u"customer");
  CZVFieldInfo* customerId = zvtest::AddField(*customers, u"id");
  CTestForeignKeyInfo* key = zvtest::AddForeignKey(*orders, u"fk");
  key->SetForeignTableName(u"CUSTOMERS");  // found ignoring case
  // The middle name matches no column, and the last one is valid again. That tells stopping at the
  // first failure from merely skipping it.
  for (const char16_t* name : {u"customer", u"nothing", u"customer"}) {
    auto* pair = new CTestForeignKeyFieldInfo(u"old", u"old");
    pair->SetFieldName(name);
    pair->SetForeignFieldName(u"id");
    key->FieldList.emplace_back(pair);
  }
  key->UpdateIDs();
  EXPECT_EQ(key->GetForeignTableID(), customers->GetID());
  // In the first pair the own column is looked up in Orders and the foreign one in Customers, so
  // each side gets the identifier from its own table.
  EXPECT_EQ(key->GetField(0)->GetFieldID(), customerRef->GetID());
  EXPECT_EQ(key->GetField(0)->GetForeignFieldID(), customerId->GetID());
  EXPECT_EQ(key->GetField(1)->GetFieldID(), u"old");  // stops here
  EXPECT_EQ(key->GetField(2)->GetFieldID(), u"old");

  key->SetForeignTableName(u"Missing");
  key->SetForeignTableID(u"kept");
  key->UpdateIDs();
  // When no table has the name, the old identifier stays in place and is not cleared.
  EXPECT_EQ(key->GetForeignTableID(), u"kept");

  // Now the name is valid again but the table has no database to search, so the identifier must
  // still be the old one.
  orders->SetDatabaseInfo(nullptr);
  key->SetForeignTableName(u"Customers");
  key->UpdateIDs();
  EXPECT_EQ(key->GetForeignTableID(), u"kept");
}

// Tables A, B and C of one database and keys between them.
struct Chain {
  Chain() {
    // Each table has a column, so that deselecting its keys leaves it selected.
    for (const char16_t* name : {u"A", u"B", u"C"}) {
      tables.push_back(zvtest::AddTable(db, name));
      zvtest::AddField(*tables.back(), u"id");
    }
  }
  CTestForeignKeyInfo* Link(int from, int to) {
    // Positions 0, 1 and 2 stand for A, B and C, so Link(2, 0) adds a key in C that refers to A.
    return zvtest::AddForeignKey(*tables[from], u"fk", tables[to]);
  }
  CTestDatabaseInfo db;
  std::vector<CTestTableInfo*> tables;
};

TEST(CZVForeignKeyInfoTest, FindsCircularChains) {
  static const struct {
    const char* label;
    // Captureless lambdas convert to this plain function pointer, so the table can be static and
    // each row builds its own chain.
    void (*build)(Chain&);  // keys after the first one, A to B
    int followAll;
    int circular;
  } kCases[] = {
      {"A to B only", [](Chain&) {}, 0, 0},
      {"A to B, B to A", [](Chain& c) { c.Link(1, 0); }, 0, 1},
      {"A to B, B to A, B not selected",
       [](Chain& c) {
         c.Link(1, 0);
         c.tables[1]->SetSelected(0);
       },
       0, 0},
      {"A to B, B to A deselected", [](Chain& c) { c.Link(1, 0)->SetSelected(0); }, 0, 0},
      {"A to B, B to C, C to A",
       [](Chain& c) {
         c.Link(1, 2);
         c.Link(2, 0);
       },
       0, 1},
      {"A to B, B to C, C to B: a loop away from A",
       [](Chain& c) {
         c.Link(1, 2);
         // B and C refer to each other for ever without reaching A, so the search has to end on a
         // loop that does not contain its starting table.
         c.Link(2, 1);
       },
       0, 0},
      {"A to B, B to B, B to A",
       [](Chain& c) {
         // The key from B to itself comes first and must not end the search, since the next key of
         // B leads back to A.
         c.Link(1, 1);
         c.Link(1, 0);
       },
       0, 1},
      {"back key of a table without structure, not followed",
       [](Chain& c) {
         c.Link(1, 0);
         c.tables[1]->SetCopyStructure(0);  // deselects B's keys, B stays selected
       },
       0, 0},
      {"back key of a table without structure, followed with the flag",
       [](Chain& c) {
         c.Link(1, 0);
         // Same chain as in the row above; only the flag differs, and with it the deselected key
         // of B is followed.
         c.tables[1]->SetCopyStructure(0);
       },
       1, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    Chain chain;
    // The key under test is added before the row's own keys and is the one asked, so a chain
    // counts only if it returns to A.
    CTestForeignKeyInfo* first = chain.Link(0, 1);
    c.build(chain);
    EXPECT_EQ(first->IsCircular(c.followAll), c.circular);
  }
}

// Tables that each refer to the next two form 2^n paths: the search enters
// each table once, finding the way back where there is one.
TEST(CZVForeignKeyInfoTest, ALatticeOfKeysIsSearchedOnce) {
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "the last refers to the first" : "no way back");
    CTestDatabaseInfo db;
    std::vector<CTestTableInfo*> tables;
    for (int t = 0; t < 60; ++t) {
      tables.push_back(zvtest::AddTable(db, zv::Utf8ToUtf16("t" + std::to_string(t))));
      zvtest::AddField(*tables.back(), u"id");
    }
    for (size_t t = 0; t + 1 < tables.size(); ++t) {
      zvtest::AddForeignKey(*tables[t], u"fk1", tables[t + 1]);
      if (t + 2 < tables.size()) zvtest::AddForeignKey(*tables[t], u"fk2", tables[t + 2]);
    }
    if (back) zvtest::AddForeignKey(*tables.back(), u"fk_back", tables.front());
    EXPECT_EQ(tables.front()->ForeignKeys.front()->IsCircular(0), back ? 1 : 0);
  }
}

TEST(CZVForeignKeyInfoTest, SelfReferenceAndMissingTableAreNotCircular) {
  Chain chain;
  // A key straight back to its own table is not counted as a chain.
  EXPECT_EQ(chain.Link(0, 0)->IsCircular(0), 0);
  CTestForeignKeyInfo* lost = zvtest::AddForeignKey(*chain.tables[0], u"lost");
  lost->SetForeignTableID(u"{nowhere}");
  // The identifier names no table in the database, so there is nothing to follow, even with the
  // flag set.
  EXPECT_EQ(lost->IsCircular(1), 0);
  CTestForeignKeyInfo loose;
  // A key without an owning table has no database to search either, and must answer 0 instead of
  // using a null pointer.
  EXPECT_EQ(loose.IsCircular(0), 0);
}

}  // namespace
