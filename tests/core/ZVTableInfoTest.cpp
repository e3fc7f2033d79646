// Table descriptions: defaults, lookups and their case rules, copies with and
// without the unselected members, configuring, validity as a query source,
// and the saved layout.
#include "core/ZVTableInfo.h"

#include <gtest/gtest.h>

#include "platform/ZVString.h"
#include "support/ZVMemorySerializer.h"
#include "support/ZVTestFlavours.h"

namespace {

using zvtest::CTestDatabaseInfo;
using zvtest::CTestFieldInfo;
using zvtest::CTestTableInfo;

// Packs twelve options into one string of digits, so a single comparison checks them all and a
// failure shows which one differs. The order is fixed: four copy options, overwrite table and
// fields, modify fields, indexes and foreign keys, then sync insert, update and drop. The expected
// strings in the tests depend on that order.
std::string Options(const CZVTableInfo& t) {
  const int values[] = {t.GetCopyStructure(), t.GetCopyIndexes(),    t.GetCopyForeignKeys(),
                        t.GetCopyData(),      t.GetOverwriteTable(), t.GetOverwriteFields(),
                        t.GetModifyFields(),  t.GetModifyIndexes(),  t.GetModifyForeignKeys(),
                        t.GetSyncInsert(),    t.GetSyncUpdate(),     t.GetSyncDrop()};
  std::string s;
  for (int v : values) s += std::to_string(v);
  return s;
}

// A table with one index and one foreign key, so that the copy options read
// as stored.
void AddKeys(CTestTableInfo& table) {
  zvtest::AddIndex(table, u"ix");
  zvtest::AddForeignKey(table, u"fk");
}

// The two halves differ in one option. A new table reads 111100000110: the four copy options and
// sync insert and update are on, sync drop is off. Loading from a store that holds nothing turns
// sync drop on, so the last digit becomes 1.
TEST(CZVTableInfoTest, NewTableHasOptionDefaultsAndEmptyStoreLoadsSyncDrop) {
  CTestTableInfo table;
  AddKeys(table);
  EXPECT_EQ(Options(table), "111100000110");
  EXPECT_EQ(table.GetDatabaseInfo(), nullptr);
  EXPECT_EQ(table.GetAlias(), u"");
  EXPECT_EQ(table.GetTag(), 0);
  CZVMemorySerializer empty;
  table.UnSerialize(&empty);
  // Depth 0 means that every section the load opened was closed again, even though none of them
  // had anything in it.
  EXPECT_EQ(empty.GetOpenDepth(), 0);
  EXPECT_TRUE(table.Fields.empty());
  EXPECT_TRUE(table.Indexes.empty());
  // No "ForeignKeys" section: the key stays, so the copy option still reads 1.
  ASSERT_EQ(table.ForeignKeys.size(), 1u);
  // The load emptied the index list, and a table without indexes reports 0 for its index copy
  // option. Putting one back lets the second digit read 1 again, so the two option strings differ
  // only in sync drop.
  table.Indexes.emplace_back(new zvtest::CTestIndexInfo);
  EXPECT_EQ(Options(table), "111100000111");
}

// Field and index IDs are matched whatever their case, but a foreign key ID must match exactly.
// Names and source names are case-sensitive for all three kinds of member. Someone who merges
// these lookups into one helper has to keep that difference.
TEST(CZVTableInfoTest, FindsMembersWithTheirOwnCaseRules) {
  CTestTableInfo table;
  CTestFieldInfo* first = zvtest::AddField(table, u"Qty", u"SrcQty");
  // Both names repeat those of the first field, so only the ID can reach this one. A lookup by
  // name stops at the field that was added earlier.
  CTestFieldInfo* second = zvtest::AddField(table, u"Qty", u"SrcQty");
  CTestFieldInfo* lower = zvtest::AddField(table, u"Price", u"SrcPrice");
  // From here on the field's name reads as "price" while its source name stays "SrcPrice". That is
  // why the name lookup below finds it only in lower case and the source name lookup only in the
  // stored case.
  lower->SetLowerCase(1);
  table.Fields.insert(table.Fields.begin(), nullptr);  // nulls are skipped
  zvtest::CTestIndexInfo* ix = zvtest::AddIndex(table, u"IX", {first});
  zvtest::CTestIndexInfo* pk = zvtest::AddIndex(table, u"PK");
  pk->PrimaryKey = 1;
  zvtest::CTestForeignKeyInfo* fk = zvtest::AddForeignKey(table, u"FK");
  fk->SetSrcName(u"SrcFK");

  EXPECT_EQ(table.GetFieldInfoByID(zv::ToLower(first->GetID())), first);
  EXPECT_EQ(table.GetFieldInfoByID(second->GetID()), second);
  EXPECT_EQ(table.GetFieldInfoByName(u"Qty"), first);  // the first match wins
  EXPECT_EQ(table.GetFieldInfoByName(u"qty"), nullptr);
  EXPECT_EQ(table.GetFieldInfoByName(u"Price"), nullptr);  // compared with GetName
  EXPECT_EQ(table.GetFieldInfoByName(u"price"), lower);
  EXPECT_EQ(table.GetFieldInfoBySrcName(u"SrcPrice"), lower);
  EXPECT_EQ(table.GetFieldInfoBySrcName(u"srcprice"), nullptr);

  EXPECT_EQ(table.GetIndexInfoByID(zv::ToLower(ix->GetID())), ix);
  EXPECT_EQ(table.GetIndexInfoByName(u"PK"), pk);
  EXPECT_EQ(table.GetIndexInfoByName(u"pk"), nullptr);
  EXPECT_EQ(table.GetIndexInfoBySrcName(u"IX"), ix);
  // The other index comes first in the list, so returning the first entry would fail here. The
  // choice follows the PrimaryKey flag, not the position or the name.
  EXPECT_EQ(table.GetPrimaryKeyIndex(), pk);

  EXPECT_EQ(table.GetForeignKeyInfoByID(fk->GetID()), fk);
  // This can hold only if the ID contains an upper-case letter; otherwise lowering it would change
  // nothing and the key would be found.
  EXPECT_EQ(table.GetForeignKeyInfoByID(zv::ToLower(fk->GetID())), nullptr);  // exact case
  EXPECT_EQ(table.GetForeignKeyInfoByName(u"FK"), fk);
  EXPECT_EQ(table.GetForeignKeyInfoByName(u"fk"), nullptr);
  EXPECT_EQ(table.GetForeignKeyInfoBySrcName(u"SrcFK"), fk);
  EXPECT_EQ(table.GetForeignKeyInfoBySrcName(u"Nothing"), nullptr);
}

// Clone hands over a new table that the caller must delete. ID, name and options come along, while
// alias, tag and the link to the database start out empty. With 1 as argument the unselected
// column b and the unselected index are left out, giving 1 field, 0 indexes and 1 key; with 0 the
// counts are 2, 1 and 1.
TEST(CZVTableInfoTest, CloneCopiesMembersSelectedOnlyOnRequest) {
  CTestDatabaseInfo db;
  CTestTableInfo* table = zvtest::AddTable(db, u"Orders");
  table->SetAlias(u"o");
  table->SetTag(7);
  // The default is 0, so the value 1 found in the copy must have come from this table.
  table->SetOverwriteFields(1);
  zvtest::AddField(*table, u"a");
  zvtest::AddField(*table, u"b")->SetSelected(0);
  zvtest::AddIndex(*table, u"ix")->SetSelected(0);
  zvtest::AddForeignKey(*table, u"fk");

  static const struct {
    int selectedOnly;
    size_t fields, indexes, keys;
  } kCases[] = {{1, 1, 0, 1}, {0, 2, 1, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.selectedOnly);
    std::unique_ptr<CTestTableInfo> copy(table->Clone(c.selectedOnly));
    EXPECT_EQ(copy->GetID(), table->GetID());
    EXPECT_EQ(copy->GetName(), u"Orders");
    EXPECT_EQ(copy->GetAlias(), u"");
    EXPECT_EQ(copy->GetTag(), 0);
    EXPECT_EQ(copy->GetDatabaseInfo(), nullptr);
    EXPECT_EQ(copy->GetOverwriteFields(), 1);
    ASSERT_EQ(copy->Fields.size(), c.fields);
    ASSERT_EQ(copy->Indexes.size(), c.indexes);
    ASSERT_EQ(copy->ForeignKeys.size(), c.keys);
    EXPECT_EQ(copy->Fields[0]->GetName(), u"a");
    // The members are copied too, not shared: the same name at a different address.
    EXPECT_NE(copy->Fields[0].get(), table->Fields[0].get());
    for (const auto& f : copy->Fields) EXPECT_EQ(f->GetTableInfo(), copy.get());
    for (const auto& i : copy->Indexes) EXPECT_EQ(i->GetTableInfo(), copy.get());
    for (const auto& k : copy->ForeignKeys) EXPECT_EQ(k->GetTableInfo(), copy.get());
    // A copy's members report to the copy, not to the source or its database.
    copy->Fields[0]->SetSelected(0);
    // In the first case column a is the only one the copy has, so deselecting it leaves the copy
    // without a selected column. If the copied field still pointed to the source table, the
    // source's copy option could change along with it.
    EXPECT_EQ(table->Fields[0]->GetSelected(), 1);
    EXPECT_EQ(table->GetCopyData(), 1);
  }
}

// Equality is false even for a table and itself, and inequality is true. Algorithms that search
// with == therefore never find a table; compare IDs or addresses instead.
TEST(CZVTableInfoTest, NeverComparesEqual) {
  CTestTableInfo table;
  std::unique_ptr<CTestTableInfo> copy(table.Clone(0));
  EXPECT_FALSE(table == table);
  EXPECT_TRUE(table != table);
  EXPECT_FALSE(table == *copy);
}

// Lower case is a way of reading the names, not a change to them. The switch on the table passes
// to its fields, indexes and keys, and turning it off brings back "Qty" as it was stored.
TEST(CZVTableInfoTest, LowerCaseReachesEveryMember) {
  CTestTableInfo table;
  zvtest::AddField(table, u"Qty");
  zvtest::AddIndex(table, u"IX");
  zvtest::AddForeignKey(table, u"FK");
  table.SetName(u"Orders");
  table.SetLowerCase(1);
  EXPECT_EQ(table.GetName(), u"orders");
  EXPECT_EQ(table.Fields[0]->GetName(), u"qty");
  EXPECT_EQ(table.Indexes[0]->GetName(), u"ix");
  EXPECT_EQ(table.ForeignKeys[0]->GetName(), u"fk");
  table.SetLowerCase(0);
  EXPECT_EQ(table.Fields[0]->GetName(), u"Qty");
}

TEST(CZVTableInfoTest, ChecksItselfThenEveryMemberAsQuerySource) {
  static const struct {
    const char* label;
    void (*build)(CTestTableInfo&);
    int allFields;
    ZVTypeErrors expected;
  } kCases[] = {
      {"all valid", [](CTestTableInfo&) {}, 1, 0},
      {"the table's own result first",
       [](CTestTableInfo& t) {
         t.Correct = 3;
         static_cast<CTestFieldInfo&>(*t.Fields[0]).Correct = 103;
       },
       0, 3},
      {"a column's result",
       [](CTestTableInfo& t) { static_cast<CTestFieldInfo&>(*t.Fields[1]).Correct = 103; }, 0, 103},
      {"an unselected column with every column used",
       [](CTestTableInfo& t) { t.Fields[1]->SetSelected(0); }, 1, 1},
      {"an unselected column otherwise", [](CTestTableInfo& t) { t.Fields[1]->SetSelected(0); }, 0,
       0},
      {"an index's result",
       [](CTestTableInfo& t) { static_cast<zvtest::CTestIndexInfo&>(*t.Indexes[0]).Correct = 4; },
       0, 4},
      {"a foreign key's result",
       [](CTestTableInfo& t) {
         static_cast<zvtest::CTestForeignKeyInfo&>(*t.ForeignKeys[0]).Correct = 5;
       },
       0, 5},
      {"a foreign key on a circle",
       [](CTestTableInfo& t) {
         static_cast<zvtest::CTestForeignKeyInfo&>(*t.ForeignKeys[0]).Correct = 6;
       },
       1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    CTestTableInfo table;
    zvtest::AddField(table, u"a");
    zvtest::AddField(table, u"b");
    AddKeys(table);
    c.build(table);
    EXPECT_EQ(table.GetCorrectSource(c.allFields), c.expected);
  }
}

// Configure takes the name and settings from the stored table but keeps what identifies the fresh
// one: source names, IDs and sync drop. Members are paired by source name, and a member without a
// partner is deselected, not removed.
TEST(CZVTableInfoTest, ConfigureTakesSettingsAndMatchesMembersBySourceName) {
  CTestTableInfo stored;  // the settings of an earlier plan
  stored.SetName(u"Bestellungen");
  stored.SetOverwriteTable(1);
  // The two tables hold opposite values for sync drop, so the 1 found afterwards shows that the
  // fresh table kept its own.
  stored.SetSyncDrop(0);
  CTestFieldInfo* storedQty = zvtest::AddField(stored, u"Menge", u"Qty");
  storedQty->SetSelected(0);
  storedQty->SetLowerCase(1);

  CTestTableInfo fresh;  // as freshly read from the source
  fresh.SetSrcName(u"Orders");
  fresh.SetSyncDrop(1);
  // Matched by its source name, not its name.
  CTestFieldInfo* qty = zvtest::AddField(fresh, u"Quantity", u"Qty");
  CTestFieldInfo* price = zvtest::AddField(fresh, u"Price");
  zvtest::AddIndex(fresh, u"ix");
  zvtest::AddForeignKey(fresh, u"fk");
  // The ID is copied before the call, so the later check compares against the old value and not
  // against whatever the field holds by then.
  const std::u16string qtyID = qty->GetID();

  fresh.Configure(&stored);
  EXPECT_EQ(fresh.GetName(), u"Bestellungen");
  EXPECT_EQ(fresh.GetSrcName(), u"Orders");
  // No indexes or keys in the stored table: both copy options come as 0.
  EXPECT_EQ(fresh.GetCopyIndexes(), 0);
  EXPECT_EQ(fresh.GetCopyForeignKeys(), 0);
  EXPECT_EQ(fresh.GetOverwriteTable(), 1);
  EXPECT_EQ(fresh.GetSyncInsert(), 0);  // the stored table's overwrite cleared it
  EXPECT_EQ(fresh.GetSyncDrop(), 1);    // never taken over
  // The stored name "Menge" and the stored lower case setting both arrive, which together read as
  // "menge".
  EXPECT_EQ(qty->GetName(), u"menge");
  EXPECT_EQ(qty->GetSelected(), 0);
  EXPECT_EQ(qty->GetLowerCase(), 1);
  EXPECT_EQ(qty->GetSrcName(), u"Qty");
  EXPECT_EQ(qty->GetID(), qtyID);
  EXPECT_EQ(price->GetSelected(), 0);  // unknown to the stored table
  EXPECT_EQ(price->GetName(), u"Price");
  EXPECT_EQ(fresh.Indexes[0]->GetSelected(), 0);
  EXPECT_EQ(fresh.ForeignKeys[0]->GetSelected(), 0);
}

// The names are what counts here: each link entry starts with "stale" identifiers, and the update
// replaces them with the IDs of the members that carry the names. A foreign key needs the whole
// database for this, since "Customers" and its column "id" lie outside the table that owns the
// key.
TEST(CZVTableInfoTest, UpdateMemberLinksRefreshesIndexAndKeyIdentifiers) {
  CTestDatabaseInfo db;
  CTestTableInfo* orders = zvtest::AddTable(db, u"Orders");
  CTestTableInfo* customers = zvtest::AddTable(db, u"Customers");
  CZVFieldInfo* ref = zvtest::AddField(*orders, u"customer");
  CZVFieldInfo* id = zvtest::AddField(*customers, u"id");
  zvtest::CTestIndexInfo* ix = zvtest::AddIndex(*orders, u"ix");
  ix->FieldList.emplace_back(new zvtest::CTestIndexFieldInfo(u"stale"));
  ix->GetField(0)->SetFieldName(u"customer");
  zvtest::CTestForeignKeyInfo* fk = zvtest::AddForeignKey(*orders, u"fk");
  fk->SetForeignTableName(u"Customers");
  fk->FieldList.emplace_back(new zvtest::CTestForeignKeyFieldInfo(u"stale", u"stale"));
  fk->GetField(0)->SetFieldName(u"customer");
  fk->GetField(0)->SetForeignFieldName(u"id");

  db.UpdateMemberLinks();
  EXPECT_EQ(ix->GetField(0)->GetFieldID(), ref->GetID());
  EXPECT_EQ(fk->GetForeignTableID(), customers->GetID());
  EXPECT_EQ(fk->GetField(0)->GetFieldID(), ref->GetID());
  EXPECT_EQ(fk->GetField(0)->GetForeignFieldID(), id->GetID());
}

// The whole dump is compared, so section names, key names and their order are all part of the
// saved format. Subsections are numbered from 1. Empty lists still get their section, which
// matters for the foreign keys: a load that finds no such section keeps the keys the table already
// has.
TEST(CZVTableInfoTest, SavesOptionsAndOneSubsectionPerMember) {
  CTestTableInfo table;
  table.SetName(u"Orders");
  table.SetSrcName(u"tblOrders");
  zvtest::AddField(table, u"id");
  // Deselecting a column recomputes the options: with no index or key
  // selected, their copy options drop to 0.
  zvtest::AddField(table, u"qty")->SetSelected(0);
  CZVMemorySerializer store;
  table.Serialize(&store);
  EXPECT_EQ(store.GetOpenDepth(), 0);
  EXPECT_EQ(store.Dump(),
            "[Options]\n"
            "  Selected = 1\n"
            "  LowerCase = 0\n"
            "  CopyStructure = 1\n"
            "  CopyIndexes = 0\n"
            "  CopyForeignKeys = 0\n"
            "  CopyData = 1\n"
            "  OverwriteTable = 0\n"
            "  OverwriteFields = 0\n"
            "  ModifyFields = 0\n"
            "  ModifyIndexes = 0\n"
            "  ModifyForeignKeys = 0\n"
            "  SyncInsert = 1\n"
            "  SyncUpdate = 1\n"
            "  SyncDrop = 0\n"
            "[Common]\n"
            "  Name = \"Orders\"\n"
            "  SrcName = \"tblOrders\"\n"
            "[Fields]\n"
            "  [Field1]\n"
            "    [Options]\n"
            "      Selected = 1\n"
            "      LowerCase = 0\n"
            "    [Common]\n"
            "      Name = \"id\"\n"
            "      SrcName = \"id\"\n"
            "  [Field2]\n"
            "    [Options]\n"
            "      Selected = 0\n"
            "      LowerCase = 0\n"
            "    [Common]\n"
            "      Name = \"qty\"\n"
            "      SrcName = \"qty\"\n"
            "[Indexes]\n"
            "[ForeignKeys]\n");
}

// A load replaces the fields instead of adding to them: three old ones give way to the two saved.
// The loaded members have no table set, so code that follows GetTableInfo after a load must be
// ready for null.
TEST(CZVTableInfoTest, LoadReplacesMembersInStoreOrderWithoutOwnerLinks) {
  CTestTableInfo saved;
  saved.SetCopyData(0);
  saved.SetModifyIndexes(1);
  zvtest::AddField(saved, u"id");
  zvtest::AddField(saved, u"qty")->SetSelected(0);
  zvtest::AddIndex(saved, u"pk");
  zvtest::AddForeignKey(saved, u"fk1");
  zvtest::AddForeignKey(saved, u"fk2");
  CZVMemorySerializer store;
  saved.Serialize(&store);

  CTestTableInfo loaded;
  zvtest::AddField(loaded, u"old1");  // destroyed by the load
  zvtest::AddField(loaded, u"old2");
  zvtest::AddField(loaded, u"old3");
  loaded.UnSerialize(&store);
  EXPECT_EQ(store.GetOpenDepth(), 0);
  EXPECT_EQ(Options(loaded), Options(saved));
  ASSERT_EQ(loaded.Fields.size(), 2u);
  EXPECT_EQ(loaded.Fields[0]->GetName(), u"id");
  EXPECT_EQ(loaded.Fields[1]->GetName(), u"qty");
  EXPECT_EQ(loaded.Fields[1]->GetSelected(), 0);
  EXPECT_EQ(loaded.Fields[0]->GetTableInfo(), nullptr);
  ASSERT_EQ(loaded.Indexes.size(), 1u);
  EXPECT_EQ(loaded.Indexes[0]->GetTableInfo(), nullptr);
  ASSERT_EQ(loaded.ForeignKeys.size(), 2u);
  EXPECT_EQ(loaded.ForeignKeys[1]->GetName(), u"fk2");
}

// The subsection names play no part in the load. "Zeta" before "Alpha" also shows that members
// keep the order of the store and are not sorted by name.
TEST(CZVTableInfoTest, LoadTakesMembersWhateverTheirSubsectionsAreCalled) {
  CZVMemorySerializer store;
  store.OpenSection(u"Fields", 1);
  for (const char16_t* name : {u"Zeta", u"Alpha"}) {
    store.OpenSection(name, 1);
    store.OpenSection(u"Common", 1);
    store.WriteString(u"Name", name, 0);
    // The first close ends "Common" and the second the member's own section, so the next member
    // opens beside this one and not inside it.
    store.CloseSection();
    store.CloseSection();
  }
  store.CloseSection();
  CTestTableInfo table;
  table.UnSerialize(&store);
  ASSERT_EQ(table.Fields.size(), 2u);
  EXPECT_EQ(table.Fields[0]->GetName(), u"Zeta");
  EXPECT_EQ(table.Fields[1]->GetName(), u"Alpha");
  // Nothing was written for the options, so sync drop comes out as 1, as it does after loading an
  // empty store.
  EXPECT_EQ(table.GetSyncDrop(), 1);
}

}  // namespace
