// The coupling of a table's twelve options with each other, with the members'
// flags and with the database's flag, as a table of start, call and result.
#include <gtest/gtest.h>

#include <string>

#include "support/ZVTestFlavours.h"

namespace {

using zvtest::CTestDatabaseInfo;
using zvtest::CTestTableInfo;

// A database holding one table Orders with two columns, one index and one
// foreign key, all selected, every option at its default.
struct Plan {
  Plan() {
    table = zvtest::AddTable(db, u"Orders");
    CZVFieldInfo* id = zvtest::AddField(*table, u"id");
    zvtest::AddField(*table, u"qty");
    // The index covers only the first column, and the foreign key points back to its own table, so
    // no second table is needed that could influence the database's flag.
    zvtest::AddIndex(*table, u"pk", {id});
    zvtest::AddForeignKey(*table, u"fk", table);
  }
  CZVFieldInfo& field(int i) { return *table->Fields[i]; }
  CZVIndexInfo& index() { return *table->Indexes[0]; }
  CZVForeignKeyInfo& key() { return *table->ForeignKeys[0]; }

  CTestDatabaseInfo db;
  CTestTableInfo* table;
};

std::string Flag(const char* name, int value) {
  // Any nonzero value prints as 1.
  return std::string(name) + (value ? "1" : "0");
}

// The table's flag, its twelve options, the members' flags and the database's
// flag in one line.
std::string Snapshot(Plan& p) {
  // Reads through the public getters, so the line shows what callers see after coupling. The
  // digits after `f` follow the column order: f01 means the first column is off and the second on.
  // Only the first index and the first foreign key are shown, which is enough for the one of each
  // that Plan makes.
  const CTestTableInfo& t = *p.table;
  std::string s = Flag("S", t.GetSelected()) + " " + Flag("CS", t.GetCopyStructure()) + " " +
                  Flag("CI", t.GetCopyIndexes()) + " " + Flag("CK", t.GetCopyForeignKeys()) + " " +
                  Flag("CD", t.GetCopyData()) + " " + Flag("OT", t.GetOverwriteTable()) + " " +
                  Flag("OF", t.GetOverwriteFields()) + " " + Flag("MF", t.GetModifyFields()) + " " +
                  Flag("MI", t.GetModifyIndexes()) + " " + Flag("MK", t.GetModifyForeignKeys()) +
                  " " + Flag("SI", t.GetSyncInsert()) + " " + Flag("SU", t.GetSyncUpdate()) + " " +
                  Flag("SD", t.GetSyncDrop()) + " | f";
  for (const auto& f : t.Fields) s += f->GetSelected() ? "1" : "0";
  s += Flag(" i", p.index().GetSelected()) + Flag(" k", p.key().GetSelected());
  s += Flag(" db", p.db.GetSelected());
  return s;
}

// Fills the setup or call slot of a row that needs no action there, so the loop can call both
// pointers without a null check.
void Nothing(Plan&) {}
// Structure and data both off, every member deselected.
void AllOff(Plan& p) {
  // Stopping the data first leaves the table selected for its structure and clears the sync
  // options. The next call then finds nothing left to copy, so the table, its members and the
  // database are deselected too: S0, f00 i0 k0 db0.
  p.table->SetCopyData(0);
  p.table->SetCopyStructure(0);
}
// Structure off, data still copied.
void DataOnly(Plan& p) {
  // The data still needs the columns, so they stay selected while the index and the key are
  // dropped: S1 CS0 CI0 CK0 CD1, f11 i0 k0.
  p.table->SetCopyStructure(0);
}
void DbOverwrites(Plan& p) {
  // The database passes overwriting on to its table, giving OT1 and clearing the modify and sync
  // options.
  p.db.SetOverwriteDatabase(1);
}
void AllOffThenDbOverwrites(Plan& p) {
  AllOff(p);
  // The table has no structure at this point, so the database passes it over and OT stays 0. An
  // OT1 in a row with this setup therefore comes from the table's own setter asking the database.
  p.db.SetOverwriteDatabase(1);
}
void ModifyAll(Plan& p) {
  // Must precede SetModifyFields(1), because overwriting the columns switches modifying them off.
  // In this order both flags end as 1, which gives the rows a start with every option set except
  // OT.
  p.table->SetOverwriteFields(1);
  p.table->SetSyncDrop(1);
  p.table->SetModifyFields(1);
  p.table->SetModifyIndexes(1);
  p.table->SetModifyForeignKeys(1);
}

// Inserting and updating are on for a new table, dropping is off. Rows that start from here
// therefore show SI and SU being cleared, while SD needs ModifyAll to have something to lose.
const char kDefaults[] = "S1 CS1 CI1 CK1 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i1 k1 db1";

// Some results are easy to take for mistakes. Deselecting a table clears SI and SU, and selecting
// it again does not bring them back. OF survives deselection, since SetSelected(0) after ModifyAll
// still ends with OF1. Turning overwriting off does not restore the modify or sync options it
// cleared. An option set while its precondition is missing is dropped, not remembered for later.
static const struct {
  const char* label;
  // Plain function pointers, so a row's lambdas cannot capture anything and reach only the Plan
  // they are given.
  void (*setup)(Plan&);
  void (*call)(Plan&);
  // The complete snapshot after both steps, not just the option under test, so an unexpected side
  // effect on another flag fails the row as well.
  const char* expected;
} kCases[] = {
    {"new table", Nothing, Nothing, kDefaults},
    {"SetSelected(0) clears copying, overwriting, modifying, syncing and every member", ModifyAll,
     [](Plan& p) { p.table->SetSelected(0); },
     "S0 CS0 CI0 CK0 CD0 OT0 OF1 MF0 MI0 MK0 SI0 SU0 SD0 | f00 i0 k0 db0"},
    {"SetSelected(1) after SetSelected(0) selects structure, data and members again",
     [](Plan& p) { p.table->SetSelected(0); }, [](Plan& p) { p.table->SetSelected(1); },
     "S1 CS1 CI1 CK1 CD1 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"SetSelected(0) on an overwriting database's table", DbOverwrites,
     [](Plan& p) { p.table->SetSelected(0); },
     "S0 CS0 CI0 CK0 CD0 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f00 i0 k0 db0"},

    {"SetCopyStructure(0) with data copied keeps the columns", ModifyAll,
     [](Plan& p) { p.table->SetCopyStructure(0); },
     "S1 CS0 CI0 CK0 CD1 OT0 OF1 MF0 MI0 MK0 SI1 SU1 SD1 | f11 i0 k0 db1"},
    {"SetCopyStructure(0) under an overwriting database also stops the data", DbOverwrites,
     [](Plan& p) { p.table->SetCopyStructure(0); },
     "S0 CS0 CI0 CK0 CD0 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f00 i0 k0 db0"},
    {"SetCopyStructure(0) without data deselects the table and its columns",
     [](Plan& p) { p.table->SetCopyData(0); }, [](Plan& p) { p.table->SetCopyStructure(0); },
     "S0 CS0 CI0 CK0 CD0 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f00 i0 k0 db0"},
    {"SetCopyStructure(1) without data selects columns, indexes and keys", AllOff,
     [](Plan& p) { p.table->SetCopyStructure(1); },
     "S1 CS1 CI1 CK1 CD0 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"SetCopyStructure(1) under an overwriting database overwrites the table",
     AllOffThenDbOverwrites, [](Plan& p) { p.table->SetCopyStructure(1); },
     "S1 CS1 CI1 CK1 CD0 OT1 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"SetCopyStructure(1) when already set changes nothing, not even the columns",
     [](Plan& p) { p.field(0).SetSelected(0); }, [](Plan& p) { p.table->SetCopyStructure(1); },
     "S1 CS1 CI1 CK1 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f01 i1 k1 db1"},

    {"SetCopyData(0) clears the three sync options", ModifyAll,
     [](Plan& p) { p.table->SetCopyData(0); },
     "S1 CS1 CI1 CK1 CD0 OT0 OF1 MF1 MI1 MK1 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"SetCopyData(0) without structure deselects the table and its columns", DataOnly,
     [](Plan& p) { p.table->SetCopyData(0); },
     "S0 CS0 CI0 CK0 CD0 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f00 i0 k0 db0"},
    {"SetCopyData(1) without structure selects the columns only", AllOff,
     [](Plan& p) { p.table->SetCopyData(1); },
     "S1 CS0 CI0 CK0 CD1 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i0 k0 db1"},
    {"SetCopyData(1) under an overwriting database brings the structure and overwriting",
     AllOffThenDbOverwrites, [](Plan& p) { p.table->SetCopyData(1); },
     "S1 CS1 CI1 CK1 CD1 OT1 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},

    {"SetCopyIndexes(0) deselects the indexes and stops modifying them", ModifyAll,
     [](Plan& p) { p.table->SetCopyIndexes(0); },
     "S1 CS1 CI0 CK1 CD1 OT0 OF1 MF1 MI0 MK1 SI1 SU1 SD1 | f11 i0 k1 db1"},
    {"SetCopyIndexes(1) without structure is ignored", DataOnly,
     [](Plan& p) { p.table->SetCopyIndexes(1); },
     "S1 CS0 CI0 CK0 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i0 k0 db1"},
    {"SetCopyForeignKeys(0) deselects the keys and stops modifying them", ModifyAll,
     [](Plan& p) { p.table->SetCopyForeignKeys(0); },
     "S1 CS1 CI1 CK0 CD1 OT0 OF1 MF1 MI1 MK0 SI1 SU1 SD1 | f11 i1 k0 db1"},
    {"SetCopyForeignKeys(1) without structure is ignored", DataOnly,
     [](Plan& p) { p.table->SetCopyForeignKeys(1); },
     "S1 CS0 CI0 CK0 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i0 k0 db1"},

    {"SetOverwriteTable(1) clears modifying and syncing", ModifyAll,
     [](Plan& p) { p.table->SetOverwriteTable(1); },
     "S1 CS1 CI1 CK1 CD1 OT1 OF1 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"SetOverwriteTable(1) without structure is ignored", DataOnly,
     [](Plan& p) { p.table->SetOverwriteTable(1); },
     "S1 CS0 CI0 CK0 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i0 k0 db1"},
    {"SetOverwriteTable(0) under an overwriting database is ignored", DbOverwrites,
     [](Plan& p) { p.table->SetOverwriteTable(0); },
     "S1 CS1 CI1 CK1 CD1 OT1 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"SetOverwriteTable(0) otherwise switches overwriting off",
     [](Plan& p) { p.table->SetOverwriteTable(1); }, [](Plan& p) { p.table->SetOverwriteTable(0); },
     "S1 CS1 CI1 CK1 CD1 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"SetOverwriteFields(1) stops modifying the columns",
     [](Plan& p) { p.table->SetModifyFields(1); }, [](Plan& p) { p.table->SetOverwriteFields(1); },
     "S1 CS1 CI1 CK1 CD1 OT0 OF1 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i1 k1 db1"},

    {"SetModifyFields(1) is stored while the table is created, not overwritten", Nothing,
     [](Plan& p) { p.table->SetModifyFields(1); },
     "S1 CS1 CI1 CK1 CD1 OT0 OF0 MF1 MI0 MK0 SI1 SU1 SD0 | f11 i1 k1 db1"},
    {"SetModifyFields(1) while overwriting is ignored",
     [](Plan& p) { p.table->SetOverwriteTable(1); }, [](Plan& p) { p.table->SetModifyFields(1); },
     "S1 CS1 CI1 CK1 CD1 OT1 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"SetModifyFields(1) without structure is ignored", DataOnly,
     [](Plan& p) { p.table->SetModifyFields(1); },
     "S1 CS0 CI0 CK0 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i0 k0 db1"},
    {"SetModifyIndexes(1) without index copying is ignored",
     [](Plan& p) { p.table->SetCopyIndexes(0); }, [](Plan& p) { p.table->SetModifyIndexes(1); },
     "S1 CS1 CI0 CK1 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i0 k1 db1"},
    {"SetModifyForeignKeys(1) without key copying is ignored",
     [](Plan& p) { p.table->SetCopyForeignKeys(0); },
     [](Plan& p) { p.table->SetModifyForeignKeys(1); },
     "S1 CS1 CI1 CK0 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i1 k0 db1"},
    {"SetModifyFields(0) is always stored", ModifyAll, [](Plan& p) { p.table->SetModifyFields(0); },
     "S1 CS1 CI1 CK1 CD1 OT0 OF1 MF0 MI1 MK1 SI1 SU1 SD1 | f11 i1 k1 db1"},

    {"deselecting one of two columns changes no option", ModifyAll,
     [](Plan& p) { p.field(0).SetSelected(0); },
     "S1 CS1 CI1 CK1 CD1 OT0 OF1 MF1 MI1 MK1 SI1 SU1 SD1 | f01 i1 k1 db1"},
    {"deselecting the last column keeps the table, stops data and column changes", ModifyAll,
     [](Plan& p) {
       p.field(0).SetSelected(0);
       // The first column alone changes no option; with the second gone the state is f00, and CD
       // and MF fall to 0. The sync options keep their 1, unlike after SetCopyData(0), which
       // clears them. The table stays selected because its structure is still copied.
       p.field(1).SetSelected(0);
     },
     "S1 CS1 CI1 CK1 CD0 OT0 OF1 MF0 MI1 MK1 SI1 SU1 SD1 | f00 i1 k1 db1"},
    {"deselecting the only index stops index copying and changes", ModifyAll,
     [](Plan& p) { p.index().SetSelected(0); },
     "S1 CS1 CI0 CK1 CD1 OT0 OF1 MF1 MI0 MK1 SI1 SU1 SD1 | f11 i0 k1 db1"},
    {"deselecting the only foreign key stops key copying and changes", ModifyAll,
     [](Plan& p) { p.key().SetSelected(0); },
     "S1 CS1 CI1 CK0 CD1 OT0 OF1 MF1 MI1 MK0 SI1 SU1 SD1 | f11 i1 k0 db1"},
    {"deselecting every member deselects the table and the database", Nothing,
     [](Plan& p) {
       p.field(0).SetSelected(0);
       p.field(1).SetSelected(0);
       p.index().SetSelected(0);
       // With the last member gone the table itself is deselected and the database follows, since
       // it has no other table. SI and SU stay 1 here, whereas SetSelected(0) on the table would
       // have cleared them.
       p.key().SetSelected(0);
     },
     "S0 CS0 CI0 CK0 CD0 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f00 i0 k0 db0"},
    {"selecting a column of a table copied not at all copies structure and data", AllOff,
     [](Plan& p) { p.field(0).SetSelected(1); },
     "S1 CS1 CI0 CK0 CD1 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f10 i0 k0 db1"},
    {"database SetSelected(0) deselects its table under the guard", ModifyAll,
     [](Plan& p) { p.db.SetSelected(0); },
     "S0 CS0 CI0 CK0 CD0 OT0 OF1 MF0 MI0 MK0 SI0 SU0 SD0 | f00 i0 k0 db0"},
    {"database SetSelected(1) selects structure, data and members again",
     [](Plan& p) { p.db.SetSelected(0); }, [](Plan& p) { p.db.SetSelected(1); },
     "S1 CS1 CI1 CK1 CD1 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"database SetSelected(1) while selected reaches no table",
     [](Plan& p) { p.table->SetCopyData(0); }, [](Plan& p) { p.db.SetSelected(1); },
     "S1 CS1 CI1 CK1 CD0 OT0 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"database SetOverwriteDatabase(1) overwrites the table", ModifyAll, DbOverwrites,
     "S1 CS1 CI1 CK1 CD1 OT1 OF1 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"database SetOverwriteDatabase(1) skips a table without structure", DataOnly, DbOverwrites,
     "S1 CS0 CI0 CK0 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f11 i0 k0 db1"},
    {"database SetOverwriteDatabase(0) is not passed on", DbOverwrites,
     [](Plan& p) { p.db.SetOverwriteDatabase(0); },
     "S1 CS1 CI1 CK1 CD1 OT1 OF0 MF0 MI0 MK0 SI0 SU0 SD0 | f11 i1 k1 db1"},
    {"a column outside any table reports to nobody", Nothing,
     [](Plan& p) {
       // Detaching has to come before deselecting, or the column would still report to its table.
       // The columns remain in the `Fields` list, so the snapshot shows f00, but CD stays 1 where
       // attached columns would have brought it to 0.
       p.field(0).SetTableInfo(nullptr);
       p.field(0).SetSelected(0);
       p.field(1).SetTableInfo(nullptr);
       p.field(1).SetSelected(0);
     },
     "S1 CS1 CI1 CK1 CD1 OT0 OF0 MF0 MI0 MK0 SI1 SU1 SD0 | f00 i1 k1 db1"},
};

TEST(CZVTableInfoTest, CouplesOptionsMembersAndDatabase) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // A new plan for each row, so no row depends on the order of the table or on the failure of
    // another.
    Plan plan;
    c.setup(plan);
    c.call(plan);
    EXPECT_EQ(Snapshot(plan), c.expected);
    // The setters call back and forth between members, table and database. Both counters must be
    // back at 0 after the call, whichever path it took, including calls that were ignored.
    EXPECT_EQ(plan.table->Depth(), 0);
    EXPECT_EQ(plan.db.Guard(), 0);
  }
}

TEST(CZVTableInfoTest, CouplingWorksWithoutDatabase) {
  // No database counts as not overwriting, and nobody is notified.
  CTestTableInfo table;
  zvtest::AddField(table, u"a");
  // Turning the structure off leaves the data, turning that off as well deselects the table, and
  // turning the data on again selects the table and its column. The structure stays off, whereas
  // under an overwriting database SetCopyData(1) would bring it back.
  table.SetCopyStructure(0);
  table.SetCopyData(0);
  table.SetCopyData(1);
  EXPECT_EQ(table.GetCopyStructure(), 0);
  EXPECT_EQ(table.GetCopyData(), 1);
  EXPECT_EQ(table.GetSelected(), 1);
  EXPECT_EQ(table.Fields[0]->GetSelected(), 1);
  // The only column was all that was still copied, so the table goes with it.
  table.Fields[0]->SetSelected(0);
  EXPECT_EQ(table.GetSelected(), 0);
  EXPECT_EQ(table.GetCopyData(), 0);
}

TEST(CZVTableInfoTest, CopyFlagsOfEmptyListsReadAsZero) {
  CTestTableInfo table;
  EXPECT_EQ(table.GetCopyIndexes(), 0);
  EXPECT_EQ(table.GetCopyForeignKeys(), 0);
  // No option is set in this test, yet the getter changes from 0 to 1 once the list has an entry.
  // A 0 from it can thus mean an empty list as well as an option switched off.
  zvtest::AddIndex(table, u"ix");
  EXPECT_EQ(table.GetCopyIndexes(), 1);
  EXPECT_EQ(table.GetCopyForeignKeys(), 0);
}

}  // namespace
