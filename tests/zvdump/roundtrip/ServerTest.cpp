// The real servers judge the host's choices: the script header, the value
// forms, and the tables the planner makes for each server's target.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include "support/MariaDbClient.h"
#include "support/PlanBuilder.h"
#include "support/PlanScript.h"
#include "support/ServerCase.h"
#include "zvdump/run/Target.h"

namespace zvdump {
namespace {

using zvtest::Blob;
using zvtest::Int;
using zvtest::Null;
using zvtest::PlanBuilder;
using zvtest::Real;
using zvtest::ServerCase;
using zvtest::StoredValue;
using zvtest::Text;

// The planner's options for the server's target.
PlanOptions OptionsFor(const ServerCase& server) {
  PlanOptions options;
  // EXPECT, not ASSERT, because a fatal assertion can't stand in a function that returns a value.
  // A name that TargetNamed refuses fails the test, yet the caller still gets the options and goes
  // on.
  EXPECT_TRUE(TargetNamed(server.target, options.target)) << server.target;
  return options;
}

// Neither fixture holds state. They hand the ServerCase to GetParam(), so each TEST_P below runs
// once for every entry of kServers.
class ScriptFrameTest : public testing::TestWithParam<ServerCase> {};
class SchemaPlannerServerTest : public testing::TestWithParam<ServerCase> {};

INSTANTIATE_TEST_SUITE_P(Servers, ScriptFrameTest, testing::ValuesIn(zvtest::kServers),
                         zvtest::ServerCaseName);
INSTANTIATE_TEST_SUITE_P(Servers, SchemaPlannerServerTest, testing::ValuesIn(zvtest::kServers),
                         zvtest::ServerCaseName);

// Upper-case digits, two to a byte, to match what the server's HEX() prints: byte C3 gives index
// 12, then 3. The loop variable must be unsigned, or bytes from 80 up could be negative and index
// before the table.
std::string HexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// A newline at the end adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The whole script of a plan's tables with their rows, framed as zvdump frames it.
// Each test has a database of its own, so that tests may run side by side.
std::string ScriptOf(const PlanBuilder& builder, const DatabasePlan& plan,
                     const std::string& database) {
  // Dropping first clears what an earlier run left. The name goes in unquoted, so it must be a
  // plain identifier.
  std::string body = "DROP DATABASE IF EXISTS " + database + ";\nCREATE DATABASE " + database +
                     ";\nUSE " + database + ";\n";
  // Every table is created before the first row goes in, in the plan's order, even where a foreign
  // key points to a later table. That relies on the frame switching foreign key checks off.
  for (const auto& table : plan.tables) body += zvtest::CreateTableScript(table, plan);
  // Rows are matched to tables by position, so the plan must keep the tables in the order the
  // builder was given them.
  for (size_t t = 0; t < plan.tables.size(); ++t) {
    body += zvtest::InsertScript(plan.tables[t], builder.Rows(t));
  }
  return zvtest::FramedScript(body, plan.target);
}

// A loaded script said nothing: no error, no warning, no note but those of
// DROP ... IF EXISTS for what did not exist (1008, 1051).
void ExpectSilentLoad(const zvtest::MariaDbClient::Result& result, const std::string& script) {
  EXPECT_EQ(result.exitCode, 0) << result.output << "\n--- script:\n" << script.substr(0, 4000);
  for (const std::string& line : Lines(result.output)) {
    if (line.starts_with("Note (Code 1008)") || line.starts_with("Note (Code 1051)")) continue;
    // The words are looked for anywhere in a line, with case. A script checked here must therefore
    // not select data that contains them.
    for (const char* word : {"Warning", "Note", "ERROR"}) {
      EXPECT_EQ(line.find(word), std::string::npos) << result.output;
    }
  }
}

// The value lists below run in parallel: entry n of each belongs to row n. The script is loaded in
// one client run and read back in a second, so the comparison sees what the tables stored.
TEST_P(ScriptFrameTest, EveryValueComesBackExactly) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string tricky =
      "caf\xc3\xa9 ' \" \\ \\n \r\n \x1a \x01\x7f \xd0\xbf\xd1\x80\xd0\xb8 \xe4\xb8\xad "
      "\xf0\x9f\x98\x80 end";
  // The explicit length 3 keeps the zero byte and what follows it; without it the string would end
  // after "a". Empty text and NULL are both here because they must stay distinct.
  const std::vector<StoredValue> texts = {
      Text(tricky), Text(std::string("a\0b", 3)), Text(""), Null(), Text("\\"), Text("'")};
  const std::vector<StoredValue> blobs = {Blob(allBytes), Blob(""),
                                          Null(),         Blob(std::string(1, '\0')),
                                          Blob("'\\"),    Blob(std::string(1, '\x1a'))};
  // The ends of the double range, the smallest normal and subnormal values, and two fractions with
  // no exact binary form, which come back only if enough digits are written.
  const std::vector<double> reals = {
      DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), 0.1, 1.0 / 3};
  const std::vector<int64_t> integers = {
      std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 0, -1, 1, 42};
  PlanBuilder builder;
  builder.Table("cells");
  // In an AUTO_INCREMENT column the server would replace a 0 with the next number, unless
  // NO_AUTO_VALUE_ON_ZERO is set, as the frame does.
  builder.Column("id", "INTEGER", {Int(0), Int(-5), Int(1), Int(2), Int(3), Int(4)});
  builder.PrimaryKey({"id"}, true);
  builder.Column("t", "TEXT", texts);
  builder.Column("b", "BLOB", blobs);
  std::vector<StoredValue> realValues;
  for (double r : reals) realValues.push_back(Real(r));
  builder.Column("r", "REAL", realValues);
  std::vector<StoredValue> integerValues;
  for (int64_t i : integers) integerValues.push_back(Int(i));
  builder.Column("i", "INTEGER", integerValues);
  const DatabasePlan plan = builder.Plan(OptionsFor(GetParam()));
  ASSERT_FALSE(plan.HasErrors());

  const std::string script = ScriptOf(builder, plan, "zv_values");
  ExpectSilentLoad(client->Run(script), script);
  // HEX keeps tabs, newlines and zero bytes in the data from upsetting the split into lines and
  // cells. 'null' can't be mistaken for hex digits, and FIELD returns the rows in the order of the
  // lists, with -5 second.
  const auto result = client->Run(
      "SELECT id, IFNULL(HEX(t), 'null'), IFNULL(HEX(b), 'null'), r, i FROM cells "
      "ORDER BY FIELD(id, 0, -5, 1, 2, 3, 4);",
      "zv_values");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::vector<std::string> lines = Lines(result.output);
  ASSERT_EQ(lines.size(), 6u) << result.output;
  const int64_t ids[] = {0, -5, 1, 2, 3, 4};
  for (size_t row = 0; row < lines.size(); ++row) {
    SCOPED_TRACE(lines[row]);
    std::vector<std::string> cells;
    std::istringstream in(lines[row]);
    // getline keeps empty cells in the middle, as for empty text, but would drop an empty last
    // one. The last column is an integer here, so five cells always come out.
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0], std::to_string(ids[row]));
    const auto hexOrNull = [](const StoredValue& v) {
      return v.kind == StoredValue::Kind::kNull ? std::string("null") : HexOf(v.bytes);
    };
    EXPECT_EQ(cells[1], hexOrNull(texts[row]));
    EXPECT_EQ(cells[2], hexOrNull(blobs[row]));
    const double back = std::strtod(cells[3].c_str(), nullptr);
    // Comparing the bytes asks for the very same double, with no tolerance for a last digit lost
    // on the way.
    EXPECT_EQ(std::memcmp(&back, &reals[row], sizeof back), 0) << cells[3];
    EXPECT_EQ(cells[4], std::to_string(integers[row]));
  }
}

// A collation that ignores case, accents or trailing blanks would see duplicates among "a", "A"
// and "a ", or "é" and "e", and the unique index would refuse the rows. DISTINCT compares by the
// column's collation too, so 6 confirms that all stay apart.
TEST_P(SchemaPlannerServerTest, UniqueTextKeysCompareBytesAsSqliteDoes) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  PlanBuilder builder;
  builder.Table("words");
  builder.Column("w", "TEXT",
                 {Text("a"), Text("A"), Text("a "), Text("\xc3\xa9"), Text("e"), Text("")});
  builder.Index("u", true, {"w"});
  const DatabasePlan plan = builder.Plan(OptionsFor(GetParam()));
  const std::string script = ScriptOf(builder, plan, "zv_words");
  ExpectSilentLoad(client->Run(script), script);
  EXPECT_EQ(client->Run("SELECT COUNT(DISTINCT w) FROM words;", "zv_words").output, "6\n");
}

// Builders of plans whose keys, foreign keys, rows and defaults each need
// one of the planner's rules; the server must take each without a word.
struct PlanCase {
  const char* label;
  // Called on a fresh builder for each case. The members after it have defaults, so a case names
  // them only to change one, and must then spell out those before it.
  std::function<void(PlanBuilder&)> build;
  std::string engine = "InnoDB";
  std::string charset = "utf8mb4";
  // MySQL's InnoDB counts 40 bytes and more of every column of variable
  // length: a table of many such columns is refused by the plan instead.
  bool fitsMySqlInnodb = true;
};

std::string Chars(int count, char c = 'x') {
  return std::string(static_cast<size_t>(count), c);
}

TEST_P(SchemaPlannerServerTest, PlannedTablesLoadWithoutAWord) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  const PlanCase kCases[] = {
      {"plain index on TEXT",
       [](PlanBuilder& b) {
         b.Table("t");
         b.Column("a", "TEXT", {Text(Chars(5000)), Text("b")});
         b.Column("c", "TEXT", {Text(Chars(4000))});
         b.Index("ia", false, {"a"});
         b.Index("iac", false, {"a", "c"});
       }},
      {"unique TEXT longer than a key",
       [](PlanBuilder& b) {
         b.Table("t");
         // The values differ only in character 1001. An InnoDB key holds 3072 bytes, or 768
         // characters of four bytes, so a unique key on a prefix would take them for duplicates.
         b.Column("a", "TEXT", {Text(Chars(1000) + "1"), Text(Chars(1000) + "2")});
         b.Index("u", true, {"a"});
       }},
      {"primary key longer than a key",
       [](PlanBuilder& b) {
         b.Table("t");
         b.Column("a", "TEXT", {Text(Chars(1000) + "1"), Text(Chars(1000) + "2")});
         b.PrimaryKey({"a"});
       }},
      {"unique VARCHAR shrunk",
       [](PlanBuilder& b) {
         b.Table("t");
         // 800 characters of four bytes make 3200, over InnoDB's 3072 for a key, though the data
         // needs one character. The equal values in n leave it to a to tell the rows apart.
         b.Column("a", "VARCHAR(800)", {Text("x"), Text("y")});
         b.Column("n", "INT", {Int(1), Int(1)});
         b.Index("u", true, {"a", "n"});
       }},
      {"foreign keys in an order that needs the checks off",
       [](PlanBuilder& b) {
         // This table comes before the three it refers to, so both its creation and its rows
         // depend on the checks being off.
         b.Table("lines");
         b.Column("order_id", "INT", {Int(1), Int(2)});
         // Text that refers to an integer key: the server wants matching types on both sides of a
         // foreign key.
         b.Column("product", "TEXT", {Text("7"), Text("8")});
         b.Column("note", "TEXT", {Text("one"), Null()});
         b.ForeignKey({"order_id"}, "orders", {"id"}).onDelete = "CASCADE";
         b.ForeignKey({"product"}, "products", {"id"});
         // No row of notes matches "one", and code is an integer column with no key declared on
         // it.
         b.ForeignKey({"note"}, "notes", {"code"}).onDelete = "SET NULL";
         b.Table("orders");
         b.Column("id", "INTEGER", {Int(1), Int(2)});
         b.PrimaryKey({"id"}, true);
         b.Table("products");
         b.Column("id", "INTEGER", {Int(7), Int(8)});
         b.PrimaryKey({"id"}, true);
         b.Table("notes");
         b.Column("id", "INTEGER", {Int(1)});
         b.Column("code", "INTEGER", {Int(5)});
         b.PrimaryKey({"id"}, true);
       }},
      {"a row at InnoDB's inline limit",
       [](PlanBuilder& b) {
         b.Table("t");
         // 63 characters of four bytes are 252, below the 256 from which InnoDB may move a VARCHAR
         // off the page. 33 such columns come to 8316 bytes, more than the roughly 8126 a row may
         // keep in a 16 KB page.
         for (int i = 0; i < 33; ++i) b.Column("c" + std::to_string(i), "VARCHAR(63)", {Text("v")});
       }},
      {"a row at MySQL's row limit",
       [](PlanBuilder& b) {
         b.Table("t");
         // Each column counts 256 bytes and 2 for its length, so 254 of them make 65532, just
         // under the server's 65535 for a row before any NULL flags. At 40 bytes each they also
         // take 10160 in MySQL's InnoDB, too many for a page.
         for (int i = 0; i < 254; ++i)
           b.Column("c" + std::to_string(i), "VARCHAR(64)", {Text("v")});
       },
       "InnoDB", "utf8mb4", false},
      {"MySQL's InnoDB row limit",
       [](PlanBuilder& b) {
         b.Table("t");
         // At 40 bytes each, 190 columns take 7600, still under the page's limit, so this case
         // keeps fitsMySqlInnodb true.
         for (int i = 0; i < 190; ++i) b.Column("c" + std::to_string(i), "TEXT", {Text("v")});
       }},
      {"defaults",
       [](PlanBuilder& b) {
         b.Table("t");
         b.Column("id", "INTEGER", {Int(1)});
         b.PrimaryKey({"id"}, true);
         b.Column("stamp", "DATETIME").defaultSql = "CURRENT_TIMESTAMP";
         b.Column("day", "DATE").defaultSql = "'2024-01-01'";
         b.Column("price", "DECIMAL(10,2)").defaultSql = "1.5";
         // SQLite reads this backslash as itself, while the server would take it as an escape,
         // since the frame leaves NO_BACKSLASH_ESCAPES off.
         b.Column("name", "TEXT").defaultSql = "'it''s a \\ \"test\"'";
         b.Column("code", "VARCHAR(10)").defaultSql = "'abc'";
         b.Column("flag", "BOOLEAN").defaultSql = "TRUE";
         // Beyond a 32-bit INT, whose highest value is 2147483647.
         b.Column("big", "INT").defaultSql = "5000000000";
         b.Column("raw", "BLOB").defaultSql = "X'00ff'";
         b.Column("n", "INTEGER").defaultSql = "NULL";
       }},
      {"dates, decimals and booleans kept",
       [](PlanBuilder& b) {
         b.Table("t");
         b.Column("d", "DATE", {Text("2024-02-29"), Text("1000-01-01"), Text("9999-12-31")});
         b.Column("dt", "DATETIME",
                  {Text("2024-01-01 23:59:59"), Null(), Text("2000-02-29 00:00:00")});
         b.Column("tm", "TIME", {Text("10:20:30"), Text("00:00:00"), Null()});
         // Two decimals can't hold 12.345 unchanged.
         b.Column("m", "DECIMAL(10,2)", {Real(12.345), Int(-5), Real(0.1)});
         // BOOLEAN is TINYINT on the server, and -128 is its lowest value.
         b.Column("f", "BOOLEAN", {Int(1), Int(0), Int(-128)});
         b.Column("s", "DATETIME", {Text("1700000000"), Text("2024-01-01 10:20:30+02:00"), Null()});
       }},
      {"characters latin1 lacks",
       [](PlanBuilder& b) {
         b.Table("t");
         b.Column("a", "TEXT", {Text("\xf0\x9f\x98\x80"), Text(std::string("x\0y", 3))});
         b.Column("k", "TEXT", {Text("\xf0\x9f\x98\x80")});
         b.Index("u", true, {"k"});
       },
       "InnoDB", "latin1"},
      {"MyISAM keys",
       [](PlanBuilder& b) {
         b.Table("t");
         // 300 characters of four bytes are 1200, over the 1000 bytes of a MyISAM key.
         b.Column("a", "TEXT", {Text(Chars(300)), Text(Chars(300, 'y'))});
         b.Index("u", true, {"a"});
         b.Index("i", false, {"a"});
       },
       "MyISAM"},
  };
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(testCase.label);
    PlanBuilder builder;
    testCase.build(builder);
    PlanOptions options = OptionsFor(GetParam());
    options.engine = testCase.engine;
    options.charset = testCase.charset;
    const DatabasePlan plan = builder.Plan(options);
    // Here the refusal is the expected result: the plan must carry the error, and there is no
    // script to load.
    if (GetParam().mysql && !testCase.fitsMySqlInnodb) {
      EXPECT_NE(zvtest::NoticesOf(plan, Notice::Level::kError)
                    .find("more than MySQL allows in "
                          "InnoDB"),
                std::string::npos);
      continue;
    }
    ASSERT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Notice::Level::kError);
    // The cases share one database, which works because they run in turn and each script drops it
    // first.
    const std::string script = ScriptOf(builder, plan, "zv_plans");
    ExpectSilentLoad(client->Run(script), script);
  }
}

TEST_P(ScriptFrameTest, TheFrameRestoresTheSession) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  const Target target = OptionsFor(GetParam()).target;
  const auto result = client->Run(zvtest::FramedScript(
      "SELECT @@FOREIGN_KEY_CHECKS, @@UNIQUE_CHECKS, @@TIME_ZONE, @@SQL_MODE;\n", target));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::vector<std::string> lines = Lines(result.output);
  ASSERT_FALSE(lines.empty());
  // The first eleven characters cover the three settings of fixed width. SQL_MODE comes last and
  // is searched by name, as its other modes may vary.
  EXPECT_EQ(lines[0].substr(0, 11), "0\t0\t+00:00\t");
  EXPECT_NE(lines[0].find("STRICT_ALL_TABLES"), std::string::npos);
  EXPECT_NE(lines[0].find("NO_AUTO_VALUE_ON_ZERO"), std::string::npos);
  EXPECT_EQ(lines[0].find("NO_BACKSLASH_ESCAPES"), std::string::npos);
  // The query follows the closed frame in the same session, so it sees what the frame put back.
  // The expected values are the server's defaults, so a server started with another time zone
  // would fail here.
  const auto after = client->Run(zvtest::FramedScript("", target) +
                                 "SELECT @@FOREIGN_KEY_CHECKS, @@UNIQUE_CHECKS, @@TIME_ZONE;\n");
  EXPECT_EQ(after.output, "1\t1\tSYSTEM\n");
}

}  // namespace
}  // namespace zvdump
