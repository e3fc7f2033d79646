// The test MariaDB server (strict mode, InnoDB) judges the column types and
// defaults: built type strings load and keep their precision, and GetCorrect
// reports exactly the columns the server refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/writers/ZVColumnDefinition.h"
#include "platform/ZVString.h"
#include "support/MariaDbClient.h"

namespace {

using zv::Utf16ToUtf8;

// A column `c` of the type, with the default read by the column when given.
CZVMySQLDumpFieldInfo Column(const char16_t* name, const char16_t* type,
                             std::optional<std::u16string> defaultText = std::nullopt) {
  // The type has to be set before the default, because SetDefault reads its text by the column's
  // data kind. Without a default text the column keeps the NULL default it was constructed with,
  // which is not the same as an empty text: that one is a real default and is checked as such.
  CZVMySQLDumpFieldInfo field;
  field.SetName(name);
  field.ParseTypeString(type);
  if (defaultText) field.SetDefault(*defaultText);
  return field;
}

// Goes through the writer's own column definition, so the server judges the text that the writer
// produces and not a string put together for the test. The writer may throw CZVMySQLDumpException
// for a default it cannot write; the caller has to expect that.
std::string Definition(const CZVMySQLDumpFieldInfo& field) {
  std::u16string text;
  zv::AppendColumnDefinition(text, field, field.GetName(), 1);
  return Utf16ToUtf8(text);
}

// The statements in a database of the test's own (tests run side by side),
// in a strict session.
std::string Frame(const std::string& database, const std::string& statements) {
  // Strict mode makes a bad length or default an error. Without it the server may accept
  // varchar(65536) by changing the type and giving a mere warning, and the exit code would stay 0.
  // The assignment replaces the whole sql_mode, so ANSI_QUOTES and NO_BACKSLASH_ESCAPES are off
  // too, and the value lists with double quotes and backslashes read as texts.
  return "SET NAMES utf8mb4;\nSET SESSION sql_mode = 'STRICT_ALL_TABLES';\n"
         "CREATE DATABASE IF NOT EXISTS " +
         database + ";\nUSE " + database + ";\n" + statements;
}

// The client's output without its notes (of IF EXISTS and IF NOT EXISTS).
std::string WithoutNotes(const std::string& output) {
  // Walks the output line by line and keeps the newline with its line, so the kept lines join up
  // unchanged. A last line without a newline runs to the end of the output.
  std::string kept;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end + 1;
    const std::string line = output.substr(start, end - start);
    // The prefix covers notes 1007 (database exists) and 1051 (unknown table), which depend on
    // what earlier runs left behind. Notes with codes outside 10xx stay in the text and so make
    // the comparison fail.
    if (line.rfind("Note (Code 10", 0) != 0) kept += line;
    start = end;
  }
  return kept;
}

// Connects to the test server before each test. A failure or a skip in SetUp keeps the test body
// from running, so the tests may use m_client without checking it.
class CZVMySQLDumpFieldInfoServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_client = zvtest::MariaDbClient::FromFixture();
    if (!m_client) {
      // In CI a missing server is a failure, since a skip would let the run pass with nothing
      // judged by the server. Elsewhere the tests are skipped.
      if (zvtest::InCi()) FAIL() << "no MariaDB server for the round-trip tests (CI)";
      GTEST_SKIP() << "no MariaDB server (scripts/mariadb-test-server)";
    }
  }

  std::optional<zvtest::MariaDbClient> m_client;
};

// Each type parses and builds to the text shown, which the server takes as
// the column type shown (its own spelling): nothing widened, rounded or lost.
TEST_F(CZVMySQLDumpFieldInfoServerTest, BuiltTypesLoadWithTheirPrecision) {
  // The position of a row gives its column name, c0, c1 and so on. The script inserts into c0 and
  // c2, so the first row must stay FLOAT(24) and the third FLOAT(7,3); new rows belong at the end.
  static const struct {
    const char16_t* text;
    const char* built;
    const char* serverType;
  } kRows[] = {
      {u"float(24)", "FLOAT(24)", "float"},
      {u"float(53)", "FLOAT(53)", "double"},
      {u"float(7,3)", "FLOAT(7,3)", "float(7,3)"},
      {u"float", "FLOAT", "float"},
      {u"bit(5)", "BIT(5)", "bit(5)"},
      {u"bit", "BIT", "bit(1)"},
      {u"time(6)", "TIME(6)", "time(6)"},
      {u"datetime(3)", "DATETIME(3)", "datetime(3)"},
      {u"timestamp(6)", "TIMESTAMP(6)", "timestamp(6)"},
      {u"nchar(10)", "NCHAR(10)", "char(10)"},
      {u"nvarchar(10)", "NVARCHAR(10)", "varchar(10)"},
      {u"nchar", "NCHAR(1)", "char(1)"},
      {u"char", "CHAR(1)", "char(1)"},
      {u"char(0)", "CHAR(0)", "char(0)"},
      {u"binary", "BINARY(1)", "binary(1)"},
      {u"decimal(10, 2)", "DECIMAL(10,2)", "decimal(10,2)"},
      {u"decimal( 12 ,4 ) unsigned", "DECIMAL(12,4) UNSIGNED", "decimal(12,4) unsigned"},
      {u"int (11) unsigned", "INT(11) UNSIGNED", "int(11) unsigned"},
      {u"enum('a', 'b')", "ENUM('a', 'b')", "enum('a','b')"},
      {u"ENUM('a\\\\','b c')", "ENUM('a\\\\','b c')", "enum('a<bs><bs>','b c')"},
      {u"ENUM('it\\'s a','b')", "ENUM('it\\'s a','b')", "enum('it''s a','b')"},
      {u"enum('it''s', \"x) y\")", "ENUM('it''s', \"x) y\")", "enum('it''s','x) y')"},
      {u"set('a b', 'c')", "SET('a b', 'c')", "set('a b','c')"},
      {u"character(4)", "CHAR(4)", "char(4)"},
      {u"int4(9)", "INT(9)", "int(9)"},
      {u"float8", "DOUBLE", "double"},
      {u"boolean", "BOOL", "tinyint(1)"},
      {u"enum('a,b ', 'c')", "ENUM('a,b ', 'c')", "enum('a,b','c')"},
  };
  std::string columns;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const std::u16string name = u"c" + zv::FromInt(static_cast<long long>(i));
    const CZVMySQLDumpFieldInfo field = Column(name.c_str(), kRows[i].text);
    EXPECT_EQ(Utf16ToUtf8(field.BuildTypeString()), kRows[i].built) << Utf16ToUtf8(kRows[i].text);
    // No default is given here, so a code other than 0 would mean that the type itself was
    // refused.
    EXPECT_EQ(field.GetCorrect(), 0) << Utf16ToUtf8(kRows[i].text);
    // The separator goes before the definition, except for the first column, so the list ends
    // without a comma that the server would reject.
    columns += (i ? ",\n  " : "  ") + Definition(field);
  }
  // All types go into one table and are read back in column order, which matches the order of the
  // rows. The SQL text '\\' stands for one backslash, so a column type with two of them comes back
  // as a<bs><bs>, whatever the client does to backslashes in its output.
  const std::string script =
      Frame("zv_field_types",
            "DROP TABLE IF EXISTS types;\nCREATE TABLE types (\n" + columns +
                "\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
                "INSERT INTO types (c0, c2) VALUES (1.5, 1.2346);\n"
                // The batch output doubles backslashes: show them as a word instead.
                "SELECT REPLACE(COLUMN_TYPE, '\\\\', '<bs>') FROM information_schema.COLUMNS\n"
                "  WHERE TABLE_SCHEMA = 'zv_field_types' AND TABLE_NAME = 'types'\n"
                "  ORDER BY ORDINAL_POSITION;\n"
                "SELECT c0, c2 FROM types;\n");
  const auto result = m_client->Run(script);
  // Stops here on a failed script, because the output would then hold an error message and not the
  // column types.
  ASSERT_EQ(result.exitCode, 0) << result.output << "\n--- script:\n" << script;
  std::string expected;
  for (const auto& row : kRows) expected += std::string(row.serverType) + "\n";
  // FLOAT(24) keeps 1.5 (FLOAT(24,0) would make it 2); FLOAT(7,3) rounds to 3 places.
  expected += "1.5\t1.235\n";
  EXPECT_EQ(WithoutNotes(result.output), expected) << script;
}

// For each column the server accepts CREATE TABLE exactly when GetCorrect
// reports nothing, and GetCorrect names the part it refuses.
TEST_F(CZVMySQLDumpFieldInfoServerTest, GetCorrectReportsWhatTheServerRefuses) {
  // With no table behind the column, these are the codes expected besides 0: one for a refused
  // type, one for a refused default.
  constexpr int kType = zv::kErrorColumnType;
  constexpr int kDefault = zv::kErrorColumnDefault;
  // The rows sit on both sides of a limit. DECIMAL(5,2) ends at 999.99: 1.234 rounds to 1.23 and
  // fits, 999.995 rounds to 1000.00 and does not. BIT(3) holds 7 (111) but not 8 (1000). Text
  // lengths count characters, so two emoji fit CHAR(2) although they take four UTF-16 units.
  // Trailing blanks count for VARCHAR(3) but not for CHAR(2).
  static const struct {
    const char16_t* type;
    // An empty text is a default to be judged: the enum has no such member and refuses it, while a
    // set accepts it as no member chosen.
    const char16_t* defaultText;  // null: no default
    int correct;
  } kRows[] = {
      // Lengths, precisions and scales at and beyond their range.
      {u"varchar(4294967297)", nullptr, kType},
      {u"varchar(65536)", nullptr, kType},
      {u"varchar(1000)", nullptr, 0},
      {u"char(255)", nullptr, 0},
      {u"char(256)", nullptr, kType},
      {u"binary(256)", nullptr, kType},
      {u"nchar(256)", nullptr, kType},
      {u"decimal(65,30)", nullptr, 0},
      {u"decimal(66)", nullptr, kType},
      {u"decimal(5,6)", nullptr, kType},
      {u"float(53)", nullptr, 0},
      {u"float(54)", nullptr, kType},
      {u"float(255,2)", nullptr, 0},
      {u"double(256,2)", nullptr, kType},
      {u"int(255)", nullptr, 0},
      {u"int(256)", nullptr, kType},
      {u"bit(64)", nullptr, 0},
      {u"bit(65)", nullptr, kType},
      {u"time(7)", nullptr, kType},
      {u"datetime(6)", nullptr, 0},
      {u"enum()", nullptr, kType},
      {u"enum('a',)", nullptr, kType},
      {u"set('a,b','c')", nullptr, kType},
      // Defaults of number columns.
      {u"int", u"12abc", kDefault},
      {u"int", u"12", 0},
      {u"int", u" 12 ", 0},
      {u"int", u"1.5", 0},
      {u"int", u"1e3", 0},
      {u"int", u"2147483647", 0},
      {u"int", u"2147483648", kDefault},
      {u"int unsigned", u"4294967295", 0},
      {u"int unsigned", u"-1", kDefault},
      {u"tinyint", u"-128", 0},
      {u"tinyint", u"128", kDefault},
      {u"bigint unsigned", u"18446744073709551615", 0},
      {u"bigint", u"9223372036854775808", kDefault},
      {u"bigint", u"-9223372036854775808", 0},
      {u"decimal(5,2)", u"999.99", 0},
      {u"decimal(5,2)", u"999.995", kDefault},
      {u"decimal(5,2)", u"1.234", 0},
      {u"decimal", u"9999999999", 0},
      {u"decimal", u"10000000000", kDefault},
      {u"float", u"3e38", 0},
      {u"float", u"1e39", kDefault},
      {u"float(7,3)", u"9999.9994", 0},
      {u"float(7,3)", u"10000", kDefault},
      {u"double", u"1e308", 0},
      {u"double", u"1e400", kDefault},
      {u"double", u"0x10", 0},
      {u"bit(3)", u"b'101'", 0},
      {u"bit(64)", u"0xFFFFFFFFFFFFFFFF", 0},
      {u"bigint unsigned", u"X'ffffffffffffffff'", 0},
      {u"bigint", u"0x8000000000000000", kDefault},
      {u"int", u"0x1g", kDefault},
      {u"bool", u"true", 0},
      {u"bool", u"FALSE", 0},
      {u"bool", u"yes", 0},  // reads as 0
      {u"bit(3)", u"7", 0},
      {u"bit(3)", u"8", kDefault},
      {u"year", u"2155", 0},
      {u"year", u"2156", kDefault},
      {u"year", u"1900", kDefault},
      {u"year", u"5", 0},
      // Defaults of date and time columns.
      {u"time", u"12:30:00", 0},
      {u"time", u"12:3", 0},
      {u"time", u"839:00:00", 0},  // not a TIME: no default at all
      {u"time", u"-838:59:59", 0},
      {u"time(3)", u"1 12:00:00.5", 0},
      {u"time", u"123456", 0},
      {u"date", u"2024-02-29", 0},
      {u"datetime(6)", u"2024-01-15 10:30:00.123456", 0},
      // Defaults of text columns.
      {u"varchar(3)", u"abc", 0},
      {u"varchar(3)", u"abcd", kDefault},
      {u"varchar(3)", u"ab ", 0},
      {u"varchar(3)", u"ab  ", kDefault},
      {u"char(2)", u"ab  ", 0},
      {u"char(2)", u"\u00e9\u00e9", 0},
      {u"char(2)", u"\U0001F600\U0001F600", 0},
      {u"char(2)", u"abc", kDefault},
      {u"enum('a','b')", u"b", 0},
      {u"enum('a','b')", u"B", 0},
      {u"enum('a','b')", u"c", kDefault},
      {u"enum('a','b')", u"", kDefault},
      {u"enum('a ','b')", u"a  ", 0},
      {u"set('a','b')", u"a ,b", kDefault},
      {u"set('a','b')", u",a", kDefault},
      {u"set('a','b')", u"b,a,a", 0},
      {u"enum('it\\'s','x')", u"it's", 0},
      {u"set('a','b')", u"a,b", 0},
      {u"set('a','b')", u"", 0},
      {u"set('a','b')", u"a,c", kDefault},
  };
  for (const auto& row : kRows) {
    // The null pointer is tested first, because a std::u16string must not be built from one.
    const CZVMySQLDumpFieldInfo field =
        Column(u"c", row.type,
               row.defaultText ? std::optional<std::u16string>(row.defaultText) : std::nullopt);
    std::string definition;
    try {
      definition = Definition(field);
    } catch (CZVMySQLDumpException& e) {
      // The writer refuses a default that no column holds (1e400): so must
      // GetCorrect.
      SCOPED_TRACE(Utf16ToUtf8(row.defaultText ? row.defaultText : u""));
      // There is no definition to send to the server, so the row is settled here: the writer's
      // error number, the code from GetCorrect and a table row that expects a refusal have to
      // agree.
      EXPECT_EQ(e.GetErrNumber(), 22);
      EXPECT_EQ(field.GetCorrect(), row.correct);
      EXPECT_NE(row.correct, 0);
      continue;
    }
    SCOPED_TRACE(definition);
    // Compares with the code in the row; the check after the run compares with the server. A wrong
    // row and a wrong rule thus show up separately.
    EXPECT_EQ(field.GetCorrect(), row.correct);
    // The rows share the table name t, so a table left by an interrupted run is dropped first. The
    // database differs from that of the other test, as the two may run at the same time.
    const std::string script =
        Frame("zv_field_checks", "DROP TABLE IF EXISTS t;\nCREATE TABLE t (" + definition +
                                     ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\nDROP TABLE t;\n");
    const auto result = m_client->Run(script);
    // The exit code covers the whole script, so a row counts as accepted only when all its
    // statements went through.
    const bool accepted = result.exitCode == 0;
    EXPECT_EQ(accepted, field.GetCorrect() == 0) << result.output;
  }
}

}  // namespace
