/*
 * Tests how a SQLite column default becomes a MySQL or MariaDB one. ReadSqliteDefault sorts the
 * SQL text into a kind and a value, TypeOf makes the column type, and PlaceDefault brings the two
 * together: its plan holds where the default goes, the text to write, and a reason for dropping it
 * or a note that its form changed. The tests are largely tables of such inputs and results, with
 * the recurring rule that a default is dropped rather than changed in value. The last test feeds
 * defaults into ColumnStats, where they count like stored values.
 */
#include "zvdump/plan/DefaultMapper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zvdump {
namespace {

using Kind = SqliteDefault::Kind;
using Placement = DefaultPlan::Placement;

// The rows' types are SQLite declarations and go through the column mapper, so the result can
// differ from the text: `BLOB` arrives as LONGBLOB, as a message further down shows. The mapping
// is made for MariaDB, also where the default is then placed for MySQL.
MySqlType TypeOf(const std::string& declared, const std::string& sample = "") {
  ColumnStats stats;
  if (!sample.empty()) stats.AddText(sample);
  MapContext context;
  context.charset = LookupCharset("utf8mb4", Target::kMariaDb);
  return MapColumn(ReadDeclaredType(declared), stats, context).type;
}

TEST(DefaultMapperTest, ReadsSqliteDefaultExpressions) {
  // A missing clause and DEFAULT NULL are different kinds. `- 7` becomes -7 and 0x1F becomes 31,
  // while 99999999999999999999 is beyond 64 bits and turns real. X'0' has an odd number of digits,
  // so it is no blob and stays an expression. `(1) + (2)` starts and ends with parentheses that
  // are no pair, so they must not be stripped as those of `((('a')))` are.
  static const struct {
    std::optional<std::string> sql;
    Kind kind;
    std::string value;
  } kRows[] = {
      {std::nullopt, Kind::kNone, ""},
      {"NULL", Kind::kNull, ""},
      {"null", Kind::kNull, ""},
      {"'it''s'", Kind::kText, "it's"},
      {"''", Kind::kText, ""},
      {"'a\\b'", Kind::kText, "a\\b"},  // no backslash escapes in SQLite
      {"\"x\"", Kind::kText, "x"},
      {"42", Kind::kInteger, "42"},
      {"-42", Kind::kInteger, "-42"},
      {"+7", Kind::kInteger, "7"},
      {"- 7", Kind::kInteger, "-7"},
      {"0x1F", Kind::kInteger, "31"},
      {"-0x10", Kind::kInteger, "-16"},
      {"1.5", Kind::kReal, "1.5"},
      {"1e3", Kind::kReal, "1000"},
      {".5", Kind::kReal, "0.5"},
      {"99999999999999999999", Kind::kReal, "1e+20"},
      {"X'00ff'", Kind::kBlob, std::string("\0\xff", 2)},
      {"x''", Kind::kBlob, ""},
      {"TRUE", Kind::kInteger, "1"},
      {"false", Kind::kInteger, "0"},
      {"CURRENT_TIMESTAMP", Kind::kCurrentTimestamp, ""},
      {"current_date", Kind::kCurrentDate, ""},
      {"CURRENT_TIME", Kind::kCurrentTime, ""},
      {"(0)", Kind::kInteger, "0"},
      {"((('a')))", Kind::kText, "a"},
      {"X'0'", Kind::kExpression, "X'0'"},
      {"datetime('now')", Kind::kExpression, "datetime('now')"},
      {"'a' || 'b'", Kind::kExpression, "'a' || 'b'"},
      {"(1) + (2)", Kind::kExpression, "(1) + (2)"},
      {"1.5.5", Kind::kExpression, "1.5.5"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.sql.value_or("(none)"));
    const SqliteDefault value = ReadSqliteDefault(row.sql);
    EXPECT_EQ(value.kind, row.kind);
    EXPECT_EQ(value.value, row.value);
  }
  // 1e999 is beyond the range of a double and is read as infinity; it is PlaceDefault that drops
  // it, as a row of the next table shows.
  EXPECT_TRUE(std::isinf(ReadSqliteDefault("1e999").real));
}

TEST(DefaultMapperTest, PlacesDefaultsWhereMySqlTakesThem) {
  // A text may stand for a number: ' 42 ' becomes 42 on BIGINT. Numbers must fit without rounding:
  // 300 exceeds TINYINT's 127, 1.234 needs more than the two decimals of DECIMAL(5,2), and 1e-7
  // fits DECIMAL(10,8) as 0.0000001. A date-time text needs exactly the column's fraction digits,
  // since DATETIME(3) would give '.25' back as '.250'.
  static const struct {
    const char* sql;
    const char* type;
    // Decides the VARBINARY(4) rows: X'00ff' is kept when the column is NOT NULL and dropped when
    // it may be NULL.
    bool nullable;
    Placement placement;
    // For kExtra the whole DEFAULT clause, for the other placements the bare value, which is empty
    // when nothing is placed.
    std::string value;
    // Not the same as kNone: NULL on a NOT NULL column gets no placement, yet nothing is reported
    // as dropped.
    bool dropped;
  } kRows[] = {
      {"42", "BIGINT", true, Placement::kLibrary, "42", false},
      {"'42'", "BIGINT", true, Placement::kLibrary, "42", false},
      {"' 42 '", "BIGINT", true, Placement::kLibrary, "42", false},
      {"'0x10'", "BIGINT", true, Placement::kNone, "", true},  // no hexadecimal in texts
      {"'abc'", "BIGINT", true, Placement::kNone, "", true},
      {"1.5", "BIGINT", true, Placement::kNone, "", true},
      {"2.0", "BIGINT", true, Placement::kLibrary, "2", false},
      {"300", "TINYINT", true, Placement::kNone, "", true},
      {"-1", "INT UNSIGNED", true, Placement::kNone, "", true},
      {"1.5", "DECIMAL(10,2)", true, Placement::kLibrary, "1.5", false},
      {"1e-7", "DECIMAL(10,8)", true, Placement::kLibrary, "0.0000001", false},
      {"1.234", "DECIMAL(5,2)", true, Placement::kNone, "", true},
      {"1e-7", "DOUBLE", true, Placement::kLibrary, "1e-07", false},
      {"1e999", "DOUBLE", true, Placement::kNone, "", true},
      {"'abc'", "VARCHAR(5)", true, Placement::kLibrary, "abc", false},
      {"'abcdef'", "VARCHAR(5)", true, Placement::kNone, "", true},
      {"7", "VARCHAR(5)", true, Placement::kLibrary, "7", false},
      // A real becomes text as SQLite's affinity writes it.
      {"3.0", "TEXT", true, Placement::kTypeSuffix, "3.0", false},
      {"1e20", "TEXT", true, Placement::kTypeSuffix, "1.0e+20", false},
      {"1.5e-7", "VARCHAR(7)", true, Placement::kLibrary, "1.5e-07", false},
      {"0.30000000000000004", "TEXT", true, Placement::kNone, "", true},
      {"'abc'", "TEXT", true, Placement::kTypeSuffix, "abc", false},
      {"X'00ff'", "BLOB", true, Placement::kTypeSuffix, std::string("\0\xff", 2), false},
      {"X'00ff'", "TEXT", true, Placement::kNone, "", true},
      // A binary column gives a number default back as bytes of MySQL's text
      // of it ('-0' for -0.0), where SQLite keeps the number.
      {"-0.0", "BLOB", true, Placement::kNone, "", true},
      {"12", "LONGBLOB", true, Placement::kNone, "", true},
      {"1.5", "VARBINARY(4)", false, Placement::kNone, "", true},
      {"X'00ff'", "VARBINARY(4)", false, Placement::kTypeSuffix, std::string("\0\xff", 2), false},
      {"X'00ff'", "VARBINARY(4)", true, Placement::kNone, "", true},
      {"CURRENT_TIMESTAMP", "DATETIME", true, Placement::kExtra, "DEFAULT (UTC_TIMESTAMP())",
       false},
      {"CURRENT_TIMESTAMP", "TEXT", true, Placement::kExtra, "DEFAULT (UTC_TIMESTAMP())", false},
      {"CURRENT_DATE", "DATE", true, Placement::kExtra, "DEFAULT (UTC_DATE())", false},
      {"'2024-01-01'", "DATE", true, Placement::kExtra, "DEFAULT '2024-01-01'", false},
      {"'2024-01-01'", "DATETIME", true, Placement::kNone, "", true},
      {"'2024-01-01 10:00:00.250'", "DATETIME(3)", true, Placement::kExtra,
       "DEFAULT '2024-01-01 10:00:00.250'", false},
      {"'2024-01-01 10:00:00.25'", "DATETIME(3)", true, Placement::kNone, "", true},
      {"'2024-01-01 10:00:00'", "DATETIME(3)", true, Placement::kNone, "", true},
      {"'10:00:00.5'", "TIME(1)", false, Placement::kExtra, "DEFAULT '10:00:00.5'", false},
      {"datetime('now')", "DATETIME", true, Placement::kExtra, "DEFAULT (UTC_TIMESTAMP())", false},
      {"random()", "INT", true, Placement::kNone, "", true},
      {"NULL", "INT", true, Placement::kLibrary, "", false},
      {"NULL", "INT", false, Placement::kNone, "", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.sql) + " on " + row.type);
    const DefaultPlan plan = PlaceDefault(ReadSqliteDefault(row.sql), TypeOf(row.type),
                                          row.nullable, false, Target::kMariaDb);
    EXPECT_EQ(plan.placement, row.placement);
    EXPECT_EQ(plan.value, row.value);
    EXPECT_EQ(!plan.dropped.empty(), row.dropped) << plan.dropped;
  }
  // A NULL default and an empty text both have an empty `value`, so `isNull` has to tell them
  // apart; `bytes` below marks a binary value.
  EXPECT_TRUE(
      PlaceDefault(ReadSqliteDefault("NULL"), TypeOf("INT"), true, false, Target::kMariaDb).isNull);
  EXPECT_TRUE(
      PlaceDefault(ReadSqliteDefault("X'00'"), TypeOf("BLOB"), true, false, Target::kMariaDb)
          .bytes);
}

// MySQL takes a TEXT or BLOB default only as an expression; a VARCHAR or
// VARBINARY keeps its literal on both servers.
TEST(DefaultMapperTest, LongTypesTakeTheirLiteralAsAnExpressionOnMySql) {
  static const struct {
    const char* sql;
    const char* type;
    bool onMariaDb;
    bool onMySql;
  } kRows[] = {
      {"'x'", "LONGTEXT", false, true},
      {"X'00'", "LONGBLOB", false, true},
      {"X'00'", "VARBINARY(4)", false, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.sql) + " on " + row.type);
    const SqliteDefault value = ReadSqliteDefault(row.sql);
    // The columns are NOT NULL here, because a nullable VARBINARY would lose its default, as the
    // table above shows.
    const DefaultPlan maria = PlaceDefault(value, TypeOf(row.type), false, false, Target::kMariaDb);
    const DefaultPlan my = PlaceDefault(value, TypeOf(row.type), false, false, Target::kMySql);
    EXPECT_EQ(maria.placement, DefaultPlan::Placement::kTypeSuffix);
    EXPECT_EQ(my.placement, DefaultPlan::Placement::kTypeSuffix);
    EXPECT_EQ(maria.expression, row.onMariaDb);
    EXPECT_EQ(my.expression, row.onMySql);
    EXPECT_EQ(my.value, maria.value);
  }
}

// SQLite's clocks read UTC unless told 'localtime'; MySQL's CURRENT_ ones read
// the session's time zone, its UTC_ ones do not. The default must give the
// same value in any later session, not only in the script's (UTC) one.
TEST(DefaultMapperTest, ClocksBecomeTheMySqlClockOfTheSameTime) {
  // A `'utc'` after `'localtime'` leads back to the UTC clock. With %f the text has 23 characters,
  // 19 up to the seconds plus a point and three digits, so VARCHAR(22) drops it, while VARCHAR(19)
  // just takes CURRENT_TIMESTAMP. A signed INT ends at 2147483647, which the epoch will pass, so
  // unixepoch() is dropped there but kept on REAL. A date alone is not stretched to fill a
  // DATETIME.
  static const struct {
    const char* sql;
    const char* type;
    const char* clause;  // empty: dropped
  } kRows[] = {
      {"datetime('now')", "DATETIME", "DEFAULT (UTC_TIMESTAMP())"},
      {"DATETIME( 'NOW' )", "DATETIME(3)", "DEFAULT (UTC_TIMESTAMP(3))"},
      {"datetime('now', 'localtime')", "DATETIME", "DEFAULT CURRENT_TIMESTAMP"},
      {"datetime(current_timestamp, 'localtime')", "DATETIME(3)", "DEFAULT CURRENT_TIMESTAMP(3)"},
      {"datetime(current_timestamp, 'utc')", "DATETIME", "DEFAULT (UTC_TIMESTAMP())"},
      {"datetime('now', 'localtime', 'utc')", "TIMESTAMP", "DEFAULT (UTC_TIMESTAMP())"},
      {"strftime('%Y-%m-%d %H:%M:%S', 'now')", "DATETIME", "DEFAULT (UTC_TIMESTAMP())"},
      {"strftime('%Y-%m-%d %H:%M:%f', 'now')", "TEXT", "DEFAULT (UTC_TIMESTAMP(3))"},
      {"strftime('%Y-%m-%d %H:%M:%f', 'now')", "VARCHAR(22)", ""},
      {"strftime('%Y-%m-%d %H:%M:%f', current_timestamp)", "TEXT", ""},  // always .000
      {"strftime('%Y-%m-%dT%H:%M:%fZ', 'now')", "TEXT", ""},
      {"strftime('%s', 'now')", "INTEGER", "DEFAULT (UNIX_TIMESTAMP())"},
      {"unixepoch()", "REAL", "DEFAULT (UNIX_TIMESTAMP())"},
      {"unixepoch('now')", "INT", ""},  // past 2038
      {"strftime('%s', 'now', 'localtime')", "INTEGER", ""},
      {"date('now')", "DATE", "DEFAULT (UTC_DATE())"},
      {"date()", "DATE", "DEFAULT (UTC_DATE())"},
      {"date('now', 'localtime')", "DATE", "DEFAULT (CURRENT_DATE)"},
      {"date('now')", "DATETIME", ""},
      {"date('now')", "VARCHAR(10)", "DEFAULT (UTC_DATE())"},
      {"time('now')", "TIME", "DEFAULT (UTC_TIME())"},
      {"time('now', 'localtime')", "TIME(3)", "DEFAULT (CURRENT_TIME(3))"},
      {"time('now')", "DATE", ""},
      {"CURRENT_TIMESTAMP", "DATE", "DEFAULT (UTC_DATE())"},
      {"CURRENT_TIMESTAMP", "TIME", "DEFAULT (UTC_TIME())"},
      {"(current_timestamp)", "VARCHAR(19)", "DEFAULT (UTC_TIMESTAMP())"},
      {"CURRENT_TIMESTAMP", "VARCHAR(18)", ""},
      {"CURRENT_TIME", "DATETIME", ""},
      {"CURRENT_TIMESTAMP", "INTEGER", ""},
      {"CURRENT_TIMESTAMP", "BOOLEAN", ""},
      {"CURRENT_TIMESTAMP", "BLOB", ""},
      {"datetime('now', '+1 day')", "DATETIME", ""},
      {"datetime('2024-01-01')", "DATETIME", ""},
      {"datetime(current_date)", "DATETIME", ""},
      {"julianday('now')", "REAL", ""},
      {"strftime(1, 'now')", "TEXT", ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.sql) + " on " + row.type);
    const DefaultPlan plan =
        PlaceDefault(ReadSqliteDefault(row.sql), TypeOf(row.type), true, false, Target::kMariaDb);
    // A dropped row expects kNone, an empty value and a reason; a kept one expects kExtra and the
    // full clause.
    const bool kept = *row.clause != 0;
    EXPECT_EQ(plan.placement, kept ? Placement::kExtra : Placement::kNone);
    EXPECT_EQ(plan.value, row.clause);
    EXPECT_EQ(plan.dropped.empty(), kept) << plan.dropped;
    // The summary names every clock whose form changed.
    EXPECT_EQ(plan.changed.empty(), !kept) << plan.changed;
  }
}

// The summary's line for a clock: why it is dropped, or what it becomes.
TEST(DefaultMapperTest, ClocksSayWhyTheyAreDroppedOrWhatTheyBecome) {
  // The messages are compared in full, so a change of wording has to be made here too.
  // DECIMAL(8,0) holds eight digits, while the epoch in seconds has ten. VARCHAR(7) is one short
  // of the eight characters that %T writes. A DISTINCT inside the call is enough to refuse date(),
  // and without a time argument strftime() reads the current time.
  static const struct {
    const char* sql;
    const char* type;
    const char* summary;
  } kRows[] = {
      {"strftime('%Y-%m-%d %H:%M:%f', 'now')", "VARCHAR(22)",
       "default strftime('%Y-%m-%d %H:%M:%f', 'now') dropped: its text is longer than VARCHAR(22)"},
      {"strftime('%Y-%m-%d %H:%M:%f', current_timestamp)", "TEXT",
       "default strftime('%Y-%m-%d %H:%M:%f', current_timestamp) dropped: its fraction digits are "
       "zeros, which no MySQL clock writes"},
      {"strftime('%Y-%m-%dT%H:%M:%fZ', 'now')", "TEXT",
       "default strftime('%Y-%m-%dT%H:%M:%fZ', 'now') dropped: MySQL writes no text like this "
       "strftime() format"},
      {"unixepoch('now')", "INT", "default unixepoch('now') dropped: the epoch does not fit INT"},
      {"strftime('%s', 'now', 'localtime')", "INTEGER",
       "default strftime('%s', 'now', 'localtime') dropped: MySQL has no epoch of the local time"},
      {"date('now')", "DATETIME",
       "default date('now') dropped: it gives a date only, no date and time"},
      {"time('now')", "DATE", "default time('now') dropped: it gives no date"},
      {"CURRENT_TIMESTAMP", "VARCHAR(18)",
       "default CURRENT_TIMESTAMP dropped: its text is longer than VARCHAR(18)"},
      {"CURRENT_TIME", "DATETIME",
       "default CURRENT_TIME dropped: it gives a time only, no date and time"},
      {"CURRENT_TIMESTAMP", "INTEGER", "default CURRENT_TIMESTAMP dropped: it gives no number"},
      {"CURRENT_TIMESTAMP", "BLOB",
       "default CURRENT_TIMESTAMP dropped: MySQL gives LONGBLOB no clock default"},
      {"datetime('now', '+1 day')", "DATETIME",
       "default datetime('now', '+1 day') dropped: its modifier '+1 day' has no MySQL equal"},
      {"datetime('now', 5)", "DATETIME",
       "default datetime('now', 5) dropped: its modifiers are no texts"},
      {"datetime('2024-01-01')", "DATETIME",
       "default datetime('2024-01-01') dropped: the time it reads is not the current time"},
      {"datetime(current_date)", "DATETIME",
       "default datetime(current_date) dropped: the time it reads is not the current time"},
      {"julianday('now')", "REAL",
       "default julianday('now') dropped: MySQL has no function like julianday()"},
      {"strftime(1, 'now')", "TEXT",
       "default strftime(1, 'now') dropped: MySQL writes no text like this strftime() format"},
      {"count(*)", "TEXT", "default count(*) dropped: MySQL has no function like count()"},
      {"date(DISTINCT 'now')", "DATE",
       "default date(DISTINCT 'now') dropped: MySQL has no function like date()"},
      {"DATE('NOW', 'LOCALTIME', 'UTC')", "DATE",
       "default DATE('NOW', 'LOCALTIME', 'UTC') becomes (UTC_DATE())"},
      {"unixepoch()", "DATE", "default unixepoch() dropped: it gives no date"},
      {"unixepoch()", "DECIMAL(8,0)",
       "default unixepoch() dropped: the epoch does not fit DECIMAL(8,0)"},
      {"time()", "TEXT", "default time() becomes (UTC_TIME())"},
      {"strftime('%F', 'now', 'localtime')", "VARCHAR(10)",
       "default strftime('%F', 'now', 'localtime') becomes (CURRENT_DATE)"},
      {"strftime('%T', 'now')", "VARCHAR(7)",
       "default strftime('%T', 'now') dropped: its text is longer than VARCHAR(7)"},
      {"strftime('%H:%M:%f')", "TEXT", "default strftime('%H:%M:%f') becomes (UTC_TIME(3))"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.sql) + " on " + row.type);
    const DefaultPlan plan =
        PlaceDefault(ReadSqliteDefault(row.sql), TypeOf(row.type), true, false, Target::kMariaDb);
    // A dropped default is described by its reason, a kept one by its new form, so one column of
    // the table serves both.
    EXPECT_EQ(plan.dropped.empty() ? plan.changed : plan.dropped, row.summary);
  }
}

TEST(DefaultMapperTest, ConstantArithmeticStaysAnExpression) {
  // An expression is kept only where MySQL computes what SQLite would store. `7 / 2` is 3 in
  // SQLite but 3.5 in MySQL, hence DIV; reals get an exponent, as in 1.5E0, because MySQL reads
  // 1.5 as an exact decimal. The result has to fit the column: 1.5 * 2 is 3 and passes on INTEGER,
  // 2.5 * 1 does not, and 100 * 3 exceeds TINYINT's 127. Leaving the 64-bit integers, as
  // 9223372036854775807 + 1 does, or dividing by zero drops the default too.
  static const struct {
    const char* sql;
    const char* type;
    const char* clause;  // empty: dropped
    // Spacing does not count: `1 + 2` written as `1+2` is no change. A lost comment, an added
    // inner pair of parentheses or a rewritten operator is one. Dropped rows have false.
    bool changed;        // the summary says the form changed
  } kRows[] = {
      {"1+2", "INTEGER", "DEFAULT (1+2)", false},
      {"(1 + 2) * 3", "INTEGER", "DEFAULT ((1+2)*3)", false},
      {"2 * 3 + 4", "INTEGER", "DEFAULT ((2*3)+4)", true},
      {"7 / 2", "INTEGER", "DEFAULT (7 DIV 2)", true},  // SQLite divides integers as integers
      {"7 % -3", "INTEGER", "DEFAULT (7 MOD (-3))", true},
      {"-(-5)", "INTEGER", "DEFAULT (-(-5))", false},
      {"- (2 - 7)", "INTEGER", "DEFAULT (-(2-7))", false},
      {"0x10 + 1", "INTEGER", "DEFAULT (16+1)", true},
      {"1.5 * 2", "INTEGER", "DEFAULT (1.5E0*2)", true},  // 3.0 is an integer
      {"1.0 / 4", "DOUBLE", "DEFAULT (1E0/4)", true},     // reals in doubles, as SQLite
      {"1 + 2 /* three */", "DECIMAL(5,2)", "DEFAULT (1+2)", true},
      {"2.5 * 1", "INTEGER", "", false},
      {"100 * 3", "TINYINT", "", false},
      {"0.1 + 0.2", "DECIMAL(10,2)", "", false},  // 0.30000000000000004
      {"1 / 0", "INTEGER", "", false},
      {"1.5 / 0", "REAL", "", false},
      {"9223372036854775807 + 1", "INTEGER", "", false},
      {"-(-9223372036854775807 - 1)", "INTEGER", "", false},
      {"1e308 * 10", "REAL", "", false},
      {"2.5 % 2", "REAL", "", false},
      {"1 + 2", "TEXT", "DEFAULT (1+2)", false},
      {"1.5 + 2", "TEXT", "", false},  // SQLite writes 3.5 as its own text
      {"1 + 2", "DATETIME", "", false},
      {"1 + 2", "BLOB", "", false},
      {"'a' || 'b'", "TEXT", "", false},
      {"1 < 2", "INTEGER", "", false},
      {"~1", "INTEGER", "", false},
      {"abs(-1)", "INTEGER", "", false},
      {"(1 +", "INTEGER", "", false},
      {"1 2", "INTEGER", "", false},
      {"\"a\" + 1", "INTEGER", "", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.sql) + " on " + row.type);
    const DefaultPlan plan =
        PlaceDefault(ReadSqliteDefault(row.sql), TypeOf(row.type), true, false, Target::kMariaDb);
    const bool kept = *row.clause != 0;
    EXPECT_EQ(plan.placement, kept ? Placement::kExtra : Placement::kNone);
    EXPECT_EQ(plan.value, row.clause);
    EXPECT_EQ(plan.dropped.empty(), kept) << plan.dropped;
    EXPECT_EQ(!plan.changed.empty(), row.changed) << plan.changed;
  }
}

// Defaults come from the file: a deep or long one is refused, never followed
// down into a stack overflow.
TEST(DefaultMapperTest, DeepOrLongExpressionsAreRefused) {
  // nested(2) gives `-(-(1))`. The minus before each parenthesis makes every level an operation of
  // its own, so the levels cannot be stripped as redundant pairs.
  const auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "-(";
    return text + "1" + std::string(static_cast<size_t>(levels), ')');
  };
  // chain(3) gives `1+1+1`; the loop starts at 1 because the first term is already there. Such a
  // text is long without any nesting, which tests the limit from the other side.
  const auto chain = [](int terms) {
    std::string text = "1";
    for (int i = 1; i < terms; ++i) text += "+1";
    return text;
  };
  // A limit has to leave room for 100 levels and 200 terms. In the last row the final `+1` stands
  // outside the parentheses, so they do not enclose the whole text and cannot be taken off as an
  // outer pair.
  static const struct {
    std::string sql;
    bool kept;
  } kRows[] = {
      {nested(20), true},
      {nested(100), true},
      {nested(50000), false},
      {chain(200), true},
      {chain(100000), false},
      {std::string(100000, '(') + "1" + std::string(100000, ')') + "+1", false},
  };
  for (const auto& row : kRows) {
    // Only the start of the text goes into the trace, since the longest row has 200,003
    // characters.
    SCOPED_TRACE(row.sql.substr(0, 20));
    SqliteDefault value;
    // Filled in by hand, so that the text reaches PlaceDefault as an expression without passing
    // through ReadSqliteDefault.
    value.kind = SqliteDefault::Kind::kExpression;
    value.value = row.sql;
    const DefaultPlan plan = PlaceDefault(value, TypeOf("INTEGER"), true, false, Target::kMariaDb);
    EXPECT_EQ(plan.placement, row.kept ? Placement::kExtra : Placement::kNone);
    EXPECT_EQ(plan.dropped.empty(), row.kept);
  }
}

TEST(DefaultMapperTest, AutoIncrementColumnsKeepNoDefault) {
  // The fourth argument marks the column as AUTO_INCREMENT. The value 5 would fit the type, so it
  // is this flag that drops it.
  const DefaultPlan plan =
      PlaceDefault(ReadSqliteDefault("5"), TypeOf("INTEGER"), false, true, Target::kMariaDb);
  EXPECT_EQ(plan.placement, Placement::kNone);
  EXPECT_FALSE(plan.dropped.empty());
}

TEST(DefaultMapperTest, DefaultsOfTheColumnsKindCountAsValues) {
  ColumnStats stats;
  // 5000000000 is beyond 32 bits. Counted in `intMax` as if a row held it, the default can have
  // its say in how wide the column becomes.
  EXPECT_TRUE(AddDefaultToStats(ReadSqliteDefault("5000000000"), MySqlKind::kInteger, stats));
  EXPECT_EQ(stats.intMax, 5000000000);
  EXPECT_TRUE(AddDefaultToStats(ReadSqliteDefault("'abcdef'"), MySqlKind::kText, stats));
  EXPECT_EQ(stats.maxTextChars, 6);
  // A text default does not make an integer column a text column.
  EXPECT_FALSE(AddDefaultToStats(ReadSqliteDefault("'abc'"), MySqlKind::kInteger, stats));
  EXPECT_FALSE(AddDefaultToStats(ReadSqliteDefault("1.5"), MySqlKind::kInteger, stats));
  EXPECT_FALSE(AddDefaultToStats(ReadSqliteDefault("CURRENT_TIMESTAMP"), MySqlKind::kText, stats));
  // Still 1, from 'abcdef': the refused defaults have added no text.
  EXPECT_EQ(stats.texts, 1);
  // A date-time text on a date-time column, so its fraction digits count.
  ColumnStats times;
  EXPECT_TRUE(AddDefaultToStats(ReadSqliteDefault("'2024-01-01 00:00:00.50'"), MySqlKind::kDateTime,
                                times));
  // The member is a set of bits, one for each number of fraction digits seen: '.50' has two
  // digits, so bit 2 is set and the value is 4.
  EXPECT_EQ(times.dateTimeFractions, 1 << 2);
}

}  // namespace
}  // namespace zvdump
