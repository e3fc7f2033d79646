/*
 * Checks probes over the stored values of SQLite columns: whether rows share a key once folded,
 * whether texts hold controls that a collation passes over, and whether texts fit a character set.
 * FoldedText() is tested on plain strings with the same TextFold flags, which combine with |. The
 * database cases fill a fixture, close it and open its file as a SqliteSource; a probe then takes
 * the source, a table of its schema and columns by index from 0.
 */
#include "zvdump/scan/SourceProbes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/SqliteFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteFixture;
using zvtest::SqliteValue;

// Keys meet when their written forms are equal after folding, whatever their storage classes: the
// integer 1, the text 1 and the blob 1 are one key. The real 2.0 is written shorter than the text
// "2.0", so those two stay apart. Infinities are written as NULL, and NULL may repeat in a unique
// key.
TEST(SourceProbesTest, KeysMeetOnceWrittenAsTheScriptWritesThem) {
  static const struct {
    const char* label;
    std::vector<SqliteValue> values;
    TextFold fold;
    bool collide;
  } kRows[] = {
      {"integer and its text",
       {SqliteValue::Int(1), SqliteValue::Text("1")},
       TextFold::kNone,
       true},
      {"text and the same bytes as a blob",
       {SqliteValue::Text("1"), SqliteValue::Blob("1")},
       TextFold::kNone,
       true},
      {"a real and its shortest text",
       {SqliteValue::Real(2.5), SqliteValue::Text("2.5")},
       TextFold::kNone,
       true},
      {"a real and a longer text",
       {SqliteValue::Real(2.0), SqliteValue::Text("2.0")},
       TextFold::kNone,
       false},
      {"distinct values", {SqliteValue::Int(1), SqliteValue::Text("one")}, TextFold::kNone, false},
      {"NULL and infinities may repeat",
       {SqliteValue::Null(), SqliteValue::Null(), SqliteValue::Real(1.0 / 0.0),
        SqliteValue::Real(-1.0 / 0.0)},
       TextFold::kNone,
       false},
      {"case apart in binary",
       {SqliteValue::Text("Apple"), SqliteValue::Text("APPLE")},
       TextFold::kNone,
       false},
      {"case folded",
       {SqliteValue::Text("Apple"), SqliteValue::Text("APPLE")},
       TextFold::kAsciiCase,
       true},
      {"only ASCII folds",
       {SqliteValue::Text("\xc3\xa9"), SqliteValue::Text("\xc3\x89")},
       TextFold::kAsciiCase,
       false},
      {"trailing blanks folded",
       {SqliteValue::Text("a"), SqliteValue::Text("a  ")},
       TextFold::kTrailingBlanks,
       true},
      {"case and trailing blanks folded at once",
       {SqliteValue::Text("A"), SqliteValue::Text("a ")},
       TextFold::kAsciiCase | TextFold::kTrailingBlanks,
       true},
      {"either fold alone keeps them apart",
       {SqliteValue::Text("A"), SqliteValue::Text("a ")},
       TextFold::kTrailingBlanks,
       false},
      {"an ignorable control weighs nothing",
       {SqliteValue::Text("a"), SqliteValue::Text(std::string("a\x01", 2))},
       TextFold::kAsciiCase | TextFold::kIgnorableControls,
       true},
      {"NUL is ignorable too",
       {SqliteValue::Text("A"), SqliteValue::Text(std::string("a\0", 2))},
       TextFold::kAsciiCase | TextFold::kIgnorableControls,
       true},
      {"a tab weighs",
       {SqliteValue::Text("a"), SqliteValue::Text("a\t")},
       TextFold::kAsciiCase | TextFold::kIgnorableControls,
       false},
      {"controls weigh without that fold",
       {SqliteValue::Text("a"), SqliteValue::Text(std::string("a\x01", 2))},
       TextFold::kAsciiCase,
       false},
      {"integers meet texts under a fold",
       {SqliteValue::Int(7), SqliteValue::Text("7 ")},
       TextFold::kTrailingBlanks,
       true},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    SqliteFixture db;
    // Columns without a declared type keep each value in the storage class it was bound with. In a
    // TEXT column the integer 1 would be stored as '1', and the mixed cases would test nothing.
    ASSERT_TRUE(db.Execute("CREATE TABLE t (v, w);"));
    for (const auto& value : row.values) {
      // The second column is 'same' in every row, so adding it to the key must not change the
      // answer: v alone decides.
      ASSERT_TRUE(db.Run("INSERT INTO t VALUES (?1, 'same');", {value}));
    }
    db.Close();
    SqliteSource source(db.Path());
    const SqliteTable& table = source.Schema().tables[0];
    // Compared as written (the values read here) and, where the values have
    // one storage class, by SQLite itself: both give the same answer.
    const bool oneClass = std::all_of(row.values.begin(), row.values.end(), [&](const auto& v) {
      // NULL goes with any class, but the first value sets the class. The row that starts with
      // NULL and goes on with reals therefore does not count as one class and is tried as written
      // only.
      return v.kind == row.values[0].kind || v.kind == SqliteValue::Kind::kNull;
    });
    for (bool mixed : {true, false}) {
      // SQLite holds an integer and a text unequal whatever they contain, so on mixed classes its
      // own comparison would miss that 1 and '1' are written alike.
      if (!mixed && !oneClass) continue;
      SCOPED_TRACE(mixed ? "as written" : "in SQLite");
      EXPECT_EQ(KeyValuesCollide(source, table, {KeyPart{0, row.fold, mixed}}), row.collide);
      // A second part that differs in every row keeps them apart.
      EXPECT_EQ(KeyValuesCollide(source, table, {KeyPart{0, row.fold, mixed}, KeyPart{1}}),
                row.collide);
    }
  }
}

TEST(SourceProbesTest, FoldedTextIsWhatACollationCompares) {
  // The split literals keep the hexadecimal escape from taking in the letter A after it. The long
  // row shows which controls go: 0 to 8, 14 to 31 and 127 are dropped, while tab to carriage
  // return, 9 to 13, stay. Its length of 14 takes in the NUL that ends the literal, which is
  // dropped like the one inside.
  static const struct {
    // A std::string, because one of the texts holds a NUL that would end a C string early.
    std::string text;
    TextFold fold;
    std::string folded;
  } kRows[] = {
      {"Ab C  ", TextFold::kNone, "Ab C  "},
      {"Ab C  ", TextFold::kAsciiCase, "ab c  "},
      {"Ab C  ", TextFold::kTrailingBlanks, "Ab C"},
      {"\xc3\x89"
       "A ",
       TextFold::kAsciiCase | TextFold::kTrailingBlanks,
       "\xc3\x89"
       "a"},
      {std::string("a\0\x01\x08\t\n\x0b\x0c\r\x0e\x1f \x7f", 14), TextFold::kIgnorableControls,
       "a\t\n\x0b\x0c\r "},
      // The blank before a control is trailing once the control is gone.
      {"a \x01", TextFold::kIgnorableControls | TextFold::kTrailingBlanks, "a"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FoldedText(row.text, row.fold), row.folded);
  }
}

TEST(SourceProbesTest, IgnorableControlsAreFoundInTextsOnly) {
  SqliteFixture db;
  ASSERT_TRUE(
      db.Execute("CREATE TABLE t (plain, tabbed, marked, blob, late);"
                 "INSERT INTO t VALUES ('ab', 'a' || char(9) || 'b', 'a' || char(27) || '[0m',"
                 " x'0001', 'x');"
                 "INSERT INTO t VALUES (1, NULL, NULL, NULL, 'y' || char(127));"));
  db.Close();
  SqliteSource source(db.Path());
  const SqliteTable& table = source.Schema().tables[0];
  EXPECT_FALSE(TextsHoldIgnorableControls(source, table, 0));
  EXPECT_FALSE(TextsHoldIgnorableControls(source, table, 1));
  // Escape, 27, is ignorable, unlike the tab in the column before.
  EXPECT_TRUE(TextsHoldIgnorableControls(source, table, 2));
  EXPECT_FALSE(TextsHoldIgnorableControls(source, table, 3));  // bytes of a BLOB are no text
  // The only match is the 127 in the second row, so a probe that stopped after the first row would
  // fail here.
  EXPECT_TRUE(TextsHoldIgnorableControls(source, table, 4));
}

TEST(SourceProbesTest, TextsFitASetWhenEveryCharacterIsInIt) {
  SqliteFixture db;
  ASSERT_TRUE(
      db.Execute("CREATE TABLE t (western TEXT, brackets TEXT, greek TEXT, n);"
                 "INSERT INTO t VALUES ('caf\xc3\xa9 20\xc2\xb0', '[x]', '\xce\xb1\xce\xb2', 1);"
                 "INSERT INTO t VALUES (NULL, 'plain', NULL, x'ff');"));
  db.Close();
  SqliteSource source(db.Path());
  const SqliteTable& table = source.Schema().tables[0];
  EXPECT_TRUE(TextsFitRepertoire(source, table, 0, "latin1"));
  // The accented letter is what greek lacks.
  EXPECT_FALSE(TextsFitRepertoire(source, table, 0, "greek"));
  EXPECT_TRUE(TextsFitRepertoire(source, table, 1, "latin1"));
  // One row is enough to fail: 'plain' would fit, '[x]' does not.
  EXPECT_FALSE(TextsFitRepertoire(source, table, 1, "swe7"));  // swe7 has no brackets
  EXPECT_TRUE(TextsFitRepertoire(source, table, 2, "greek"));
  EXPECT_FALSE(TextsFitRepertoire(source, table, 2, "latin1"));
  // The integer and the blob x'ff' are passed over, so a column without texts fits any set that
  // has a table.
  EXPECT_TRUE(TextsFitRepertoire(source, table, 3, "ascii"));     // no texts at all
  // Here false means not known to fit, as utf8mb4 does hold these characters; callers cannot take
  // false as proof of a missing one.
  EXPECT_FALSE(TextsFitRepertoire(source, table, 0, "utf8mb4"));  // no table for it
}

}  // namespace
}  // namespace zvdump
