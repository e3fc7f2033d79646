// Scripts written by the library itself, judged by the private MariaDB
// server: names that stand bare, text in a session without backslash
// escapes, comments under every line feed, and numbers at the ends of a
// double's range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVVariant.h"
#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"
#include "support/MariaDbClient.h"
#include "support/ZVExpectDumpError.h"
#include "support/ZVTempDir.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ZVWriterServerTest : public testing::Test {
 protected:
  void SetUp() override {
    m_client = zvtest::MariaDbClient::FromFixture();
    if (!m_client) {
      if (zvtest::InCi()) FAIL() << "no MariaDB server for the round-trip tests (CI)";
      GTEST_SKIP() << "no MariaDB server (scripts/mariadb-test-server)";
    }
    ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
    zv::SetAnsiCodePage(zv::AnsiCodePage::kUtf8);
  }
  void TearDown() override { zv::SetAnsiCodePage(m_savedPage); }

  // Starts a script that drops and creates `database`, and a table set on it.
  void Open(CZVMySQLDumpDatabaseConnection& connection, CZVMySQLDumpTableSet& tableSet,
            const std::u16string& database, int quoteNames, int comments,
            const std::u16string& lineFeed = u"\n") {
    connection.Create(u"", m_dir.WideFile("out.sql"), lineFeed, quoteNames, comments);
    connection.DeleteDB(database);
    connection.NewDB(database);
    tableSet.Create(&connection);
  }
  std::string Script() const { return zvtest::ReadFileBytes(m_dir.File("out.sql")); }

  // What the server says of `statements`: the client's output, which must
  // hold no error, warning or note but those of DROP ... IF EXISTS.
  std::string Run(const std::string& statements) {
    const zvtest::MariaDbClient::Result result = m_client->Run(statements);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> complaints = zvtest::LoadComplaints(result.output);
    EXPECT_TRUE(complaints.empty()) << result.output;
    std::string kept;
    for (const std::string& line : Lines(result.output)) {
      if (!line.starts_with("Note (Code 1008)") && !line.starts_with("Note (Code 1051)")) {
        kept += line + "\n";
      }
    }
    return kept;
  }

  std::optional<zvtest::MariaDbClient> m_client;
  zvtest::ZVTempDir m_dir;
  CZVMySQLDumpDatabaseInfo m_plan;

 private:
  zv::AnsiCodePage m_savedPage = zv::GetAnsiCodePage();
};

// Every keyword the server knows, as a column name and as a table name with
// the quote-names switch off: a word written bare must stand bare.
TEST_F(ZVWriterServerTest, EveryKeywordOfTheServerLoadsAsAName) {
  std::vector<std::u16string> words;
  // Read without the complaint check: ERROR and ERRORS are keywords too.
  const zvtest::MariaDbClient::Result keywords =
      m_client->Run("SELECT WORD FROM information_schema.KEYWORDS;");
  ASSERT_EQ(keywords.exitCode, 0) << keywords.output;
  for (const std::string& word : Lines(keywords.output)) {
    if (!word.empty() &&
        word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789") == std::string::npos) {
      words.push_back(zv::Utf8ToUtf16(word));
    }
  }
  ASSERT_GT(words.size(), 500u);
  std::size_t bare = 0;
  for (const std::u16string& word : words) bare += zv::IsPlainIdentifier(word) ? 1 : 0;
  ASSERT_GT(bare, 100u) << "the unreserved keywords stand bare";

  CZVMySQLDumpDatabaseConnection connection;
  CZVMySQLDumpTableSet tableSet;
  Open(connection, tableSet, u"zv_keywords", 0, 0);
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(m_plan, u"words");
  for (const std::u16string& word : words) zvtest::AddMySQLField(*table, word);
  table->SetTableType(u"InnoDB");
  tableSet.AddTableEx(table, 1);
  std::u16string name = u"words";
  for (const std::u16string& word : words) {
    tableSet.RenameTable(name, word, 1);
    name = word;
  }
  connection.Close();
  EXPECT_EQ(Run(Script() +
                "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                "'zv_keywords' AND TABLE_NAME = '" +
                zv::Utf16ToUtf8(name) + "';\n"),
            std::to_string(words.size()) + "\n");
}

// In a session with NO_BACKSLASH_ESCAPES a backslash would end no escape and
// the apostrophe after it would end the text: the script keeps the escapes
// on while it loads, and gives the session its mode back at its end.
TEST_F(ZVWriterServerTest, TextKeepsItsEscapesInASessionWithoutThem) {
  const std::u16string kTexts[] = {
      u"a\\'); DROP TABLE notes; -- ",
      u"back\\slash \\\\ and \\n",
      u"quote ' \" \\",
  };
  CZVMySQLDumpDatabaseConnection connection;
  CZVMySQLDumpTableSet tableSet;
  Open(connection, tableSet, u"zv_escapes", 1, 1);
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(m_plan, u"notes");
  zvtest::AddMySQLField(*table, u"id");
  zvtest::AddMySQLField(*table, u"body", u"text");
  table->SetCharSet(u"utf8mb4");
  tableSet.AddTableEx(table, 1);
  CZVMySQLDumpTable writer;
  writer.Create(&tableSet, u"notes");
  CZVMySQLDumpRecordset rows;
  rows.Create(&writer, 0);
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    rows.AddNew();
    CZVVariant id(i, zv::kDataTypeNumber);
    CZVVariant body(kTexts[i].c_str(), zv::kDataTypeText);
    rows.SetFieldValue(0, &id);
    rows.SetFieldValue(1, &body);
    rows.Update(1);
    expected += zvtest::HexLiteral(zv::Utf16ToUtf8(kTexts[i])).substr(2);
    expected.pop_back();
    expected += "\n";
  }
  connection.Close();

  const std::string session =
      "SET NAMES utf8mb4;\nSET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES';\n";
  const std::string mode = "SELECT @@SESSION.sql_mode;\n";
  const std::vector<std::string> lines = Lines(Run(
      session + mode + Script() + "SELECT HEX(body) FROM zv_escapes.notes ORDER BY id;\n" + mode));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].find("NO_BACKSLASH_ESCAPES"), std::string::npos);
  EXPECT_EQ(lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n", expected);
  EXPECT_EQ(lines[4], lines[0]) << "the session's own mode is back";
}

// A line feed without LF (CR alone, none, a blank) still ends every comment
// line, so no statement hides in the header or a banner.
TEST_F(ZVWriterServerTest, CommentsEndTheirLineWhateverTheLineFeed) {
  for (const char16_t* lineFeed : {u"\r", u"", u" ", u"\r\n"}) {
    SCOPED_TRACE(zv::Utf16ToUtf8(lineFeed).size());
    m_plan.Tables.clear();
    CZVMySQLDumpDatabaseConnection connection;
    CZVMySQLDumpTableSet tableSet;
    Open(connection, tableSet, u"zv_comments", 1, 1, lineFeed);
    CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(m_plan, u"t");
    zvtest::AddMySQLField(*table, u"id");
    tableSet.AddTableEx(table, 1);
    CZVMySQLDumpTable writer;
    writer.Create(&tableSet, u"t");
    CZVMySQLDumpRecordset rows;
    rows.Create(&writer, 0);
    for (int i = 0; i < 2; ++i) {
      rows.AddNew();
      CZVVariant id(i, zv::kDataTypeNumber);
      rows.SetFieldValue(0, &id);
      rows.Update(1);
    }
    connection.Close();
    // Dropped first, so that only this script can make the table.
    EXPECT_EQ(Run("DROP DATABASE IF EXISTS zv_comments;\n" + Script() +
                  "\nSELECT COUNT(*) FROM zv_comments.t;\n"),
              "2\n");
  }
}

// Doubles far beyond 65 digits in their "%f" text come back as the same
// double; infinities and NaN come back NULL in a nullable column and are
// refused, writing nothing, in a NOT NULL one.
TEST_F(ZVWriterServerTest, NumbersComeBackAsTheSameDouble) {
  const double kValues[] = {
      1e300,     -1.2345678901234567e250, 1.7976931348623157e308, 3e70, 123.5, 1e-300, 5e-7,
      0.1234567, 123456789.123456789};
  CZVMySQLDumpDatabaseConnection connection;
  CZVMySQLDumpTableSet tableSet;
  Open(connection, tableSet, u"zv_numbers", 1, 0);
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(m_plan, u"n");
  zvtest::AddMySQLField(*table, u"id");
  zvtest::AddMySQLField(*table, u"maybe", u"double");
  zvtest::AddMySQLField(*table, u"sure", u"double")->SetNULLable(0);
  tableSet.AddTableEx(table, 1);
  CZVMySQLDumpTable writer;
  writer.Create(&tableSet, u"n");
  CZVMySQLDumpRecordset rows;
  rows.Create(&writer, 0);
  int id = 0;
  const auto row = [&](double maybe, double sure) {
    rows.AddNew();
    CZVVariant key(id++, zv::kDataTypeNumber);
    CZVVariant first(maybe, zv::kDataTypeNumber);
    CZVVariant second(sure, zv::kDataTypeNumber);
    rows.SetFieldValue(0, &key);
    rows.SetFieldValue(1, &first);
    rows.SetFieldValue(2, &second);
    return rows.Update(1);
  };
  for (double value : kValues) row(value, -value);
  const double kInfinity = std::numeric_limits<double>::infinity();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  row(kInfinity, 1);
  row(kNaN, 2);
  EXPECT_DUMP_ERROR(row(1, -kInfinity), 22);
  EXPECT_DUMP_ERROR(row(1, kNaN), 22);
  connection.Close();

  const std::vector<std::string> lines =
      Lines(Run(Script() + "SELECT maybe, sure FROM zv_numbers.n ORDER BY id;\n"));
  ASSERT_EQ(lines.size(), std::size(kValues) + 2);
  for (std::size_t i = 0; i < std::size(kValues); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::size_t tab = lines[i].find('\t');
    ASSERT_NE(tab, std::string::npos);
    EXPECT_EQ(std::strtod(lines[i].substr(0, tab).c_str(), nullptr), kValues[i]);
    EXPECT_EQ(std::strtod(lines[i].substr(tab + 1).c_str(), nullptr), -kValues[i]);
  }
  EXPECT_EQ(lines[std::size(kValues)], "NULL\t1");
  EXPECT_EQ(lines[std::size(kValues) + 1], "NULL\t2");
}

// Boolean and number cells whose text is TRUE, FALSE or NULL load bare into
// a strict session; quoted, the server refuses them (error 1366).
TEST_F(ZVWriterServerTest, TrueFalseAndNullLoadIntoBooleanAndNumberColumns) {
  static const struct {
    const char16_t* text;
    const char* read;
  } kRows[] = {{u"TRUE", "1"}, {u"false", "0"}, {u"NULL", "NULL"}, {u"True", "1"}};
  CZVMySQLDumpDatabaseConnection connection;
  CZVMySQLDumpTableSet tableSet;
  Open(connection, tableSet, u"zv_value_words", 1, 0);
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(m_plan, u"k");
  zvtest::AddMySQLField(*table, u"id");
  zvtest::AddMySQLField(*table, u"flag", u"bool");
  zvtest::AddMySQLField(*table, u"amount", u"decimal");
  tableSet.AddTableEx(table, 1);
  CZVMySQLDumpTable writer;
  writer.Create(&tableSet, u"k");
  CZVMySQLDumpRecordset rows;
  rows.Create(&writer, 0);
  int id = 0;
  for (const auto& row : kRows) {
    rows.AddNew();
    CZVVariant key(id++, zv::kDataTypeNumber);
    CZVVariant flag(row.text, zv::kDataTypeBoolean);
    CZVVariant amount(row.text, zv::kDataTypeNumber);
    rows.SetFieldValue(0, &key);
    rows.SetFieldValue(1, &flag);
    rows.SetFieldValue(2, &amount);
    rows.Update(1);
  }
  connection.Close();

  const std::vector<std::string> lines =
      Lines(Run(Script() + "SELECT flag, amount FROM zv_value_words.k ORDER BY id;\n"));
  ASSERT_EQ(lines.size(), std::size(kRows));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(zv::Utf16ToUtf8(kRows[i].text));
    EXPECT_EQ(lines[i], std::string(kRows[i].read) + "\t" + kRows[i].read);
  }
}

// Modifiers and extras keep their quoted texts as the host gave them: the
// server's comments read back with their case and escapes.
TEST_F(ZVWriterServerTest, ColumnCommentsKeepTheirCase) {
  CZVMySQLDumpDatabaseConnection connection;
  CZVMySQLDumpTableSet tableSet;
  Open(connection, tableSet, u"zv_column_comments", 1, 0);
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(m_plan, u"c");
  zvtest::AddMySQLField(*table, u"id", u"int unsigned comment 'Key of Rows'");
  zvtest::AddMySQLField(*table, u"note", u"varchar(5) comment 'it''s \\'Mine\\''");
  zvtest::AddMySQLField(*table, u"n")->SetSQLTypeExtra(u"comment 'Counted'");
  tableSet.AddTableEx(table, 1);
  connection.Close();
  EXPECT_EQ(
      Run(Script() + "SELECT COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                     "'zv_column_comments' ORDER BY ORDINAL_POSITION;\n"),
      "Key of Rows\nit's 'Mine'\nCounted\n");
}

}  // namespace
