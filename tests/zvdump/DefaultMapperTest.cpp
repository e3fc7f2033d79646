/*
 * Follows a SQLite column default through two steps: ReadSqliteDefault sorts its SQL text into a
 * kind and a value, then PlaceDefault decides where, if anywhere, a MySQL column of a given type
 * carries it. Tables of rows pin both steps, with TypeOf supplying the column types. The last test
 * covers AddDefaultToStats, which counts a default among the column's values if its kind fits.
 */
#include "zvdump/DefaultMapper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zvdump {
namespace {

using Kind = SqliteDefault::Kind;
using Placement = DefaultPlan::Placement;

// Sends the declaration through ReadDeclaredType and MapColumn, with utf8mb4 as the charset, so a
// row names its type as a source column would. Without a `sample` the statistics are those of a
// column with no values.
MySqlType TypeOf(const std::string& declared, const std::string& sample = "") {
  ColumnStats stats;
  if (!sample.empty()) stats.AddText(sample);
  MapContext context;
  context.charset = LookupCharset("utf8mb4");
  return MapColumn(ReadDeclaredType(declared), stats, context).type;
}

TEST(DefaultMapperTest, ReadsSqliteDefaultExpressions) {
  static const struct {
    // nullopt is a column without a DEFAULT clause, which is kept apart from the text NULL: kNone
    // against kNull.
    std::optional<std::string> sql;
    // What is no single literal becomes kExpression: X'0' has an odd number of digits and 1.5.5 a
    // second point. Parentheses come off only as a pair around the whole, so ((('a'))) is a text
    // but (1) + (2) stays as it is.
    Kind kind;
    // The value in one plain form: 0x1F gives 31, 1e3 gives 1000, a text loses its quotes. An
    // expression keeps its SQL as written.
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
  // 1e999 is beyond the range of a double and reads as infinity, which PlaceDefault then drops on
  // a DOUBLE column (see the rows below).
  EXPECT_TRUE(std::isinf(ReadSqliteDefault("1e999").real));
}

TEST(DefaultMapperTest, PlacesDefaultsWhereMySqlTakesThem) {
  static const struct {
    const char* sql;
    const char* type;
    // Decides two pairs of rows: X'00ff' on VARBINARY(4) is placed only when the column is NOT
    // NULL, NULL on INT only when the column takes NULL.
    bool nullable;
    Placement placement;
    // Values are fitted to the type or dropped, not rounded: 2.0 on BIGINT becomes 2, but 1.5 is
    // dropped, as is 1.234 on DECIMAL(5,2) for its third decimal.
    std::string value;
    // Whether a reason for the loss is expected. This is not the same as kNone: NULL on a NOT NULL
    // column is placed nowhere, yet nothing is reported.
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
      {"'abc'", "TEXT", true, Placement::kTypeSuffix, "abc", false},
      {"X'00ff'", "BLOB", true, Placement::kTypeSuffix, std::string("\0\xff", 2), false},
      {"X'00ff'", "TEXT", true, Placement::kNone, "", true},
      {"X'00ff'", "VARBINARY(4)", false, Placement::kTypeSuffix, std::string("\0\xff", 2), false},
      {"X'00ff'", "VARBINARY(4)", true, Placement::kNone, "", true},
      {"CURRENT_TIMESTAMP", "DATETIME", true, Placement::kExtra, "DEFAULT CURRENT_TIMESTAMP",
       false},
      {"CURRENT_TIMESTAMP", "TEXT", true, Placement::kNone, "", true},
      {"CURRENT_DATE", "DATE", true, Placement::kExtra, "DEFAULT CURRENT_DATE", false},
      {"'2024-01-01'", "DATE", true, Placement::kExtra, "DEFAULT '2024-01-01'", false},
      {"'2024-01-01'", "DATETIME", true, Placement::kNone, "", true},
      {"datetime('now')", "DATETIME", true, Placement::kNone, "", true},
      {"NULL", "INT", true, Placement::kLibrary, "", false},
      {"NULL", "INT", false, Placement::kNone, "", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.sql) + " on " + row.type);
    // The reader's own result goes in, so a row fails when either step changes. The last argument
    // is false, as these columns are not auto-increment.
    const DefaultPlan plan =
        PlaceDefault(ReadSqliteDefault(row.sql), TypeOf(row.type), row.nullable, false);
    EXPECT_EQ(plan.placement, row.placement);
    EXPECT_EQ(plan.value, row.value);
    EXPECT_EQ(!plan.dropped.empty(), row.dropped) << plan.dropped;
  }
  // Two flags for what `value` cannot tell: a placed NULL leaves it as empty as an empty text
  // does, and X'00' holds bytes rather than text.
  EXPECT_TRUE(PlaceDefault(ReadSqliteDefault("NULL"), TypeOf("INT"), true, false).isNull);
  EXPECT_TRUE(PlaceDefault(ReadSqliteDefault("X'00'"), TypeOf("BLOB"), true, false).bytes);
}

TEST(DefaultMapperTest, AutoIncrementColumnsKeepNoDefault) {
  // The last argument marks the column as auto-increment. 5 is an integer that the type could
  // hold, so the flag is what costs it the default.
  const DefaultPlan plan = PlaceDefault(ReadSqliteDefault("5"), TypeOf("INTEGER"), false, true);
  EXPECT_EQ(plan.placement, Placement::kNone);
  EXPECT_FALSE(plan.dropped.empty());
}

TEST(DefaultMapperTest, DefaultsOfTheColumnsKindCountAsValues) {
  // One ColumnStats runs through all the calls, so the final count of texts also shows that the
  // refused defaults left no trace.
  ColumnStats stats;
  EXPECT_TRUE(AddDefaultToStats(ReadSqliteDefault("5000000000"), MySqlKind::kInteger, stats));
  // 5000000000 is above the 32-bit maximum of 2147483647, so the maximum has to be kept in 64
  // bits.
  EXPECT_EQ(stats.intMax, 5000000000);
  EXPECT_TRUE(AddDefaultToStats(ReadSqliteDefault("'abcdef'"), MySqlKind::kText, stats));
  EXPECT_EQ(stats.maxTextChars, 6);
  // A text default does not make an integer column a text column.
  EXPECT_FALSE(AddDefaultToStats(ReadSqliteDefault("'abc'"), MySqlKind::kInteger, stats));
  EXPECT_FALSE(AddDefaultToStats(ReadSqliteDefault("1.5"), MySqlKind::kInteger, stats));
  EXPECT_FALSE(AddDefaultToStats(ReadSqliteDefault("CURRENT_TIMESTAMP"), MySqlKind::kText, stats));
  EXPECT_EQ(stats.texts, 1);
}

}  // namespace
}  // namespace zvdump
