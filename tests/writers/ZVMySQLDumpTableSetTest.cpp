/*
 * Checks how a table set turns table descriptions into CREATE, DROP and RENAME statements and
 * keeps its own list of what the script contains. The fixture builds descriptions in m_plan;
 * AddTableEx writes the selected parts and records a copy in the connection's database
 * description, which Recorded() lists by name. Written() returns the text since its last call, so
 * tests often call it just to discard earlier output. Open has to come first, and when it turns
 * banners on it writes text of its own that must be discarded too. Later tests cover the cursor
 * and the lookups over the recorded list, including changes made to that list directly.
 */
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "mysql/ZVMySQLBuilders.h"
#include "support/ZVExpectDumpError.h"
#include "support/ZVTestFlavours.h"
#include "writers/ZVWriterFixture.h"

namespace {

using zvtest::AddMySQLField;
using zvtest::AddMySQLForeignKey;
using zvtest::AddMySQLIndex;
using zvtest::AddMySQLTable;

// The helpers return plain pointers to tables that m_plan owns. They stay valid until the table is
// taken out of m_plan.Tables, which several loops below do at the end of a round.
class CZVMySQLDumpTableSetTest : public zvtest::WriterFixture {
 protected:
  // customer (id INT NOT NULL AUTO_INCREMENT, name VARCHAR(40)) with its
  // primary key, utf8 and InnoDB.
  CZVMySQLDumpTableInfo* Customer() {
    CZVMySQLDumpTableInfo* table = AddMySQLTable(m_plan, u"customer");
    CZVMySQLDumpFieldInfo* id = AddMySQLField(*table, u"id", u"int(11)", u"auto_increment");
    id->SetNULLable(0);
    // The cast selects the pointer overload of SetDefault, where null stands for a NULL default,
    // as opposed to an empty text.
    AddMySQLField(*table, u"name", u"varchar(40)")->SetDefault(static_cast<CZVVariant*>(nullptr));
    AddMySQLIndex(*table, u"PRIMARY", {{id}}, 1);
    table->SetCharSet(u"utf8");
    table->SetTableType(u"InnoDB");
    return table;
  }
  // orders (id, customer_id) with a foreign key to customer, latin1 MyISAM.
  CZVMySQLDumpTableInfo* Orders(CZVMySQLDumpTableInfo* customer) {
    // The character set and engine are not set here: latin1 and MyISAM are what AddMySQLTable
    // leaves in place. Column id gets no default of its own either, which shows up as DEFAULT 0 in
    // the expected text.
    CZVMySQLDumpTableInfo* table = AddMySQLTable(m_plan, u"orders");
    AddMySQLField(*table, u"id")->SetNULLable(0);
    CZVMySQLDumpFieldInfo* ref = AddMySQLField(*table, u"customer_id");
    ref->SetDefault(static_cast<CZVVariant*>(nullptr));
    // Pairs customer_id with the first column of customer, so customer must already have its
    // columns. Only the delete action is set; ON UPDATE comes out as NO ACTION.
    AddMySQLForeignKey(*table, u"fk_customer", *customer, {{ref, customer->Fields[0].get()}})
        ->SetActionDelete(zv::kActionCascade);
    return table;
  }
  // A table of one selected column and neither character set nor engine.
  CZVMySQLDumpTableInfo* Bare(std::u16string name) {
    CZVMySQLDumpTableInfo* table = AddMySQLTable(m_plan, name);
    // Both are emptied because AddMySQLTable fills them in; otherwise each expected statement
    // would end in a CHARSET and ENGINE part. The one column comes out as `a` INT(11) NULL DEFAULT
    // 0.
    table->SetCharSet(u"");
    table->SetTableType(u"");
    AddMySQLField(*table, u"a");
    return table;
  }
};

TEST_F(CZVMySQLDumpTableSetTest, WritesStructureBlocksWithKeysAndConstraints) {
  // The second argument turns the banners on. What Open writes by itself is discarded by the next
  // call, so the comparison below holds only the two structure blocks.
  Open(1, 1);
  Written();
  CZVMySQLDumpTableInfo* customer = Customer();
  EXPECT_EQ(m_tableSet.AddTableEx(customer, 0), 1);
  // Orders goes second, so the script creates customer before the constraint that refers to it.
  EXPECT_EQ(m_tableSet.AddTableEx(Orders(customer), 0), 1);
  // The raw text begins with a line break on purpose: the blank line in front of each banner is
  // part of the output.
  EXPECT_EQ(Written(), R"(
--
-- Table structure for table `customer`
--

CREATE TABLE `customer` (
  `id` INT(11) NOT NULL  AUTO_INCREMENT,
  `name` VARCHAR(40) NULL DEFAULT NULL,
  PRIMARY KEY (`id` ASC)
) DEFAULT CHARSET=utf8 ENGINE=InnoDB;

--
-- Table structure for table `orders`
--

CREATE TABLE `orders` (
  `id` INT(11) NOT NULL DEFAULT 0,
  `customer_id` INT(11) NULL DEFAULT NULL,
  CONSTRAINT `fk_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE CASCADE ON UPDATE NO ACTION
) DEFAULT CHARSET=latin1 ENGINE=MyISAM;
)");
  EXPECT_EQ(Recorded(), "customer,orders");
}

TEST_F(CZVMySQLDumpTableSetTest, NamesUnquotedKeepBackquotesInBannerAndClauses) {
  // Names are not quoted and lines end in CR LF, which must hold for every line of the block,
  // banner and CREATE TABLE alike. The banner and the PRIMARY KEY clause still show backquotes.
  Open(0, 1, u"\r\n");
  Written();
  ASSERT_EQ(m_tableSet.AddTableEx(Customer(), 0), 1);
  EXPECT_EQ(Written(),
            "\r\n--\r\n-- Table structure for table `customer`\r\n--\r\n\r\n"
            "CREATE TABLE customer (\r\n"
            "  id INT(11) NOT NULL  AUTO_INCREMENT,\r\n"
            "  name VARCHAR(40) NULL DEFAULT NULL,\r\n"
            "  PRIMARY KEY (`id` ASC)\r\n"
            ") DEFAULT CHARSET=utf8 ENGINE=InnoDB;\r\n");
}

// One column line per case: null text and default clause by the column's
// nullability and default, the literal of the default, and trimming.
TEST_F(CZVMySQLDumpTableSetTest, BuildsColumnLines) {
  // A NOT NULL column with a NULL default gets no DEFAULT clause, as the two contradict each
  // other. For numbers the text decides: "abc" reads as 0 and is written as a plain 0, while
  // "1e5x" is kept and quoted. An empty default leaves its blank behind, hence the two blanks
  // before AUTO_INCREMENT, but blanks at the end of the line are trimmed.
  static const struct {
    const char* label;
    const char16_t* type;
    const char16_t* extra;
    const char16_t* defaultText;  // null: a NULL default
    int nullable;
    const char* line;
  } kCases[] = {
      {"nullable, NULL default", u"int(11)", u"", nullptr, 1, "`a` INT(11) NULL DEFAULT NULL"},
      {"not null, NULL default", u"int(11)", u"", nullptr, 0, "`a` INT(11) NOT NULL"},
      {"auto-increment takes no default", u"int(11)", u"auto_increment", u"5", 0,
       "`a` INT(11) NOT NULL  AUTO_INCREMENT"},
      {"text default is quoted", u"varchar(20)", u"", u"O'Neil", 1,
       "`a` VARCHAR(20) NULL DEFAULT 'O\\'Neil'"},
      {"empty text default", u"char(2)", u"", u"", 0, "`a` CHAR(2) NOT NULL DEFAULT ''"},
      {"TEXT takes no default", u"text", u"", u"x", 1, "`a` TEXT NULL"},
      {"BLOB takes no default", u"blob", u"", nullptr, 0, "`a` BLOB NOT NULL"},
      {"number default is plain", u"decimal(10,2)", u"", u"12.5", 0,
       "`a` DECIMAL(10,2) NOT NULL DEFAULT 12.5"},
      {"number that reads as 0", u"int(11)", u"", u"abc", 1, "`a` INT(11) NULL DEFAULT 0"},
      {"number text that is no literal is quoted", u"int(11)", u"", u"1e5x", 1,
       "`a` INT(11) NULL DEFAULT '1e5x'"},
      {"date default is quoted", u"datetime", u"", u"2020-01-02 03:04:05", 1,
       "`a` DATETIME NULL DEFAULT '2020-01-02 03:04:05'"},
      {"modifiers and extra", u"int(10) unsigned", u"auto_increment", nullptr, 0,
       "`a` INT(10) UNSIGNED NOT NULL  AUTO_INCREMENT"},
  };
  // Opened once for all cases. Each round records another table named t, which works because the
  // set accepts the same name more than once.
  Open(1, 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    CZVMySQLDumpTableInfo* table = Bare(u"t");
    // Fields holds base class pointers; the cast is valid because Bare adds its column through
    // AddMySQLField.
    CZVMySQLDumpFieldInfo* field = static_cast<CZVMySQLDumpFieldInfo*>(table->Fields[0].get());
    field->SetSQLTypeExtra(c.extra);
    field->ParseTypeString(c.type);
    field->SetNULLable(c.nullable);
    if (c.defaultText != nullptr) {
      field->SetDefault(std::u16string(c.defaultText));
    } else {
      field->SetDefault(static_cast<CZVVariant*>(nullptr));
    }
    m_tableSet.AddTableEx(table, 0);
    EXPECT_EQ(Written(), std::string("CREATE TABLE `t` (\n  ") + c.line + "\n);\n");
    // Destroys the table together with field. The recorded copy is separate and stays in the
    // connection's description.
    m_plan.Tables.pop_back();
  }
}

TEST_F(CZVMySQLDumpTableSetTest, QuotesNamesThatAreNotPlainIdentifiers) {
  // With quoting off, letters, digits, underscore and $ go bare, but a name of digits only is
  // quoted, because MySQL would read it as a number. For the column c` the text is `c```: the
  // opening quote, c, the backquote doubled, and the closing quote.
  static const struct {
    const char16_t* table;
    const char16_t* column;
    int quoteNames;
    const char* create;
    const char* drop;
    const char* rename;
  } kCases[] = {
      {u"plain_1", u"col$", 0, "CREATE TABLE plain_1 (\n  col$ INT(11) NULL DEFAULT 0\n);\n",
       "DROP TABLE IF EXISTS plain_1;\n", "RENAME TABLE plain_1 TO x;\n"},
      {u"my table", u"a b", 0, "CREATE TABLE `my table` (\n  `a b` INT(11) NULL DEFAULT 0\n);\n",
       "DROP TABLE IF EXISTS `my table`;\n", "RENAME TABLE `my table` TO x;\n"},
      {u"123", u"9", 0, "CREATE TABLE `123` (\n  `9` INT(11) NULL DEFAULT 0\n);\n",
       "DROP TABLE IF EXISTS `123`;\n", "RENAME TABLE `123` TO x;\n"},
      {u"we`ird", u"c`", 1, "CREATE TABLE `we``ird` (\n  `c``` INT(11) NULL DEFAULT 0\n);\n",
       "DROP TABLE IF EXISTS `we``ird`;\n", "RENAME TABLE `we``ird` TO `x`;\n"},
      {u"we`ird", u"c`", 0, "CREATE TABLE `we``ird` (\n  `c``` INT(11) NULL DEFAULT 0\n);\n",
       "DROP TABLE IF EXISTS `we``ird`;\n", "RENAME TABLE `we``ird` TO x;\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.table));
    // The quote setting is passed to Open, so each case opens again with its own.
    Open(c.quoteNames, 0);
    CZVMySQLDumpTableInfo* table = Bare(c.table);
    table->Fields[0]->SetName(c.column);
    m_tableSet.AddTableEx(table, 0);
    EXPECT_EQ(Written(), c.create);
    m_tableSet.RenameTable(c.table, u"x", 0);
    EXPECT_EQ(Written(), c.rename);
    // The table is recorded as x by now, yet the statement for the old name is still written:
    // dropping does not depend on the name being recorded.
    m_tableSet.RemoveTable(c.table, 0);
    EXPECT_EQ(Written(), c.drop);
    m_plan.Tables.pop_back();
  }
}

// A line break in the name would end the banner's comment line and let the rest of the name run as
// SQL. In the banner CR and LF therefore each become a blank, while the quoted name in CREATE
// TABLE keeps them. The backslash followed by n is two ordinary characters and must not turn into
// a line ending in either place.
TEST_F(CZVMySQLDumpTableSetTest, BannerCannotBeEndedOrMarkedByTheName) {
  Open(1, 1, u"\r\n");
  Written();
  m_tableSet.AddTableEx(Bare(u"a\r\nb\\nc"), 0);
  EXPECT_EQ(Written(),
            "\r\n--\r\n-- Table structure for table `a  b\\nc`\r\n--\r\n\r\n"
            "CREATE TABLE `a\r\nb\\nc` (\r\n  `a` INT(11) NULL DEFAULT 0\r\n);\r\n");
}

TEST_F(CZVMySQLDumpTableSetTest, RecordsSelectedMembersOnly) {
  Open(1, 0);
  CZVMySQLDumpTableInfo* customer = Customer();
  // Leaves out the second column and the primary key, so both the statement and the recorded copy
  // should be down to the id column.
  customer->Fields[1]->SetSelected(0);
  customer->Indexes[0]->SetSelected(0);
  m_tableSet.AddTableEx(customer, 0);
  EXPECT_EQ(Written(),
            "CREATE TABLE `customer` (\n  `id` INT(11) NOT NULL  AUTO_INCREMENT\n)"
            " DEFAULT CHARSET=utf8 ENGINE=InnoDB;\n");

  CZVDatabaseInfo* database = m_connection.GetDatabaseInfo();
  ASSERT_EQ(database->Tables.size(), 1u);
  // The copy must be of the MySQL dump class again and not a plain table description, since later
  // changes to the table need its MySQL members.
  auto* recorded = dynamic_cast<CZVMySQLDumpTableInfo*>(database->Tables[0].get());
  ASSERT_NE(recorded, nullptr);
  // A separate object with the same ID, so foreign keys that refer to the table by ID still find
  // it. Its owner pointers, and those of its columns, lead into the recorded database instead of
  // the plan.
  EXPECT_NE(recorded, customer);
  EXPECT_EQ(recorded->GetID(), customer->GetID());
  EXPECT_EQ(recorded->GetDatabaseInfo(), database);
  ASSERT_EQ(recorded->Fields.size(), 1u);
  EXPECT_EQ(recorded->Fields[0]->GetName(), u"id");
  EXPECT_EQ(recorded->Fields[0]->GetTableInfo(), recorded);
  EXPECT_TRUE(recorded->Indexes.empty());
  EXPECT_EQ(recorded->GetTableType(), u"InnoDB");

  // A name added twice is written and recorded twice.
  m_tableSet.AddTableEx(customer, 0);
  // The first copy is neither replaced nor merged. With two entries of one name, the lookups and
  // drops tested further down take the first.
  EXPECT_EQ(Recorded(), "customer,customer");
}

// A CREATE TABLE without a column does not load: refused like a table
// without columns, before anything is written, the banner included.
TEST_F(CZVMySQLDumpTableSetTest, AllColumnsUnselectedAreRefused) {
  Open(1, 1);
  Written();
  CZVMySQLDumpTableInfo* table = Bare(u"t");
  // The column exists but is unselected, so the check has to count the columns that would be
  // written, not those in the list.
  table->Fields[0]->SetSelected(0);
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(table, 0), 5);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(Recorded(), "");
}

TEST_F(CZVMySQLDumpTableSetTest, WritesCharacterSetBeforeEngineEachOnlyWhenSet) {
  // The tail starts at the closing parenthesis, so these cases also show that an absent part
  // leaves no stray blank before the semicolon.
  static const struct {
    const char16_t* charSet;
    const char16_t* engine;
    const char* tail;
  } kCases[] = {
      {u"", u"", ");"},
      {u"utf8", u"", ") DEFAULT CHARSET=utf8;"},
      {u"", u"HEAP", ") ENGINE=HEAP;"},
      {u"cp1250", u"BDB", ") DEFAULT CHARSET=cp1250 ENGINE=BDB;"},
  };
  Open(1, 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.tail);
    CZVMySQLDumpTableInfo* table = Bare(u"t");
    table->SetCharSet(c.charSet);
    table->SetTableType(c.engine);
    m_tableSet.AddTableEx(table, 0);
    EXPECT_EQ(Written(),
              std::string("CREATE TABLE `t` (\n  `a` INT(11) NULL DEFAULT 0\n") + c.tail + "\n");
    m_plan.Tables.pop_back();
  }
}

TEST_F(CZVMySQLDumpTableSetTest, RefusesTablesItCannotWrite) {
  Open(1, 1);
  Written();
  // Has no columns at all and gets 5, the code that AllColumnsUnselectedAreRefused expects too.
  CZVMySQLDumpTableInfo* empty = AddMySQLTable(m_plan, u"empty");
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(empty, 0), 5);
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(nullptr, 0), -3);

  // The core table sits in a database of its own, so nothing about it is of the MySQL dump
  // classes; it does have a column, which rules out error 5 as the reason.
  zvtest::CTestDatabaseInfo coreDatabase;
  zvtest::CTestTableInfo* core = zvtest::AddTable(coreDatabase, u"core");
  zvtest::AddField(*core, u"a");
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(core, 0), 2);
  EXPECT_DUMP_ERROR(m_tableSet.AddTable(u"t", u"INT", 0), 1);
  EXPECT_EQ(Written(), "");

  // A column of another database kind fails before anything is written, the
  // banner included; unselected, it is skipped before it is looked at.
  CZVMySQLDumpTableInfo* mixed = Bare(u"mixed");
  // Added with the core helper, so this column is of another class than the `a` beside it. The
  // wrong class of one selected column is enough to refuse the whole table.
  zvtest::CTestFieldInfo* foreign = zvtest::AddField(*mixed, u"foreign");
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(mixed, 0), 2);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(Recorded(), "");
  foreign->SetSelected(0);
  // The same table goes through once that column is unselected, which shows the column was the
  // only obstacle.
  EXPECT_EQ(m_tableSet.AddTableEx(mixed, 0), 1);
  EXPECT_EQ(Recorded(), "mixed");
  Written();

  // A selected key whose clause would come out empty (a column its table
  // lacks, a referenced table that is not there) or with empty parentheses
  // is refused with nothing written, the banner included.
  CZVMySQLDumpTableInfo* broken = Bare(u"broken");
  // From here on one table collects faulty keys. Each is unselected before the next is added, so
  // that every refusal with 20 belongs to the latest key.
  CZVMySQLDumpIndexInfo* index = zvtest::AddMySQLIndex(*broken, u"ix", {{broken->Fields[0].get()}});
  static_cast<CZVMySQLDumpIndexFieldInfo*>(index->GetField(0))->SetFieldID(u"{nowhere}");
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(broken, 0), 20);
  // The second fault replaces the first on the same index: no column entries at all instead of one
  // that leads nowhere.
  index->FieldList.clear();
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(broken, 0), 20);
  index->SetSelected(0);
  // An index over a column the host left out: its GetCorrect says 4.
  zvtest::AddMySQLField(*broken, u"b")->SetSelected(0);
  // Column b exists and its ID resolves, but it is unselected and will not be in the CREATE TABLE,
  // so an index over it would name a column the statement does not define.
  CZVMySQLDumpIndexInfo* leftOut =
      zvtest::AddMySQLIndex(*broken, u"ix_b", {{broken->Fields[1].get()}});
  ASSERT_EQ(leftOut->GetCorrect(), 4);
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(broken, 0), 20);
  leftOut->SetSelected(0);
  CZVMySQLDumpForeignKeyInfo* key = zvtest::AddMySQLForeignKey(
      *broken, u"fk", *mixed, {{broken->Fields[0].get(), mixed->Fields[0].get()}});
  key->SetForeignTableID(u"{nowhere}");
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(broken, 0), 20);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(Recorded(), "mixed");
  key->SetSelected(0);
  // All the faulty keys are still in the table but unselected, so it is accepted: only selected
  // keys are checked.
  EXPECT_EQ(m_tableSet.AddTableEx(broken, 0), 1);
}

TEST_F(CZVMySQLDumpTableSetTest, RemovesOnlyTheExactName) {
  Open(1, 0);
  m_tableSet.AddTableEx(Bare(u"a"), 0);
  m_tableSet.AddTableEx(Bare(u"b"), 0);
  Written();
  // The steps share one list and build on each other. Names match by exact case, so "A" leaves a
  // in place, and the second "a" finds nothing more to remove; the DROP is written each time,
  // which IF EXISTS makes harmless.
  static const struct {
    const char16_t* name;
    const char* recorded;
  } kSteps[] = {
      {u"missing", "a,b"},
      {u"A", "a,b"},
      {u"a", "b"},
      {u"a", "b"},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(zv::Utf16ToUtf8(step.name));
    EXPECT_EQ(m_tableSet.RemoveTable(step.name, 1), 1);
    EXPECT_EQ(Written(), "DROP TABLE IF EXISTS `" + zv::Utf16ToUtf8(step.name) + "`;\n");
    EXPECT_EQ(Recorded(), step.recorded);
  }
  // An empty name is the one refused here, as it would give a DROP statement without a table.
  EXPECT_DUMP_ERROR(m_tableSet.RemoveTable(u"", 0), 6);
  EXPECT_EQ(Written(), "");
  // The table under the cursor.
  ASSERT_EQ(m_tableSet.GetTableName(), u"b");
  // With a single number RemoveTable takes the table under the cursor, and the number is the
  // refresh flag, not a position: b is at position 0 at this point.
  m_tableSet.RemoveTable(1);
  EXPECT_EQ(Written(), "DROP TABLE IF EXISTS `b`;\n");
  EXPECT_EQ(Recorded(), "");
  EXPECT_EQ(m_tableSet.GetEOF(), 1);
}

TEST_F(CZVMySQLDumpTableSetTest, RemovingTheCurrentTableKeepsTheWalkSound) {
  Open(1, 0);
  // Each add refreshes the cursor, so it ends up on a, and the MoveNext that follows leads to b.
  for (const char16_t* name : {u"a", u"b", u"c"}) m_tableSet.AddTableEx(Bare(name), 1);
  ASSERT_EQ(m_tableSet.MoveNext(), 1);
  ASSERT_EQ(m_tableSet.GetTableName(), u"b");
  // Without a refresh the cursor stays where b was: it has no name but is not at the end. The list
  // is now a, c, with c moved from position 2 to 1, so a plain step from 1 to 2 would skip it;
  // MoveNext must still arrive at c.
  m_tableSet.RemoveTable(0);
  EXPECT_EQ(m_tableSet.GetTableName(), u"");
  EXPECT_EQ(m_tableSet.GetEOF(), 0);
  EXPECT_EQ(m_tableSet.MoveNext(), 1);
  EXPECT_EQ(m_tableSet.GetTableName(), u"c");
  // Removing the table after the current one, without refreshing.
  m_tableSet.MoveFirst();
  m_tableSet.RemoveTable(u"c", 0);
  EXPECT_EQ(m_tableSet.GetTableName(), u"a");
  // With c gone, a is the last table, so the step runs off the end instead of reaching the dropped
  // one.
  EXPECT_EQ(m_tableSet.MoveNext(), 0);
  EXPECT_EQ(m_tableSet.GetEOF(), 1);
}

TEST_F(CZVMySQLDumpTableSetTest, RenamesRecordedTables) {
  Open(1, 0);
  m_tableSet.AddTableEx(Bare(u"a"), 1);
  Written();
  // Equal names count as done before anything else is checked: no recorded table is needed, and
  // even two empty names succeed. Only then does an empty name on either side give 8 and an old
  // name that is not recorded 9.
  EXPECT_EQ(m_tableSet.RenameTable(u"missing", u"missing", 0), 1);
  EXPECT_EQ(m_tableSet.RenameTable(u"", u"", 0), 1);
  EXPECT_DUMP_ERROR(m_tableSet.RenameTable(u"a", u"", 0), 8);
  EXPECT_DUMP_ERROR(m_tableSet.RenameTable(u"", u"b", 0), 8);
  EXPECT_DUMP_ERROR(m_tableSet.RenameTable(u"A", u"b", 0), 9);
  EXPECT_EQ(Written(), "");

  // No refresh is asked for, so the cursor stays on the same description. The next call, which
  // names no old table, relies on that and renames b.
  EXPECT_EQ(m_tableSet.RenameTable(u"a", u"b", 0), 1);
  EXPECT_EQ(Written(), "RENAME TABLE `a` TO `b`;\n");
  EXPECT_EQ(Recorded(), "b");
  // Under the cursor: the description the cursor stands on was renamed.
  EXPECT_EQ(m_tableSet.RenameTable(u"c", 1), 1);
  EXPECT_EQ(Written(), "RENAME TABLE `b` TO `c`;\n");
  EXPECT_EQ(m_tableSet.GetTableName(), u"c");
}

TEST_F(CZVMySQLDumpTableSetTest, LookupsFollowAddsDropsAndRenamesInListOrder) {
  Open(1, 0);
  // Two tables share the name a, so that the order in which a lookup answers can be seen.
  for (const char16_t* name : {u"a", u"b", u"a", u"c"}) m_tableSet.AddTableEx(Bare(name), 0);
  Written();
  CZVDatabaseInfo* recorded = m_connection.GetDatabaseInfo();
  // Reads the list anew at each call, so at(1) means whatever stands second after the changes made
  // so far.
  const auto at = [&](std::size_t i) { return recorded->Tables[i].get(); };
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"a"), at(0));
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"A"), nullptr);
  // The first "a" goes; the second one, now before "c", is found.
  m_tableSet.RemoveTable(u"a", 0);
  EXPECT_EQ(Recorded(), "b,a,c");
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"a"), at(1));
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"c"), at(2));
  // Renamed into a name that a later table holds: the earlier one is first.
  m_tableSet.RenameTable(u"b", u"c", 0);
  EXPECT_EQ(Recorded(), "c,a,c");
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"c"), at(0));
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"b"), nullptr);
  // Takes out the first c, which is the renamed b, and leaves the c that was added under that
  // name.
  m_tableSet.RemoveTable(u"c", 0);
  EXPECT_EQ(Recorded(), "a,c");
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"c"), at(1));
  m_tableSet.RenameTable(u"c", u"d", 0);
  m_tableSet.RemoveTable(u"d", 0);
  EXPECT_EQ(Recorded(), "a");
  // One statement for each of the five drops and renames, in call order; the lookups in between
  // write nothing.
  EXPECT_EQ(Written(),
            "DROP TABLE IF EXISTS `a`;\nRENAME TABLE `b` TO `c`;\nDROP TABLE IF EXISTS `c`;\n"
            "RENAME TABLE `c` TO `d`;\nDROP TABLE IF EXISTS `d`;\n");
}

TEST_F(CZVMySQLDumpTableSetTest, LookupsSeeTablesRecordedByOthers) {
  Open(1, 0);
  m_tableSet.AddTableEx(Bare(u"a"), 0);
  CZVDatabaseInfo* recorded = m_connection.GetDatabaseInfo();
  // A miss asked for on purpose before b is recorded: an answer remembered from here must not hide
  // the table appended next.
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"b"), nullptr);
  // Appended to the list directly, as a host records a table it writes no
  // structure for.
  recorded->Tables.push_back(std::make_unique<CZVMySQLDumpTableInfo>(*Bare(u"b"), 1));
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"b"), recorded->Tables[1].get());
  m_tableSet.RemoveTable(u"b", 0);
  EXPECT_EQ(Recorded(), "a");
  // Dropped from the list directly: the lookup does not answer with it.
  recorded->Tables.pop_back();
  // Its description is destroyed, so an answer remembered from an earlier lookup would be a
  // pointer to freed memory.
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"a"), nullptr);
  m_tableSet.AddTableEx(Bare(u"c"), 0);
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"c"), recorded->Tables[0].get());
  // The last table replaced directly by another.
  recorded->Tables.pop_back();
  recorded->Tables.push_back(std::make_unique<CZVMySQLDumpTableInfo>(*Bare(u"d"), 1));
  // One table before and one after: the number of entries alone does not show that the list
  // changed, so the lookup has to notice that the last entry is another one.
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"d"), recorded->Tables[0].get());
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"c"), nullptr);
  recorded->Tables.pop_back();
  m_tableSet.AddTableEx(Bare(u"c"), 0);
  // Renamed directly, then the set is told to read the list again.
  recorded->Tables[0]->SetName(u"e");
  // A direct rename changes neither the number of tables nor the entries' addresses, so the set
  // has nothing to notice it by. Whoever renames a recorded table past the set has to call Create
  // again.
  m_tableSet.Create(&m_connection);
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"e"), recorded->Tables[0].get());
  EXPECT_EQ(m_tableSet.FindTable(recorded, u"c"), nullptr);
  // Another description is walked.
  EXPECT_EQ(m_tableSet.FindTable(&m_plan, u"a"), m_plan.Tables[0].get());
}

TEST_F(CZVMySQLDumpTableSetTest, AddingRefreshesTheCursorOnlyWhenAsked) {
  Open(1, 0);
  m_tableSet.AddTableEx(Bare(u"a"), 0);
  // The table is recorded, but the cursor was not refreshed and still reports the end.
  EXPECT_EQ(m_tableSet.GetEOF(), 1);
  m_tableSet.AddTableEx(Bare(u"b"), 1);
  // A refresh goes to the first table, not to the one just added.
  EXPECT_EQ(m_tableSet.GetTableName(), u"a");
  m_tableSet.AddTableEx(Bare(u"c"), 0);
  EXPECT_EQ(m_tableSet.GetTableName(), u"a");
}

TEST_F(CZVMySQLDumpTableSetTest, WalksTheRecordedTables) {
  Open(1, 0);
  using Step = std::function<int(CZVMySQLDumpTableSet&)>;
  // On an empty list each kind of move fails, gives an empty name and reports the end.
  static const struct {
    const char* label;
    Step step;
    int result;
    const char16_t* name;
    int eof;
  } kEmptyWalk[] = {
      {"MoveFirst", [](CZVMySQLDumpTableSet& s) { return s.MoveFirst(); }, 0, u"", 1},
      {"MoveNext", [](CZVMySQLDumpTableSet& s) { return s.MoveNext(); }, 0, u"", 1},
      {"MovePrev", [](CZVMySQLDumpTableSet& s) { return s.MovePrev(); }, 0, u"", 1},
      {"MoveTo", [](CZVMySQLDumpTableSet& s) { return s.MoveTo(u"a"); }, 0, u"", 1},
  };
  for (const auto& s : kEmptyWalk) {
    SCOPED_TRACE(s.label);
    EXPECT_EQ(s.step(m_tableSet), s.result);
    EXPECT_EQ(m_tableSet.GetTableName(), s.name);
    EXPECT_EQ(m_tableSet.GetEOF(), s.eof);
  }

  for (const char16_t* name : {u"a", u"b", u"c"}) m_tableSet.AddTableEx(Bare(name), 0);
  // The steps run in this order on one cursor, and each starts where the one before stopped, so
  // inserting or moving a step changes the expectations after it. MovePrev stays put and returns 0
  // on the last table as well as on the first. MoveTo works even after the end was passed, but
  // when it finds nothing it leaves the cursor on the first table: it goes from b to a, not back
  // to b.
  static const struct {
    const char* label;
    Step step;
    int result;
    const char16_t* name;
    int eof;
  } kWalk[] = {
      {"MoveFirst", [](CZVMySQLDumpTableSet& s) { return s.MoveFirst(); }, 1, u"a", 0},
      {"MovePrev on the first", [](CZVMySQLDumpTableSet& s) { return s.MovePrev(); }, 0, u"a", 0},
      {"MoveNext to b", [](CZVMySQLDumpTableSet& s) { return s.MoveNext(); }, 1, u"b", 0},
      {"MoveNext to c", [](CZVMySQLDumpTableSet& s) { return s.MoveNext(); }, 1, u"c", 0},
      {"MovePrev on the last", [](CZVMySQLDumpTableSet& s) { return s.MovePrev(); }, 0, u"c", 0},
      {"MoveNext past the end", [](CZVMySQLDumpTableSet& s) { return s.MoveNext(); }, 0, u"", 1},
      {"MoveTo b", [](CZVMySQLDumpTableSet& s) { return s.MoveTo(u"b"); }, 1, u"b", 0},
      {"MovePrev from b", [](CZVMySQLDumpTableSet& s) { return s.MovePrev(); }, 1, u"a", 0},
      {"MoveNext after MovePrev", [](CZVMySQLDumpTableSet& s) { return s.MoveNext(); }, 1, u"b", 0},
      {"MoveTo another case", [](CZVMySQLDumpTableSet& s) { return s.MoveTo(u"C"); }, 0, u"a", 0},
  };
  for (const auto& s : kWalk) {
    SCOPED_TRACE(s.label);
    EXPECT_EQ(s.step(m_tableSet), s.result);
    EXPECT_EQ(m_tableSet.GetTableName(), s.name);
    EXPECT_EQ(m_tableSet.GetEOF(), s.eof);
  }
  EXPECT_EQ(m_tableSet.GetDatabaseConnection(), &m_connection);
}

}  // namespace

namespace {

// A DEFAULT among a column's modifiers or extra attributes is its only one:
// the library adds none (a second would override it). A quoted "default"
// is no clause.
TEST_F(CZVMySQLDumpTableSetTest, ADefaultOfTheColumnsOwnIsTheOnlyOne) {
  Open(1, 0);
  CZVMySQLDumpTableInfo* table = AddMySQLTable(m_plan, u"t");
  table->SetCharSet(u"");
  table->SetTableType(u"");
  // A default inside the extra text comes after NULL, with the empty place of the library's own
  // default giving the second blank. A default inside the type, as for raw, comes before NULL.
  AddMySQLField(*table, u"due", u"date", u"DEFAULT '2020-01-01'");
  // Written in lower case to show that the word is recognised in either case. The output has it in
  // capitals, while quoted text such as 'the default' keeps its case.
  AddMySQLField(*table, u"stamp", u"datetime", u"default current_timestamp");
  AddMySQLField(*table, u"raw", u"varbinary(4) DEFAULT 'ab'");
  AddMySQLField(*table, u"noted", u"int(11)", u"COMMENT 'the default'");
  // The escaped quote does not end the comment text. If it did, defaults would seem to stand
  // outside the quotes and might be taken for a clause of the column's own.
  AddMySQLField(*table, u"plain", u"int(11)", u"COMMENT 'x\\' defaults'");
  m_tableSet.AddTableEx(table, 0);
  EXPECT_EQ(Written(),
            "CREATE TABLE `t` (\n"
            "  `due` DATE NULL  DEFAULT '2020-01-01',\n"
            "  `stamp` DATETIME NULL  DEFAULT CURRENT_TIMESTAMP,\n"
            "  `raw` VARBINARY(4) DEFAULT 'ab' NULL,\n"
            "  `noted` INT(11) NULL DEFAULT 0 COMMENT 'the default',\n"
            "  `plain` INT(11) NULL DEFAULT 0 COMMENT 'x\\' defaults'\n"
            ");\n");
}

// A default no column holds (infinite, NaN, beyond a double) is refused.
TEST_F(CZVMySQLDumpTableSetTest, NonFiniteDefaultsAreRefused) {
  Open(1, 0);
  CZVMySQLDumpTableInfo* table = AddMySQLTable(m_plan, u"t");
  // 1e400 is well formed as a number but above the largest double, about 1.8e308, so it would turn
  // into infinity, for which SQL has no literal.
  AddMySQLField(*table, u"v", u"double")->SetDefault(u"1e400");
  EXPECT_DUMP_ERROR(m_tableSet.AddTableEx(table, 0), 22);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(Recorded(), "");
}

}  // namespace
