// Database descriptions: selection passed down under the guard, overwriting,
// lookups, copies, configuring, lower case, the forms description, and the
// saved layout of queries and tables.
#include "core/ZVDatabaseInfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ZVVisualDatabaseInfo.h"
#include "platform/ZVString.h"
#include "support/ZVMemorySerializer.h"
#include "support/ZVTestFlavours.h"

namespace {

using zvtest::CTestDatabaseInfo;
using zvtest::CTestTableInfo;

// A table that records what its database looked like whenever a change of
// selection or overwriting reached it.
class CProbeTableInfo : public CTestTableInfo {
 public:
  void SetSelected(int selected) override {
    // The base call comes first, so the lines below record the database after this table's change
    // has been reported to it. The table needs its database set before this is called.
    CTestTableInfo::SetSelected(selected);
    seen.push_back(GetDatabaseInfo()->GetSelected());
    guards.push_back(static_cast<CTestDatabaseInfo*>(GetDatabaseInfo())->Guard());
  }
  void SetOverwriteTable(int value) override {
    // Counts calls rather than changes, so a repeated call with the same value would also show.
    ++overwriteCalls;
    CTestTableInfo::SetOverwriteTable(value);
  }
  std::vector<int> seen;    // the database's flag after each SetSelected
  std::vector<int> guards;  // its guard meanwhile
  int overwriteCalls = 0;
};

// A database with three selected probe tables, each with one column.
struct ThreeTables {
  ThreeTables() {
    for (const char16_t* name : {u"A", u"B", u"C"}) {
      // The database's Tables list takes ownership a few lines below; the probes list merely
      // borrows the pointer and must not be used once the table has left the database.
      auto* table = new CProbeTableInfo;
      table->SetName(name);
      table->SetDatabaseInfo(&db);
      // A member is needed so that the tests can follow selection down to the columns and back up
      // from them.
      zvtest::AddField(*table, u"id");
      db.Tables.emplace_back(table);
      probes.push_back(table);
    }
  }
  CTestDatabaseInfo db;
  std::vector<CProbeTableInfo*> probes;
};

TEST(CZVDatabaseInfoTest, SelectionReachesTablesUnderTheGuard) {
  ThreeTables t;
  t.db.SetSelected(0);
  EXPECT_EQ(t.db.GetSelected(), 0);
  EXPECT_EQ(t.db.Guard(), 0);
  // Each table saw the database's flag still at 1, although the last one was already off: the
  // database's own flag changes after all its tables have been told.
  for (CProbeTableInfo* table : t.probes) {
    EXPECT_EQ(table->GetSelected(), 0);
    EXPECT_EQ(table->Fields[0]->GetSelected(), 0);
    // The tables' reports did not recompute the flag while the change ran.
    EXPECT_EQ(table->seen, std::vector<int>{1});
    // The guard is 1 while the tables are being changed and, as checked above, 0 again afterwards.
    // Left at 1, it would stop the database from following its tables.
    EXPECT_EQ(table->guards, std::vector<int>{1});
  }
  t.db.SetSelected(0);  // unchanged: reaches no table
  // Still one record each, so a call with the current value returns before the loop over the
  // tables.
  for (CProbeTableInfo* table : t.probes) EXPECT_EQ(table->seen.size(), 1u);
  t.db.SetSelected(1);
  EXPECT_EQ(t.db.GetSelected(), 1);
  for (CProbeTableInfo* table : t.probes) EXPECT_EQ(table->GetSelected(), 1);
}

TEST(CZVDatabaseInfoTest, FollowsItsTablesOutsideTheGuard) {
  ThreeTables t;
  t.probes[0]->SetSelected(0);
  t.probes[1]->SetSelected(0);
  // Two of three tables are off, and one selected table is enough to keep the database selected.
  EXPECT_EQ(t.db.GetSelected(), 1);
  // The change climbs two levels: the table loses its only column and switches off, and then the
  // database loses its last selected table.
  t.probes[2]->Fields[0]->SetSelected(0);  // the last table loses its last member
  EXPECT_EQ(t.probes[2]->GetSelected(), 0);
  EXPECT_EQ(t.db.GetSelected(), 0);
  t.probes[1]->SetSelected(1);
  EXPECT_EQ(t.db.GetSelected(), 1);
  // Queries do not count.
  zvtest::AddQuery(t.db, u"Q");
  // Table B was the only one selected. The query is still selected at this point, yet the database
  // goes to 0.
  t.probes[1]->SetSelected(0);
  EXPECT_EQ(t.db.GetSelected(), 0);
}

TEST(CZVDatabaseInfoTest, SwitchingOverwriteOnReachesEveryTableOnce) {
  ThreeTables t;
  t.db.SetOverwriteDatabase(1);
  EXPECT_EQ(t.db.GetOverwriteDatabase(), 1);
  EXPECT_EQ(t.db.Guard(), 0);
  for (CProbeTableInfo* table : t.probes) {
    EXPECT_EQ(table->overwriteCalls, 1);
    EXPECT_EQ(table->GetOverwriteTable(), 1);
  }
  // Already on, so no table is called again; the counts below stay at 1.
  t.db.SetOverwriteDatabase(1);
  // Switching off stays with the database. The tables keep the overwrite flag they were given,
  // unlike selection, which is passed down in both directions.
  t.db.SetOverwriteDatabase(0);
  EXPECT_EQ(t.db.GetOverwriteDatabase(), 0);
  for (CProbeTableInfo* table : t.probes) {
    EXPECT_EQ(table->overwriteCalls, 1);
    EXPECT_EQ(table->GetOverwriteTable(), 1);
  }
}

TEST(CZVDatabaseInfoTest, LowerCaseReachesTablesAndQueries) {
  CTestDatabaseInfo db;
  zvtest::AddField(*zvtest::AddTable(db, u"Orders"), u"Qty");
  zvtest::AddQuery(db, u"Totals");
  // One call reaches three kinds of description: the table, the field inside it and the query.
  db.SetLowerCase(1);
  EXPECT_EQ(db.Tables[0]->GetName(), u"orders");
  EXPECT_EQ(db.Tables[0]->Fields[0]->GetName(), u"qty");
  EXPECT_EQ(db.Querys[0]->GetName(), u"totals");
}

TEST(CZVDatabaseInfoTest, FindsMembersIgnoringCase) {
  CTestDatabaseInfo db;
  CTestTableInfo* customers = zvtest::AddTable(db, u"Customers", u"tblCustomers");
  CTestTableInfo* again = zvtest::AddTable(db, u"CUSTOMERS");
  CZVQueryInfo* query = zvtest::AddQuery(db, u"Totals", u"qryTotals");
  // A null entry at the front: each table lookup below has to step over it before it can reach a
  // match.
  db.Tables.insert(db.Tables.begin(), nullptr);

  // This spelling is exactly that of the second table, but case is ignored and the first match in
  // list order wins.
  EXPECT_EQ(db.GetTableInfoByName(u"CUSTOMERS"), customers);
  EXPECT_EQ(db.GetTableInfoByName(u"Nothing"), nullptr);
  EXPECT_EQ(db.GetTableInfoByID(zv::ToLower(again->GetID())), again);
  EXPECT_EQ(db.GetTableInfoBySrcName(u"TBLCUSTOMERS"), customers);
  EXPECT_EQ(db.GetQueryInfoByID(zv::ToLower(query->GetID())), query);
  EXPECT_EQ(db.GetQueryInfoBySrcName(u"QRYTOTALS"), query);
  // Totals is the query's name, not its source name, so this lookup must not fall back on the
  // name.
  EXPECT_EQ(db.GetQueryInfoBySrcName(u"Totals"), nullptr);
}

// The index answers as the search in order does: ignoring case, the first of
// an ID, null for none; dropped, the search answers again.
TEST(CZVDatabaseInfoTest, TheIndexByIDGivesTheSearchesAnswers) {
  CTestDatabaseInfo db;
  CTestTableInfo* first = zvtest::AddTable(db, u"first");
  CTestTableInfo* second = zvtest::AddTable(db, u"second");
  CTestTableInfo* twin = zvtest::AddTable(db, u"twin");
  // Makes a duplicate ID that differs at most in case. The index must keep the first table, not
  // let the twin overwrite it.
  twin->SetID(zv::ToLower(first->GetID()));
  // Building the index has to cope with an empty entry just as the search does.
  db.Tables.insert(db.Tables.begin() + 1, nullptr);
  // Besides changes of case, the list holds a real ID with one letter added, which a comparison by
  // prefix would wrongly accept, an empty ID and a pair of bare braces.
  const std::vector<std::u16string> asked = {first->GetID(),
                                             zv::ToLower(first->GetID()),
                                             zv::ToUpper(second->GetID()),
                                             second->GetID() + u"x",
                                             u"",
                                             u"{}"};
  // Collected before the index exists, so these answers come from the search in order and serve as
  // the standard for the index.
  std::vector<CZVTableInfo*> searched;
  for (const auto& id : asked) searched.push_back(db.GetTableInfoByID(id));
  EXPECT_EQ(searched[0], first);
  EXPECT_EQ(searched[1], first);
  EXPECT_EQ(searched[2], second);
  EXPECT_EQ(searched[3], nullptr);
  db.IndexTablesByID();
  for (size_t i = 0; i < asked.size(); ++i) {
    SCOPED_TRACE(zv::Utf16ToUtf8(asked[i]));
    EXPECT_EQ(db.GetTableInfoByID(asked[i]), searched[i]);
  }
  // Off again, a table added since is found.
  db.DropTableIndex();
  CTestTableInfo* later = zvtest::AddTable(db, u"later");
  EXPECT_EQ(db.GetTableInfoByID(later->GetID()), later);
}

TEST(CZVDatabaseInfoTest, CloneCopiesMembersSelectedOnlyOnRequest) {
  CTestDatabaseInfo db;
  db.SetName(u"shop");
  db.SetOverwriteDatabase(1);
  db.SetGarbageSymbols(u"$#");
  db.SetGarbageReplace(u"_");
  db.StringMap.emplace(u"k", u"v");
  zvtest::AddField(*zvtest::AddTable(db, u"A"), u"id");
  // The table and the query deselected here are the ones a copy of selected members must leave
  // out.
  zvtest::AddTable(db, u"B")->SetSelected(0);
  zvtest::AddQuery(db, u"Q1");
  zvtest::AddQuery(db, u"Q2")->SetSelected(0);
  auto* forms = new CZVVisualDatabaseInfo;
  forms->SetName(u"forms");
  db.SetVisualDatabaseInfo(forms);

  static const struct {
    // With 1, only A and Q1 are copied; with 0, the deselected B and Q2 come along as well.
    int selectedOnly;
    std::vector<std::u16string> tables, queries;
  } kCases[] = {{1, {u"A"}, {u"Q1"}}, {0, {u"A", u"B"}, {u"Q1", u"Q2"}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.selectedOnly);
    // The caller owns the copy that Clone returns.
    std::unique_ptr<CTestDatabaseInfo> copy(db.Clone(c.selectedOnly));
    // The copy keeps the ID, so an ID does not tell the original and its copy apart.
    EXPECT_EQ(copy->GetID(), db.GetID());
    EXPECT_EQ(copy->GetName(), u"shop");
    EXPECT_EQ(copy->GetOverwriteDatabase(), 1);
    EXPECT_EQ(copy->GetGarbageSymbols(), u"$#");
    EXPECT_EQ(copy->GetGarbageReplace(), u"_");
    EXPECT_EQ(copy->StringMap, db.StringMap);
    // A copy must start with the guard down, or its flag would no longer follow its tables.
    EXPECT_EQ(copy->Guard(), 0);
    std::vector<std::u16string> tables, queries;
    for (const auto& table : copy->Tables) {
      tables.push_back(table->GetName());
      // The links to the parent must lead to the copy; left on the original, a change in a copied
      // table would be reported to the wrong database.
      EXPECT_EQ(table->GetDatabaseInfo(), copy.get());
      EXPECT_NE(table.get(), db.GetTableInfoByName(table->GetName()));
    }
    for (const auto& query : copy->Querys) {
      queries.push_back(query->GetName());
      EXPECT_EQ(query->GetDatabaseInfo(), copy.get());
    }
    EXPECT_EQ(tables, c.tables);
    EXPECT_EQ(queries, c.queries);
    ASSERT_NE(copy->GetVisualDatabaseInfo(), nullptr);
    // The forms description is copied, not shared: each database deletes the one it holds, so
    // sharing would delete it twice.
    EXPECT_NE(copy->GetVisualDatabaseInfo(), forms);
    EXPECT_EQ(copy->GetVisualDatabaseInfo()->GetName(), u"forms");
    EXPECT_EQ(copy->GetVisualDatabaseInfo()->GetDatabaseInfo(), copy.get());
  }
}

// A forms description that counts its destructions.
class CCountedForms : public CZVVisualDatabaseInfo {
 public:
  // The counter belongs to the test and must outlive each object, since the destructor writes
  // through the pointer.
  explicit CCountedForms(int* destroyed) : m_destroyed(destroyed) {}
  ~CCountedForms() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

TEST(CZVDatabaseInfoTest, OwnsItsFormsDescriptionButNotTheOneItReplaced) {
  int destroyed = 0;
  {
    CTestDatabaseInfo db;
    auto* first = new CCountedForms(&destroyed);
    db.SetVisualDatabaseInfo(first);
    // Setting the held pointer again must not release it, or the database would be left with a
    // deleted object.
    db.SetVisualDatabaseInfo(first);  // the same one again is kept
    EXPECT_EQ(destroyed, 0);
    ASSERT_EQ(db.GetVisualDatabaseInfo(), first);
    auto* second = new CCountedForms(&destroyed);
    db.SetVisualDatabaseInfo(second);  // replaces the one held, which lives on
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(db.GetVisualDatabaseInfo(), second);
    // The database has let go of this object, so the test deletes it; had it stayed attached, it
    // would be deleted again when the database goes.
    delete first;  // the host owns the replaced one again: no double free
    EXPECT_EQ(destroyed, 1);
    db.SetVisualDatabaseInfo(nullptr);  // cleared: the host owns it again too
    EXPECT_EQ(db.GetVisualDatabaseInfo(), nullptr);
    // Clearing deletes nothing either, so this delete is what raises the count to 2.
    delete second;
    EXPECT_EQ(destroyed, 2);
    // Handed over and not deleted by the test: the count of 3 after the block comes from the
    // database's destructor.
    db.SetVisualDatabaseInfo(new CCountedForms(&destroyed));
  }
  EXPECT_EQ(destroyed, 3);  // the one held goes with the database
}

TEST(CZVDatabaseInfoTest, EqualityIsAlwaysTrue) {
  CTestDatabaseInfo a, b;
  a.SetName(u"x");
  // True although only one of them has a name. Comparing two databases with == therefore proves
  // nothing, and tests have to compare the members one by one.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
}

TEST(CZVDatabaseInfoTest, ConfigureMatchesMembersBySourceNameAndDeselectsTheRest) {
  CTestDatabaseInfo stored;
  stored.SetOverwriteDatabase(1);
  stored.SetGarbageSymbols(u"#");
  stored.SetGarbageReplace(u"-");
  // The source name ORDERS is what links this stored table to the fresh table called Orders; the
  // case differs and is ignored.
  CTestTableInfo* storedOrders = zvtest::AddTable(stored, u"Bestellungen", u"ORDERS");
  zvtest::AddField(*storedOrders, u"id");
  storedOrders->SetCopyData(0);
  zvtest::AddQuery(stored, u"Summen", u"totals");

  CTestDatabaseInfo fresh;
  auto* forms = new CZVVisualDatabaseInfo;
  forms->SetName(u"forms");
  fresh.SetVisualDatabaseInfo(forms);
  // Matched by their own names, not their source names.
  CTestTableInfo* orders = zvtest::AddTable(fresh, u"Orders", u"tblOrders");
  zvtest::AddField(*orders, u"id");
  CTestTableInfo* lost = zvtest::AddTable(fresh, u"Lost");
  zvtest::AddField(*lost, u"id");
  // Set to 1 to show that a table without a match is deselected but otherwise left as it was.
  lost->SetOverwriteFields(1);
  CZVQueryInfo* totals = zvtest::AddQuery(fresh, u"Totals", u"qryTotals");
  CZVQueryInfo* other = zvtest::AddQuery(fresh, u"Other");

  // Values flow from the stored description into the fresh one. Each fresh member looks for a
  // stored member whose source name equals its own name, takes over the name and options if there
  // is one, and is deselected if not.
  fresh.Configure(&stored);
  EXPECT_EQ(fresh.GetOverwriteDatabase(), 1);
  EXPECT_EQ(fresh.GetGarbageSymbols(), u"#");
  EXPECT_EQ(fresh.GetGarbageReplace(), u"-");
  EXPECT_EQ(forms->GetName(), u"forms");  // the other has no forms description
  EXPECT_EQ(orders->GetName(), u"Bestellungen");
  // The stored table's options come over with its name, here the copying of data switched off.
  EXPECT_EQ(orders->GetCopyData(), 0);
  EXPECT_EQ(orders->GetSelected(), 1);
  EXPECT_EQ(lost->GetSelected(), 0);
  EXPECT_EQ(lost->GetName(), u"Lost");
  EXPECT_EQ(lost->GetOverwriteFields(), 1);
  EXPECT_EQ(totals->GetName(), u"Summen");
  EXPECT_EQ(totals->GetSelected(), 1);
  EXPECT_EQ(other->GetSelected(), 0);
}

TEST(CZVDatabaseInfoTest, LoadsDefaultsFromEmptyStore) {
  CTestDatabaseInfo db;
  // Members present before loading must be cleared, not added to; the lists are expected empty at
  // the end.
  zvtest::AddTable(db, u"A");
  zvtest::AddQuery(db, u"Q");
  db.SetGarbageSymbols(u"x");
  CZVMemorySerializer empty;
  db.UnSerialize(&empty);
  EXPECT_EQ(empty.GetOpenDepth(), 0);
  // Overwriting defaults to 1 when the store has no value for it, whereas the garbage texts
  // default to empty and replace the x set above.
  EXPECT_EQ(db.GetOverwriteDatabase(), 1);
  EXPECT_EQ(db.GetGarbageSymbols(), u"");
  EXPECT_EQ(db.GetGarbageReplace(), u"");
  EXPECT_TRUE(db.Tables.empty());
  EXPECT_TRUE(db.Querys.empty());
}

}  // namespace
