/*
 * Checks how a declared SQLite type and the values stored under it decide a MySQL column type, and
 * that a declared type which cannot hold those values gives way to one that can, with the change
 * explained. Map() is the usual path: ReadDeclaredType parses the declaration, StatsOf sums up the
 * values, LookupCharset describes the table's character set, and MapColumn joins the three. Tests
 * that need a probe of the texts, merged statistics or an auto-increment column fill the
 * MapContext themselves. Collation clauses and byte sizes are checked mainly on types built by
 * hand.
 */
#include "zvdump/plan/TypeMapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/StatsBuilder.h"

namespace zvdump {
namespace {

using zvtest::Blob;
using zvtest::Int;
using zvtest::Null;
using zvtest::Real;
using zvtest::StatsOf;
using zvtest::Text;
using Value = zvtest::StoredValue;

// The charset is the table's, looked up for MariaDB, which is why the expected collations are
// nopad ones. The context's textsFitCharset stays unset, so a mapping made here cannot ask whether
// the stored texts fit.
ColumnMapping Map(const std::string& declared, const std::vector<Value>& values,
                  const std::string& charset = "utf8mb4") {
  MapContext context;
  context.charset = LookupCharset(charset, Target::kMariaDb);
  return MapColumn(ReadDeclaredType(declared), StatsOf(values), context);
}

// The ends of the signed 64-bit range, which is also the range of a SQLite integer, so no stored
// integer lies outside them.
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

TEST(TypeMapperTest, ChoosesTypesThatHoldEveryStoredValue) {
  // Values decide as much as declarations. 5000000000 is past INT's 2147483647 and gives BIGINT;
  // 12.345 under DECIMAL(10,2) keeps the 8 digits before the point and needs 3 after it, hence
  // DECIMAL(11,3). An integer of 2^60 beside a real becomes text, because DOUBLE is exact for
  // every integer only up to 2^53. Lengths count characters: two emoji are 8 bytes and still fit
  // NVARCHAR(2). VARCHAR(20000) would take 80000 bytes in utf8mb4, past MySQL's 65535 for a row.
  static const struct {
    const char* declared;
    std::vector<Value> values;
    const char* type;
    bool widened;  // the mapping explains a change for the summary
  } kRows[] = {
      {"INTEGER", {Int(1), Int(2)}, "BIGINT", false},
      {"INT", {Int(5)}, "INT", false},
      {"INT", {Int(5000000000)}, "BIGINT", true},
      {"INT(11)", {Int(-2147483648LL)}, "INT(11)", false},
      {"TINYINT", {Int(-128), Int(127)}, "TINYINT", false},
      {"TINYINT", {Int(128)}, "BIGINT", true},
      {"SMALLINT UNSIGNED", {Int(65535)}, "SMALLINT", false},
      {"INT UNSIGNED", {Int(-1)}, "BIGINT", true},
      {"BIGINT", {Int(kMin64), Int(kMax64)}, "BIGINT", false},
      {"INTEGER", {Int(1), Text("abc")}, "LONGTEXT", true},
      {"INTEGER", {Int(1), Real(1.5)}, "DOUBLE", true},
      {"INTEGER", {Int(int64_t{1} << 60), Real(1.5)}, "LONGTEXT", true},
      {"STRING", {Int(123), Text("abc")}, "LONGTEXT", false},  // NUMERIC affinity: no MySQL word
      {"BOOLEAN", {Int(0), Int(1)}, "TINYINT(1)", false},
      {"BOOLEAN", {Int(300)}, "BIGINT", true},
      {"BOOLEAN", {Text("yes")}, "LONGTEXT", true},
      {"REAL", {Real(1.5), Real(-1.7976931348623157e308)}, "DOUBLE", false},
      {"FLOAT", {Real(0.1)}, "DOUBLE", false},
      {"double precision", {}, "DOUBLE", false},
      {"DECIMAL(10,2)", {Real(12.34), Int(5)}, "DECIMAL(10,2)", false},
      {"DECIMAL(10, 2)", {Real(12.345)}, "DECIMAL(11,3)", true},
      {"NUMERIC", {Int(123)}, "DECIMAL(10,0)", false},
      {"NUMERIC", {Real(0.5)}, "DECIMAL(11,1)", true},
      {"DECIMAL(5,2)", {Real(1e300)}, "DOUBLE", true},
      {"DECIMAL(5,2)", {Text("n/a")}, "LONGTEXT", true},
      {"MONEY", {Real(1.25)}, "DOUBLE", false},
      {"DATE", {Text("2024-01-31")}, "DATE", false},
      {"DATE", {Text("2024-02-30")}, "LONGTEXT", true},
      {"DATETIME", {Text("2024-01-01 10:20:30")}, "DATETIME", false},
      {"DATETIME", {Text("2024-01-01 10:20:30+02:00")}, "LONGTEXT", true},
      {"DATETIME", {Text("1700000000")}, "LONGTEXT", true},
      {"TIMESTAMP", {Text("2024-01-01")}, "DATE", true},
      {"DATE", {Int(1700000000)}, "BIGINT", true},
      {"TIME", {Text("23:59:59")}, "TIME", false},
      {"VARCHAR(10)", {Text("hello")}, "VARCHAR(10)", false},
      {"VARCHAR(4)", {Text("h\xc3\xa9llo")}, "LONGTEXT", true},
      {"CHAR(5)", {Text("ab")}, "VARCHAR(5)", false},
      {"NVARCHAR(2)", {Text("\xf0\x9f\x98\x80\xf0\x9f\x98\x80")}, "VARCHAR(2)", false},
      {"VARCHAR(20000)", {}, "LONGTEXT", true},
      {"VARCHAR(10)", {Blob(std::string("\0", 1))}, "LONGBLOB", true},
      {"TEXT", {Text("x"), Int(5)}, "LONGTEXT", false},
      {"TEXT", {Text("\xff\xfe")}, "LONGBLOB", true},
      {"JSON", {Text("{}")}, "LONGTEXT", false},
      {"BLOB", {Text("x"), Int(1)}, "LONGBLOB", false},
      {"VARBINARY(4)", {Blob("abcd")}, "VARBINARY(4)", false},
      {"VARBINARY(4)", {Blob("abcde")}, "LONGBLOB", true},
      {"", {Int(1), Int(2)}, "BIGINT", false},
      {"", {Int(1), Text("a")}, "LONGTEXT", false},
      {"", {}, "LONGTEXT", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.declared);
    const ColumnMapping mapping = Map(row.declared, row.values);
    // TypeText leaves the sign out, so SMALLINT UNSIGNED is expected as plain SMALLINT; Modifiers
    // writes UNSIGNED.
    EXPECT_EQ(mapping.type.TypeText(), row.type);
    // An empty change means there is nothing to explain, so this checks both that a widening is
    // reported and that a fitting type is not.
    EXPECT_EQ(!mapping.change.empty(), row.widened) << mapping.change;
  }
}

// MySQL gives a date-time or time back with exactly n fraction digits from a
// DATETIME(n) or TIME(n) column: a column keeps that type when all its texts
// have the same n, and stays text when they differ.
TEST(TypeMapperTest, FractionDigitsChooseThePrecision) {
  // The stored digits outrank the declared number: DATETIME(6) over a text with 3 digits becomes
  // DATETIME(3). The declared number counts only when there are no texts to go by, capped at the 6
  // digits MySQL keeps, so an empty TIMESTAMP(9) gives DATETIME(6). NULLs have no say.
  static const struct {
    const char* declared;
    std::vector<Value> values;
    const char* type;
    const char* change;  // a part of the summary's text; empty for none
  } kRows[] = {
      {"DATETIME", {Text("2001-01-01 00:00:00.000000"), Null()}, "DATETIME(6)", ""},
      {"datetime", {Text("2001-01-01 00:00:00.123")}, "DATETIME(3)", ""},
      {"TIMESTAMP",
       {Text("2001-01-01 00:00:00.5"), Text("2001-01-01 00:00:01.0")},
       "DATETIME(1)",
       ""},
      {"TIME", {Text("12:34:56.000000")}, "TIME(6)", ""},
      {"TIMESTAMP(3)", {Text("2001-01-01 00:00:00.123")}, "DATETIME(3)", ""},
      {"TIMESTAMP(3)", {}, "DATETIME(3)", ""},
      {"TIME(2)", {Null()}, "TIME(2)", ""},
      {"DATETIME(6)", {Text("2001-01-01 00:00:00.123")}, "DATETIME(3)", "3 fraction digits"},
      {"DATETIME(3)", {Text("2001-01-01 00:00:00")}, "DATETIME", "holds dates with times"},
      {"TIMESTAMP(9)", {}, "DATETIME(6)", "more fraction digits than MySQL keeps"},
      {"TIMESTAMP(9)", {Text("2001-01-01 00:00:00.123456")}, "DATETIME(6)", "6 fraction digits"},
      {"DATE", {Text("2001-01-01 10:00:00.25")}, "DATETIME(2)", "2 fraction digits"},
      {"DATETIME",
       {Text("2001-01-01 00:00:00"), Text("2001-01-01 00:00:00.5"),
        Text("2001-01-01 00:00:00.123")},
       "LONGTEXT",
       "with 0, 1 and 3 fraction digits, which no one DATETIME type"},
      {"TIME", {Text("12:00:00.1"), Text("12:00:00.12")}, "LONGTEXT", "with 1 and 2 fraction"},
      {"DATETIME", {Text("2001-01-01 00:00:00.1234567")}, "LONGTEXT", "no DATETIME value"},
      {"DATETIME",
       {Text("2001-01-01"), Text("2001-01-01 00:00:00")},
       "LONGTEXT",
       "dates beside dates with times"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.declared);
    const ColumnMapping mapping = Map(row.declared, row.values);
    EXPECT_EQ(mapping.type.TypeText(), row.type);
    // The empty case needs its own comparison, because searching for an empty string succeeds in
    // any text and would let an unexpected change pass.
    if (*row.change == 0) {
      EXPECT_EQ(mapping.change, "");
    } else {
      EXPECT_NE(mapping.change.find(row.change), std::string::npos) << mapping.change;
    }
  }
  // Whole and parted scans merge their fraction digits.
  ColumnStats first = StatsOf({Text("2001-01-01 00:00:00.5")});
  // After the merge the statistics know of one and of two fraction digits. No single DATETIME(n)
  // gives both texts back, so the mapping below has to be LONGTEXT; had the merge kept only one
  // side's digits, it would be DATETIME(1) or DATETIME(2).
  first.Merge(StatsOf({Text("2001-01-01 00:00:00.25")}));
  // The same declaration without values stays DATETIME, which shows that the LONGTEXT below comes
  // from the merged values and not from the declared type.
  EXPECT_EQ(Map("DATETIME", {}).type.TypeText(), "DATETIME");
  MapContext context;
  context.charset = LookupCharset("utf8mb4", Target::kMariaDb);
  EXPECT_EQ(MapColumn(ReadDeclaredType("DATETIME"), first, context).type.TypeText(), "LONGTEXT");
}

TEST(TypeMapperTest, UnsignedAndCollationGoAfterTheType) {
  // Modifiers is given the table's character set, so a column that shares it writes a COLLATE
  // alone, and types without text write nothing.
  const CharsetInfo utf8mb4 = LookupCharset("utf8mb4", Target::kMariaDb);
  EXPECT_EQ(Map("INT UNSIGNED", {Int(7)}).type.Modifiers(utf8mb4), "UNSIGNED");
  EXPECT_EQ(Map("TEXT", {Text("a")}).type.Modifiers(utf8mb4), "COLLATE utf8mb4_nopad_bin");
  EXPECT_EQ(Map("BLOB", {}).type.Modifiers(utf8mb4), "");
  EXPECT_EQ(Map("REAL", {}).type.Modifiers(utf8mb4), "");
}

// Each integer type's range, signed and unsigned, at both ends and one past.
TEST(TypeMapperTest, IntegerRangesOfEveryType) {
  // The upper end of BIGINT UNSIGNED is the signed maximum, since a SQLite integer cannot be
  // larger.
  static const struct {
    const char* declared;
    int64_t min;
    int64_t max;
  } kRows[] = {
      {"TINYINT", -128, 127},
      {"TINYINT UNSIGNED", 0, 255},
      {"SMALLINT", -32768, 32767},
      {"SMALLINT UNSIGNED", 0, 65535},
      {"MEDIUMINT", -8388608, 8388607},
      {"MEDIUMINT UNSIGNED", 0, 16777215},
      {"INT", -2147483648LL, 2147483647},
      {"INT UNSIGNED", 0, 4294967295LL},
      {"BIGINT", kMin64, kMax64},
      {"BIGINT UNSIGNED", 0, kMax64},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.declared);
    // Storing both ends of the range makes the mapper itself confirm that the declared type holds
    // them, before IntegerFits is asked about the same numbers.
    const MySqlType type = Map(row.declared, {Int(row.min), Int(row.max)}).type;
    // TypeText has no sign, so it is added back for the comparison. This stops the test if the
    // type was widened, as the range checks would then be about another type.
    ASSERT_EQ(type.TypeText() + (type.isUnsigned ? " UNSIGNED" : ""), row.declared);
    EXPECT_TRUE(IntegerFits(type, row.min));
    EXPECT_TRUE(IntegerFits(type, row.max));
    // Going one below the smallest int64_t would overflow, which is undefined behaviour in C++, so
    // the step past the end is left out for BIGINT. The upper end below is guarded for the same
    // reason.
    if (row.min != kMin64) {
      EXPECT_FALSE(IntegerFits(type, row.min - 1));
    }
    if (row.max != kMax64) {
      EXPECT_FALSE(IntegerFits(type, row.max + 1));
    }
  }
}

TEST(TypeMapperTest, TextTheTableSetCannotHoldGetsItsOwnSet) {
  const CharsetInfo latin1 = LookupCharset("latin1", Target::kMariaDb);
  const ColumnMapping emoji = Map("TEXT", {Text("\xf0\x9f\x98\x80")}, "latin1");
  // The type's own charset is empty while the column keeps the table's set, and is filled in only
  // when the column needs another; Modifiers then writes a CHARACTER SET before the COLLATE.
  EXPECT_EQ(emoji.type.charset, "utf8mb4");
  EXPECT_EQ(emoji.type.Modifiers(latin1), "CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin");
  EXPECT_FALSE(emoji.change.empty());

  // NUL texts are written as raw UTF-8 bytes, which a latin1 column misreads.
  EXPECT_EQ(Map("TEXT", {Text(std::string("a\0b", 3))}, "latin1").type.charset, "utf8mb4");
  EXPECT_EQ(Map("TEXT", {Text(std::string("a\0b", 3))}, "utf8").type.charset, "");

  // Characters beyond ASCII may be missing from a single-byte set, and a
  // strict server refuses what its set lacks: the column gets its own set.
  const ColumnMapping accent = Map("TEXT", {Text("caf\xc3\xa9")}, "latin1");
  EXPECT_EQ(accent.type.charset, "utf8mb4");
  EXPECT_FALSE(accent.change.empty());
  EXPECT_EQ(Map("TEXT", {Text("\xd0\x96")}, "cp1251").type.charset, "utf8mb4");
  EXPECT_EQ(Map("TEXT", {Text("caf\xc3\xa9")}).type.charset, "");
  EXPECT_TRUE(Map("TEXT", {Text("caf\xc3\xa9")}).change.empty());

  // A VARCHAR given utf8mb4 is measured in four bytes a character.
  EXPECT_EQ(Map("VARCHAR(20000)", {Text("\xf0\x9f\x98\x80")}, "latin1").type.TypeText(),
            "LONGTEXT");
  // Plain ASCII keeps the column in latin1, where 20000 characters are 20000 bytes and fit a row;
  // the emoji above moves it to utf8mb4, where they could be 80000.
  EXPECT_EQ(Map("VARCHAR(20000)", {Text("abc")}, "latin1").type.TypeText(), "VARCHAR(20000)");
}

TEST(TypeMapperTest, TextsThatFitTheSetKeepIt) {
  // In the rows marked "no probe" the probe's answer contradicts the expected result, which shows
  // that it does not decide. "12?" keeps swe7 although the probe says no, as its characters go no
  // higher than '?', the last one swe7 is certain of. U+4E2D leaves latin1 although the probe says
  // yes. "[x]" and "abc" lie beyond '?', so there the probe decides.
  static const struct {
    const char* label;
    const char* charset;
    std::string text;
    bool fits;  // what the probe of the stored texts answers
    const char* own;
  } kRows[] = {
      {"accents that fit latin1", "latin1", "caf\xc3\xa9 20\xc2\xb0", true, ""},
      {"accents latin1 lacks", "latin1", "\xc4\x9b", false, "utf8mb4"},
      {"beyond what latin1 can hold: no probe", "latin1", "\xe4\xb8\xad", true, "utf8mb4"},
      {"ASCII letters swe7 moves", "swe7", "[x]", false, "utf8mb4"},
      {"letters swe7 holds", "swe7", "abc", true, ""},
      {"digits in swe7: no probe", "swe7", "12?", false, ""},
      {"no repertoire for a multi-byte set", "sjis", "\xc3\xa9", true, "utf8mb4"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    MapContext context;
    context.charset = LookupCharset(row.charset, Target::kMariaDb);
    // The row is captured by reference, which holds because MapColumn runs within the same pass of
    // the loop.
    context.textsFitCharset = [&row] { return row.fits; };
    const ColumnMapping mapping =
        MapColumn(ReadDeclaredType("TEXT"), StatsOf({Text(row.text)}), context);
    EXPECT_EQ(mapping.type.charset, row.own);
  }
}

TEST(TypeMapperTest, CollationsOfEveryCharacterSet) {
  // Built by hand, as collations depend only on the kind, the collation and the character set, not
  // on a declaration or stored values.
  MySqlType text;
  text.kind = MySqlKind::kText;
  text.keyword = "LONGTEXT";
  for (const char* name : {"dec8", "hp8", "swe7", "tis620", "armscii8", "keybcs2", "macce",
                           "macroman", "geostd8", "latin1", "utf8"}) {
    SCOPED_TRACE(name);
    const CharsetInfo set = LookupCharset(name, Target::kMariaDb);
    EXPECT_TRUE(set.known);
    // The three collations mirror SQLite's own. BINARY compares trailing blanks, so it needs a
    // nopad collation; RTRIM ignores them, which the padding _bin collation does; NOCASE folds
    // case and still counts blanks. The expected text uses the name the lookup returned, not the
    // one asked for.
    text.collation = TextCollation::kBinary;
    EXPECT_EQ(text.Modifiers(set), "COLLATE " + set.name + "_nopad_bin");
    text.collation = TextCollation::kRtrim;
    EXPECT_EQ(text.Modifiers(set), "COLLATE " + set.name + "_bin");
    text.collation = TextCollation::kNoCase;
    EXPECT_NE(text.Modifiers(set).find("_nopad_ci"), std::string::npos);
  }
  // The type still has the kNoCase collation from the last pass of the loop. Its own character set
  // now outranks the latin1 it is given, so both the set and the collation are those of utf8mb4.
  text.charset = "utf8mb4";
  EXPECT_EQ(text.Modifiers(LookupCharset("latin1", Target::kMariaDb)),
            "CHARACTER SET utf8mb4 COLLATE utf8mb4_general_nopad_ci");
  EXPECT_FALSE(LookupCharset("klingon", Target::kMariaDb).known);
  EXPECT_EQ(LookupCharset("swe7", Target::kMariaDb).certainUpTo, U'?');
}

TEST(TypeMapperTest, RowidAliasIsBigint) {
  MapContext context;
  // A rowid can be any signed 64-bit integer, so the small value stored here must not lead to a
  // narrower type.
  context.autoIncrement = true;
  EXPECT_EQ(MapColumn(ReadDeclaredType("INTEGER"), StatsOf({Int(1)}), context).type.TypeText(),
            "BIGINT");
}

TEST(TypeMapperTest, SizesOfTypesInKeysAndRows) {
  const CharsetInfo utf8mb4 = LookupCharset("utf8mb4", Target::kMariaDb);
  const CharsetInfo latin1 = LookupCharset("latin1", Target::kMariaDb);
  // One type is changed step by step below, so each expectation depends on the length and charset
  // set before it. At 768 characters a key takes 768 * 4 = 3072 bytes in utf8mb4 and 768 in
  // latin1.
  MySqlType varchar;
  varchar.kind = MySqlKind::kText;
  varchar.keyword = "VARCHAR";
  varchar.length = 768;
  EXPECT_EQ(KeyBytes(varchar, utf8mb4), 3072);
  EXPECT_EQ(KeyBytes(varchar, latin1), 768);
  // The column's own set outranks the table's, so the key takes four bytes a character again even
  // though latin1 is passed.
  varchar.charset = "utf8mb4";
  EXPECT_EQ(KeyBytes(varchar, latin1), 3072);
  // Without its own set the type is measured in the one passed to each call.
  varchar.charset.clear();
  varchar.length = 63;  // 252 bytes: one length byte, kept inline
  EXPECT_EQ(RowBytes(varchar, utf8mb4), 253);
  EXPECT_EQ(InlineBytes(varchar, utf8mb4), 253);
  varchar.length = 64;  // 256 bytes: two length bytes, may leave the page
  EXPECT_EQ(RowBytes(varchar, utf8mb4), 258);
  // Once a value may be stored off the page, InlineBytes answers with this fixed size instead of
  // the full 258 bytes.
  EXPECT_EQ(InlineBytes(varchar, utf8mb4), kInnodbOffPageBytes);
  // The length bytes follow the column's longest value in bytes, whatever the
  // characters: 255 bytes take one, 256 two.
  static const struct {
    // The row size is length times bytes per character plus the length bytes: 256 in latin1 gives
    // 256 + 2 = 258, and 16383 in utf8mb4 gives 65532 + 2 = 65534, just under the 65535 a MySQL
    // row may take. VARBINARY counts bytes whatever the set.
    const char* keyword;
    int length;
    const char* charset;
    int64_t rowBytes;
  } kLengths[] = {
      {"VARCHAR", 255, "latin1", 256},   {"VARCHAR", 256, "latin1", 258},
      {"VARBINARY", 255, "latin1", 256}, {"VARBINARY", 256, "latin1", 258},
      {"VARCHAR", 1, "utf8mb4", 5},      {"VARCHAR", 16383, "utf8mb4", 65534},
  };
  for (const auto& row : kLengths) {
    SCOPED_TRACE(std::string(row.keyword) + "(" + std::to_string(row.length) + ") " + row.charset);
    MySqlType type;
    // The string_view makes this compare the characters; two const char* would be compared by
    // address.
    type.kind = std::string_view(row.keyword) == "VARCHAR" ? MySqlKind::kText : MySqlKind::kBinary;
    type.keyword = row.keyword;
    type.length = row.length;
    EXPECT_EQ(RowBytes(type, LookupCharset(row.charset, Target::kMariaDb)), row.rowBytes);
  }
  // MySQL packs nine decimal digits into four bytes, so nine before the point and nine after it
  // take 4 + 4 = 8.
  EXPECT_EQ(KeyBytes(Map("DECIMAL(18,9)", {}).type, utf8mb4), 8);
  EXPECT_EQ(KeyBytes(Map("BIGINT", {}).type, utf8mb4), 8);
}

}  // namespace
}  // namespace zvdump
