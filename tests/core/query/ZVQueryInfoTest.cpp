// Query descriptions: the stored text and limit, copies of the structure,
// column lookup through tables and source queries, name resolution,
// refreshing source identifiers, and the validity check.
#include "core/query/ZVQueryInfo.h"

#include <gtest/gtest.h>

#include "platform/ZVString.h"
#include "support/ZVMemorySerializer.h"
#include "support/ZVTestFlavours.h"

namespace {

using zvtest::CTestDatabaseInfo;
using zvtest::CTestFieldInfo;
using zvtest::CTestTableInfo;

// The key only has to be distinct within one query. Using a key again replaces the earlier column
// object, which the map owns, so tests that add several columns pass different keys.
void Use(CZVQueryInfo& query, std::u16string key, std::u16string tableRef,
         std::u16string fieldRef) {
  query.UsedFields[key] = std::make_unique<CFieldObject>(tableRef, fieldRef);
}

// The entry pairs the source name with the identifier. Lookups by name go through the key, while
// the object itself is found in the database through the identifier, so a query without a database
// has entries it cannot follow.
void Read(CZVQueryInfo& query, const CZVSourceInfo& source) {
  query.Sources[source.GetSrcName()] = source.GetID();
}

// Tables Orders (columns Qty, Price) and Customers (column Name), renamed and
// lower-cased for the target; a source query SrcQ reading Orders and defining
// Total; the query under test, Main, reading Orders and SrcQ.
struct Plan {
  // Order matters here: a source must already exist when Read takes its identifier, so Orders
  // comes before SrcQ and SrcQ before Main. Main starts with two sources but no used columns and
  // an empty select list, which each test fills as it needs. For Total only the presence of the
  // name counts, hence the null value.
  Plan() {
    orders = zvtest::AddTable(db, u"Bestellungen", u"Orders");
    qty = zvtest::AddField(*orders, u"Menge", u"Qty");
    price = zvtest::AddField(*orders, u"Preis", u"Price");
    customers = zvtest::AddTable(db, u"Kunden", u"Customers");
    name = zvtest::AddField(*customers, u"KName", u"Name");
    srcQ = zvtest::AddQuery(db, u"SrcQ");
    Read(*srcQ, *orders);
    Use(*srcQ, u"1", u"Orders", u"Qty");
    srcQ->DefinedNames[u"Total"] = nullptr;
    auto exposed = std::make_unique<SelectItem>();
    exposed->TableRef = u"Orders";
    exposed->FieldRef = u"Qty";
    srcQ->SelectList.push_back(std::move(exposed));
    main = zvtest::AddQuery(db, u"Main");
    Read(*main, *orders);
    Read(*main, *srcQ);
    db.SetLowerCase(1);
  }
  // The database owns the tables, columns and queries, and the pointers below merely refer to
  // them. They stay valid until the database goes away or its lists are cleared, as the copy test
  // does on purpose.
  CTestDatabaseInfo db;
  CTestTableInfo *orders, *customers;
  CTestFieldInfo *qty, *price, *name;
  CZVQueryInfo *srcQ, *main;
};

// Each line-break pair becomes one blank and neighbouring blanks are not merged, so two pairs
// between a and FROM leave two blanks. Blanks, tabs and pairs at the end are dropped: the tail of
// pair, tab and blank in the second case vanishes completely.
TEST(CZVQueryInfoTest, StoresTextOnOneLineWithoutTrailingBlanks) {
  static const struct {
    const char16_t* sql;
    const char16_t* stored;
  } kCases[] = {
      {u"SELECT a\r\nFROM t   ", u"SELECT a FROM t"},
      {u"SELECT a\r\n\r\nFROM t\r\n\t ", u"SELECT a  FROM t"},
      {u"SELECT a\nFROM t", u"SELECT a\nFROM t"},  // only pairs become blanks
      {u"", u""},
  };
  for (const auto& c : kCases) {
    CZVQueryInfo query;
    query.SetSQL(c.sql);
    EXPECT_EQ(query.GetSQL(), c.stored);
  }
}

// Where exists from the start as an empty container, so conditions can be added to its children
// without creating it first. The limit has its own flag, which SetLimit turns on together with
// offset and count.
TEST(CZVQueryInfoTest, NewQueryHasEmptyStructure) {
  CZVQueryInfo query;
  ASSERT_NE(query.Where, nullptr);
  EXPECT_TRUE(query.Where->Children.empty());
  EXPECT_EQ(query.GetDatabaseInfo(), nullptr);
  EXPECT_EQ(query.GetHasLimit(), 0);
  EXPECT_EQ(query.GetExtraValue1(), 0);
  EXPECT_EQ(query.GetExtraValue2(), 0);
  EXPECT_EQ(query.BuildQuerySQL(), u"");
  query.SetLimit(5, 10);
  int32_t offset = 0, count = 0;
  query.GetLimit(offset, count);
  EXPECT_EQ(query.GetHasLimit(), 1);
  EXPECT_EQ(offset, 5);
  EXPECT_EQ(count, 10);
}

// Every owned list gets at least one entry before copying, so a list that was left out or shared
// would show up. The copy keeps identifier, text, limit and extra values, but not the alias m nor
// the link to the database.
TEST(CZVQueryInfoTest, CopyOwnsItsStructureAndHasNoDatabase) {
  Plan p;
  CZVQueryInfo& q = *p.main;
  q.SetSQL(u"SELECT 1");
  q.SetLimit(2, 3);
  q.SetExtraValue1(11);
  q.SetExtraValue2(22);
  q.SetAlias(u"m");
  q.ExtraFlags = {1, 2};
  q.Tokens.push_back(std::make_unique<SimpleToken>(u"SELECT", u"kw"));
  Use(q, u"k", u"Orders", u"Qty");
  // DefinedNames holds plain pointers that it does not own. The copy is expected to carry the same
  // address, in contrast to the items, which must be new objects.
  int host = 0;
  q.DefinedNames[u"X"] = &host;
  auto item = std::make_unique<SelectItem>();
  item->FieldRef = u"Qty";
  // The written name is set here only to show that copying drops it. The reference Qty survives,
  // and from it the name can be worked out again.
  item->FieldText = u"menge";
  item->Children.push_back(std::make_unique<SelectItem>());
  q.SelectList.push_back(std::move(item));
  q.FromList.push_back(std::make_unique<SelectItem>());
  q.OrderByList.push_back(std::make_unique<SelectItem>());
  q.GroupByList.push_back(std::make_unique<SelectItem>());
  q.Where->Children.push_back(std::make_unique<SelectItem>());
  q.SubQueries.push_back(std::make_unique<CZVQueryInfo>());
  q.SubQueries[0]->SetName(u"sub");

  // Clone hands back an object that the caller must delete, so the result goes straight into a
  // unique_ptr.
  std::unique_ptr<CZVQueryInfo> copy(q.Clone(1));
  EXPECT_EQ(copy->GetID(), q.GetID());
  EXPECT_EQ(copy->GetDatabaseInfo(), nullptr);
  EXPECT_EQ(copy->GetAlias(), u"");
  EXPECT_EQ(copy->GetSQL(), u"SELECT 1");
  int32_t offset = 0, count = 0;
  copy->GetLimit(offset, count);
  EXPECT_EQ(copy->GetHasLimit(), 1);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(copy->GetExtraValue1(), 11);
  EXPECT_EQ(copy->GetExtraValue2(), 22);
  EXPECT_EQ(copy->ExtraFlags, q.ExtraFlags);
  EXPECT_EQ(copy->Sources, q.Sources);
  EXPECT_EQ(copy->DefinedNames.at(u"X"), &host);
  ASSERT_EQ(copy->Tokens.size(), 1u);
  EXPECT_NE(copy->Tokens[0].get(), q.Tokens[0].get());
  EXPECT_NE(copy->UsedFields.at(u"k").get(), q.UsedFields.at(u"k").get());
  EXPECT_NE(copy->SelectList[0].get(), q.SelectList[0].get());
  EXPECT_EQ(copy->SelectList[0]->Children.size(), 1u);
  EXPECT_EQ(copy->SelectList[0]->FieldText, u"");  // resolved again before writing
  EXPECT_EQ(copy->FromList.size() + copy->OrderByList.size() + copy->GroupByList.size(), 3u);
  ASSERT_NE(copy->Where, q.Where);
  EXPECT_EQ(copy->Where->Children.size(), 1u);
  ASSERT_EQ(copy->SubQueries.size(), 1u);
  EXPECT_EQ(copy->SubQueries[0]->GetName(), u"sub");

  // From here on q, p.main and p.srcQ dangle, so only the copy may be read. If it still shared a
  // token, column or item with its source, the next expectations would touch freed memory.
  p.db.Querys.clear();  // destroys the source query and everything it owns
  EXPECT_EQ(copy->Tokens[0]->Text, u"SELECT");
  EXPECT_EQ(copy->UsedFields.at(u"k")->FieldRef, u"Qty");
  EXPECT_EQ(copy->SelectList[0]->FieldRef, u"Qty");

  // Where may be null, although a new query has one. The second copy has neither a Where item nor
  // a database, and ResolveNames must still return normally; that call has no expectation because
  // finishing is the whole check.
  copy->Where.reset();  // a query without a Where item copies as one
  std::unique_ptr<CZVQueryInfo> second(copy->Clone(0));
  EXPECT_EQ(second->Where, nullptr);
  second->ResolveNames();
}

// Main, with its sources and a name, equals a freshly made query, so equality between queries says
// nothing about their content. Do not use it to detect changes.
TEST(CZVQueryInfoTest, ComparesEqualAndSavesOnlyTheCommonPart) {
  Plan p;
  CZVQueryInfo other;
  EXPECT_TRUE(*p.main == other);
  // Mixed kinds are compared by explicit calls: C++20 would also try the
  // reversed operand order and find the two candidates ambiguous.
  EXPECT_FALSE(p.main->operator!=(*p.orders));
  // The result depends on which side is asked: the query's operator does not report a table as
  // different, while the table's operator does not accept a query as equal.
  EXPECT_FALSE(p.orders->operator==(*p.main));  // a table never compares equal
  CZVMemorySerializer store;
  // Main has two sources at this point, yet none of them appears in the dump. The stored Name also
  // keeps its capital letter although LowerCase is on.
  p.main->Serialize(&store);
  EXPECT_EQ(store.Dump(),
            "[Options]\n"
            "  Selected = 1\n"
            "  LowerCase = 1\n"
            "[Common]\n"
            "  Name = \"Main\"\n"
            "  SrcName = \"Main\"\n");
  // Configure brings over the name, which then reads main in lower case, but leaves the source
  // name empty.
  other.Configure(p.main);
  EXPECT_EQ(other.GetName(), u"main");
  EXPECT_EQ(other.GetSrcName(), u"");
}

// A qualified lookup first finds the table or query by name and then the column in it. An
// unqualified one walks the sources of the query, which is why Price is found through Orders while
// Name needs Customers in front.
TEST(CZVQueryInfoTest, FindsColumnsThroughTablesAndSourceQueries) {
  Plan p;
  CZVQueryInfo& q = *p.main;
  EXPECT_EQ(q.FindField(u"Orders", u"Qty"), p.qty);
  EXPECT_EQ(q.FindField(u"ORDERS", u"Qty"), p.qty);    // sources by name ignoring case
  EXPECT_EQ(q.FindField(u"Orders", u"qty"), nullptr);  // a table's columns exactly
  EXPECT_EQ(q.FindField(u"", u"Price"), p.price);
  EXPECT_EQ(q.FindField(u"Customers", u"Name"), p.name);  // any table of the database
  EXPECT_EQ(q.FindField(u"", u"Name"), nullptr);          // not a source of Main
  // A query source answers with the table column it uses.
  EXPECT_EQ(q.FindField(u"SrcQ", u"Qty"), p.qty);
  // SrcQ answers only for columns it uses. Its one entry is Qty, so Price is not found through it
  // although Orders, which SrcQ reads, has that column.
  EXPECT_EQ(q.FindField(u"SrcQ", u"Price"), nullptr);
  EXPECT_EQ(p.srcQ->GetFieldInfoBySrcName(u"qty"), p.qty);  // queries ignore case
  EXPECT_EQ(p.srcQ->GetFieldInfoByName(u"MENGE"), p.qty);
  // Identifiers are compared without regard to case, so the lower-cased form still leads to Qty.
  EXPECT_EQ(p.srcQ->GetFieldInfoByID(zv::ToLower(p.qty->GetID())), p.qty);
  EXPECT_EQ(p.srcQ->GetFieldInfoByID(p.price->GetID()), nullptr);
  // The star entry is added beside the entry for Qty. It widens the lookup by source name to all
  // columns of Orders, but the lookup by target name does not follow it, so preis stays unknown.
  Use(*p.srcQ, u"2", u"", u"*");
  EXPECT_EQ(p.srcQ->GetFieldInfoBySrcName(u"Price"), p.price);  // "*" opens every column
  EXPECT_EQ(p.srcQ->GetFieldInfoByName(u"preis"), nullptr);

  // The walk over the sources stops at a source that is gone.
  q.Sources.clear();
  // The entry A is visited before Orders and its identifier leads nowhere. The expected null shows
  // that the walk gives up there instead of going on to Orders, which does have Qty.
  q.Sources[u"A"] = u"{gone}";
  Read(q, *p.orders);
  EXPECT_EQ(q.FindField(u"", u"Qty"), nullptr);

  // This query has a proper source entry but was never given a database, so the identifier cannot
  // be turned into a table.
  CZVQueryInfo loose;
  Read(loose, *p.orders);
  EXPECT_EQ(loose.FindField(u"Orders", u"Qty"), nullptr);  // no database
  EXPECT_EQ(loose.GetSourceByID(p.orders->GetID()), nullptr);
}

// The lookups by kind filter what they find: SrcQ is a source of Main, but asking for it as a
// table gives null, and so does asking for Orders as a query.
TEST(CZVQueryInfoTest, FindsSourcesByIdentifierAndSourceName) {
  Plan p;
  EXPECT_EQ(p.main->GetSourceByID(zv::ToLower(p.orders->GetID())), p.orders);
  EXPECT_EQ(p.main->GetSourceByID(p.srcQ->GetID()), p.srcQ);
  EXPECT_EQ(p.main->GetSourceBySrcName(u"srcq"), p.srcQ);
  EXPECT_EQ(p.main->GetTableBySrcName(u"SrcQ"), nullptr);
  EXPECT_EQ(p.main->GetQueryBySrcName(u"Orders"), nullptr);
  EXPECT_EQ(p.main->GetTableBySrcName(u"orders"), p.orders);
}

// TableRef and FieldRef are the input and the two texts are the output. For Price without a table,
// the walk finds it in Orders and fills in bestellungen as well. Total is a defined name and no
// column, so the table text is emptied and the reference is written unchanged, with its capital
// letter.
TEST(CZVQueryInfoTest, ResolvesItemsToTargetNames) {
  static const struct {
    const char* label;
    const char16_t *tableRef, *fieldRef;
    const char16_t *tableText, *fieldText;  // after resolution
  } kCases[] = {
      {"table and column", u"Orders", u"Qty", u"bestellungen", u"menge"},
      {"column of a source query as the query exposes it", u"SrcQ", u"Qty", u"srcq", u"menge"},
      {"column a source query does not select keeps old texts", u"SrcQ", u"Price", u"old", u"old"},
      {"column only", u"", u"Price", u"bestellungen", u"preis"},
      {"table only", u"Orders", u"", u"bestellungen", u"old"},
      {"query only", u"SrcQ", u"", u"srcq", u"old"},
      {"unknown column of a known table keeps old texts", u"Orders", u"Nope", u"old", u"old"},
      {"unknown table keeps old texts", u"Nope", u"", u"old", u"old"},
      {"unknown column only writes its reference", u"", u"Total", u"", u"Total"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // A new plan for each case keeps the select list at one item and leaves nothing resolved from
    // the case before.
    Plan p;
    auto item = std::make_unique<SelectItem>();
    item->TableRef = c.tableRef;
    item->FieldRef = c.fieldRef;
    // The marker old tells apart a text that was left alone from one that was set to empty, as
    // happens to the table text in the last case.
    item->TableText = item->FieldText = u"old";
    // Moving the unique_ptr into the list does not move the item itself, so this pointer remains
    // usable after resolution.
    SelectItem* raw = item.get();
    p.main->SelectList.push_back(std::move(item));
    p.main->ResolveNames();
    EXPECT_EQ(zv::Utf16ToUtf8(raw->TableText), zv::Utf16ToUtf8(c.tableText));
    EXPECT_EQ(zv::Utf16ToUtf8(raw->FieldText), zv::Utf16ToUtf8(c.fieldText));
  }
}

// An alias of FROM is a key of Sources: its columns are written with the
// alias, and a source query's alias names the columns the query exposes by
// their aliases.
TEST(CZVQueryInfoTest, ResolvesAliasesAndExposedNames) {
  Plan p;
  // An alias is an item that carries nothing but its name in Suffix.
  auto alias = [](std::u16string name) {
    auto item = std::make_unique<SelectItem>();
    item->Suffix = std::move(name);
    return item;
  };
  // The order of the children is part of the format: the expression comes first and the alias
  // second.
  auto as = [&](std::unique_ptr<SelectItem> left, std::u16string name) {
    auto item = std::make_unique<SelectItem>();
    item->Operator = u"as";
    item->Infix = 1;
    item->Children.push_back(std::move(left));
    item->Children.push_back(alias(std::move(name)));
    return item;
  };
  auto column = [](std::u16string table, std::u16string field) {
    auto item = std::make_unique<SelectItem>();
    item->TableRef = std::move(table);
    item->FieldRef = std::move(field);
    return item;
  };
  // SrcQ also exposes Price as Cost.
  p.srcQ->SelectList.push_back(as(column(u"Orders", u"Price"), u"Cost"));
  // Orders and SrcQ are now each listed twice, under their own name and under an alias. The key
  // that matches decides the table text: O finds the key o and writes o, while orders finds the
  // key Orders and writes the target name bestellungen.
  p.main->Sources[u"o"] = p.orders->GetID();
  p.main->Sources[u"s"] = p.srcQ->GetID();
  static const struct {
    const char* label;
    const char16_t *tableRef, *fieldRef, *tableText, *fieldText;
  } kCases[] = {
      {"table alias", u"O", u"Price", u"o", u"preis"},
      {"alias of a query, aliased column", u"s", u"cost", u"s", u"Cost"},
      {"query by name, plain column", u"SrcQ", u"Qty", u"srcq", u"menge"},
      {"table by its own name", u"orders", u"Qty", u"bestellungen", u"menge"},
      {"alias alone", u"o", u"", u"o", u""},
  };
  // All cases share one plan, so the select list grows and earlier items are resolved again on
  // each pass. That does no harm because the result is worked out from the references, which
  // resolution leaves in place.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    auto item = column(c.tableRef, c.fieldRef);
    SelectItem* raw = item.get();
    p.main->SelectList.push_back(std::move(item));
    p.main->ResolveNames();
    EXPECT_EQ(zv::Utf16ToUtf8(raw->TableText), zv::Utf16ToUtf8(c.tableText));
    EXPECT_EQ(zv::Utf16ToUtf8(raw->FieldText), zv::Utf16ToUtf8(c.fieldText));
  }
  EXPECT_EQ(zv::Utf16ToUtf8(p.srcQ->GetExposedName(u"COST")), "Cost");
  // Price is exposed under the alias Cost alone, so its column name is no longer a name that
  // readers of SrcQ can use.
  EXPECT_EQ(p.srcQ->GetExposedName(u"Price"), u"");
}

// Queries that read each other, or themselves, end every walk through their
// sources with "not found" instead of recursing without end.
TEST(CZVQueryInfoTest, CyclesOfSourceQueriesAreErrorsNotEndlessWalks) {
  for (int length : {1, 2, 3}) {
    SCOPED_TRACE(length);
    CTestDatabaseInfo db;
    std::vector<CZVQueryInfo*> queries;
    // All queries are created before any is linked, since each needs the identifier of the next
    // and the last one points back to the first.
    for (int i = 0; i < length; ++i) {
      queries.push_back(zvtest::AddQuery(db, u"Q" + zv::Utf8ToUtf16(std::to_string(i))));
    }
    for (int i = 0; i < length; ++i) {
      CZVQueryInfo& q = *queries[i];
      // The remainder closes the ring. With length 3 the chain is Q0, Q1, Q2 and back to Q0; with
      // length 1 the query reads itself.
      Read(q, *queries[(i + 1) % length]);
      // Both ways into the next query are laid: a qualified column and, below, a star that opens
      // its columns. The select list adds a third path for the lookup of exposed names.
      Use(q, u"1", queries[(i + 1) % length]->GetSrcName(), u"x");
      Use(q, u"2", u"", u"*");
      auto item = std::make_unique<SelectItem>();
      item->FieldRef = u"x";
      q.SelectList.push_back(std::move(item));
    }
    CZVQueryInfo& q = *queries[0];
    EXPECT_EQ(q.GetCorrect(), 7);
    EXPECT_EQ(q.CheckSources(), 7);
    EXPECT_EQ(q.GetFieldInfoBySrcName(u"x"), nullptr);
    EXPECT_EQ(q.GetFieldInfoByName(u"x"), nullptr);
    EXPECT_EQ(q.GetFieldInfoByID(u"x"), nullptr);
    EXPECT_EQ(q.FindField(u"", u"x"), nullptr);
    EXPECT_FALSE(q.IsDefinedName(u"", u"x"));
    EXPECT_EQ(q.GetExposedName(u"x"), u"");
    // As no source yields x, the item falls back to its own reference, just like an unknown column
    // without a table.
    q.ResolveNames();
    EXPECT_EQ(zv::Utf16ToUtf8(q.SelectList[0]->FieldText), "x");
  }
}

TEST(CZVQueryInfoTest, ResolvesEveryListAndNestedChildren) {
  Plan p;
  CZVQueryInfo& q = *p.main;
  // The column sits one level below a function item, so a pass over the top level of the lists
  // alone would leave its text empty.
  auto make = [] {
    auto item = std::make_unique<SelectItem>();
    item->Operator = u"f";
    auto child = std::make_unique<SelectItem>();
    child->FieldRef = u"Qty";
    item->Children.push_back(std::move(child));
    return item;
  };
  q.SelectList.push_back(make());
  q.FromList.push_back(make());
  q.OrderByList.push_back(make());
  q.GroupByList.push_back(make());
  q.Where->Children.push_back(make());
  q.ResolveNames();
  for (auto* list :
       {&q.SelectList, &q.FromList, &q.OrderByList, &q.GroupByList, &q.Where->Children}) {
    EXPECT_EQ((*list)[0]->Children[0]->FieldText, u"menge");
  }
  EXPECT_EQ(q.Where->FieldText, u"");  // the container itself is no operand
}

// The key of an entry is the lasting part and the identifier is looked up again from it. A name
// that the database does not know keeps its old identifier instead of being removed.
TEST(CZVQueryInfoTest, RelinkSourcesRefreshesIdentifiersByName) {
  Plan p;
  CZVQueryInfo& q = *p.main;
  q.Sources[u"Orders"] = u"stale";
  q.Sources[u"SrcQ"] = u"stale";
  q.Sources[u"Nowhere"] = u"kept";
  auto sub = std::make_unique<CZVQueryInfo>();
  // A sub-query made by hand has no database of its own accord, so it must be given one before
  // relinking can reach Customers. Its key customers matches without regard to case and is not
  // respelled.
  sub->SetDatabaseInfo(&p.db);
  sub->Sources[u"customers"] = u"stale";
  q.SubQueries.push_back(std::move(sub));
  q.RelinkSources();
  EXPECT_EQ(q.Sources[u"Orders"], p.orders->GetID());
  EXPECT_EQ(q.Sources[u"SrcQ"], p.srcQ->GetID());
  EXPECT_EQ(q.Sources[u"Nowhere"], u"kept");
  EXPECT_EQ(q.SubQueries[0]->Sources[u"customers"], p.customers->GetID());
}

// In these cases 0 means no complaint, 1 something unselected and 7 something not found. The value
// 103 acts as a warning: it is reported if nothing worse turns up, but the check goes on and a
// later 7 replaces it.
TEST(CZVQueryInfoTest, ChecksUsedColumnsSourcesAndSubQueries) {
  static const struct {
    const char* label;
    void (*build)(Plan&);
    ZVTypeErrors expected;
  } kCases[] = {
      {"known selected columns", [](Plan& p) { Use(*p.main, u"a", u"Orders", u"Qty"); }, 0},
      {"a used column not selected",
       [](Plan& p) {
         Use(*p.main, u"a", u"", u"Price");
         p.price->SetSelected(0);
       },
       1},
      {"a used column nobody knows", [](Plan& p) { Use(*p.main, u"a", u"", u"Nope"); }, 7},
      {"a name the query defines",
       [](Plan& p) {
         // No source has a column Mine, so the result 0 rests entirely on the entry in
         // DefinedNames, whose value may be null.
         Use(*p.main, u"a", u"", u"Mine");
         p.main->DefinedNames[u"Mine"] = nullptr;
       },
       0},
      {"a name a source query defines", [](Plan& p) { Use(*p.main, u"a", u"", u"Total"); }, 0},
      {"unqualified Yes and No are no columns",
       [](Plan& p) {
         Use(*p.main, u"a", u"", u"yes");
         Use(*p.main, u"b", u"", u"NO");
       },
       0},
      {"a qualified Yes is a column", [](Plan& p) { Use(*p.main, u"a", u"Orders", u"Yes"); }, 7},
      {"a star ends the column check",
       [](Plan& p) {
         // The star is reached first, under key a, and the unknown column under key b is then no
         // longer looked at. Without the star the same column would give 7.
         Use(*p.main, u"a", u"", u"*");
         Use(*p.main, u"b", u"", u"Nope");
       },
       0},
      {"a star needs every column of a table source",
       [](Plan& p) {
         Use(*p.main, u"a", u"", u"*");
         p.price->SetSelected(0);
       },
       1},
      {"without a star an unused column may be unselected",
       [](Plan& p) {
         // Counterpart of the case above: Price is unselected in both, but here only Qty is used,
         // so Price does not matter.
         Use(*p.main, u"a", u"", u"Qty");
         p.price->SetSelected(0);
       },
       0},
      {"a source not in the database", [](Plan& p) { p.main->Sources[u"Gone"] = u"{gone}"; }, 7},
      {"an unselected source", [](Plan& p) { p.srcQ->SetSelected(0); }, 1},
      {"a source's own error", [](Plan& p) { p.orders->Correct = 3; }, 3},
      {"a source's error through its column", [](Plan& p) { p.qty->Correct = 4; }, 4},
      {"a source's warning does not stop the check",
       [](Plan& p) {
         // With SrcQ removed, Orders is the sole source and the warning has a single origin.
         p.main->Sources.erase(u"SrcQ");
         p.orders->Correct = 103;
       },
       103},
      {"a sub-query's error after a warning",
       [](Plan& p) {
         p.main->Sources.erase(u"SrcQ");
         p.orders->Correct = 103;
         auto sub = std::make_unique<CZVQueryInfo>();
         Use(*sub, u"a", u"", u"Nope");  // no database: 7
         p.main->SubQueries.push_back(std::move(sub));
       },
       7},
      {"a sub-query that is fine",
       [](Plan& p) {
         auto sub = std::make_unique<CZVQueryInfo>();
         // Unlike in the case before, this sub-query gets a database and a source, so its column
         // can be found.
         sub->SetDatabaseInfo(&p.db);
         Read(*sub, *p.customers);
         Use(*sub, u"a", u"Customers", u"Name");
         p.main->SubQueries.push_back(std::move(sub));
       },
       0},
      {"the check of the source query itself",
       [](Plan& p) { p.srcQ->UsedFields.begin()->second->FieldRef = u"Nope"; }, 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    Plan p;
    c.build(p);
    EXPECT_EQ(p.main->GetCorrect(), c.expected);
    EXPECT_EQ(p.main->GetCorrectSource(1), c.expected);
  }
}

// The three steps separate the two checks. A defined name satisfies the column check even without
// a database, so the result drops to 0, and adding a source then brings back 7 because sources
// cannot be found at all.
TEST(CZVQueryInfoTest, WithoutDatabaseEveryColumnAndSourceIsMissing) {
  Plan p;
  CZVQueryInfo loose;
  Use(loose, u"a", u"", u"Qty");
  EXPECT_EQ(loose.GetCorrect(), 7);
  loose.DefinedNames[u"Qty"] = nullptr;
  EXPECT_EQ(loose.GetCorrect(), 0);
  Read(loose, *p.orders);
  EXPECT_EQ(loose.GetCorrect(), 7);
}

// These checks answer differently from GetCorrect. A source missing from the database counts as 1
// in CheckSources, where GetCorrect gives 7, and a column that is not found counts as unselected.
TEST(CZVQueryInfoTest, SideChecksOfSourcesAndUsedColumns) {
  Plan p;
  CZVQueryInfo& q = *p.main;
  EXPECT_EQ(q.CheckSources(), 0);
  EXPECT_EQ(q.UsesStar(), 0);
  Use(q, u"a", u"Orders", u"Qty");
  EXPECT_EQ(q.CheckUsedFieldsSelected(), 0);
  p.qty->SetSelected(0);
  EXPECT_EQ(q.CheckUsedFieldsSelected(), 1);
  Use(q, u"b", u"", u"Yes");
  // Qty is selected again so that the 1 expected next can come only from Yes.
  p.qty->SetSelected(1);
  EXPECT_EQ(q.CheckUsedFieldsSelected(), 1);  // not found: no exception for Yes here
  p.orders->Correct = 103;
  EXPECT_EQ(q.CheckSources(), 103);  // warnings count here
  q.Sources[u"Gone"] = u"{gone}";
  EXPECT_EQ(q.CheckSources(), 1);
  EXPECT_FALSE(q.IsDefinedName(u"", u"Nope"));
  EXPECT_TRUE(q.IsDefinedName(u"", u"Total"));
}

}  // namespace
