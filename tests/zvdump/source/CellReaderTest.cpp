/*
 * Checks how ReadCell() turns the current cell of a row cursor into a Cell, which pairs a form
 * with the text to write. The form depends on the value's own storage class, on the kind of column
 * it goes to and on the script's code page. Each case stores values through a fixture, closes it,
 * and steps a cursor with Next() before reading; one row can be read repeatedly with different
 * settings.
 */
#include "zvdump/source/CellReader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/SqliteFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteValue;

TEST(CellReaderTest, EachCellTakesTheFormOfItsOwnStorageClass) {
  zvtest::SqliteFixture db;
  ASSERT_TRUE(db.Execute("CREATE TABLE t (v);"));
  // -9007199254740993 is -(2^53 + 1), which a double would round to an even neighbour, so it comes
  // out right only if integers never pass through one.
  const std::vector<SqliteValue> values = {
      SqliteValue::Null(),
      SqliteValue::Int(-9007199254740993),
      SqliteValue::Real(0.1),
      SqliteValue::Real(HUGE_VAL),
      SqliteValue::Text("caf\xc3\xa9"),
      SqliteValue::Text(std::string("a\0b", 3)),
      SqliteValue::Blob("\x01\x02"),
  };
  for (const auto& value : values) ASSERT_TRUE(db.Run("INSERT INTO t VALUES (?1)", {value}));
  db.Close();

  // Matched by position with the values above, as the rows come back in the order of insertion.
  static const struct {
    CellForm inText;    // in a LONGTEXT column
    CellForm inNumber;  // in a BIGINT or DOUBLE column
    std::string text;
  } kRows[] = {
      {CellForm::kNull, CellForm::kNull, ""},
      {CellForm::kText, CellForm::kNumber, "-9007199254740993"},
      {CellForm::kText, CellForm::kNumber, "0.1"},
      {CellForm::kNull, CellForm::kNull, ""},
      {CellForm::kText, CellForm::kText, "caf\xc3\xa9"},
      {CellForm::kBytes, CellForm::kBytes, std::string("a\0b", 3)},
      {CellForm::kBytes, CellForm::kBytes, "\x01\x02"},
  };
  SqliteSource source(db.Path());
  auto cursor = source.OpenRows(*source.Schema().FindTable("t"));
  const ScriptPage utf8;
  // One Cell serves every read, so ReadCell() has to replace what the last one left: infinity must
  // give an empty text right after "0.1".
  Cell cell;
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    ASSERT_TRUE(cursor->Next());
    ReadCell(*cursor, 0, ValueKind::kText, utf8, cell);
    EXPECT_EQ(cell.form, row.inText);
    EXPECT_EQ(cell.text, row.text);
    ReadCell(*cursor, 0, ValueKind::kNumber, utf8, cell);
    EXPECT_EQ(cell.form, row.inNumber);
    EXPECT_EQ(cell.text, row.text);
  }
  EXPECT_FALSE(cursor->Next());
}

TEST(CellReaderTest, TextKnownValidIsNotScannedInAUtf8Script) {
  zvtest::SqliteFixture db;
  // The cast stores a byte that is not valid UTF-8 as a text. Getting kText for it under
  // kKnownValid proves the check was skipped, so callers may pass that value only for texts
  // already found valid.
  ASSERT_TRUE(db.Execute("CREATE TABLE t (v); INSERT INTO t VALUES (CAST(X'FF' AS TEXT));"));
  db.Close();
  SqliteSource source(db.Path());
  auto cursor = source.OpenRows(*source.Schema().FindTable("t"));
  ASSERT_TRUE(cursor->Next());
  ScriptPage cp1252;
  cp1252.utf8 = false;
  // Refuses every text, so kBytes shows that the page was asked.
  cp1252.fits = [](std::string_view) { return false; };
  static const struct {
    bool utf8;
    TextCheck check;
    CellForm form;
  } kRows[] = {
      {true, TextCheck::kScan, CellForm::kBytes},
      {true, TextCheck::kKnownValid, CellForm::kText},
      // A code page may still lack the characters: the text is judged again.
      {false, TextCheck::kKnownValid, CellForm::kBytes},
  };
  Cell cell;
  for (const auto& row : kRows) {
    SCOPED_TRACE(static_cast<int>(row.check));
    ReadCell(*cursor, 0, ValueKind::kText, row.utf8 ? ScriptPage() : cp1252, cell, row.check);
    EXPECT_EQ(cell.form, row.form);
    EXPECT_EQ(cell.text, "\xff");
  }
}

TEST(CellReaderTest, NanAndInfinitiesAreNulledAndSaidSo) {
  zvtest::SqliteFixture db;
  ASSERT_TRUE(
      db.Execute("CREATE TABLE t (r REAL); INSERT INTO t VALUES (1e999), (-1e999), (2.5);"));
  db.Close();
  SqliteSource source(db.Path());
  auto cursor = source.OpenRows(*source.Schema().FindTable("t"));
  Cell cell;
  // The form alone would not tell an infinity from a stored NULL. The last value, 2.5, shows that
  // nulled is cleared again when the Cell is reused.
  for (bool nulled : {true, true, false}) {
    ASSERT_TRUE(cursor->Next());
    ReadCell(*cursor, 0, ValueKind::kNumber, ScriptPage(), cell);
    EXPECT_EQ(cell.nulled, nulled);
    EXPECT_EQ(cell.form, nulled ? CellForm::kNull : CellForm::kNumber);
  }
  EXPECT_EQ(cell.text, "2.5");
}

TEST(CellReaderTest, DecimalColumnsGetNumbersWithoutExponent) {
  zvtest::SqliteFixture db;
  ASSERT_TRUE(db.Execute("CREATE TABLE t (r REAL); INSERT INTO t VALUES (1e-7);"));
  db.Close();
  SqliteSource source(db.Path());
  auto cursor = source.OpenRows(*source.Schema().FindTable("t"));
  ASSERT_TRUE(cursor->Next());
  Cell cell;
  // The same real is read twice: a decimal column gets its digits written out, a number column the
  // shorter form with an exponent.
  ReadCell(*cursor, 0, ValueKind::kDecimal, ScriptPage(), cell);
  EXPECT_EQ(cell.text, "0.0000001");
  ReadCell(*cursor, 0, ValueKind::kNumber, ScriptPage(), cell);
  EXPECT_EQ(cell.text, "1e-07");
}

}  // namespace
}  // namespace zvdump
