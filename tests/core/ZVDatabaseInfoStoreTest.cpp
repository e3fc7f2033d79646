// A database with two queries and three tables saved through a settings store
// and loaded into an empty description, with each store the system has.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ZVDatabaseInfo.h"
#include "platform/ZVString.h"
#include "support/ZVMemorySerializer.h"
#include "support/ZVTempDir.h"
#include "support/ZVTestFlavours.h"
#include "zvdump/planfile/ZVJsonSerializer.h"

namespace {

using zvtest::CTestDatabaseInfo;
using zvtest::CTestTableInfo;

// The plan: options, two queries (one deselected, one lower-cased) and three
// tables with different options and members.
void BuildShop(CTestDatabaseInfo& db) {
  db.SetName(u"Shop");
  db.SetSrcName(u"shop.sqlite");
  // The double quote is there for the plan file: JSON must escape it on saving and give it back
  // unchanged.
  db.SetGarbageSymbols(u"$#\"");
  db.SetGarbageReplace(u"_");
  db.SetOverwriteDatabase(1);
  zvtest::AddQuery(db, u"Totals", u"qryTotals");
  CZVQueryInfo* late = zvtest::AddQuery(db, u"LateOrders", u"qryLate");
  late->SetSelected(0);
  // Turns the name into lateorders at once, while the source name keeps its capitals.
  late->SetLowerCase(1);

  CTestTableInfo* orders = zvtest::AddTable(db, u"Orders", u"tblOrders");
  zvtest::AddField(*orders, u"id");
  CZVFieldInfo* qty = zvtest::AddField(*orders, u"Qty", u"Menge");
  zvtest::AddIndex(*orders, u"pk");
  zvtest::AddForeignKey(*orders, u"fk_customer");
  // One of several members is deselected, so the table itself stays selected; the expected text
  // shows Qty with S0 under Orders with S1.
  qty->SetSelected(0);
  orders->SetModifyIndexes(1);
  orders->SetSyncDrop(1);

  CTestTableInfo* customers = zvtest::AddTable(db, u"Customers");
  zvtest::AddField(*customers, u"name");
  customers->SetCopyData(0);
  customers->SetOverwriteTable(1);
  // Reaches the table's fields too: the field below Customers is expected with L1.
  customers->SetLowerCase(1);

  CTestTableInfo* log = zvtest::AddTable(db, u"Log");
  zvtest::AddField(*log, u"line");
  // Deselecting the table also deselects its field, and all twelve of its options are expected as
  // 0 after loading.
  log->SetSelected(0);
}

std::string Describe(const CZVObjectInfo& info) {
  return zv::Utf16ToUtf8(info.GetName()) + "/" + zv::Utf16ToUtf8(info.GetSrcName()) + " S" +
         std::to_string(info.GetSelected()) + " L" + std::to_string(info.GetLowerCase());
}

// Everything the store keeps of a database, one line per description.
std::string Describe(const CZVDatabaseInfo& db) {
  // The cast picks the overload for plain objects. Without it the call would choose this same
  // function and recurse without end.
  std::string s = Describe(static_cast<const CZVObjectInfo&>(db)) + " O" +
                  std::to_string(db.GetOverwriteDatabase()) + " G" +
                  zv::Utf16ToUtf8(db.GetGarbageSymbols()) + " R" +
                  zv::Utf16ToUtf8(db.GetGarbageReplace()) + "\n";
  for (const auto& query : db.Querys) s += "  query " + Describe(*query) + "\n";
  for (const auto& table : db.Tables) {
    const CZVTableInfo& t = *table;
    // The order here fixes the digits in the text. For Orders, 111100010111 reads as the four copy
    // options on, both overwrite options off, only the indexes of the three modify options on, and
    // all three sync options on.
    const int options[] = {t.GetCopyStructure(), t.GetCopyIndexes(),    t.GetCopyForeignKeys(),
                           t.GetCopyData(),      t.GetOverwriteTable(), t.GetOverwriteFields(),
                           t.GetModifyFields(),  t.GetModifyIndexes(),  t.GetModifyForeignKeys(),
                           t.GetSyncInsert(),    t.GetSyncUpdate(),     t.GetSyncDrop()};
    s += "  table " + Describe(t) + " ";
    for (int o : options) s += std::to_string(o);
    s += "\n";
    for (const auto& f : t.Fields) s += "    field " + Describe(*f) + "\n";
    for (const auto& i : t.Indexes) s += "    index " + Describe(*i) + "\n";
    for (const auto& k : t.ForeignKeys) s += "    key " + Describe(*k) + "\n";
  }
  return s;
}

std::vector<std::u16string> SubSections(CZVSerializer& store, const char16_t* section) {
  store.OpenSection(section, 0);
  // Copied while the section is open, because the list belongs to the store and the section is
  // closed before the names are returned.
  std::vector<std::u16string> names = *store.GetSubSections();
  store.CloseSection();
  return names;
}

// Saves the plan into `saving`, then loads it from `loading` (the same store,
// or one read back from the saved file) into an empty description.
void ExpectRoundTrip(CZVSerializer& saving, CZVSerializer& loading,
                     void (*transfer)(CZVSerializer&, CZVSerializer&)) {
  CTestDatabaseInfo db;
  BuildShop(db);
  db.Serialize(&saving);
  // Sections are numbered from 1 in list order and do not carry the names of the queries.
  EXPECT_EQ(SubSections(saving, u"Querys"), (std::vector<std::u16string>{u"Query1", u"Query2"}));
  EXPECT_EQ(SubSections(saving, u"Tables"),
            (std::vector<std::u16string>{u"Table1", u"Table2", u"Table3"}));
  // Does nothing when both arguments are the same store; for the plan file it writes one store to
  // disk and reads it into the other.
  transfer(saving, loading);

  CTestDatabaseInfo loaded;
  loaded.UnSerialize(&loading);
  EXPECT_EQ(Describe(loaded), Describe(db));
  // The comparison above would pass if a value were lost on both sides; the literal text also pins
  // what the plan itself must look like.
  EXPECT_EQ(Describe(loaded),
            "Shop/shop.sqlite S1 L0 O1 G$#\" R_\n"
            "  query Totals/qryTotals S1 L0\n"
            "  query lateorders/qryLate S0 L1\n"
            "  table Orders/tblOrders S1 L0 111100010111\n"
            "    field id/id S1 L0\n"
            "    field Qty/Menge S0 L0\n"
            "    index pk/pk S1 L0\n"
            "    key fk_customer/fk_customer S1 L0\n"
            "  table customers/Customers S1 L1 100010000000\n"
            "    field name/name S1 L1\n"
            "  table Log/Log S0 L0 000000000000\n"
            "    field line/line S0 L0\n");
  for (const auto& table : loaded.Tables) {
    // Loading leaves the links to the parent empty: tables do not point to the database, nor
    // fields to their table.
    EXPECT_EQ(table->GetDatabaseInfo(), nullptr);
    for (const auto& f : table->Fields) EXPECT_EQ(f->GetTableInfo(), nullptr);
  }
  // Saving again over the earlier, larger save leaves only what the second
  // save wrote.
  loaded.Querys.pop_back();
  loaded.Tables.pop_back();
  // This store still holds the first save, so the old sections Query2 and Table3 must be removed,
  // not merely left unwritten.
  loaded.Serialize(&saving);
  EXPECT_EQ(SubSections(saving, u"Querys"), std::vector<std::u16string>{u"Query1"});
  EXPECT_EQ(SubSections(saving, u"Tables"), (std::vector<std::u16string>{u"Table1", u"Table2"}));
}

TEST(CZVDatabaseInfoTest, SavesAndLoadsThroughMemoryStore) {
  CZVMemorySerializer store;
  ExpectRoundTrip(store, store, [](CZVSerializer&, CZVSerializer&) {});
  // Each section opened while saving and loading must have been closed again.
  EXPECT_EQ(store.GetOpenDepth(), 0);
}

TEST(CZVDatabaseInfoTest, SavesAndLoadsThroughPlanFile) {
  // Two separate stores, so what is loaded can only have come through the file.
  CZVJsonSerializer saving, loading;
  ExpectRoundTrip(saving, loading, [](CZVSerializer& from, CZVSerializer& to) {
    // The folder lasts until the lambda returns, so the file has to be loaded before that.
    zvtest::ZVTempDir dir;
    static_cast<CZVJsonSerializer&>(from).Save(dir.File("plan.json"));
    static_cast<CZVJsonSerializer&>(to).Load(dir.File("plan.json"));
  });
}

}  // namespace
