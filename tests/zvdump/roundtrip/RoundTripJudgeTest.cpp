// The judge itself, on each server: a table the server holds unchanged
// passes, and every changed cell, row or name is caught and named.
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <limits>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

using V = SqliteValue;

// "é" whatever the client's character set; the UTF-8 bytes alone, put into
// a latin1 column, would be two other characters.
const std::string kE = "CONVERT(X'C3A9' USING utf8mb4)";

// `m` stands for a column without a declared type in the source, so the server holds its numbers
// as text. NamesAMissingRowAndAChangedName searches for the text "m LONGTEXT" here and swaps its
// first letter, so keep that spelling.
constexpr const char* kTable =
    "CREATE TABLE t (id BIGINT PRIMARY KEY, s LONGTEXT, b LONGBLOB, i BIGINT, r DOUBLE, "
    "m LONGTEXT, l LONGTEXT CHARACTER SET latin1);\n";

// SetUp builds the SQLite source, each test writes by hand the server's copy of it with Script,
// and Compare loads that copy and returns what the judge found.
class CompareTableTest : public testing::TestWithParam<ServerCase> {
 protected:
  void SetUp() override {
    m_db.Execute(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, b BLOB, i INTEGER, r REAL, m, l TEXT);");
    const V e = V::Text("\xc3\xa9");
    // Row 2 holds empty values where row 3 holds NULLs, so that the two can be told apart. The
    // blob of row 1 needs its explicit length 2, as its first byte is NUL and would end a C
    // string.
    const std::vector<std::vector<V>> rows = {
        {V::Int(1), V::Text("a'b\\"), V::Blob(std::string("\0\xff", 2)),
         V::Int(std::numeric_limits<int64_t>::min()), V::Real(0.1), V::Real(-0.0), e},
        {V::Int(2), V::Text(""), V::Blob(""), V::Int(5), V::Real(DBL_TRUE_MIN), V::Text("x"), e},
        {V::Int(3), V::Null(), V::Null(), V::Null(), V::Null(), V::Int(7), V::Null()},
        {V::Int(4), V::Text("\xd0\x96"), V::Blob("z"), V::Int(0), V::Real(-0.0), V::Real(2.5), e},
    };
    for (const auto& row : rows) m_db.Run("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?);", row);
    // Compare hands the judge only the file's path, so the fixture is done with the file before
    // any test body runs.
    m_db.Close();
    // A database of each test's own, for tests that run side by side.
    m_database = "zv_rt_judge_";
    // For a parameterized test name() reads "Test/Server", so the server is part of the database
    // name too. Dropping all but letters and digits lets Script use the name unquoted. The prefix
    // and the longest test name take 43 of the 64 characters a server allows, which leaves 21 for
    // the server.
    for (const char* c = testing::UnitTest::GetInstance()->current_test_info()->name(); *c; ++c) {
      if (std::isalnum(static_cast<unsigned char>(*c))) {
        m_database += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      }
    }
  }

  // One INSERT a row, as zvdump writes them.
  std::string Script(const std::string& table, const std::vector<std::string>& rows) const {
    // Dropping first makes a rerun, or a second Compare within one test, start from an empty
    // database.
    std::string script = "DROP DATABASE IF EXISTS " + m_database + "; CREATE DATABASE " +
                         m_database + "; USE " + m_database + ";\n" + table;
    for (const std::string& row : rows) script += "INSERT INTO `t` VALUES " + row + ";\n";
    return script;
  }

  std::vector<std::string> Compare(const MariaDbClient& client, const std::string& script) {
    // An ASSERT cannot stand in a function that returns a value, so after a failed load the
    // comparison still runs.
    const ProgramResult load = client.Run(script);
    EXPECT_EQ(load.exitCode, 0) << load.output;
    return CompareTable(client, m_db.Path(), m_database, {"t", "id"}, script);
  }

  SqliteFixture m_db;
  std::string m_database;
};

TEST_P(CompareTableTest, PassesATableHeldUnchanged) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  // A DOUBLE column cannot hold negative zero (row 4); text keeps it (row 1).
  const std::vector<std::string> rows = {
      "(1, 'a\\'b\\\\', X'00FF', -9223372036854775808, 0.1, '-0', " + kE + ")",
      "(2, '', X'', 5, 4.9406564584124654e-324, 'x', " + kE + ")",
      "(3, NULL, NULL, NULL, NULL, '7', NULL)", "(4, X'D096', 'z', 0, -0e0, '2.5', " + kE + ")"};
  const std::vector<std::string> differences = Compare(*client, Script(kTable, rows));
  EXPECT_TRUE(differences.empty()) << JoinLines(differences);
}

TEST_P(CompareTableTest, NamesEveryChangedCell) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  // Thirteen cells differ: `s`, `i`, `r`, `m` in row 1; `s`, `b`, `i`, `r`, `l` in row 2; `i`, `m`
  // in row 3; `b`, `m` in row 4. Many are the smallest step away: the next integer, the next
  // double after 0.1, NULL for an empty value, '7.0' for 7.
  const std::vector<std::string> rows = {
      "(1, 'a\\'b', X'00FF', -9223372036854775807, 0.10000000000000002, '0', " + kE + ")",
      "(2, NULL, NULL, 6, 0, 'x', X'C3A9')", "(3, NULL, NULL, 0, NULL, '7.0', NULL)",
      "(4, X'D096', 'Z', 0, -0e0, '2.50001', " + kE + ")"};
  const std::vector<std::string> differences = Compare(*client, Script(kTable, rows));
  static const struct {
    const char* cell;
  } kExpected[] = {{"`s`, row with id = integer 1"}, {"`i`, row with id = integer 1"},
                   {"`r`, row with id = integer 1"}, {"`m`, row with id = integer 1"},
                   {"`s`, row with id = integer 2"}, {"`b`, row with id = integer 2"},
                   {"`i`, row with id = integer 2"}, {"`r`, row with id = integer 2"}};
  // Eight shown; the last five are counted, the latin1 column's among them.
  ASSERT_EQ(differences.size(), std::size(kExpected) + 1) << JoinLines(differences);
  // Differences come by row, then in column order, so the position alone pairs each with its
  // expected cell.
  for (size_t i = 0; i < std::size(kExpected); ++i) {
    SCOPED_TRACE(kExpected[i].cell);
    EXPECT_NE(differences[i].find(kExpected[i].cell), std::string::npos) << differences[i];
    // The first four entries belong to row 1, the other four to row 2.
    const std::string row = "(" + std::to_string(i < 4 ? 1 : 2) + ", ";
    EXPECT_NE(differences[i].find("the row's INSERT: INSERT INTO `t` VALUES " + row),
              std::string::npos)
        << differences[i];
  }
  EXPECT_EQ(differences.back(), "... and 5 more differences");
}

TEST_P(CompareTableTest, NamesAMissingRowAndAChangedName) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  // Row 3 is left out and the others are unchanged, so the missing row must give one line for the
  // count and one for its key, and none for its cells.
  const std::vector<std::string> rows = {
      "(1, 'a\\'b\\\\', X'00FF', -9223372036854775808, 0.1, '-0', " + kE + ")",
      "(2, '', X'', 5, 4.9406564584124654e-324, 'x', " + kE + ")",
      "(4, X'D096', 'z', 0, -0e0, '2.5', " + kE + ")"};
  std::vector<std::string> differences = Compare(*client, Script(kTable, rows));
  ASSERT_EQ(differences.size(), 2u) << JoinLines(differences);
  const std::string where = "`" + m_database + "`.`t`";
  EXPECT_EQ(differences[0], where + " has 3 rows, the source 4");
  EXPECT_EQ(differences[1], where + ": the row with id = integer 3 is missing");

  std::string renamed = kTable;
  // Only the case changes. The server matches column names without regard to case, so the judge
  // has to notice it by itself.
  renamed.replace(renamed.find("m LONGTEXT"), 1, "M");
  differences = Compare(*client, Script(renamed, rows));
  // Row 3 is still missing from these rows, yet one difference is expected: when the columns do
  // not match, the rows are not reported.
  ASSERT_EQ(differences.size(), 1u) << JoinLines(differences);
  // Position 0 means the message begins with this text; the rest of its wording is left open.
  EXPECT_EQ(differences[0].find("columns of " + where), 0u) << differences[0];
}

INSTANTIATE_TEST_SUITE_P(Servers, CompareTableTest, testing::ValuesIn(kServers), ServerCaseName);

}  // namespace
}  // namespace zvtest
