/*
 * Feeds values to ColumnStats one at a time and checks the counts, ranges and widths that come
 * out, then does the same for whole tables through ScanTable(). Add calls fold into running totals
 * and maxima, so a result covers everything the object was given so far, and a case that needs a
 * fresh start makes a new object. The table cases write a file through SqliteFixture, close it and
 * reopen it as a SqliteSource, whose schema supplies the table to scan.
 */
#include "zvdump/scan/ColumnStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/SqliteFixture.h"
#include "zvdump/source/SqliteSource.h"

namespace zvdump {
namespace {

using zvtest::SqliteFixture;
using zvtest::SqliteValue;

TEST(ColumnStatsTest, TheLongestIntegerTextIsFoundInAnyOrder) {
  // Rising, falling and crossing zero: the longest text is at either end.
  const std::vector<std::vector<int64_t>> orders = {
      {1, 2, 30, 400, 5000}, {5000, 400, 30, 2, 1}, {-3, 12, -4567, 89, 0}, {0, -1, 99999, -10}};
  // One length per order above. The sign counts as a character, so -4567 makes 5 in the third.
  const std::vector<int64_t> longest = {4, 4, 5, 5};
  for (size_t k = 0; k < orders.size(); ++k) {
    ColumnStats stats;
    for (const int64_t value : orders[k]) stats.AddInteger(value);
    EXPECT_EQ(stats.maxNumberChars, longest[k]) << "order " << k;
  }
  // Each side of every power of ten, either sign.
  int64_t power = 1;
  for (int digits = 1; digits <= 19; ++digits) {
    // With power at 100 these are 99, 100, -100 and -99, where the number of digits steps.
    for (const int64_t value : {power - 1, power, -power, 1 - power}) {
      ColumnStats stats;
      stats.AddInteger(value);
      EXPECT_EQ(stats.maxNumberChars, static_cast<int64_t>(std::to_string(value).size())) << value;
      // IntDigits() leaves out the sign: -100 has 4 characters but 3 digits.
      EXPECT_EQ(stats.IntDigits(), static_cast<int>(std::to_string(value).size()) - (value < 0))
          << value;
    }
    // The last round uses 10^18, the largest power of ten in an int64_t. Multiplying once more
    // would overflow, which is undefined for signed integers.
    if (digits < 19) power *= 10;
  }
  // Each side of every power of two, where the count of bits changes.
  for (int bits = 0; bits < 63; ++bits) {
    const int64_t two = int64_t{1} << bits;
    for (const int64_t value : {two - 1, two, -two, 1 - two}) {
      ColumnStats stats;
      stats.AddInteger(value);
      EXPECT_EQ(stats.maxNumberChars, static_cast<int64_t>(std::to_string(value).size())) << value;
    }
  }
  ColumnStats widest;
  widest.AddInteger(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(widest.maxNumberChars, 19);
  EXPECT_EQ(widest.IntDigits(), 19);
}

TEST(ColumnStatsTest, CountsIntegersAndTheirRange) {
  ColumnStats stats;
  // The minimum has no positive counterpart in int64_t, so a width found by negating it would
  // overflow.
  stats.AddInteger(std::numeric_limits<int64_t>::min());
  stats.AddInteger(7);
  stats.AddNull();
  EXPECT_EQ(stats.integers, 2);
  EXPECT_EQ(stats.nulls, 1);
  EXPECT_EQ(stats.intMin, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(stats.intMax, 7);
  EXPECT_EQ(stats.maxNumberChars, 20);  // -9223372036854775808
  EXPECT_EQ(stats.IntDigits(), 19);
  // False although a double holds both -2^63 and 7 exactly: the answer does not come from
  // converting the values met one by one.
  EXPECT_FALSE(stats.IntegersFitDouble());
  EXPECT_TRUE(stats.OnlyIntegers());
}

TEST(ColumnStatsTest, MeasuresRealsByTheirShortestForm) {
  ColumnStats stats;
  stats.AddReal(12.5);
  stats.AddReal(0.001);
  // Infinity and NaN count as reals but add nothing to the digits or the width.
  stats.AddReal(HUGE_VAL);
  stats.AddReal(std::nan(""));
  EXPECT_EQ(stats.reals, 4);
  EXPECT_EQ(stats.nonFiniteReals, 2);
  // The two maxima come from different values: 12.5 has the most digits before the point, 0.001
  // the most after it.
  EXPECT_EQ(stats.realIntDigits, 2);
  EXPECT_EQ(stats.realFracDigits, 3);
  EXPECT_EQ(stats.maxNumberChars, 5);  // 0.001
  EXPECT_TRUE(stats.OnlyNumbers());
  EXPECT_FALSE(stats.OnlyIntegers());
}

TEST(ColumnStatsTest, JudgesTexts) {
  ColumnStats stats;
  stats.AddText("2024-01-31");
  stats.AddText("2024-01-31 10:00:00");
  stats.AddText("10:00:00");
  EXPECT_TRUE(stats.firstOtherText.empty());
  // The result is true for valid UTF-8 without a NUL and false for the two texts after it. Only
  // the first text that is no date or time is kept as a sample, so the later "second other" leaves
  // it alone.
  EXPECT_TRUE(stats.AddText("caf\xc3\xa9 \xf0\x9f\x98\x80"));
  EXPECT_EQ(stats.firstOtherText, "caf\xc3\xa9 \xf0\x9f\x98\x80");
  EXPECT_FALSE(stats.AddText(std::string("a\0b", 3)));
  EXPECT_FALSE(stats.AddText("\xff"));
  stats.AddText("second other");
  EXPECT_EQ(stats.texts, 7);
  EXPECT_EQ(stats.dateTexts, 1);
  EXPECT_EQ(stats.dateTimeTexts, 1);
  EXPECT_EQ(stats.timeTexts, 1);
  EXPECT_EQ(stats.invalidTexts, 1);
  EXPECT_EQ(stats.nulTexts, 1);
  EXPECT_EQ(stats.maxTextChars, 19);
  EXPECT_EQ(stats.maxCodePoint, U'\U0001F600');
  EXPECT_EQ(stats.firstOtherText, "caf\xc3\xa9 \xf0\x9f\x98\x80");
}

// A text counts when it is exactly what an int64_t prints as. That rules out a plus sign, leading
// zeros, blanks and a point, and also 9223372036854775808, one past the largest value.
TEST(ColumnStatsTest, RecognisesCanonicalIntegerTexts) {
  static const struct {
    const char* text;
    bool integer;
  } kRows[] = {
      {"0", true},
      {"42", true},
      {"-9223372036854775808", true},
      {"9223372036854775807", true},
      {"007", false},
      {"-0", false},
      {"+5", false},
      {"9223372036854775808", false},
      {" 5", false},
      {"5.0", false},
      {"", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    ColumnStats stats;
    stats.AddText(row.text);
    EXPECT_EQ(stats.integerTexts, row.integer ? 1 : 0);
  }
}

TEST(ColumnStatsTest, MaxCharsAndBytesCountNumbersAsText) {
  ColumnStats stats;
  stats.AddText("ab");
  stats.AddInteger(-123456);
  stats.AddBlob(std::string(5, '\0'));
  // -123456 takes 7 characters as text, more than the 2 of "ab" or the 5 bytes of the blob; the
  // 9-byte blob then overtakes it in bytes.
  EXPECT_EQ(stats.MaxChars(), 7);
  EXPECT_EQ(stats.MaxBytes(), 7);
  stats.AddBlob(std::string(9, '\0'));
  EXPECT_EQ(stats.MaxBytes(), 9);
}

TEST(ColumnStatsTest, ScanTableStreamsEveryRowOnce) {
  SqliteFixture db;
  ASSERT_TRUE(db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v, b BLOB); BEGIN;"));
  for (int i = 1; i <= 1000; ++i) {
    ASSERT_TRUE(
        db.Run("INSERT INTO t (id, v, b) VALUES (?1, ?2, ?3)",
               {SqliteValue::Int(i), i % 2 ? SqliteValue::Text("x") : SqliteValue::Real(0.5),
                SqliteValue::Blob(std::string(i == 700 ? 3000 : 10, 'z'))}));
  }
  ASSERT_TRUE(db.Execute("COMMIT;"));
  db.Close();
  SqliteSource source(db.Path());
  const TableStats stats = ScanTable(source, *source.Schema().FindTable("t"), true);
  EXPECT_EQ(stats.rows, 1000);
  ASSERT_EQ(stats.columns.size(), 3u);
  EXPECT_EQ(stats.columns[0].intMin, 1);
  EXPECT_EQ(stats.columns[0].intMax, 1000);
  EXPECT_EQ(stats.columns[1].texts, 500);
  EXPECT_EQ(stats.columns[1].reals, 500);
  EXPECT_EQ(stats.columns[2].maxBlobBytes, 3000);
  // The longest statement is row 700's, with its blob in hexadecimal.
  EXPECT_EQ(stats.maxStatementRow, 700);
  // The 3000 bytes become 6000 hexadecimal digits plus two characters that mark them; the rest of
  // the statement must stay below 198 bytes.
  EXPECT_GT(stats.maxStatementBytes, 6002);
  EXPECT_LT(stats.maxStatementBytes, 6200);
}

TEST(ColumnStatsTest, StatementSizeCountsTextsAsTheScriptWritesThem) {
  SqliteFixture db;
  ASSERT_TRUE(db.Execute("CREATE TABLE t (v);"));
  // A quote costs two bytes either way, escaped or in hexadecimal, while a letter costs one or
  // two. With these lengths the longest row changes with the last argument of ScanTable().
  ASSERT_TRUE(db.Run("INSERT INTO t VALUES (?1)", {SqliteValue::Text(std::string(1000, '\''))}));
  ASSERT_TRUE(db.Run("INSERT INTO t VALUES (?1)", {SqliteValue::Text(std::string(1500, 'a'))}));
  db.Close();
  SqliteSource source(db.Path());
  const SqliteTable& table = *source.Schema().FindTable("t");
  // UTF-8: each quote doubles with its backslash, 2002 bytes beat 1502.
  EXPECT_EQ(ScanTable(source, table, true).maxStatementRow, 1);
  // Another code page counts texts in hexadecimal: 3002 bytes beat 2002.
  EXPECT_EQ(ScanTable(source, table, false).maxStatementRow, 2);
}

}  // namespace
}  // namespace zvdump
