// The SELECT text of MySQL query descriptions and the CREATE VIEW statement
// the query writer puts in the script.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQuery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVString.h"
#include "support/ZVExpectDumpError.h"
#include "support/ZVTempDir.h"

namespace {

using zv::Utf16ToUtf8;

// An operand whose whole text is `text` (a literal or an unquoted name).
std::unique_ptr<SelectItem> Literal(std::u16string text) {
  // Suffix alone is set, so the item writes this text as it stands: no operator, no quotes and no
  // name that could be resolved.
  auto item = std::make_unique<SelectItem>();
  item->Suffix = std::move(text);
  return item;
}

// `left` `op` `right`, written between two operands.
std::unique_ptr<SelectItem> Infix(std::u16string left, std::u16string op, std::u16string right) {
  auto item = std::make_unique<SelectItem>();
  item->Operator = std::move(op);
  // Infix puts the operator between the two children, with a space on each side that the builder
  // adds: a, > and 5 give "a > 5".
  item->Infix = 1;
  item->Children.push_back(Literal(std::move(left)));
  item->Children.push_back(Literal(std::move(right)));
  return item;
}

// A query named `name` selecting `columns` from `source`.
void FillQuery(CZVQueryInfo& query, std::u16string name,
               std::initializer_list<const char16_t*> columns, std::u16string source) {
  query.SetName(std::move(name));
  for (const char16_t* column : columns) query.SelectList.push_back(Literal(column));
  if (!source.empty()) query.FromList.push_back(Literal(std::move(source)));
}

TEST(CZVMySQLDumpQueryInfoTest, BuildsTheSelectStatementFromItsParts) {
  CZVMySQLDumpQueryInfo plain;
  FillQuery(plain, u"Totals", {u"a", u"b"}, u"t");
  EXPECT_EQ(Utf16ToUtf8(plain.BuildQuerySQL()), "SELECT a,b FROM t");

  CZVMySQLDumpQueryInfo limited;
  FillQuery(limited, u"q", {u"a"}, u"t");
  // Offset first, then row count. An offset of 0 is still written, while a query on which SetLimit
  // was not called gets no LIMIT clause, as the one above shows.
  limited.SetLimit(0, 10);
  EXPECT_EQ(Utf16ToUtf8(limited.BuildQuerySQL()), "SELECT a FROM t LIMIT 0,10");

  // With no columns the space after SELECT meets the space before FROM, which is why two spaces
  // are expected here. The builder does not object to the empty list; the refusal is left to the
  // writer, tested further down.
  CZVMySQLDumpQueryInfo noColumns;
  FillQuery(noColumns, u"q", {}, u"t");
  EXPECT_EQ(Utf16ToUtf8(noColumns.BuildQuerySQL()), "SELECT  FROM t");

  CZVMySQLDumpQueryInfo nothing;
  EXPECT_EQ(Utf16ToUtf8(nothing.BuildQuerySQL()), "SELECT ");

  CZVMySQLDumpQueryInfo full;
  FillQuery(full, u"q", {u"a", u"COUNT(b)"}, u"t");
  full.FromList.push_back(Literal(u"u"));
  // A new query already has its Where item. Its children are written one after the other with
  // nothing between them, so the second one has to bring its own space and AND.
  full.Where->Children.push_back(Infix(u"a", u">", u"5"));
  full.Where->Children.push_back(Literal(u" AND b IS NULL"));
  full.GroupByList.push_back(Literal(u"a"));
  full.GroupByList.push_back(Literal(u"c"));
  full.OrderByList.push_back(Literal(u"a DESC"));
  full.OrderByList.push_back(Literal(u"c"));
  full.SetLimit(20, 5);
  EXPECT_EQ(Utf16ToUtf8(full.BuildQuerySQL()),
            "SELECT a,COUNT(b) FROM t,u WHERE a > 5 AND b IS NULL GROUP BY a,c ORDER BY a DESC,c "
            "LIMIT 20,5");

  // A copy of a query without a condition item has none to write.
  full.Where.reset();
  EXPECT_EQ(Utf16ToUtf8(full.BuildQuerySQL()),
            "SELECT a,COUNT(b) FROM t,u GROUP BY a,c ORDER BY a DESC,c LIMIT 20,5");
}

TEST(CZVMySQLDumpQueryInfoTest, ClonesAreMySQLQueriesWithTheirText) {
  CZVMySQLDumpQueryInfo query;
  FillQuery(query, u"q", {u"a"}, u"t");
  query.SetSQL(u"SELECT a FROM t");
  std::unique_ptr<CZVMySQLDumpQueryInfo> copy(query.Clone(0));
  EXPECT_EQ(copy->GetDBType(), 3);
  EXPECT_EQ(Utf16ToUtf8(copy->GetSQL()), "SELECT a FROM t");
  // GetSQL gives the stored text and BuildQuerySQL puts the statement together from the item
  // lists, so the two checks show that both were copied.
  EXPECT_EQ(Utf16ToUtf8(copy->BuildQuerySQL()), "SELECT a FROM t");
  EXPECT_EQ(copy->GetID(), query.GetID());
}

// A script started on a temporary file, with LF line feeds and no comments
// (and without the connection's session statements, tested with it).
class CZVMySQLDumpQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Create starts the script: the tests compare the whole file, so it has to be empty
    // until the first Write.
    connection.SetKeepBackslashEscapes(0);
    connection.Create(u"", tempDir.WideFile("out.sql"), u"\n", 1, 0);
  }
  std::string Script() { return zvtest::ReadFileBytes(tempDir.File("out.sql")); }

  // Declared before the connection, so it is destroyed after it and the folder outlives the open
  // script.
  zvtest::ZVTempDir tempDir;
  CZVMySQLDumpDatabaseConnection connection;
};

TEST_F(CZVMySQLDumpQueryTest, WritesTheViewOfASavedQuery) {
  CZVMySQLDumpQueryInfo info;
  FillQuery(info, u"Totals", {u"a", u"b"}, u"t");
  CZVMySQLDumpQuery writer(info);
  writer.SetDBConnection(&connection);
  writer.Write();
  EXPECT_EQ(Script(), "CREATE VIEW `Totals` AS (SELECT a,b FROM t);\n");
}

TEST_F(CZVMySQLDumpQueryTest, WritesResolvedTargetNames) {
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* orders = zvtest::AddMySQLTable(database, u"orders");
  orders->SetSrcName(u"Orders");
  zvtest::AddMySQLField(*orders, u"qty")->SetSrcName(u"Qty");

  CZVMySQLDumpQueryInfo info;
  // With lower case on, the name becomes big`orders, and the backquote inside it is doubled in the
  // quoted name: `big``orders`.
  info.SetName(u"Big`Orders");
  info.SetLowerCase(1);
  // Sources ties the name the query uses for a table to that table's ID in the plan, so the query
  // follows the table to its target name.
  info.Sources[u"Orders"] = orders->GetID();
  auto column = std::make_unique<SelectItem>();
  column->TableRef = u"Orders";
  column->FieldRef = u"Qty";
  column->QuoteOpen = column->QuoteClose = u"`";
  info.SelectList.push_back(std::move(column));
  auto source = std::make_unique<SelectItem>();
  source->TableRef = u"Orders";
  source->QuoteOpen = source->QuoteClose = u"`";
  info.FromList.push_back(std::move(source));

  // The writer's copy is resolved against the plan before it is written.
  CZVMySQLDumpQuery writer(info);
  // The plan has to be set before ResolveNames, which takes no argument and needs it to find the
  // table behind the ID and the field whose source name is Qty.
  writer.GetQueryInfo()->SetDatabaseInfo(&database);
  writer.GetQueryInfo()->ResolveNames();
  writer.SetDBConnection(&connection);
  writer.Write();
  EXPECT_EQ(Script(), "CREATE VIEW `big``orders` AS (SELECT `orders`.`qty` FROM `orders`);\n");
}

// The host resolves its description and hands it to the writer: the copy
// keeps the names, nested items and the condition included.
TEST_F(CZVMySQLDumpQueryTest, TheCopyOfAResolvedDescriptionKeepsItsNames) {
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* orders = zvtest::AddMySQLTable(database, u"orders");
  orders->SetSrcName(u"Orders");
  zvtest::AddMySQLField(*orders, u"qty")->SetSrcName(u"Qty");
  CZVMySQLDumpQueryInfo info;
  info.SetName(u"v");
  info.SetDatabaseInfo(&database);
  info.Sources[u"o"] = orders->GetID();
  auto column = [] {
    auto item = std::make_unique<SelectItem>();
    item->TableRef = u"o";
    item->FieldRef = u"Qty";
    item->QuoteOpen = item->QuoteClose = u"`";
    return item;
  };
  auto sum = std::make_unique<SelectItem>();
  sum->Operator = u"SUM";
  sum->Children.push_back(column());
  info.SelectList.push_back(std::move(sum));
  auto from = std::make_unique<SelectItem>();
  from->Operator = u"as";
  from->Infix = 1;
  // The alias below is a plain literal without quotes of its own; the ones around `o` come from
  // this item.
  from->QuoteOpen = from->QuoteClose = u"`";
  from->Children.push_back(std::make_unique<SelectItem>());
  // Orders is not a key in Sources, which knows just the alias o, yet it must come out as the
  // target name `orders`.
  from->Children[0]->TableRef = u"Orders";
  from->Children[0]->QuoteOpen = from->Children[0]->QuoteClose = u"`";
  from->Children.push_back(Literal(u"o"));
  info.FromList.push_back(std::move(from));
  info.Where->Children.push_back(Infix(u"", u">", u"5"));
  // Replaces the empty left operand with the column, which puts a name to resolve two levels below
  // Where. In `o`.`qty` the alias stays and the field takes its target name.
  info.Where->Children[0]->Children[0] = column();
  info.ResolveNames();

  // ResolveNames is not called on the writer's copy, so the resolved names have to arrive with it.
  CZVMySQLDumpQuery writer(info);
  writer.SetDBConnection(&connection);
  writer.Write();
  EXPECT_EQ(Script(),
            "CREATE VIEW `v` AS (SELECT SUM(`o`.`qty`) FROM `orders` as `o` WHERE `o`.`qty` > "
            "5);\n");
}

TEST_F(CZVMySQLDumpQueryTest, TheWriterKeepsItsOwnCopy) {
  CZVMySQLDumpQueryInfo info;
  FillQuery(info, u"v", {u"a"}, u"t");
  CZVMySQLDumpQuery writer(info);
  writer.SetDBConnection(&connection);
  info.SetName(u"changed");
  info.SelectList.push_back(Literal(u"b"));
  writer.Write();
  // GetQueryInfo gives access to the writer's own copy, so these changes do show in the second
  // statement, where c follows a and b is absent.
  writer.GetQueryInfo()->SetName(u"w");
  writer.GetQueryInfo()->SelectList.push_back(Literal(u"c"));
  writer.Write();
  EXPECT_EQ(Script(),
            "CREATE VIEW `v` AS (SELECT a FROM t);\n"
            "CREATE VIEW `w` AS (SELECT a,c FROM t);\n");
  EXPECT_EQ(writer.GetQueryInfo()->GetDBType(), 3);
}

TEST_F(CZVMySQLDumpQueryTest, WritesNothingWithoutConnectionOrDescription) {
  CZVMySQLDumpQueryInfo info;
  FillQuery(info, u"v", {u"a"}, u"t");
  CZVMySQLDumpQuery unconnected(info);
  unconnected.Write();
  unconnected.SetDBConnection(nullptr);
  unconnected.Write();

  CZVMySQLDumpQuery empty;
  EXPECT_EQ(empty.GetQueryInfo(), nullptr);
  empty.SetDBConnection(&connection);
  empty.Write();
  EXPECT_EQ(Script(), "");
}

// A query that selects nothing would write CREATE VIEW `v` AS (SELECT ),
// which the server refuses: the writer refuses it and writes nothing.
TEST_F(CZVMySQLDumpQueryTest, AQueryThatSelectsNothingIsRefused) {
  CZVMySQLDumpQueryInfo info;
  // The source is given, so it is the empty select list alone that causes the refusal.
  FillQuery(info, u"v", {}, u"t");
  CZVMySQLDumpQuery writer(info);
  writer.SetDBConnection(&connection);
  EXPECT_DUMP_ERROR(writer.Write(), 24);
  EXPECT_EQ(Script(), "");
}

TEST_F(CZVMySQLDumpQueryTest, SettingAnotherConnectionLeavesTheFirstToItsOwner) {
  zvtest::ZVTempDir otherDir;
  CZVMySQLDumpDatabaseConnection other;
  other.SetKeepBackslashEscapes(0);
  // The other line feed shows that the statement's ending follows the connection in use at the
  // time of Write.
  other.Create(u"", otherDir.WideFile("other.sql"), u"\r\n", 1, 0);

  CZVMySQLDumpQueryInfo info;
  FillQuery(info, u"v", {u"a"}, u"t");
  CZVMySQLDumpQuery writer(info);
  writer.SetDBConnection(&connection);
  // Setting the same connection again must not close or free it; the Write that follows would fail
  // otherwise.
  writer.SetDBConnection(&connection);
  writer.Write();
  writer.SetDBConnection(&other);
  writer.Write();
  // The first connection is still alive and open.
  connection.WriteQuery(u"-- still open");
  EXPECT_EQ(Script(), "CREATE VIEW `v` AS (SELECT a FROM t);\n-- still open\n");
  EXPECT_EQ(zvtest::ReadFileBytes(otherDir.File("other.sql")),
            "CREATE VIEW `v` AS (SELECT a FROM t);\r\n");
}

}  // namespace
