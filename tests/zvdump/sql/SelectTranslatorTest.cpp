// SQLite SELECT statements of views into the MySQL text the view writes, or
// the reason a view is refused: one row per case, without a server. Each
// statement is made a view in SQLite first, which names its columns as the
// conversion reads them, and proves that SQLite takes it.
#include "zvdump/sql/SelectTranslator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVString.h"
#include "zvdump/plan/NameCheck.h"
#include "zvdump/sql/SqlParser.h"
#include "zvdump/sql/SqlToken.h"

namespace zvdump::sql {
namespace {

// The tables as SQLite holds them, and as the conversion describes them: the
// MySQL names ("Orders" is written lower case, "qty" renamed) and what each
// column yields in the translation's type model.
const char kSchema[] = R"(
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT, born DATE);
CREATE TABLE Orders (id INTEGER PRIMARY KEY, customer_id INTEGER, qty INTEGER, price REAL,
  note TEXT, total DECIMAL(10, 2));
CREATE TABLE lines (order_id INTEGER, line INTEGER, amount REAL, PRIMARY KEY (order_id, line));
CREATE TABLE misc (id INTEGER PRIMARY KEY, v);
CREATE TABLE files (id INTEGER PRIMARY KEY, data BLOB);
CREATE TABLE codes (id INTEGER PRIMARY KEY, code INTEGER_OR_TEXT);
CREATE TABLE events (id INTEGER PRIMARY KEY, at DATETIME, start TIME);
CREATE TABLE labels (id INTEGER PRIMARY KEY, label TEXT COLLATE NOCASE, latin TEXT);
CREATE TABLE blobs (id INTEGER PRIMARY KEY, b BLOB);
)";

// One column of a test table, under its SQLite name and its MySQL name. The defaults describe an
// ASCII column that is read as it stands, so a row of kTables spells out only what departs from
// them. The rows fill the fields by position: setting `bytes` means writing the four flags before
// it, as the column b does.
struct TableColumn {
  const char* name;
  const char* mysql;
  ValueType type;
  // False for a text column that may hold letters beyond ASCII. It makes the translation refuse
  // upper() and LIKE on customers.name, while the same calls on city go through.
  bool ascii = true;
  // Has the column read through CAST(... AS DOUBLE), as total is, which the schema declares
  // DECIMAL.
  bool asDouble = false;
  // Set for a text column whose binary collation ignores trailing spaces. A comparison then
  // converts the column to utf8mb4 in the target's collation first, as the case on latin shows.
  bool padded = false;
  // Set for a column that SQLite compares by NOCASE. The constructor derives the column's text
  // rule from it, and comparisons then fold both sides with LOWER().
  bool collated = false;
  // Tells a binary column with mixed values from a text column with mixed values; both have the
  // type kAny. Bringing such a column together with texts is refused, because the blobs would
  // change.
  bool bytes = false;
};

// One table of the catalog. The order of the names in primaryKey matters: a sum of reals may be
// grouped by the leading columns of the key, and a LIMIT needs an order over the whole of it.
struct Table {
  const char* name;
  const char* mysql;
  std::vector<TableColumn> columns;
  std::vector<std::string> primaryKey;
};

// SQLite resolves a view against kSchema and the translator resolves it against these rows, so
// both must list the same columns in the same order. SELECT * shows why: its names come from
// SQLite and its columns from here. Two MySQL names differ from the SQLite ones, `orders` and
// `quantity`, and by them a case proves that the converted name was written.
const std::vector<Table> kTables = {
    {"customers",
     "customers",
     {{"id", "id", ValueType::kInteger},
      {"name", "name", ValueType::kText, false},
      {"city", "city", ValueType::kText},
      {"born", "born", ValueType::kDate}},
     {"id"}},
    {"Orders",
     "orders",
     {{"id", "id", ValueType::kInteger},
      {"customer_id", "customer_id", ValueType::kInteger},
      {"qty", "quantity", ValueType::kInteger},
      {"price", "price", ValueType::kReal},
      {"note", "note", ValueType::kText},
      {"total", "total", ValueType::kReal, true, true}},
     {"id"}},
    {"lines",
     "lines",
     {{"order_id", "order_id", ValueType::kInteger},
      {"line", "line", ValueType::kInteger},
      {"amount", "amount", ValueType::kReal}},
     {"order_id", "line"}},
    {"misc", "misc", {{"id", "id", ValueType::kInteger}, {"v", "v", ValueType::kAny}}, {"id"}},
    {"files",
     "files",
     {{"id", "id", ValueType::kInteger}, {"data", "data", ValueType::kBlob}},
     {"id"}},
    {"codes",
     "codes",
     {{"id", "id", ValueType::kInteger}, {"code", "code", ValueType::kIntegerOrText}},
     {"id"}},
    {"events",
     "events",
     {{"id", "id", ValueType::kInteger},
      {"at", "at", ValueType::kDateTime},
      {"start", "start", ValueType::kTime}},
     {"id"}},
    // A NOCASE column, and one in a set whose binary collation pads.
    {"labels",
     "labels",
     {{"id", "id", ValueType::kInteger},
      {"label", "label", ValueType::kText, true, false, false, true},
      {"latin", "latin", ValueType::kText, true, false, true}},
     {"id"}},
    // A binary column holding texts and numbers beside its blobs.
    {"blobs",
     "blobs",
     {{"id", "id", ValueType::kInteger},
      {"b", "b", ValueType::kAny, true, false, false, false, true}},
     {"id"}},
};

// The servers' dialects, as the plan names their binary collations.
const SqlDialect kMariaDb{Target::kMariaDb, u"utf8mb4_nopad_bin"};
// Neither this collation nor MariaDB's pads, so 'a' and 'a ' stay different, as they are under
// SQLite's BINARY.
const SqlDialect kMySql{Target::kMySql, u"utf8mb4_0900_bin"};

// A view the cases may read, translated as the conversion translates it.
constexpr char kBigOrders[] = "SELECT id, qty FROM orders WHERE qty > 2";

// Picks the columns to which the constructor gives numeric affinity.
bool IsNumberType(ValueType type) {
  return type == ValueType::kInteger || type == ValueType::kReal || type == ValueType::kNumeric;
}

// SQLite matches table names without regard to ASCII case, so FROM orders has to find the table
// created as Orders.
bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The tables above in SQLite and in MySQL descriptions, and the catalog the
// translation finds them in.
class TranslatorFixture : public Catalog {
 public:
  // Builds both sides from the same rows: the tables in an in-memory SQLite database, their MySQL
  // descriptions in m_database and the catalog entries in m_sources. The view comes last because
  // translating it calls Find() for orders. Passing *this as the catalog from inside the
  // constructor works because the members are initialised by then and the overrides in use are
  // those of this class.
  explicit TranslatorFixture(const SqlDialect& dialect = kMariaDb) : m_dialect(dialect) {
    EXPECT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    Execute(kSchema);
    for (const Table& table : kTables) {
      CZVMySQLDumpTableInfo* description =
          zvtest::AddMySQLTable(m_database, zv::Utf8ToUtf16(table.mysql));
      description->SetSrcName(zv::Utf8ToUtf16(table.name));
      CatalogSource source;
      // The entry keeps the SQLite name and the ID of the description, not the MySQL name. The
      // converted name comes in from the description, which is how a view that reads Orders ends
      // up with `orders`.
      source.srcName = description->GetSrcName();
      source.id = description->GetID();
      source.primaryKey = table.primaryKey;
      for (const TableColumn& column : table.columns) {
        CZVMySQLDumpFieldInfo* field =
            zvtest::AddMySQLField(*description, zv::Utf8ToUtf16(column.mysql));
        field->SetSrcName(zv::Utf8ToUtf16(column.name));
        SourceColumn& planned = source.columns.emplace_back();
        planned.name = column.name;
        // The reference is the SQLite name as well, so qty is looked up as qty and still comes out
        // as `quantity`.
        planned.fieldRef = field->GetSrcName();
        planned.type = column.type;
        planned.ascii = column.ascii;
        planned.asDouble = column.asDouble;
        planned.padded = column.padded;
        planned.collated = column.collated;
        planned.bytes = column.bytes;
        // The schema declares the collated column NOCASE, and each column by
        // the affinity of what it holds.
        planned.collation = column.collated ? TextRule::kNoCase : TextRule::kBinary;
        // By this, price becomes numeric, name becomes text and data has no affinity. The affinity
        // decides how a literal beside the column is read: note = 7 compares with the text '7',
        // qty = '7' with the number 7.
        planned.affinity = IsNumberType(column.type)         ? OperandAffinity::kNumeric
                           : column.type == ValueType::kText ? OperandAffinity::kText
                                                             : OperandAffinity::kNone;
      }
      m_sources.emplace_back(table.name, std::move(source));
    }
    AddView("big_orders", kBigOrders);
  }
  // sqlite3_close() refuses while a statement is still open, so ViewColumns() must finalize the
  // one it prepares.
  ~TranslatorFixture() override { sqlite3_close(m_db); }

  // The MySQL SELECT that the view "v" of `select` writes, or "refused: "
  // and where and why, as the conversion reports it (columns count from the
  // start of "CREATE VIEW v AS ", 17 characters before the SELECT).
  std::string Translate(const std::string& select) {
    const std::string sql = "CREATE VIEW v AS " + select;
    // CREATE VIEW checks little more than the syntax. An unknown column shows up when the view is
    // first read, which happens in ViewColumns(); hence the two separate failure texts.
    if (!Execute(sql)) return "SQLite refuses it";
    const std::vector<std::string> columns = ViewColumns("v");
    // Dropped as soon as its columns are known, because the next case creates a view of the same
    // name and would fail on a leftover.
    Execute("DROP VIEW v");
    // A view has at least one column, so an empty list can only mean that reading it failed.
    if (columns.empty()) return "SQLite cannot read its columns";
    Parsed<CreateView> parsed = ParseCreateView(sql);
    if (!parsed.error.empty()) return "not read: " + parsed.error;
    // A refusal arrives as an exception, from the translator or from Find() below, and ends the
    // translation wherever it stands. The other early returns give texts without the "refused: "
    // prefix, so a case that SQLite or the parser rejects cannot pass for an expected refusal.
    try {
      TranslatedView view = TranslateView(*parsed.value.select, sql, columns, columns, *this);
      view.query->ResolveNames();
      return zv::Utf16ToUtf8(view.query->BuildQuerySQL());
    } catch (const Refusal& refusal) {
      // The offset counts within the whole CREATE VIEW statement. In SELECT DISTINCT v FROM misc,
      // v is character 17 of the SELECT, and with the 17 characters before it the report says
      // column 34.
      return "refused: " + PositionText(sql, refusal.offset) + ": " + refusal.reason;
    }
  }

  // Changes what AddsRealsInRowOrder() answers for the translations that follow; big_orders was
  // already translated when the fixture was built.
  void SetAddsRealsInRowOrder(bool adds) { m_addsRealsInRowOrder = adds; }

  // Gives back an entry or throws, so the caller has no missing source to handle. The offset
  // passed in becomes the position of the refusal.
  const CatalogSource& Find(const std::string& name, size_t offset) override {
    for (const auto& [sourceName, source] : m_sources) {
      if (SameName(sourceName, name)) return source;
    }
    throw Refusal{offset, "reads '" + name + "', which is not converted"};
  }
  // Both the table descriptions and the queries of the catalog's views hang on this one object.
  CZVDatabaseInfo* Database() override { return &m_database; }
  const SqlDialect& Dialect() const override { return m_dialect; }
  // Accepts any text, so no case here is refused on this ground.
  bool FitsScript(const std::string&) const override { return true; }
  // An empty text means that the name can be used. Inside this class the method hides the enum of
  // the same name, hence the zvdump:: in front of it.
  std::string NameFault(const std::string& name) const override {
    const zvdump::NameFault fault = CheckName(name);
    return fault == zvdump::NameFault::kNone ? std::string() : DescribeNameFault(fault);
  }
  bool AddsRealsInRowOrder() const override { return m_addsRealsInRowOrder; }

 private:
  // A failure is recorded in the test together with SQLite's own message and also returned, so it
  // shows even where the caller ignores the result, as the constructor does with the schema.
  bool Execute(const std::string& sql) {
    char* error = nullptr;
    const bool ok = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    EXPECT_TRUE(ok) << sql << ": " << (error ? error : "");
    // The message is SQLite's allocation and is released after its last use above. On success the
    // pointer is still null, which sqlite3_free() accepts.
    sqlite3_free(error);
    return ok;
  }

  // The names SQLite gives the view's columns, as the source reads them.
  std::vector<std::string> ViewColumns(const std::string& view) {
    std::vector<std::string> names;
    sqlite3_stmt* statement = nullptr;
    // The name goes between the quotes as it is, so it must not contain a quote itself; "v" and
    // "big_orders" do not.
    const std::string sql = "SELECT name FROM pragma_table_info('" + view + "')";
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return. After a failed prepare the statement is null, the step below reports an error, and
    // the list stays empty.
    EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      // Copied at once, since SQLite's pointer holds only until the next step.
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    // The loop also ends on an error. The names read up to then are thrown away, so that a caller
    // sees an empty list and not one that is too short.
    if (rc != SQLITE_DONE) names.clear();
    sqlite3_finalize(statement);
    return names;
  }

  // A view of the catalog, its query owned by the database description.
  void AddView(const std::string& name, const std::string& select) {
    const std::string sql = "CREATE VIEW " + name + " AS " + select;
    // ASSERT leaves this function but not the constructor that called it. After a failure
    // big_orders is absent from the catalog, and the cases that read it report it as not
    // converted.
    ASSERT_TRUE(Execute(sql));
    Parsed<CreateView> parsed = ParseCreateView(sql);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    const std::vector<std::string> columns = ViewColumns(name);
    TranslatedView view = TranslateView(*parsed.value.select, sql, columns, columns, *this);
    // Both names are the view's own, for a view is not renamed here. They are set before the entry
    // below copies the source name.
    view.query->SetName(zv::Utf8ToUtf16(name));
    view.query->SetSrcName(zv::Utf8ToUtf16(name));
    view.query->ResolveNames();
    CatalogSource source;
    // Name and ID are copied while view.query still holds the query; further down it is moved into
    // the database description.
    source.srcName = view.query->GetSrcName();
    source.id = view.query->GetID();
    // No primary key is filled in for a view. ORDER BY id LIMIT 2 over big_orders is refused as an
    // order that may tie, although the same order over the table orders is accepted.
    source.isView = true;
    source.columns = std::move(view.columns);
    // A view's columns carry the names SQLite gave them, so a view that reads this one writes
    // `big_orders`.`qty`, where reading the table gives `orders`.`quantity`.
    for (SourceColumn& column : source.columns) column.fieldRef = zv::Utf8ToUtf16(column.name);
    m_database.Querys.push_back(std::move(view.query));
    // Added after TranslateView() has returned. Find() hands out references into this vector, and
    // growing it during a translation could leave them dangling.
    m_sources.emplace_back(name, std::move(source));
  }

  const SqlDialect m_dialect;
  sqlite3* m_db = nullptr;
  CZVMySQLDumpDatabaseInfo m_database;
  // The tables in the order of kTables, then the view. Find() takes the first match without regard
  // to case, so two names that differ only in case would hide one another.
  std::vector<std::pair<std::string, CatalogSource>> m_sources;
  // True unless a test turns it off. With false, sums of reals are refused even over a fitting
  // grouping.
  bool m_addsRealsInRowOrder = true;
};

// One row of a test: what SQLite is given and the exact text expected back, spaces included.
struct Case {
  const char* select;
  const char* mysql;  // the SELECT written, or "refused: " with where and why
};

// One fixture serves a whole table of cases, which works because Translate() drops its view again.
// A mismatch does not stop the loop, so one run shows each failing case, named by its SELECT.
template <size_t N>
void Check(TranslatorFixture& fixture, const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    EXPECT_EQ(fixture.Translate(c.select), c.mysql);
  }
}

// Columns come out under the names SQLite gives them, read through the
// converted names of their tables and columns.
TEST(SelectTranslatorTest, ReadsTablesAndNamesTheColumnsAsSqliteDoes) {
  // Reading goes by the MySQL name and naming by the SQLite one: qty is read from
  // `orders`.`quantity` and comes out AS `qty`. An expression without an alias is named by its own
  // text, as `qty + 1`. A star is spelled out column by column, and total gets its CAST on the
  // way. The qualifier main. falls away. The two spaces before DISTINCT belong to the text that
  // the query builder writes, so they have to stay.
  static const Case kCases[] = {
      {"SELECT id, name FROM customers",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `name` FROM `customers`"},
      {"SELECT id AS key, city AS town FROM customers WHERE id > 1",
       "SELECT `customers`.`id` AS `key`,`customers`.`city` AS `town` FROM `customers` WHERE "
       "(`customers`.`id` > 1)"},
      {"SELECT * FROM customers",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `name`,`customers`.`city` AS "
       "`city`,`customers`.`born` AS `born` FROM `customers`"},
      {"SELECT c.* FROM customers AS c",
       "SELECT `c`.`id` AS `id`,`c`.`name` AS `name`,`c`.`city` AS `city`,`c`.`born` AS `born` "
       "FROM `customers` AS `c`"},
      {"SELECT id, qty, price, total FROM orders",
       "SELECT `orders`.`id` AS `id`,`orders`.`quantity` AS `qty`,`orders`.`price` AS "
       "`price`,CAST(`orders`.`total` AS DOUBLE) AS `total` FROM `orders`"},
      {"SELECT DISTINCT customer_id FROM orders",
       "SELECT  DISTINCT `orders`.`customer_id` AS `customer_id` FROM `orders`"},
      {"SELECT DISTINCT v FROM misc",
       "refused: line 1, column 34: DISTINCT over mixed values: MySQL's column holds them as one "
       "type"},
      {"SELECT qty + 1, qty * price FROM orders",
       "SELECT (`orders`.`quantity` + 1) AS `qty + 1`,(`orders`.`quantity` * `orders`.`price`) AS "
       "`qty * price` FROM `orders`"},
      {"SELECT id FROM main.customers", "SELECT `customers`.`id` AS `id` FROM `customers`"},
  };
  TranslatorFixture fixture;
  // DISTINCT passes for customer_id and is refused for misc.v. That column may hold the integer 1
  // and the text '1', which are two values to SQLite but would be one and the same in a MySQL text
  // column.
  Check(fixture, kCases);
}

// Joins: ON, USING and NATURAL become ON conditions over the columns they
// merge; what MySQL cannot join alike is refused.
TEST(SelectTranslatorTest, TranslatesJoinsWithTheSameMeaning) {
  // USING (id) and NATURAL give the shared column once, taken from the left source, so the star
  // over customers and orders has one id and goes on with customer_id. A LEFT JOIN without a
  // condition gets ON 1, as MySQL demands a condition there. The comma becomes CROSS JOIN, with
  // the condition staying in WHERE. A sub-select without an alias is named zv_derived_1, because
  // MySQL wants a name for a derived table. The NATURAL LEFT JOIN case renames qty inside its
  // sub-select and still matches on id alone.
  static const Case kCases[] = {
      {"SELECT o.id, c.name FROM orders o JOIN customers c ON c.id = o.customer_id",
       "SELECT `o`.`id` AS `id`,`c`.`name` AS `name` FROM `orders` AS `o` JOIN `customers` AS `c` "
       "ON (`c`.`id` = `o`.`customer_id`)"},
      {"SELECT o.id, c.name FROM orders o INNER JOIN customers c ON c.id = o.customer_id WHERE "
       "o.qty > 1",
       "SELECT `o`.`id` AS `id`,`c`.`name` AS `name` FROM `orders` AS `o` JOIN `customers` AS `c` "
       "ON (`c`.`id` = `o`.`customer_id`) WHERE (`o`.`quantity` > 1)"},
      {"SELECT c.id, o.id AS oid FROM customers c LEFT JOIN orders o ON o.customer_id = c.id",
       "SELECT `c`.`id` AS `id`,`o`.`id` AS `oid` FROM `customers` AS `c` LEFT JOIN `orders` AS "
       "`o` ON (`o`.`customer_id` = `c`.`id`)"},
      {"SELECT c.id, o.id AS oid FROM customers c LEFT OUTER JOIN orders o",
       "SELECT `c`.`id` AS `id`,`o`.`id` AS `oid` FROM `customers` AS `c` LEFT JOIN `orders` AS "
       "`o` ON 1"},
      {"SELECT c.id, o.id AS oid FROM customers c, orders o WHERE o.customer_id = c.id",
       "SELECT `c`.`id` AS `id`,`o`.`id` AS `oid` FROM `customers` AS `c` CROSS JOIN `orders` AS "
       "`o` WHERE (`o`.`customer_id` = `c`.`id`)"},
      {"SELECT c.id, f.id AS fid FROM customers c CROSS JOIN files f",
       "SELECT `c`.`id` AS `id`,`f`.`id` AS `fid` FROM `customers` AS `c` CROSS JOIN `files` AS "
       "`f`"},
      {"SELECT id, name, qty FROM customers JOIN orders USING (id)",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `name`,`orders`.`quantity` AS `qty` "
       "FROM `customers` JOIN `orders` ON (`customers`.`id` = `orders`.`id`)"},
      {"SELECT * FROM customers JOIN orders USING (id)",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `name`,`customers`.`city` AS "
       "`city`,`customers`.`born` AS `born`,`orders`.`customer_id` AS "
       "`customer_id`,`orders`.`quantity` AS `qty`,`orders`.`price` AS `price`,`orders`.`note` AS "
       "`note`,CAST(`orders`.`total` AS DOUBLE) AS `total` FROM `customers` JOIN `orders` ON "
       "(`customers`.`id` = `orders`.`id`)"},
      {"SELECT * FROM customers NATURAL JOIN files",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `name`,`customers`.`city` AS "
       "`city`,`customers`.`born` AS `born`,`files`.`data` AS `data` FROM `customers` JOIN `files` "
       "ON (`customers`.`id` = `files`.`id`)"},
      {"SELECT * FROM customers NATURAL LEFT JOIN (SELECT id, qty AS amount FROM orders)",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `name`,`customers`.`city` AS "
       "`city`,`customers`.`born` AS `born`,`zv_derived_1`.`amount` AS `amount` FROM `customers` "
       "LEFT JOIN (SELECT `orders`.`id` AS `id`,`orders`.`quantity` AS `amount` FROM `orders`) AS "
       "`zv_derived_1` ON (`customers`.`id` = `zv_derived_1`.`id`)"},
      {"SELECT c.id FROM customers c RIGHT JOIN orders o ON o.customer_id = c.id",
       "refused: line 1, column 58: RIGHT and FULL JOIN are not translated"},
      {"SELECT c.id FROM customers c FULL JOIN orders o ON o.customer_id = c.id",
       "refused: line 1, column 57: RIGHT and FULL JOIN are not translated"},
      {"SELECT c.id FROM customers c JOIN orders o ON c.name",
       "refused: line 1, column 64: an ON condition that is no number is read by other rules"},
      {"SELECT \"nope\" FROM customers",
       "refused: line 1, column 25: no column 'nope' (SQLite reads a double-quoted name that names "
       "no column as a string)"},
      {"SELECT value FROM json_each('[1]')",
       "refused: line 1, column 36: a table-valued function is not translated"},
      {"SELECT * FROM customers, files JOIN orders USING (id)",
       "refused: line 1, column 54: the join column 'id' is in several sources"},
  };
  // The refusals of RIGHT and FULL JOIN point at the joined table and not at the join word. In the
  // RIGHT JOIN case orders is character 41 of the SELECT, and 41 + 17 gives column 58; FULL is one
  // letter shorter, hence 57. ON c.name is refused because a text used as a condition must first
  // become a number, and the engines do not read texts as numbers alike.
  TranslatorFixture fixture;
  // In customers, files JOIN orders USING (id) the left side already has two columns named id, so
  // there is no single one to merge with. The case on "nope" matters because SQLite does not
  // complain: it falls back to the string 'nope', and a misspelt column would quietly become a
  // constant.
  Check(fixture, kCases);
}

// Aliases of columns and sources, sub-selects in FROM and views read by views.
TEST(SelectTranslatorTest, KeepsAliasesAndSubSelectsInFrom) {
  // SQLite lets WHERE use an alias of the select list and MySQL does not, so double_qty > 4 is
  // written with the expression itself, ((`orders`.`quantity` * 2) > 4). For a sub-select in FROM
  // the alias stays a real column name, and the outer query reads `s`.`n`. Names in double quotes
  // or square brackets come out in backticks like the others. Reading big_orders uses the view's
  // column names, with no trace of `quantity`.
  static const Case kCases[] = {
      {"SELECT s.cid, s.n FROM (SELECT customer_id AS cid, count(*) AS n FROM orders GROUP BY "
       "customer_id) AS s WHERE s.n > 1",
       "SELECT `s`.`cid` AS `cid`,`s`.`n` AS `n` FROM (SELECT `orders`.`customer_id` AS "
       "`cid`,COUNT(*) AS `n` FROM `orders` GROUP BY `orders`.`customer_id`) AS `s` WHERE (`s`.`n` "
       "> 1)"},
      {"SELECT cid FROM (SELECT customer_id AS cid FROM orders)",
       "SELECT `zv_derived_1`.`cid` AS `cid` FROM (SELECT `orders`.`customer_id` AS `cid` FROM "
       "`orders`) AS `zv_derived_1`"},
      {"SELECT a FROM (SELECT id AS a, qty AS a FROM orders)",
       "refused: line 1, column 33: a sub-select in FROM names two columns 'a'"},
      {"SELECT id AS a123456789012345678901234567890123456789012345678901234567890abcde FROM "
       "orders",
       "refused: line 1, column 25: the name "
       "'a123456789012345678901234567890123456789012345678901234567890abcde' is longer than 64 "
       "characters; MySQL refuses it"},
      {"SELECT qty * 2 AS double_qty FROM orders WHERE double_qty > 4",
       "SELECT (`orders`.`quantity` * 2) AS `double_qty` FROM `orders` WHERE ((`orders`.`quantity` "
       "* 2) > 4)"},
      {"SELECT id, qty FROM big_orders",
       "SELECT `big_orders`.`id` AS `id`,`big_orders`.`qty` AS `qty` FROM `big_orders`"},
      {"SELECT b.id FROM big_orders b JOIN orders o ON o.id = b.id",
       "SELECT `b`.`id` AS `id` FROM `big_orders` AS `b` JOIN `orders` AS `o` ON (`o`.`id` = "
       "`b`.`id`)"},
      {"SELECT id, name AS \"the name\", city AS [town] FROM customers",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `the name`,`customers`.`city` AS "
       "`town` FROM `customers`"},
  };
  // SQLite accepts a sub-select with two columns named a, while a derived table in MySQL needs
  // distinct names. The refusal points at the inner SELECT, which is character 16 of the
  // statement: 16 + 17 gives column 33. SQLite takes the overlong alias too; it is refused because
  // the name would become a column name of the MySQL view.
  TranslatorFixture fixture;
  Check(fixture, kCases);
}

// Aggregates and grouping: only where both engines compute the same value
// from the same rows.
TEST(SelectTranslatorTest, TranslatesAggregatesOnlyWhereTheyGiveTheSameValue) {
  // avg() and total() are rebuilt from SUM, because SQLite returns a real where MySQL's AVG and
  // SUM of integers return a DECIMAL. For the values 1 and 2, CAST(SUM AS DOUBLE) / COUNT gives
  // 3.0 / 2 = 1.5. With no values SUM is NULL: avg() stays NULL, while total() must be 0.0, hence
  // COALESCE(..., 0e0). In HAVING the alias n is replaced by COUNT(*), the expression behind it.
  static const Case kCases[] = {
      {"SELECT count(*) FROM orders", "SELECT COUNT(*) AS `count(*)` FROM `orders`"},
      {"SELECT count(*) AS n, max(id) AS m FROM orders",
       "SELECT COUNT(*) AS `n`,MAX(`orders`.`id`) AS `m` FROM `orders`"},
      {"SELECT customer_id, count(DISTINCT qty) AS n, sum(qty) AS s FROM orders GROUP BY "
       "customer_id",
       "SELECT `orders`.`customer_id` AS `customer_id`,COUNT( DISTINCT `orders`.`quantity`) AS "
       "`n`,SUM(`orders`.`quantity`) AS `s` FROM `orders` GROUP BY `orders`.`customer_id`"},
      {"SELECT customer_id, avg(qty) AS a, total(qty) AS t, min(qty) AS lo FROM orders GROUP BY "
       "customer_id",
       "SELECT `orders`.`customer_id` AS `customer_id`,(CAST(SUM(`orders`.`quantity`) AS DOUBLE) / "
       "COUNT(`orders`.`quantity`)) AS `a`,COALESCE(CAST(SUM(`orders`.`quantity`) AS DOUBLE),0e0) "
       "AS `t`,MIN(`orders`.`quantity`) AS `lo` FROM `orders` GROUP BY `orders`.`customer_id`"},
      {"SELECT customer_id, count(*) AS n FROM orders GROUP BY customer_id HAVING n > 1",
       "SELECT `orders`.`customer_id` AS `customer_id`,COUNT(*) AS `n` FROM `orders` GROUP BY "
       "`orders`.`customer_id` HAVING (COUNT(*) > 1)"},
      {"SELECT customer_id, count(*) AS n FROM orders GROUP BY customer_id HAVING count(*) > 1 AND "
       "customer_id < 9",
       "SELECT `orders`.`customer_id` AS `customer_id`,COUNT(*) AS `n` FROM `orders` GROUP BY "
       "`orders`.`customer_id` HAVING ((COUNT(*) > 1) AND (`orders`.`customer_id` < 9))"},
      {"SELECT order_id, sum(amount) AS s FROM lines GROUP BY order_id",
       "SELECT `lines`.`order_id` AS `order_id`,SUM(`lines`.`amount`) AS `s` FROM `lines` GROUP BY "
       "`lines`.`order_id`"},
      {"SELECT customer_id, sum(price) AS p FROM orders GROUP BY customer_id",
       "refused: line 1, column 38: sum(): of real: the last digits of a sum of reals depend on "
       "the order of the rows, which only a grouping of one whole table by the leading columns of "
       "its primary key fixes"},
      {"SELECT customer_id, qty FROM orders GROUP BY customer_id",
       "refused: line 1, column 38: the column 'qty' is neither grouped nor aggregated: SQLite "
       "takes it from an arbitrary (or the min/max) row, MySQL from another"},
      {"SELECT count(*) FROM orders HAVING count(*) > 1",
       "refused: line 1, column 62: HAVING without GROUP BY is not translated"},
      {"SELECT count(*) FROM misc GROUP BY v",
       "refused: line 1, column 53: grouping the column 'v' (mixed values): MySQL's column holds "
       "them all as texts, so that values SQLite tells apart by storage class fall in one group; "
       "CAST the column to one type in the view"},
      {"SELECT customer_id, group_concat(note) AS notes FROM orders GROUP BY customer_id",
       "refused: line 1, column 38: group_concat(): the order of the parts is the engine's own, "
       "and MySQL cuts the text at group_concat_max_len"},
      {"SELECT sum(price) FROM orders",
       "refused: line 1, column 25: sum(): of real: the last digits of a sum of reals depend on "
       "the order of the rows, which only a grouping of one whole table by the leading columns of "
       "its primary key fixes"},
      {"SELECT avg(price) FROM orders",
       "refused: line 1, column 25: avg(): of real: the last digits of a sum of reals depend on "
       "the order of the rows, which only a grouping of one whole table by the leading columns of "
       "its primary key fixes"},
      {"SELECT count(v) FROM misc", "SELECT COUNT(`misc`.`v`) AS `count(v)` FROM `misc`"},
      {"SELECT count(DISTINCT v) FROM misc",
       "refused: line 1, column 25: count(): DISTINCT of mixed values"},
      {"SELECT max(code) FROM codes",
       "refused: line 1, column 25: max(): of integers and texts: SQLite orders integers first"},
      {"SELECT customer_id, count(*) FILTER (WHERE qty > 1) AS n FROM orders GROUP BY customer_id",
       "refused: line 1, column 38: count(): FILTER and OVER clauses are not translated"},
      {"SELECT DISTINCT qty FROM orders",
       "SELECT  DISTINCT `orders`.`quantity` AS `qty` FROM `orders`"},
      {"SELECT customer_id FROM orders GROUP BY 1",
       "refused: line 1, column 58: GROUP BY a constant or position"},
      {"SELECT customer_id, max(qty) + count(*) AS x FROM orders GROUP BY customer_id",
       "SELECT `orders`.`customer_id` AS `customer_id`,(MAX(`orders`.`quantity`) + COUNT(*)) AS "
       "`x` FROM `orders` GROUP BY `orders`.`customer_id`"},
      {"SELECT customer_id, count(*) AS n FROM orders GROUP BY customer_id HAVING note = 'x'",
       "refused: line 1, column 92: the column 'note' is neither grouped nor aggregated: SQLite "
       "takes it from an arbitrary (or the min/max) row, MySQL from another"},
  };
  // A sum of doubles depends on the order of adding: 0.1 + 0.2 + 0.3 gives 0.6000000000000001, and
  // 0.3 + 0.2 + 0.1 gives 0.6. sum(amount) by order_id is accepted since order_id leads the key
  // (order_id, line) of lines. customer_id is no part of the key of orders, so sum(price) by it is
  // refused, as are sum(price) and avg(price) over the whole table. Sums of the integer qty do not
  // have this problem and pass.
  TranslatorFixture fixture;
  // count(v) needs to know just whether a value is NULL, so mixed values do no harm;
  // count(DISTINCT v) and GROUP BY v must tell 1 from '1' and are refused. max(code) is refused
  // because SQLite puts integers before texts whatever they say. A column that is neither grouped
  // nor aggregated is caught in the select list and in HAVING alike, since nothing fixes the row
  // it would come from.
  Check(fixture, kCases);
}

// Compounds: the parts in a derived table, INTERSECT bracketed as SQLite
// reads it, ORDER BY by the result columns.
TEST(SelectTranslatorTest, TranslatesCompoundsThroughADerivedTable) {
  // SQLite works through a compound from left to right, while INTERSECT binds tighter than UNION
  // in MySQL, hence the brackets around the UNION. Take the parts {2}, {1} and {1}: from left to
  // right the result is {1}, without the brackets it would be {1,2}. The later parts take over the
  // column names of the first, so customers.id is written AS `customer_id` there. ORDER BY names
  // turn into positions: ORDER BY 2 DESC, id becomes 2 DESC,1.
  static const Case kCases[] = {
      {"SELECT customer_id FROM orders UNION SELECT id FROM customers WHERE city IS NULL",
       "SELECT `zv_compound`.`customer_id` AS `customer_id` FROM (SELECT `orders`.`customer_id` AS "
       "`customer_id` FROM `orders` UNION SELECT `customers`.`id` AS `customer_id` FROM "
       "`customers` WHERE (`customers`.`city` IS NULL)) AS `zv_compound`"},
      {"SELECT id, 'c' AS kind FROM customers UNION ALL SELECT id + 100, 'o' FROM orders",
       "SELECT `zv_compound`.`id` AS `id`,`zv_compound`.`kind` AS `kind` FROM (SELECT "
       "`customers`.`id` AS `id`,CONVERT('c' USING utf8mb4) COLLATE utf8mb4_nopad_bin AS `kind` "
       "FROM `customers` UNION ALL SELECT (`orders`.`id` + 100) AS `id`,CONVERT('o' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin AS `kind` FROM `orders`) AS `zv_compound`"},
      {"SELECT id FROM customers WHERE id = 2 UNION SELECT customer_id FROM orders INTERSECT "
       "SELECT id FROM customers WHERE city IS NOT NULL",
       "SELECT `zv_compound`.`id` AS `id` FROM ((SELECT `customers`.`id` AS `id` FROM `customers` "
       "WHERE (`customers`.`id` = 2) UNION SELECT `orders`.`customer_id` AS `id` FROM `orders`) "
       "INTERSECT SELECT `customers`.`id` AS `id` FROM `customers` WHERE (`customers`.`city` IS "
       "NOT NULL)) AS `zv_compound`"},
      {"SELECT id FROM customers EXCEPT SELECT customer_id FROM orders",
       "SELECT `zv_compound`.`id` AS `id` FROM (SELECT `customers`.`id` AS `id` FROM `customers` "
       "EXCEPT SELECT `orders`.`customer_id` AS `id` FROM `orders`) AS `zv_compound`"},
      {"SELECT id, name FROM customers UNION SELECT id, note FROM orders ORDER BY 2 DESC, id",
       "SELECT `zv_compound`.`id` AS `id`,`zv_compound`.`name` AS `name` FROM (SELECT "
       "`customers`.`id` AS `id`,`customers`.`name` AS `name` FROM `customers` UNION SELECT "
       "`orders`.`id` AS `id`,`orders`.`note` AS `name` FROM `orders`) AS `zv_compound` ORDER BY 2 "
       "DESC,1"},
      {"SELECT id FROM customers UNION SELECT id FROM orders LIMIT 2",
       "refused: line 1, column 18: LIMIT on a compound select may keep other rows"},
      {"SELECT id FROM customers UNION SELECT name FROM customers",
       "refused: line 1, column 49: the parts give the column 'id' values of several types"},
      {"SELECT id FROM customers UNION ALL SELECT name FROM customers",
       "SELECT `zv_compound`.`id` AS `id` FROM (SELECT `customers`.`id` AS `id` FROM `customers` "
       "UNION ALL SELECT `customers`.`name` AS `id` FROM `customers`) AS `zv_compound`"},
      {"SELECT id, v FROM misc UNION SELECT id, qty FROM orders",
       "refused: line 1, column 47: the parts give the column 'v' values of several types"},
      {"SELECT id, price FROM orders UNION SELECT id, qty FROM orders",
       "refused: line 1, column 53: integers beside reals in one value: MySQL makes doubles of "
       "them all, which lose integers beyond 2^53; CAST the integers AS REAL, or the reals AS "
       "INTEGER"},
      // A call that is always NULL is written NULL: MySQL's ABS(NULL) is a
      // DOUBLE, which would make the column's integers doubles.
      {"SELECT id, qty FROM orders UNION ALL SELECT id, abs(NULL) FROM orders",
       "SELECT `zv_compound`.`id` AS `id`,`zv_compound`.`qty` AS `qty` FROM (SELECT `orders`.`id` "
       "AS `id`,`orders`.`quantity` AS `qty` FROM `orders` UNION ALL SELECT `orders`.`id` AS "
       "`id`,NULL AS `qty` FROM `orders`) AS `zv_compound`"},
      {"SELECT max(NULL) AS m FROM orders", "SELECT MAX(NULL) AS `m` FROM `orders`"},
      {"SELECT id, b FROM blobs UNION ALL SELECT id, name FROM customers",
       "refused: line 1, column 52: the parts give the column 'b' the mixed values of a binary "
       "column and texts, which MySQL would make one text column of, changing the blobs"},
      {"SELECT id, b FROM blobs UNION ALL SELECT id, qty FROM orders",
       "SELECT `zv_compound`.`id` AS `id`,`zv_compound`.`b` AS `b` FROM (SELECT `blobs`.`id` AS "
       "`id`,`blobs`.`b` AS `b` FROM `blobs` UNION ALL SELECT `orders`.`id` AS "
       "`id`,`orders`.`quantity` AS `b` FROM `orders`) AS `zv_compound`"},
      {"SELECT id, price FROM orders UNION ALL SELECT id, 7 FROM orders",
       "SELECT `zv_compound`.`id` AS `id`,`zv_compound`.`price` AS `price` FROM (SELECT "
       "`orders`.`id` AS `id`,`orders`.`price` AS `price` FROM `orders` UNION ALL SELECT "
       "`orders`.`id` AS `id`,7 AS `price` FROM `orders`) AS `zv_compound`"},
      {"SELECT id FROM customers WHERE id IN (SELECT customer_id FROM orders UNION SELECT id FROM "
       "files)",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (`customers`.`id` IN (SELECT "
       "`orders`.`customer_id` FROM `orders` UNION SELECT `files`.`id` FROM `files`))"},
      {"SELECT id FROM (SELECT id FROM customers UNION SELECT id FROM orders ORDER BY 1)",
       "refused: line 1, column 34: ORDER BY or LIMIT on a compound sub-select is not translated"},
  };
  // UNION has to compare the rows of its parts, so an id beside a name is refused; UNION ALL
  // merely lists them and accepts the same pair. Integers beside reals are refused for a column
  // such as qty: 9007199254740993, which is 2^53 + 1, would come back from a double as
  // 9007199254740992. The literal 7 beside price is exact as a double and passes.
  TranslatorFixture fixture;
  // In an IN list the compound stands by itself, without the derived table and without column
  // aliases. max(NULL) keeps its MAX, since with one argument it is the aggregate that makes one
  // row out of the whole table; a bare NULL would give a row per order. LIMIT on a compound is
  // reported at column 18, the start of the SELECT.
  Check(fixture, kCases);
}

// ORDER BY and LIMIT: an order both engines share, and a limit only over an
// order that leaves no ties.
TEST(SelectTranslatorTest, OrdersAndLimitsOnlyWhereTheRowsAreTheSame) {
  // Both engines put NULLs first in ascending order and last in descending order. NULLS FIRST on
  // an ascending key and NULLS LAST on a descending one therefore say nothing new and are dropped,
  // while the opposite pairs are refused. An alias or a position is written as a position, so
  // ORDER BY q DESC becomes ORDER BY 2 DESC. A limit is written with its offset in front: LIMIT 2
  // OFFSET 1 becomes LIMIT 1,2.
  static const Case kCases[] = {
      {"SELECT id, qty FROM orders ORDER BY id DESC LIMIT 2 OFFSET 1",
       "SELECT `orders`.`id` AS `id`,`orders`.`quantity` AS `qty` FROM `orders` ORDER BY "
       "`orders`.`id` DESC LIMIT 1,2"},
      {"SELECT id, qty FROM orders ORDER BY id LIMIT 1, 3",
       "SELECT `orders`.`id` AS `id`,`orders`.`quantity` AS `qty` FROM `orders` ORDER BY "
       "`orders`.`id` LIMIT 1,3"},
      {"SELECT id, qty FROM orders ORDER BY qty, id",
       "SELECT `orders`.`id` AS `id`,`orders`.`quantity` AS `qty` FROM `orders` ORDER BY "
       "`orders`.`quantity`,`orders`.`id`"},
      {"SELECT id, qty AS q FROM orders ORDER BY q DESC",
       "SELECT `orders`.`id` AS `id`,`orders`.`quantity` AS `q` FROM `orders` ORDER BY 2 DESC"},
      {"SELECT id, qty FROM orders ORDER BY 2",
       "SELECT `orders`.`id` AS `id`,`orders`.`quantity` AS `qty` FROM `orders` ORDER BY 2"},
      {"SELECT id FROM orders ORDER BY price NULLS FIRST",
       "SELECT `orders`.`id` AS `id` FROM `orders` ORDER BY `orders`.`price`"},
      {"SELECT id FROM orders ORDER BY price NULLS LAST",
       "refused: line 1, column 49: NULLS FIRST or LAST against MySQL's order of NULLs"},
      {"SELECT id FROM orders ORDER BY price DESC NULLS LAST",
       "SELECT `orders`.`id` AS `id` FROM `orders` ORDER BY `orders`.`price` DESC"},
      {"SELECT id FROM misc ORDER BY v",
       "refused: line 1, column 47: ordering mixed values: SQLite orders by storage class first"},
      {"SELECT id FROM codes ORDER BY code",
       "refused: line 1, column 48: ordering mixed values: SQLite orders by storage class first"},
      {"SELECT * , id AS k FROM orders ORDER BY k",
       "refused: line 1, column 58: ORDER BY a name after a * in the select list"},
      {"SELECT id FROM orders ORDER BY customer_id LIMIT 1",
       "refused: line 1, column 67: LIMIT over an order that may tie: the engines may keep other "
       "rows"},
      {"SELECT id FROM orders LIMIT 1",
       "refused: line 1, column 46: LIMIT over an order that may tie: the engines may keep other "
       "rows"},
      {"SELECT id FROM orders ORDER BY id LIMIT -1 OFFSET 2",
       "refused: line 1, column 68: OFFSET without LIMIT is not translated"},
      {"SELECT id FROM orders ORDER BY id LIMIT 1 + 1",
       "refused: line 1, column 60: LIMIT and OFFSET must be integer literals of 32 bits"},
      {"SELECT id FROM orders ORDER BY id LIMIT 5000000000",
       "refused: line 1, column 58: LIMIT and OFFSET must be integer literals of 32 bits"},
      {"SELECT id FROM orders ORDER BY id LIMIT -1",
       "SELECT `orders`.`id` AS `id` FROM `orders` ORDER BY `orders`.`id`"},
      {"SELECT DISTINCT id FROM orders ORDER BY id LIMIT 2",
       "refused: line 1, column 67: LIMIT over an order that may tie: the engines may keep other "
       "rows"},
      {"SELECT order_id, line FROM lines ORDER BY order_id, line LIMIT 2",
       "SELECT `lines`.`order_id` AS `order_id`,`lines`.`line` AS `line` FROM `lines` ORDER BY "
       "`lines`.`order_id`,`lines`.`line` LIMIT 0,2"},
      {"SELECT order_id, line FROM lines ORDER BY order_id LIMIT 2",
       "refused: line 1, column 75: LIMIT over an order that may tie: the engines may keep other "
       "rows"},
      {"SELECT id FROM big_orders ORDER BY id LIMIT 2",
       "refused: line 1, column 62: LIMIT over an order that may tie: the engines may keep other "
       "rows"},
      {"SELECT customer_id, count(*) AS n FROM orders GROUP BY customer_id ORDER BY n DESC",
       "SELECT `orders`.`customer_id` AS `customer_id`,COUNT(*) AS `n` FROM `orders` GROUP BY "
       "`orders`.`customer_id` ORDER BY 2 DESC"},
      {"SELECT id, name FROM customers ORDER BY name",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `name` FROM `customers` ORDER BY "
       "`customers`.`name`"},
      {"SELECT id, qty FROM orders ORDER BY qty DESC NULLS FIRST",
       "refused: line 1, column 54: NULLS FIRST or LAST against MySQL's order of NULLs"},
  };
  // A limit is safe to translate only if no two rows can tie at the cut, which here means an order
  // over the whole primary key of the table. id is enough for orders; lines needs both order_id
  // and line. With ORDER BY customer_id LIMIT 1, two orders of the same customer tie and each
  // engine may keep a different one. DISTINCT and the view big_orders are refused even when
  // ordered by id.
  TranslatorFixture fixture;
  // A negative limit means no limit to SQLite, so LIMIT -1 disappears. Together with OFFSET 2 it
  // cannot, because MySQL has no OFFSET without a LIMIT. The bounds must be plain literals: 1 + 1
  // is refused although its value is clear, and 5000000000 lies above 4294967295, the largest
  // number of 32 bits.
  Check(fixture, kCases);
}

// CASE: nested IF()s of one type.
TEST(SelectTranslatorTest, TranslatesCaseAsNestedIfs) {
  // Each WHEN becomes an IF whose last argument is the rest of the CASE. For qty = 3 the test
  // against 5 fails, the inner one against 2 holds, and the result is 'mid'. Without an ELSE the
  // innermost argument is NULL. CASE customer_id WHEN 1 turns into the comparison customer_id = 1.
  // Text literals carry their character set and collation, so the result does not hang on the
  // settings of the connection.
  static const Case kCases[] = {
      {"SELECT id, CASE WHEN qty >= 5 THEN 'big' WHEN qty >= 2 THEN 'mid' ELSE 'small' END AS size "
       "FROM orders",
       "SELECT `orders`.`id` AS `id`,IF((`orders`.`quantity` >= 5),CONVERT('big' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin,IF((`orders`.`quantity` >= 2),CONVERT('mid' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin,CONVERT('small' USING utf8mb4) COLLATE utf8mb4_nopad_bin)) AS "
       "`size` FROM `orders`"},
      {"SELECT id, CASE customer_id WHEN 1 THEN 'first' END AS who FROM orders",
       "SELECT `orders`.`id` AS `id`,IF((`orders`.`customer_id` = 1),CONVERT('first' USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin,NULL) AS `who` FROM `orders`"},
      // MySQL makes doubles of integers beside reals: exact for small
      // literals only, and so are its comparisons of the two.
      {"SELECT id, qty = 9223372036854775808.0 AS a FROM orders",
       "SELECT `orders`.`id` AS `id`,((NOT((`orders`.`quantity` IS NULL OR 9.223372036854776e+18 "
       "IS NULL)) AND ((NOT((9.223372036854776e+18 >= 9.223372036854775808e18)) AND "
       "(FLOOR(LEAST(GREATEST(9.223372036854776e+18,-9.223372036854775808e18),9."
       "223372036854774784e18)) = 9.223372036854776e+18)) AND (`orders`.`quantity` = "
       "CAST(FLOOR(LEAST(GREATEST(9.223372036854776e+18,-9.223372036854775808e18),9."
       "223372036854774784e18)) AS SIGNED)))) OR ((`orders`.`quantity` IS NULL OR "
       "9.223372036854776e+18 IS NULL) AND NULL)) AS `a` FROM `orders`"},
      {"SELECT id, qty < price AS a FROM orders",
       "SELECT `orders`.`id` AS `id`,((NOT((`orders`.`quantity` IS NULL OR `orders`.`price` IS "
       "NULL)) AND ((`orders`.`price` >= 9.223372036854775808e18) OR (NOT((`orders`.`price` < "
       "-9.223372036854775808e18)) AND (`orders`.`quantity` < "
       "CAST(CEIL(LEAST(GREATEST(`orders`.`price`,-9.223372036854775808e18),9."
       "223372036854774784e18)) AS SIGNED))))) OR ((`orders`.`quantity` IS NULL OR "
       "`orders`.`price` IS NULL) AND NULL)) AS `a` FROM `orders`"},
      {"SELECT id, qty < 2.5 AS a, price >= -7 AS b, qty BETWEEN -0.5 AND 1e15 AS c,"
       " CAST(qty AS REAL) = price AS d FROM orders",
       "SELECT `orders`.`id` AS `id`,(`orders`.`quantity` < 2.5e+00) AS `a`,(`orders`.`price` >= "
       "-7) AS `b`,((`orders`.`quantity` >= -(5e-01)) AND (`orders`.`quantity` <= 1e+15)) AS "
       "`c`,(CAST(`orders`.`quantity` AS DOUBLE) = `orders`.`price`) AS `d` FROM `orders`"},
      {"SELECT id, CASE WHEN qty > 1 THEN qty ELSE price END AS n FROM orders",
       "refused: line 1, column 29: integers beside reals in one value: MySQL makes doubles of "
       "them all, which lose integers beyond 2^53; CAST the integers AS REAL, or the reals AS "
       "INTEGER"},
      {"SELECT id, CASE WHEN qty > 1 THEN 0 ELSE price END AS n FROM orders",
       "SELECT `orders`.`id` AS `id`,IF((`orders`.`quantity` > 1),0,`orders`.`price`) AS `n` FROM "
       "`orders`"},
      {"SELECT id, CASE WHEN qty > 1 THEN 9007199254740993 ELSE price END AS n FROM orders",
       "refused: line 1, column 29: integers beside reals in one value: MySQL makes doubles of "
       "them all, which lose integers beyond 2^53; CAST the integers AS REAL, or the reals AS "
       "INTEGER"},
      {"SELECT id, coalesce(price, 0) AS a, max(price, -1, 2.5) AS b FROM orders",
       "SELECT `orders`.`id` AS `id`,COALESCE(`orders`.`price`,0) AS "
       "`a`,GREATEST(`orders`.`price`,-1,2.5e+00) AS `b` FROM `orders`"},
      {"SELECT id, coalesce(price, qty) AS a FROM orders",
       "refused: line 1, column 29: integers beside reals in one value: MySQL makes doubles of "
       "them all, which lose integers beyond 2^53; CAST the integers AS REAL, or the reals AS "
       "INTEGER"},
      {"SELECT id, iif(qty, 1.5, qty) AS a FROM orders",
       "refused: line 1, column 29: integers beside reals in one value: MySQL makes doubles of "
       "them all, which lose integers beyond 2^53; CAST the integers AS REAL, or the reals AS "
       "INTEGER"},
      {"SELECT id, CASE WHEN qty > 1 THEN qty ELSE note END AS n FROM orders",
       "SELECT `orders`.`id` AS `id`,IF((`orders`.`quantity` > "
       "1),`orders`.`quantity`,`orders`.`note`) AS `n` FROM `orders`"},
      {"SELECT id, CASE WHEN note THEN 1 END AS n FROM orders",
       "refused: line 1, column 39: a condition of text is read as true or false by other rules in "
       "MySQL"},
      {"SELECT id, CASE born WHEN '2000-01-01' THEN 1 ELSE 0 END AS y2k FROM customers",
       "SELECT `customers`.`id` AS `id`,IF((`customers`.`born` = CONVERT('2000-01-01' USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin),1,0) AS `y2k` FROM `customers`"},
  };
  // qty < price is spelled out because MySQL would compare the two as doubles. The real is rounded
  // up and cast, and integers are compared: for price 2.5, CEIL gives 3, so 2 qualifies and 3 does
  // not. Reals of 2^63 and above, or below -2^63, are decided before that. The clamp ends at
  // 9.223372036854774784e18, the largest double below 2^63, so the cast cannot overflow. The
  // closing "IS NULL ... AND NULL" gives NULL when either side is NULL and 0 otherwise.
  TranslatorFixture fixture;
  // Small literals skip the long form: rounding a huge qty to a double cannot carry it across 2.5,
  // so qty < 2.5 is written as it stands. The same line is drawn for mixed results. 0 or -1 beside
  // price is accepted, while 9007199254740993 is refused because a double cannot hold it, and so
  // is the column qty, which may contain such a number. Integers beside texts, as with qty and
  // note, are let through here.
  Check(fixture, kCases);
}

// CAST: by the affinity of the type name, where the conversion is the same.
TEST(SelectTranslatorTest, CastsByTheAffinityOfTheTypeName) {
  // SQLite cuts a real off towards zero and stops at the ends of the 64-bit range. TRUNCATE does
  // the first: -2.7 becomes -2, where a plain CAST AS SIGNED would round to -3. The two outer IFs
  // do the second, so 1e19 gives 9223372036854775807. The smallest integer is written as
  // -9223372036854775807 - 1, because the digits 9223372036854775808 alone do not fit a signed
  // 64-bit number.
  static const Case kCases[] = {
      {"SELECT id, CAST(price AS INTEGER) AS whole, CAST(qty AS TEXT) AS t, CAST(qty AS REAL) AS r "
       "FROM orders",
       "SELECT `orders`.`id` AS `id`,IF((`orders`.`price` >= "
       "9.223372036854775808e18),9223372036854775807,IF((`orders`.`price` < "
       "-9.223372036854775808e18),(-9223372036854775807 - "
       "1),CAST(TRUNCATE(LEAST(GREATEST(`orders`.`price`,-9.223372036854775808e18),9."
       "223372036854774784e18),0) AS SIGNED))) AS `whole`,CAST(`orders`.`quantity` AS CHAR "
       "CHARACTER SET utf8mb4) COLLATE utf8mb4_nopad_bin AS `t`,CAST(`orders`.`quantity` AS "
       "DOUBLE) AS `r` FROM `orders`"},
      {"SELECT id, CAST(born AS TEXT) AS b FROM customers",
       "SELECT `customers`.`id` AS `id`,CAST(`customers`.`born` AS CHAR CHARACTER SET utf8mb4) "
       "COLLATE utf8mb4_nopad_bin AS `b` FROM `customers`"},
      {"SELECT id, CAST(note AS INTEGER) AS n FROM orders",
       "refused: line 1, column 29: CAST of text AS INTEGER converts by other rules in MySQL"},
      {"SELECT id, CAST(data AS TEXT) AS t FROM files",
       "refused: line 1, column 29: CAST of blob AS TEXT converts by other rules in MySQL"},
      {"SELECT id, CAST(qty AS NUMERIC) AS n FROM orders",
       "SELECT `orders`.`id` AS `id`,`orders`.`quantity` AS `n` FROM `orders`"},
      {"SELECT id, CAST(price AS VARCHAR(10)) AS n FROM orders",
       "refused: line 1, column 29: CAST of real AS VARCHAR(10) converts by other rules in MySQL"},
  };
  // The type name counts by its affinity: VARCHAR(10) contains CHAR and so means text, and SQLite
  // does not cut at 10 characters. A real is refused as text because the engines need not print
  // the same digits, whereas integers and dates have one spelling and pass. An integer cast AS
  // NUMERIC stays what it is, so the CAST is left out.
  TranslatorFixture fixture;
  Check(fixture, kCases);
}

// SQLite's date and time functions: DATE_FORMAT over temporal columns, with
// the conversions both write alike; the clock, modifiers and texts are refused.
TEST(SelectTranslatorTest, TranslatesDateFunctionsOverTemporalColumns) {
  // The format letters are not the same in both engines. %M is the minute to strftime() but the
  // name of the month to DATE_FORMAT, so '%H:%M' becomes '%H:%i'; %Y, %m, %j and %% stay. A TIME
  // column goes through TIME_FORMAT instead. The result is wrapped in CONVERT and COLLATE once
  // more, so that it compares like other translated texts. The case on DATETIME(at) shows that
  // function names are matched without regard to case.
  static const Case kCases[] = {
      {"SELECT id, date(born) AS d, strftime('%Y/%m', born) AS ym FROM customers",
       "SELECT `customers`.`id` AS "
       "`id`,CONVERT(DATE_FORMAT(`customers`.`born`,CONVERT('%Y-%m-%d' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin AS "
       "`d`,CONVERT(DATE_FORMAT(`customers`.`born`,CONVERT('%Y/%m' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin AS `ym` FROM `customers`"},
      {"SELECT id, time(at) AS t, datetime(at) AS dt, date(at) AS d FROM events",
       "SELECT `events`.`id` AS `id`,CONVERT(DATE_FORMAT(`events`.`at`,CONVERT('%H:%i:%s' USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin AS "
       "`t`,CONVERT(DATE_FORMAT(`events`.`at`,CONVERT('%Y-%m-%d %H:%i:%s' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin AS "
       "`dt`,CONVERT(DATE_FORMAT(`events`.`at`,CONVERT('%Y-%m-%d' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin AS `d` FROM `events`"},
      {"SELECT id, time(start) AS t, strftime('%H:%M', start) AS hm FROM events",
       "SELECT `events`.`id` AS `id`,CONVERT(TIME_FORMAT(`events`.`start`,CONVERT('%H:%i:%s' "
       "USING utf8mb4) COLLATE utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin AS "
       "`t`,CONVERT(TIME_FORMAT(`events`.`start`,CONVERT('%H:%i' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin AS `hm` FROM `events`"},
      {"SELECT id, strftime('%j %%', at) AS j FROM events",
       "SELECT `events`.`id` AS `id`,CONVERT(DATE_FORMAT(`events`.`at`,CONVERT('%j %%' USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin AS `j` "
       "FROM `events`"},
      {"SELECT id, date('now') AS today FROM customers",
       "refused: line 1, column 29: date(): of a literal is not translated (SQLite reads 'now' and "
       "number forms)"},
      {"SELECT id, date(born, '+1 day') AS d FROM customers",
       "refused: line 1, column 29: date(): modifiers are not translated"},
      {"SELECT id, strftime('%w', born) AS w FROM customers",
       "refused: line 1, column 29: strftime(): the conversion %w is not translated"},
      {"SELECT id, time(born) AS t FROM customers",
       "refused: line 1, column 29: time(): of a date is not translated"},
      {"SELECT id, date(start) AS d FROM events",
       "refused: line 1, column 29: date(): of a time of day is not translated"},
      {"SELECT id, strftime('%Y', start) AS y FROM events",
       "refused: line 1, column 29: strftime(): a date part of a time of day is not translated"},
      {"SELECT o.id, strftime(note, born) AS y FROM orders o, customers",
       "refused: line 1, column 31: strftime(): the format must be a text literal"},
      {"SELECT id, date(name) AS d FROM customers",
       "refused: line 1, column 29: date(): of text: SQLite reads and normalises date texts by "
       "rules MySQL does not share"},
      {"SELECT id, unixepoch(at) AS e FROM events",
       "refused: line 1, column 29: unixepoch(): has no MySQL function that gives the same result"},
      {"SELECT id, julianday(at) AS j FROM events",
       "refused: line 1, column 29: julianday(): has no MySQL function that gives the same result"},
      {"SELECT id, DATETIME(at) AS dt FROM events",
       "SELECT `events`.`id` AS `id`,CONVERT(DATE_FORMAT(`events`.`at`,CONVERT('%Y-%m-%d "
       "%H:%i:%s' USING utf8mb4) COLLATE utf8mb4_nopad_bin) USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin AS `dt` FROM `events`"},
      {"SELECT id, CURRENT_TIMESTAMP AS now FROM events",
       "refused: line 1, column 29: CURRENT_TIME, CURRENT_DATE and CURRENT_TIMESTAMP depend on "
       "when the view is read and on the session's time zone"},
      {"SELECT id FROM customers WHERE born < '1990-01-01'",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (`customers`.`born` < "
       "CONVERT('1990-01-01' USING utf8mb4) COLLATE utf8mb4_nopad_bin)"},
      {"SELECT id FROM customers WHERE born < '1990-1-1'",
       "refused: line 1, column 54: comparing date with text follows other conversion rules in "
       "MySQL"},
      {"SELECT id FROM events WHERE at BETWEEN '2024-01-01 00:00:00' AND '2024-12-31 23:59:59'",
       "SELECT `events`.`id` AS `id` FROM `events` WHERE ((`events`.`at` >= CONVERT('2024-01-01 "
       "00:00:00' USING utf8mb4) COLLATE utf8mb4_nopad_bin) AND (`events`.`at` <= "
       "CONVERT('2024-12-31 23:59:59' USING utf8mb4) COLLATE utf8mb4_nopad_bin))"},
      {"SELECT id FROM events WHERE start IN ('10:00:00', '11:00:00')",
       "SELECT `events`.`id` AS `id` FROM `events` WHERE ((`events`.`start` = CONVERT('10:00:00' "
       "USING utf8mb4) COLLATE utf8mb4_nopad_bin) OR (`events`.`start` = CONVERT('11:00:00' USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin))"},
  };
  // A date column compares with a text literal only in the full form. SQLite compares the texts,
  // so the date 1990-01-05 is below '1990-1-1', because '0' sorts before '1'; MySQL would read the
  // literal as the first of January and say the opposite. With '1990-01-01' both agree. BETWEEN
  // becomes two comparisons joined by AND, and the IN list over start becomes equalities joined by
  // OR.
  TranslatorFixture fixture;
  // Among the refusals, date('now') and CURRENT_TIMESTAMP depend on the moment of reading.
  // date(start) and strftime('%Y', start) ask a time of day for its date, for which SQLite
  // supplies 2000-01-01. A format taken from a column is refused because its letters must be known
  // while translating to be replaced.
  Check(fixture, kCases);
}

// Collations: BINARY is how the translated texts compare already; NOCASE and
// RTRIM have no MySQL collation that compares alike.
TEST(SelectTranslatorTest, KeepsOnlyTheBinaryCollation) {
  // COLLATE BINARY adds nothing to the comparison of city and is left out of the text. NOCASE
  // treats 'Rome' and 'rome' as equal, but for the 26 ASCII letters alone, and RTRIM ignores
  // trailing spaces. A refusal points at the word COLLATE: after city = 'rome' it is character 46
  // of the SELECT, and 46 + 17 gives column 63.
  static const Case kCases[] = {
      {"SELECT id FROM customers WHERE city COLLATE BINARY = 'Rome'",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (`customers`.`city` = "
       "CONVERT('Rome' USING utf8mb4) COLLATE utf8mb4_nopad_bin)"},
      {"SELECT id FROM customers WHERE city = 'rome' COLLATE NOCASE",
       "refused: line 1, column 63: COLLATE NOCASE has no MySQL collation that compares alike"},
      {"SELECT id FROM customers WHERE city COLLATE RTRIM = 'Rome'",
       "refused: line 1, column 54: COLLATE RTRIM has no MySQL collation that compares alike"},
      {"SELECT id FROM customers ORDER BY city COLLATE NOCASE",
       "refused: line 1, column 57: COLLATE NOCASE has no MySQL collation that compares alike"},
  };
  TranslatorFixture fixture;
  // These cases are about a COLLATE written in the view. A column that is declared NOCASE, such as
  // labels.label, takes another path and is compared through LOWER() on both sides.
  Check(fixture, kCases);
}

// Expressions over the columns' types: operators, functions and conditions.
TEST(SelectTranslatorTest, TranslatesExpressionsByTheirTypes) {
  // Between integers SQLite's / drops the fraction, 7 / 2 being 3, where MySQL's gives 3.5; hence
  // DIV for qty / 2 and a plain / for price / 2. A divisor that might be zero is wrapped in
  // NULLIF(..., 0), which gives the NULL that SQLite returns, while a literal like 2 needs no
  // wrapping. The operator || becomes CONCAT, since MySQL reads || as OR by default. length()
  // counts characters of a text and bytes of a blob, so it becomes CHAR_LENGTH for name and LENGTH
  // for data.
  static const Case kCases[] = {
      {"SELECT id, name || ' (' || city || ')' AS label FROM customers",
       "SELECT `customers`.`id` AS `id`,CONCAT(CONCAT(CONCAT(`customers`.`name`,CONVERT(' (' USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin),`customers`.`city`),CONVERT(')' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) AS `label` FROM `customers`"},
      // A NULL replacement gives NULL, whether anything matches or not.
      {"SELECT id, replace(name, 'a', city) AS a, replace(name, city, 'b') AS b FROM customers",
       "SELECT `customers`.`id` AS `id`,IF(`customers`.`city` IS "
       "NULL,NULL,REPLACE(`customers`.`name`,CONVERT('a' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin,`customers`.`city`)) AS "
       "`a`,REPLACE(`customers`.`name`,`customers`.`city`,CONVERT('b' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) AS `b` FROM `customers`"},
      {"SELECT id, nullif(qty, 9223372036854775808.0) AS a FROM orders",
       "refused: line 1, column 29: comparing integers with reals: MySQL compares them as doubles, "
       "which hold integers exactly only to 2^53; CAST the integers AS REAL, or compare with a "
       "literal"},
      {"SELECT id, nullif(qty, 2.5) AS a FROM orders",
       "SELECT `orders`.`id` AS `id`,NULLIF(`orders`.`quantity`,2.5e+00) AS `a` FROM `orders`"},
      // A divisor that may be zero is NULL instead: MySQL would warn, or in a
      // trigger's strict mode fail.
      {"SELECT id, 7 / qty AS a, qty % customer_id AS b, price / -0.0 AS c, qty / 0 AS d,"
       " price / (2 - 2) AS e FROM orders",
       "SELECT `orders`.`id` AS `id`,((7 DIV NULLIF(`orders`.`quantity`,0)) + 0) AS "
       "`a`,(`orders`.`quantity` % NULLIF(`orders`.`customer_id`,0)) AS `b`,(`orders`.`price` / "
       "NULLIF(-(0e+00),0)) AS `c`,((`orders`.`quantity` DIV NULLIF(0,0)) + 0) AS "
       "`d`,(`orders`.`price` / NULLIF((2 - 2),0)) AS `e` FROM `orders`"},
      {"SELECT id, qty / 2 AS half, qty % 3 AS rest, price / 2 AS hp, -qty + 1 AS neg FROM orders",
       "SELECT `orders`.`id` AS `id`,((`orders`.`quantity` DIV 2) + 0) AS "
       "`half`,(`orders`.`quantity` % 3) AS `rest`,(`orders`.`price` / 2) AS "
       "`hp`,(-(`orders`.`quantity`) + 1) AS `neg` FROM `orders`"},
      {"SELECT id, length(name) AS len, substr(name, 2, 3) AS part, instr(name, 'a') AS pos FROM "
       "customers",
       "SELECT `customers`.`id` AS `id`,CHAR_LENGTH(`customers`.`name`) AS "
       "`len`,SUBSTRING(`customers`.`name`,2,3) AS `part`,INSTR(`customers`.`name`,CONVERT('a' "
       "USING utf8mb4) COLLATE utf8mb4_nopad_bin) AS `pos` FROM `customers`"},
      {"SELECT id, upper(city) AS u, lower(city) AS l FROM customers",
       "SELECT `customers`.`id` AS `id`,UPPER(`customers`.`city`) AS `u`,LOWER(`customers`.`city`) "
       "AS `l` FROM `customers`"},
      {"SELECT id, upper(name) AS u FROM customers",
       "refused: line 1, column 29: upper(): SQLite folds ASCII letters only, MySQL every letter; "
       "the text may hold others"},
      {"SELECT id FROM customers WHERE city LIKE 'r%'",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (LOWER(`customers`.`city`) LIKE "
       "CONVERT('r%' USING utf8mb4) COLLATE utf8mb4_nopad_bin ESCAPE CONVERT('!' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin)"},
      {"SELECT id FROM customers WHERE name LIKE 'a%'",
       "refused: line 1, column 54: LIKE folds the case of ASCII letters only in SQLite, of every "
       "letter in MySQL: only texts that are all ASCII compare alike"},
      {"SELECT id, hex(data) AS h, length(data) AS n FROM files",
       "SELECT `files`.`id` AS `id`,COALESCE(HEX(`files`.`data`),'') AS `h`,LENGTH(`files`.`data`) "
       "AS `n` FROM `files`"},
      {"SELECT id FROM orders WHERE qty BETWEEN 2 AND 5 AND id NOT IN (1, 2) OR price IS NULL",
       "SELECT `orders`.`id` AS `id` FROM `orders` WHERE ((((`orders`.`quantity` >= 2) AND "
       "(`orders`.`quantity` <= 5)) AND NOT(((`orders`.`id` = 1) OR (`orders`.`id` = 2)))) OR "
       "(`orders`.`price` IS NULL))"},
      {"SELECT id FROM misc WHERE v = 1",
       "refused: line 1, column 46: comparing the column 'v' (mixed values) with integer: SQLite "
       "compares by storage class first, MySQL converts them to one type; CAST the column to one "
       "type in the view, or make its values one kind"},
      {"SELECT id, total * 2 AS t FROM orders",
       "SELECT `orders`.`id` AS `id`,(CAST(`orders`.`total` AS DOUBLE) * 2) AS `t` FROM `orders`"},
      {"SELECT id, coalesce(note, 'none') AS note, ifnull(price, 0.5) AS p, nullif(qty, 1) AS q "
       "FROM orders",
       "SELECT `orders`.`id` AS `id`,COALESCE(`orders`.`note`,CONVERT('none' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin) AS `note`,COALESCE(`orders`.`price`,5e-01) AS "
       "`p`,NULLIF(`orders`.`quantity`,1) AS `q` FROM `orders`"},
      {"SELECT id, iif(qty > 1, 'many', 'one') AS n FROM orders",
       "SELECT `orders`.`id` AS `id`,IF((`orders`.`quantity` > 1),CONVERT('many' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin,CONVERT('one' USING utf8mb4) COLLATE utf8mb4_nopad_bin) AS `n` "
       "FROM `orders`"},
      {"SELECT id, iif(note, 1, 0) AS n FROM orders",
       "refused: line 1, column 29: iif(): a condition that is not a number is read by other "
       "rules"},
      {"SELECT id FROM orders WHERE note",
       "refused: line 1, column 46: a WHERE condition that is no number is read by other rules"},
      {"SELECT id FROM orders WHERE qty",
       "SELECT `orders`.`id` AS `id` FROM `orders` WHERE `orders`.`quantity`"},
      {"SELECT r.id FROM codes r JOIN codes c ON c.code = r.code",
       "SELECT `r`.`id` AS `id` FROM `codes` AS `r` JOIN `codes` AS `c` ON (`c`.`code` = "
       "`r`.`code`)"},
      {"SELECT id, random() AS r FROM orders",
       "refused: line 1, column 29: random(): has no MySQL function that gives the same result"},
      {"SELECT id FROM customers WHERE 'x' = city",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (CONVERT('x' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin = `customers`.`city`)"},
      {"SELECT id FROM customers WHERE city = \"Rome\"",
       "refused: line 1, column 56: no column 'Rome' (SQLite reads a double-quoted name that names "
       "no column as a string)"},
  };
  // LIKE ignores the case of ASCII letters in SQLite, but the target collation is binary, so the
  // column is lowered first; the pattern 'r%' is lower case already. ESCAPE '!' is written because
  // a backslash escapes by default in MySQL and means nothing special in SQLite. hex(NULL) is an
  // empty text in SQLite and NULL in MySQL, hence the COALESCE around HEX. upper(name) is refused
  // since name may hold an é, which SQLite leaves alone and MySQL would change.
  TranslatorFixture fixture;
  // A bare column may serve as a condition if it is a number, so WHERE qty passes and WHERE note
  // does not. nullif(qty, 2.5) is written directly, but 9223372036854775808.0 is refused: as a
  // double the integer 9223372036854775807 rounds to exactly that value, and MySQL would call the
  // two equal. Two columns of integers and texts may be compared with each other, as the join on
  // code shows, while misc.v against 1 is refused.
  Check(fixture, kCases);
}

// Sub-selects in expressions: IN and EXISTS, and a scalar sub-select only
// where it gives at most one row.
TEST(SelectTranslatorTest, TranslatesSubSelectsWhereTheyGiveOneValueOrTheSameRows) {
  // SQLite takes the first row of a scalar sub-select, MySQL fails on a second one, so it must be
  // certain that there is at most one. Two kinds of sub-select pass here: equalities that fix the
  // whole primary key, as c.id = o.customer_id or order_id and line together, and an aggregate
  // without GROUP BY. SELECT name FROM customers is neither. For EXISTS and IN the number of rows
  // does not matter.
  static const Case kCases[] = {
      {"SELECT id, name FROM customers WHERE id IN (SELECT customer_id FROM orders)",
       "SELECT `customers`.`id` AS `id`,`customers`.`name` AS `name` FROM `customers` WHERE "
       "(`customers`.`id` IN (SELECT `orders`.`customer_id` FROM `orders`))"},
      {"SELECT id FROM customers c WHERE EXISTS (SELECT 1 FROM orders o WHERE o.customer_id = c.id "
       "AND o.qty > 2)",
       "SELECT `c`.`id` AS `id` FROM `customers` AS `c` WHERE EXISTS(SELECT 1 FROM `orders` AS `o` "
       "WHERE ((`o`.`customer_id` = `c`.`id`) AND (`o`.`quantity` > 2)))"},
      {"SELECT id FROM customers c WHERE NOT EXISTS (SELECT * FROM orders o WHERE o.customer_id = "
       "c.id)",
       "SELECT `c`.`id` AS `id` FROM `customers` AS `c` WHERE NOT(EXISTS(SELECT "
       "`o`.`id`,`o`.`customer_id`,`o`.`quantity`,`o`.`price`,`o`.`note`,CAST(`o`.`total` AS "
       "DOUBLE) FROM `orders` AS `o` WHERE (`o`.`customer_id` = `c`.`id`)))"},
      {"SELECT o.id, (SELECT c.name FROM customers c WHERE c.id = o.customer_id) AS who FROM "
       "orders o",
       "SELECT `o`.`id` AS `id`,(SELECT `c`.`name` FROM `customers` AS `c` WHERE (`c`.`id` = "
       "`o`.`customer_id`)) AS `who` FROM `orders` AS `o`"},
      {"SELECT id, (SELECT count(*) FROM orders o WHERE o.customer_id = c.id) AS n FROM customers "
       "c ORDER BY 2 DESC",
       "SELECT `c`.`id` AS `id`,(SELECT COUNT(*) FROM `orders` AS `o` WHERE (`o`.`customer_id` = "
       "`c`.`id`)) AS `n` FROM `customers` AS `c` ORDER BY 2 DESC"},
      {"SELECT id, (SELECT name FROM customers) AS anyone FROM orders",
       "refused: line 1, column 29: a sub-select that may give several rows: SQLite takes the "
       "first, MySQL fails"},
      {"SELECT id, (SELECT id, name FROM customers WHERE id = 1) AS x FROM orders",
       "refused: line 1, column 29: the sub-select gives 2 columns where one is expected"},
      {"SELECT id FROM customers WHERE id IN (SELECT id, qty FROM orders)",
       "refused: line 1, column 52: the sub-select gives 2 columns where one is expected"},
      {"SELECT id FROM customers WHERE name IN (SELECT qty FROM orders)",
       "refused: line 1, column 54: comparing text with integer follows other conversion rules in "
       "MySQL"},
      {"SELECT id FROM customers WHERE id IN orders",
       "refused: line 1, column 52: IN with a table name is not translated"},
      {"SELECT order_id FROM lines WHERE (SELECT amount FROM lines l WHERE l.order_id = 1 AND "
       "l.line = lines.line) > 0",
       "SELECT `lines`.`order_id` AS `order_id` FROM `lines` WHERE ((SELECT `l`.`amount` FROM "
       "`lines` AS `l` WHERE ((`l`.`order_id` = 1) AND (`l`.`line` = `lines`.`line`))) > 0)"},
      {"SELECT id FROM orders WHERE price > (SELECT avg(qty) FROM orders)",
       "SELECT `orders`.`id` AS `id` FROM `orders` WHERE (`orders`.`price` > (SELECT "
       "(CAST(SUM(`orders`.`quantity`) AS DOUBLE) / COUNT(`orders`.`quantity`)) FROM `orders`))"},
      {"SELECT id FROM orders WHERE qty > (SELECT avg(qty) FROM orders)",
       "SELECT `orders`.`id` AS `id` FROM `orders` WHERE ((NOT((`orders`.`quantity` IS NULL OR "
       "(SELECT (CAST(SUM(`orders`.`quantity`) AS DOUBLE) / COUNT(`orders`.`quantity`)) FROM "
       "`orders`) IS NULL)) AND (((SELECT (CAST(SUM(`orders`.`quantity`) AS DOUBLE) / "
       "COUNT(`orders`.`quantity`)) FROM `orders`) < -9.223372036854775808e18) OR (NOT(((SELECT "
       "(CAST(SUM(`orders`.`quantity`) AS DOUBLE) / COUNT(`orders`.`quantity`)) FROM `orders`) >= "
       "9.223372036854775808e18)) AND (`orders`.`quantity` > CAST(FLOOR(LEAST(GREATEST((SELECT "
       "(CAST(SUM(`orders`.`quantity`) AS DOUBLE) / COUNT(`orders`.`quantity`)) FROM "
       "`orders`),-9.223372036854775808e18),9.223372036854774784e18)) AS SIGNED))))) OR "
       "((`orders`.`quantity` IS NULL OR (SELECT (CAST(SUM(`orders`.`quantity`) AS DOUBLE) / "
       "COUNT(`orders`.`quantity`)) FROM `orders`) IS NULL) AND NULL))"},
  };
  // price > (SELECT avg(qty) ...) compares two reals and stays short. With qty on the left an
  // integer meets a real, so the exact form is used and the text of the sub-select is repeated
  // wherever that form needs the value. For > the real is rounded down: with an average of 2.5,
  // FLOOR gives 2, and qty > 2 keeps 3 and drops 2, as it should.
  TranslatorFixture fixture;
  // The number of columns is checked as well: two where one is expected are refused both as a
  // value and after IN. name IN (SELECT qty ...) fails by the same rule as a comparison of text
  // with integer. IN orders is SQLite's short form for a sub-select over the whole table. A
  // sub-select's refusal points at its opening bracket, which in SELECT id, ( is character 12,
  // giving column 29.
  Check(fixture, kCases);
}

// The texts for each target: the same forms in both, every text in the
// target's binary utf8mb4 collation; what neither server does alike is
// refused for both.
TEST(SelectTranslatorTest, WritesEachTargetsTextCollation) {
  // Both expected texts stand side by side because they may differ in nothing but the name of the
  // collation. latin is converted before it is compared: under a padding collation 'x ' and 'x'
  // would be equal, which they are not in SQLite. label = 'x' folds both sides with LOWER(), as
  // the column is NOCASE. upper(label) loses that rule, since in SQLite the result of a function
  // has no column collation, so it is compared as plain text.
  static const struct {
    const char* select;
    const char* mariadb;
    const char* mysql;
  } kCases[] = {
      {"SELECT id FROM customers WHERE city = 'Rome'",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (`customers`.`city` = "
       "CONVERT('Rome' USING utf8mb4) COLLATE utf8mb4_nopad_bin)",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (`customers`.`city` = "
       "CONVERT('Rome' USING utf8mb4) COLLATE utf8mb4_0900_bin)"},
      {"SELECT id, CAST(qty AS TEXT) AS t FROM orders",
       "SELECT `orders`.`id` AS `id`,CAST(`orders`.`quantity` AS CHAR CHARACTER SET utf8mb4) "
       "COLLATE utf8mb4_nopad_bin AS `t` FROM `orders`",
       "SELECT `orders`.`id` AS `id`,CAST(`orders`.`quantity` AS CHAR CHARACTER SET utf8mb4) "
       "COLLATE utf8mb4_0900_bin AS `t` FROM `orders`"},
      {"SELECT id FROM customers WHERE strftime('%Y', born) < '1990'",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE "
       "(CONVERT(DATE_FORMAT(`customers`.`born`,CONVERT('%Y' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) USING utf8mb4) COLLATE utf8mb4_nopad_bin < CONVERT('1990' USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin)",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE "
       "(CONVERT(DATE_FORMAT(`customers`.`born`,CONVERT('%Y' USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin) USING utf8mb4) COLLATE utf8mb4_0900_bin < CONVERT('1990' USING utf8mb4) "
       "COLLATE utf8mb4_0900_bin)"},
      {"SELECT id FROM customers WHERE city LIKE 'r%'",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (LOWER(`customers`.`city`) LIKE "
       "CONVERT('r%' USING utf8mb4) COLLATE utf8mb4_nopad_bin ESCAPE CONVERT('!' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin)",
       "SELECT `customers`.`id` AS `id` FROM `customers` WHERE (LOWER(`customers`.`city`) LIKE "
       "CONVERT('r%' USING utf8mb4) COLLATE utf8mb4_0900_bin ESCAPE CONVERT('!' USING utf8mb4) "
       "COLLATE utf8mb4_0900_bin)"},
      {"SELECT id, substr(data, 2) AS s FROM files",
       "SELECT `files`.`id` AS `id`,SUBSTRING(NULLIF(`files`.`data`,X''),2) AS `s` FROM `files`",
       "SELECT `files`.`id` AS `id`,SUBSTRING(NULLIF(`files`.`data`,X''),2) AS `s` FROM `files`"},
      {"SELECT id FROM codes WHERE code < 5",
       "refused: line 1, column 50: comparing integers and texts with integer follows other "
       "conversion rules in MySQL",
       "refused: line 1, column 50: comparing integers and texts with integer follows other "
       "conversion rules in MySQL"},
      {"SELECT id FROM labels WHERE latin = 'x'",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (CONVERT(`labels`.`latin` USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin = CONVERT('x' USING utf8mb4) COLLATE utf8mb4_nopad_bin)",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (CONVERT(`labels`.`latin` USING utf8mb4) "
       "COLLATE utf8mb4_0900_bin = CONVERT('x' USING utf8mb4) COLLATE utf8mb4_0900_bin)"},
      {"SELECT id, upper(label) AS u FROM labels",
       "SELECT `labels`.`id` AS `id`,UPPER(CONVERT(`labels`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) AS `u` FROM `labels`",
       "SELECT `labels`.`id` AS `id`,UPPER(CONVERT(`labels`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin) AS `u` FROM `labels`"},
      {"SELECT id FROM labels WHERE label COLLATE BINARY = 'x'",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (CONVERT(`labels`.`label` USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin = CONVERT('x' USING utf8mb4) COLLATE utf8mb4_nopad_bin)",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (CONVERT(`labels`.`label` USING utf8mb4) "
       "COLLATE utf8mb4_0900_bin = CONVERT('x' USING utf8mb4) COLLATE utf8mb4_0900_bin)"},
      {"SELECT id FROM labels WHERE label = 'x'",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (LOWER(CONVERT(`labels`.`label` USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin) = LOWER(CONVERT('x' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin))",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (LOWER(CONVERT(`labels`.`label` USING "
       "utf8mb4) COLLATE utf8mb4_0900_bin) = LOWER(CONVERT('x' USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin))"},
      {"SELECT id FROM labels WHERE upper(label) IN (SELECT name FROM customers)",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (UPPER(CONVERT(`labels`.`label` USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin) IN (SELECT `customers`.`name` FROM `customers`))",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (UPPER(CONVERT(`labels`.`label` USING "
       "utf8mb4) COLLATE utf8mb4_0900_bin) IN (SELECT `customers`.`name` FROM `customers`))"},
      {"SELECT max(label) AS m FROM labels",
       "refused: line 1, column 25: max(): of a column's NOCASE or RTRIM text: SQLite compares by "
       "that collation, MySQL otherwise; COLLATE BINARY on the column compares it alike",
       "refused: line 1, column 25: max(): of a column's NOCASE or RTRIM text: SQLite compares by "
       "that collation, MySQL otherwise; COLLATE BINARY on the column compares it alike"},
      {"SELECT label FROM labels UNION SELECT name FROM customers",
       "refused: line 1, column 49: comparing a column's NOCASE or RTRIM text: SQLite compares by "
       "that collation, MySQL otherwise",
       "refused: line 1, column 49: comparing a column's NOCASE or RTRIM text: SQLite compares by "
       "that collation, MySQL otherwise"},
      // Joined with a NOCASE column's text, another column's text takes the
      // text collation explicitly: MySQL refuses to mix the two implicit ones.
      {"SELECT l.id, label || name AS j, coalesce(label, name) AS c, iif(l.id, label, name) AS i,"
       " CASE WHEN l.id > 1 THEN name ELSE label END AS k FROM labels l JOIN customers c USING "
       "(id)",
       "SELECT `l`.`id` AS `id`,CONCAT(CONVERT(`l`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin,CONVERT(`c`.`name` USING utf8mb4) COLLATE utf8mb4_nopad_bin) AS "
       "`j`,COALESCE(CONVERT(`l`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin,CONVERT(`c`.`name` USING utf8mb4) COLLATE utf8mb4_nopad_bin) AS "
       "`c`,IF(`l`.`id`,CONVERT(`l`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin,CONVERT(`c`.`name` USING utf8mb4) COLLATE utf8mb4_nopad_bin) AS "
       "`i`,IF((`l`.`id` > 1),CONVERT(`c`.`name` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin,CONVERT(`l`.`label` USING utf8mb4) COLLATE utf8mb4_nopad_bin) AS `k` "
       "FROM `labels` AS `l` JOIN `customers` AS `c` ON (`l`.`id` = `c`.`id`)",
       "SELECT `l`.`id` AS `id`,CONCAT(CONVERT(`l`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin,CONVERT(`c`.`name` USING utf8mb4) COLLATE utf8mb4_0900_bin) AS "
       "`j`,COALESCE(CONVERT(`l`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin,CONVERT(`c`.`name` USING utf8mb4) COLLATE utf8mb4_0900_bin) AS "
       "`c`,IF(`l`.`id`,CONVERT(`l`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin,CONVERT(`c`.`name` USING utf8mb4) COLLATE utf8mb4_0900_bin) AS "
       "`i`,IF((`l`.`id` > 1),CONVERT(`c`.`name` USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin,CONVERT(`l`.`label` USING utf8mb4) COLLATE utf8mb4_0900_bin) AS `k` FROM "
       "`labels` AS `l` JOIN `customers` AS `c` ON (`l`.`id` = `c`.`id`)"},
      {"SELECT label || 'x' AS j FROM labels",
       "SELECT CONCAT(CONVERT(`labels`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin,CONVERT('x' USING utf8mb4) COLLATE utf8mb4_nopad_bin) AS `j` FROM "
       "`labels`",
       "SELECT CONCAT(CONVERT(`labels`.`label` USING utf8mb4) COLLATE utf8mb4_0900_bin,CONVERT('x' "
       "USING utf8mb4) COLLATE utf8mb4_0900_bin) AS `j` FROM `labels`"},
      {"SELECT label FROM labels UNION ALL SELECT name FROM customers",
       "refused: line 1, column 53: the parts give the column 'label' texts of a NOCASE or RTRIM "
       "column and of another, whose collations MySQL refuses to mix; give both parts the same "
       "collation",
       "refused: line 1, column 53: the parts give the column 'label' texts of a NOCASE or RTRIM "
       "column and of another, whose collations MySQL refuses to mix; give both parts the same "
       "collation"},
      {"SELECT label FROM labels UNION ALL SELECT 'x'",
       "SELECT `zv_compound`.`label` AS `label` FROM (SELECT `labels`.`label` AS `label` FROM "
       "`labels` UNION ALL SELECT CONVERT('x' USING utf8mb4) COLLATE utf8mb4_nopad_bin AS `label`) "
       "AS `zv_compound`",
       "SELECT `zv_compound`.`label` AS `label` FROM (SELECT `labels`.`label` AS `label` FROM "
       "`labels` UNION ALL SELECT CONVERT('x' USING utf8mb4) COLLATE utf8mb4_0900_bin AS `label`) "
       "AS `zv_compound`"},
      {"SELECT l.id, coalesce(label, v) AS j FROM labels l JOIN misc USING (id)",
       "SELECT `l`.`id` AS `id`,COALESCE(CONVERT(`l`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin,`misc`.`v`) AS `j` FROM `labels` AS `l` JOIN `misc` ON (`l`.`id` = "
       "`misc`.`id`)",
       "SELECT `l`.`id` AS `id`,COALESCE(CONVERT(`l`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_0900_bin,`misc`.`v`) AS `j` FROM `labels` AS `l` JOIN `misc` ON (`l`.`id` = "
       "`misc`.`id`)"},
  };
  // The dialect is fixed when a fixture is built, so there is one for each target, each with its
  // own SQLite database and catalog.
  TranslatorFixture mariadb(kMariaDb);
  TranslatorFixture mysql(kMySql);
  // label and name together show three outcomes. In an expression both are converted explicitly to
  // the target's collation. UNION is refused because it would have to compare them, and UNION ALL
  // because it would mix their collations in one column. A literal beside label passes in UNION
  // ALL, as it states its collation itself. max(label) is refused, and the message names COLLATE
  // BINARY as the way out.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.select);
    EXPECT_EQ(mariadb.Translate(c.select), c.mariadb);
    EXPECT_EQ(mysql.Translate(c.select), c.mysql);
  }
}

// Reals summed in row order give the same last digits in both engines only
// while SQLite adds them as MySQL does, one by one.
TEST(SelectTranslatorTest, SumsRealsOnlyWhileSqliteAddsThemAsMySqlDoes) {
  // The grouping fits the primary key of lines, so the flag of the catalog alone decides between
  // the two results below.
  const char kSum[] = "SELECT order_id, sum(amount) AS s FROM lines GROUP BY order_id";
  TranslatorFixture fixture;
  EXPECT_EQ(fixture.Translate(kSum),
            "SELECT `lines`.`order_id` AS `order_id`,SUM(`lines`.`amount`) AS `s` FROM `lines` "
            "GROUP BY `lines`.`order_id`");
  // SQLite can also add reals with a correction for the digits lost on the way, which is more
  // exact than a plain running sum and so may end in other digits.
  fixture.SetAddsRealsInRowOrder(false);
  // The same words as for a grouping that does not fit. sum is character 18 of the SELECT, and 18
  // + 17 gives column 35.
  EXPECT_EQ(fixture.Translate(kSum),
            "refused: line 1, column 35: sum(): of real: the last digits of a sum of reals depend "
            "on the order of the rows, which only a grouping of one whole table by the leading "
            "columns of its primary key fixes");
}

// The forms that follow SQLite's rules where they part from MySQL's: texts
// by SQLite's collation for them, an integer against a real exactly, values
// of different classes by SQLite's order of classes, affinities, round().
TEST(SelectTranslatorTest, WritesSQLitesRulesWhereMySqlsDiffer) {
  // round(price) adds or subtracts a half and cuts the rest, so 2.5 becomes 3 and -2.5 becomes -3.
  // Beyond 4503599627370496, which is 2^52, a double has no fraction left and is passed through.
  // Adding 0e0 turns a negative zero into a plain one. 7.5 % -2 cuts both sides to integers first,
  // as SQLite does: 7 % -2 is 1, and the outer CAST makes it the real 1.0.
  static const Case kCases[] = {
      {"SELECT id FROM labels WHERE label = 'x'",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (LOWER(CONVERT(`labels`.`label` USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin) = LOWER(CONVERT('x' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin))"},
      {"SELECT id FROM labels WHERE 'x' < label",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (LOWER(CONVERT('x' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin) < LOWER(CONVERT(`labels`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin))"},
      {"SELECT id FROM labels WHERE label COLLATE BINARY = 'x'",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (CONVERT(`labels`.`label` USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin = CONVERT('x' USING utf8mb4) COLLATE utf8mb4_nopad_bin)"},
      {"SELECT id FROM labels WHERE upper(label) = 'X'",
       "SELECT `labels`.`id` AS `id` FROM `labels` WHERE (UPPER(CONVERT(`labels`.`label` USING "
       "utf8mb4) COLLATE utf8mb4_nopad_bin) = CONVERT('X' USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin)"},
      {"SELECT id, max(label, 'b') AS m FROM labels",
       "SELECT `labels`.`id` AS `id`,IF((CONVERT(`labels`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin IS NULL OR CONVERT('b' USING utf8mb4) COLLATE utf8mb4_nopad_bin IS "
       "NULL),NULL,IF((LOWER(CONVERT(`labels`.`label` USING utf8mb4) COLLATE utf8mb4_nopad_bin) < "
       "LOWER(CONVERT('b' USING utf8mb4) COLLATE utf8mb4_nopad_bin)),CONVERT('b' USING utf8mb4) "
       "COLLATE utf8mb4_nopad_bin,CONVERT(`labels`.`label` USING utf8mb4) COLLATE "
       "utf8mb4_nopad_bin)) AS `m` FROM `labels`"},
      {"SELECT id FROM orders WHERE qty < price",
       "SELECT `orders`.`id` AS `id` FROM `orders` WHERE ((NOT((`orders`.`quantity` IS NULL OR "
       "`orders`.`price` IS NULL)) AND ((`orders`.`price` >= 9.223372036854775808e18) OR "
       "(NOT((`orders`.`price` < -9.223372036854775808e18)) AND (`orders`.`quantity` < "
       "CAST(CEIL(LEAST(GREATEST(`orders`.`price`,-9.223372036854775808e18),9."
       "223372036854774784e18)) AS SIGNED))))) OR ((`orders`.`quantity` IS NULL OR "
       "`orders`.`price` IS NULL) AND NULL))"},
      {"SELECT id FROM orders WHERE note = 7",
       "SELECT `orders`.`id` AS `id` FROM `orders` WHERE (`orders`.`note` = CAST(7 AS CHAR "
       "CHARACTER SET utf8mb4) COLLATE utf8mb4_nopad_bin)"},
      {"SELECT id FROM orders WHERE qty = '7'",
       "SELECT `orders`.`id` AS `id` FROM `orders` WHERE (`orders`.`quantity` = 7)"},
      {"SELECT id FROM orders WHERE qty < 'a'",
       "SELECT `orders`.`id` AS `id` FROM `orders` WHERE (NOT((`orders`.`quantity` IS NULL OR "
       "CONVERT('a' USING utf8mb4) COLLATE utf8mb4_nopad_bin IS NULL)) OR NULL)"},
      {"SELECT id, round(price) AS r FROM orders",
       "SELECT `orders`.`id` AS `id`,IF(((`orders`.`price` < -4.503599627370496e15) OR "
       "(`orders`.`price` > 4.503599627370496e15)),`orders`.`price`,(TRUNCATE((`orders`.`price` + "
       "IF((`orders`.`price` < 0),-5e-1,5e-1)),0) + 0e0)) AS `r` FROM `orders`"},
      {"SELECT id, 7.5 % -2 AS m FROM orders",
       "SELECT `orders`.`id` AS `id`,CAST((CAST(TRUNCATE(CAST(7.5e+00 AS DOUBLE),0) AS SIGNED) % "
       "NULLIF(CAST(TRUNCATE(CAST(-2 AS DOUBLE),0) AS SIGNED),0)) AS DOUBLE) AS `m` FROM `orders`"},
  };
  // The literal follows the column it is compared with: against note the 7 becomes the text '7',
  // against qty the '7' becomes the number 7. 'a' is no number and stays a text, and SQLite sorts
  // numbers before texts. So qty < 'a' is true for whatever qty holds except NULL: the form gives
  // 1 OR NULL = 1 for a value and 0 OR NULL = NULL without one.
  TranslatorFixture fixture;
  // max(label, 'b') compares the lowered texts but returns the original one. For the label 'B' the
  // two are equal, the test "less than" fails, and 'B' itself comes back, the first argument, as
  // in SQLite. A NULL on either side gives NULL. In 'x' < label the literal has no collation of
  // its own, so the column's NOCASE decides although it stands on the right.
  Check(fixture, kCases);
}

// Each rule that parts the engines refuses by name: the stored data taking
// arithmetic past 64 bits or the doubles, collations MySQL cannot follow,
// and conversions SQLite makes by affinities.
TEST(SelectTranslatorTest, RefusesWhereTheValuesOrTheRulesPartTheEngines) {
  // On overflow SQLite turns an integer sum into a real and a product of reals into infinity,
  // while MySQL stops with an error; such literals are therefore worked out during translation and
  // refused. For price % 2 the stored values are unknown, and the chance of one beyond 2^63 is
  // enough. The reason is a fragment, so the wording around it may change without touching the
  // cases.
  static const struct {
    const char* select;
    const char* reason;
  } kCases[] = {
      {"SELECT id, 9223372036854775807 + 1 AS a FROM orders", "past 64 bits"},
      {"SELECT id, -(-9223372036854775807 - 1) AS a FROM orders", "-2^63"},
      {"SELECT id, (-9223372036854775807 - 1) / -1 AS a FROM orders", "this quotient past 64 bits"},
      {"SELECT id, 1e308 * 10 AS a FROM orders", "past the range of doubles"},
      {"SELECT id, 1e300 % 2 AS a FROM orders", "% of reals that may pass 2^63"},
      {"SELECT id, 9007199254740993 % 2.5 AS a FROM orders", "% of an integer beyond 2^53"},
      {"SELECT id, price % 2 AS a FROM orders", "% of reals that may pass 2^63"},
      {"SELECT id FROM labels WHERE label = 'é'", "NOCASE where one may hold other letters"},
      {"SELECT id FROM orders WHERE note = price", "a number column compared with texts"},
      {"SELECT id FROM customers WHERE name = 1.5", "a real compared with a text column"},
      {"SELECT id FROM orders WHERE qty = upper(note)", "a number column compared with texts"},
      {"SELECT id, round(price, 1) AS r FROM orders", "to a number of digits"},
      {"SELECT id, max(label, 'a', 'b', 'c') AS m FROM labels", "more than three texts"},
      {"SELECT max(label) AS m FROM labels", "COLLATE BINARY on the column"},
      {"SELECT id, iif(id > 1, 9007199254740993, price) AS v FROM orders", "integers beside reals"},
      {"SELECT id, iif(id > 1, price, note) AS v FROM orders", "arguments of several types"},
      {"SELECT id, CASE WHEN id > 1 THEN data ELSE note END AS v FROM files JOIN orders USING (id)",
       "CASE gives values of several types"},
      {"SELECT id, coalesce(b, 'x') AS v FROM blobs", "the mixed values of a binary column"},
      {"SELECT id FROM orders WHERE (SELECT note FROM orders o WHERE o.id = 1) = 1",
       "converts first by the column's affinity"},
  };
  // label = 'é' is refused because NOCASE folds ASCII letters alone and keeps É and é apart, while
  // LOWER() in MySQL would make them equal. max(label, 'a', 'b', 'c') has four texts, one more
  // than the nested form is written for. SELECT max(label) has one argument and is the aggregate,
  // so it fails for another reason and with other words.
  TranslatorFixture fixture;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.select);
    const std::string result = fixture.Translate(c.select);
    // The prefix is checked apart from the reason, so that neither a translated SELECT nor a text
    // such as "SQLite refuses it" can pass. The position is not compared in this test.
    EXPECT_TRUE(result.starts_with("refused: ")) << result;
    EXPECT_NE(result.find(c.reason), std::string::npos) << result;
  }
}

}  // namespace
}  // namespace zvdump::sql
