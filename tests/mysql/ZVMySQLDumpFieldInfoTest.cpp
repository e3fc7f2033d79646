// Type strings parsed and built, attribute texts, defaults by data kind,
// validity and comparison of MySQL column descriptions.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"

#include <gtest/gtest.h>

#include "ZVCoreMySQLDump/mysql/ZVMySQLKeywords.h"
#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVString.h"

namespace {

using zv::Utf16ToUtf8;

// One type string with the parts expected after a single parse and the text expected when those
// parts are built again. The rows are filled by position, so a new field in the middle would shift
// the values of both tables.
struct TypeCase {
  const char16_t* text;
  const char16_t* type;
  // 0 stands for a length that was left out as well as for a given 0. CHAR, BINARY and NCHAR are
  // different: without a length they read as 1, while char(0) stays 0.
  int length;
  // 0 also stands for a scale that was left out. For FLOAT the difference shows in the built text
  // alone: float(7,0) builds with its scale, float(24) without one.
  int scale;
  // Upper-cased outside quotes and trimmed at both ends, while blanks between the words stay as
  // they were, even double ones.
  const char16_t* modifiers;
  // The text between the parentheses of ENUM and SET, unsplit, with its quotes, escapes and
  // blanks.
  const char16_t* values;
  // Not a copy of the input: numeric(8) builds as DECIMAL(8,0), blob(100) loses the length that
  // BLOB does not take, and a bare varchar gets the parentheses its type needs, as VARCHAR(0).
  const char16_t* built;
};

// Well-formed type strings.
const TypeCase kTypeCases[] = {
    {u"int(11) unsigned zerofill", u"INT", 11, 0, u"UNSIGNED ZEROFILL", u"",
     u"INT(11) UNSIGNED ZEROFILL"},
    {u"decimal(10,2)", u"DECIMAL", 10, 2, u"", u"", u"DECIMAL(10,2)"},
    {u"numeric(8)", u"DECIMAL", 8, 0, u"", u"", u"DECIMAL(8,0)"},
    {u"fixed(6,1)", u"DECIMAL", 6, 1, u"", u"", u"DECIMAL(6,1)"},
    {u"decimal", u"DECIMAL", 0, 0, u"", u"", u"DECIMAL"},
    {u"decimal(,2)", u"DECIMAL", 0, 2, u"", u"", u"DECIMAL(0,2)"},
    {u"decimal(5,)", u"DECIMAL", 5, 0, u"", u"", u"DECIMAL(5,0)"},
    {u"float(7,4)", u"FLOAT", 7, 4, u"", u"", u"FLOAT(7,4)"},
    {u"varchar", u"VARCHAR", 0, 0, u"", u"", u"VARCHAR(0)"},
    {u"varchar(255)", u"VARCHAR", 255, 0, u"", u"", u"VARCHAR(255)"},
    {u"char(1)", u"CHAR", 1, 0, u"", u"", u"CHAR(1)"},
    {u"int", u"INT", 0, 0, u"", u"", u"INT"},
    {u"TinyInt(4)", u"TINYINT", 4, 0, u"", u"", u"TINYINT(4)"},
    {u"bigint(20) unsigned", u"BIGINT", 20, 0, u"UNSIGNED", u"", u"BIGINT(20) UNSIGNED"},
    {u"year(4)", u"YEAR", 4, 0, u"", u"", u"YEAR(4)"},
    {u"enum('a b','c(d)')", u"ENUM", 0, 0, u"", u"'a b','c(d)'", u"ENUM('a b','c(d)')"},
    {u"enum('it\\'s','b')", u"ENUM", 0, 0, u"", u"'it\\'s','b'", u"ENUM('it\\'s','b')"},
    {u"set('x','y')", u"SET", 0, 0, u"", u"'x','y'", u"SET('x','y')"},
    {u"integer unsigned", u"INT", 0, 0, u"UNSIGNED", u"", u"INT UNSIGNED"},
    {u"real", u"DOUBLE", 0, 0, u"", u"", u"DOUBLE"},
    {u"double precision", u"DOUBLE", 0, 0, u"PRECISION", u"", u"DOUBLE PRECISION"},
    {u"varbinary(16)", u"VARBINARY", 16, 0, u"", u"", u"VARBINARY(16)"},
    {u"binary(16)", u"BINARY", 16, 0, u"", u"", u"BINARY(16)"},
    {u"blob(100)", u"BLOB", 0, 0, u"", u"", u"BLOB"},
    {u"datetime", u"DATETIME", 0, 0, u"", u"", u"DATETIME"},
    {u"int(11) ", u"INT", 11, 0, u"", u"", u"INT(11)"},
    {u"geometry", u"GEOMETRY", 0, 0, u"", u"", u"GEOMETRY"},
    // Every precision stays as it was given.
    {u"float(24)", u"FLOAT", 24, 0, u"", u"", u"FLOAT(24)"},
    {u"float(53) unsigned", u"FLOAT", 53, 0, u"UNSIGNED", u"", u"FLOAT(53) UNSIGNED"},
    {u"float(7,0)", u"FLOAT", 7, 0, u"", u"", u"FLOAT(7,0)"},
    {u"bit(5)", u"BIT", 5, 0, u"", u"", u"BIT(5)"},
    {u"bit", u"BIT", 0, 0, u"", u"", u"BIT"},
    {u"time(6)", u"TIME", 6, 0, u"", u"", u"TIME(6)"},
    {u"datetime(3)", u"DATETIME", 3, 0, u"", u"", u"DATETIME(3)"},
    {u"timestamp(6)", u"TIMESTAMP", 6, 0, u"", u"", u"TIMESTAMP(6)"},
    {u"nchar(10)", u"NCHAR", 10, 0, u"", u"", u"NCHAR(10)"},
    {u"nvarchar(10)", u"NVARCHAR", 10, 0, u"", u"", u"NVARCHAR(10)"},
    {u"char", u"CHAR", 1, 0, u"", u"", u"CHAR(1)"},
    {u"char(0)", u"CHAR", 0, 0, u"", u"", u"CHAR(0)"},
    {u"binary", u"BINARY", 1, 0, u"", u"", u"BINARY(1)"},
    {u"nchar", u"NCHAR", 1, 0, u"", u"", u"NCHAR(1)"},
    // Blanks inside the parentheses, quotes with their escapes.
    {u"DECIMAL(10, 2)", u"DECIMAL", 10, 2, u"", u"", u"DECIMAL(10,2)"},
    {u"decimal ( 10 , 2 )  unsigned  zerofill", u"DECIMAL", 10, 2, u"UNSIGNED  ZEROFILL", u"",
     u"DECIMAL(10,2) UNSIGNED  ZEROFILL"},
    {u"ENUM('a', 'b')", u"ENUM", 0, 0, u"", u"'a', 'b'", u"ENUM('a', 'b')"},
    {u"ENUM('a\\\\','b c')", u"ENUM", 0, 0, u"", u"'a\\\\','b c'", u"ENUM('a\\\\','b c')"},
    {u"ENUM('it\\'s a','b')", u"ENUM", 0, 0, u"", u"'it\\'s a','b'", u"ENUM('it\\'s a','b')"},
    {u"enum('it''s a', \"x) y\") binary", u"ENUM", 0, 0, u"BINARY", u"'it''s a', \"x) y\"",
     u"ENUM('it''s a', \"x) y\") BINARY"},
    {u"set('a b', 'c')", u"SET", 0, 0, u"", u"'a b', 'c'", u"SET('a b', 'c')"},
    // Quoted texts among the modifiers keep their case, escapes and blanks.
    {u"int comment 'Abc'", u"INT", 0, 0, u"COMMENT 'Abc'", u"", u"INT COMMENT 'Abc'"},
    {u"varchar(5) collate utf8mb4_bin comment 'it''s \\'Mine\\' x' not null", u"VARCHAR", 5, 0,
     u"COLLATE UTF8MB4_BIN COMMENT 'it''s \\'Mine\\' x' NOT NULL", u"",
     u"VARCHAR(5) COLLATE UTF8MB4_BIN COMMENT 'it''s \\'Mine\\' x' NOT NULL"},
    {u"int unsigned comment \"Tab \\\"q\\\"\" zerofill", u"INT", 0, 0,
     u"UNSIGNED COMMENT \"Tab \\\"q\\\"\" ZEROFILL", u"",
     u"INT UNSIGNED COMMENT \"Tab \\\"q\\\"\" ZEROFILL"},
    // A length beyond the int range reads as its limit, never as what is left
    // of it after a wrap.
    {u"varchar(4294967297)", u"VARCHAR", 2147483647, 0, u"", u"", u"VARCHAR(2147483647)"},
    {u"decimal(-4294967297,5)", u"DECIMAL", -2147483647 - 1, 5, u"", u"",
     u"DECIMAL(-2147483648,5)"},
};

// Malformed text: whatever the scan makes of it, and never a read outside it.
const TypeCase kMalformedCases[] = {
    {u"", u"", 0, 0, u"", u"", u""},
    {u"   ", u"", 0, 0, u"", u"", u""},
    {u"int(", u"INT", 0, 0, u"", u"", u"INT"},
    {u"(", u"(", 0, 0, u"", u"", u"("},
    {u"x)", u"X)", 0, 0, u"", u"", u"X)"},
    {u"'", u"'", 0, 0, u"", u"", u"'"},
    {u"\\'", u"\\'", 0, 0, u"", u"", u"\\'"},
    {u"(11)", u"(11)", 0, 0, u"", u"", u"(11)"},
    {u"varchar(", u"VARCHAR", 0, 0, u"", u"", u"VARCHAR(0)"},
    {u"enum(", u"ENUM", 0, 0, u"", u"", u"ENUM()"},
    {u"enum('a", u"ENUM", 0, 0, u"", u"'a", u"ENUM('a)"},
    {u"enum('a b", u"ENUM", 0, 0, u"", u"'a b", u"ENUM('a b)"},
    {u"enum('a\\", u"ENUM", 0, 0, u"", u"'a\\", u"ENUM('a\\)"},
    {u"decimal(10,2", u"DECIMAL", 10, 2, u"", u"", u"DECIMAL(10,2)"},
    {u"int((11", u"INT", 0, 0, u"", u"", u"INT"},
    {u"int( unsigned", u"INT", 0, 0, u"", u"", u"INT"},
    {u"int(11)) x", u"INT", 11, 0, u") X", u"", u"INT(11) ) X"},
    {u"int() ", u"INT", 0, 0, u"", u"", u"INT"},
    {u"))(", u"))", 0, 0, u"", u"", u"))"},
    {u"a'(", u"A'(", 0, 0, u"", u"", u"A'("},
    {u"int comment 'open end", u"INT", 0, 0, u"COMMENT 'open end", u"", u"INT COMMENT 'open end"},
    {u" (5)", u"(5)", 0, 0, u"", u"", u"(5)"},
};

// Parses into a fresh column, so nothing carries over from the row before. The checks are
// non-fatal: one run shows every part that differs, and the trace names the input. Texts are
// compared as UTF-8 to make the failure messages readable.
void ExpectParsed(const TypeCase& c) {
  SCOPED_TRACE(Utf16ToUtf8(c.text));
  CZVMySQLDumpFieldInfo field;
  field.ParseTypeString(c.text);
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLType()), Utf16ToUtf8(c.type));
  EXPECT_EQ(field.GetSQLLength(), c.length);
  EXPECT_EQ(field.GetSQLScale(), c.scale);
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeModifiers()), Utf16ToUtf8(c.modifiers));
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeValues()), Utf16ToUtf8(c.values));
  EXPECT_EQ(Utf16ToUtf8(field.BuildTypeString()), Utf16ToUtf8(c.built));
}

TEST(CZVMySQLDumpFieldInfoTest, ParsesAndBuildsTypeStrings) {
  // The rows at the int limits show the clamping. 4294967297 is 2^32 + 1 and would wrap to 1, a
  // plausible length; 2147483647 is expected instead. The lower limit is written as -2147483647 -
  // 1 because 2147483648 does not fit an int literal.
  for (const TypeCase& c : kTypeCases) ExpectParsed(c);
}

TEST(CZVMySQLDumpFieldInfoTest, MalformedTypeStringsParseWithinTheText) {
  // These rows pin down how the scan cuts the text. In "int(11)) x" the first closing parenthesis
  // ends the length, and the rest becomes the modifiers ") X". In "(11)" no type name stands
  // before the parenthesis, so the whole text is taken as the type. In "enum('a" the open value
  // runs to the end of the text, and building adds the missing parenthesis.
  for (const TypeCase& c : kMalformedCases) ExpectParsed(c);
}

// Building must reach a fixed point after one pass: numeric(8) builds DECIMAL(8,0), which parses
// to the same type, length and scale and builds the same text again. Modifiers are covered through
// the built text.
TEST(CZVMySQLDumpFieldInfoTest, BuiltTypeStringsParseBackToTheSameParts) {
  for (const TypeCase& c : kTypeCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.built));
    CZVMySQLDumpFieldInfo first;
    first.ParseTypeString(c.text);
    CZVMySQLDumpFieldInfo second;
    // Takes the text that the first column really built, not the one in the row, so the two steps
    // are tested as a chain.
    second.ParseTypeString(first.BuildTypeString());
    EXPECT_EQ(Utf16ToUtf8(second.BuildTypeString()), Utf16ToUtf8(c.built));
    EXPECT_EQ(Utf16ToUtf8(second.GetSQLType()), Utf16ToUtf8(first.GetSQLType()));
    EXPECT_EQ(second.GetSQLLength(), first.GetSQLLength());
    EXPECT_EQ(second.GetSQLScale(), first.GetSQLScale());
    EXPECT_EQ(Utf16ToUtf8(second.GetSQLTypeValues()), Utf16ToUtf8(first.GetSQLTypeValues()));
  }
}

TEST(CZVMySQLDumpFieldInfoTest, ParseReplacesThePartsButKeepsTheExtraText) {
  CZVMySQLDumpFieldInfo field;
  field.SetName(u"id");
  field.SetSQLTypeExtra(u"auto_increment");
  // This first parse leaves values and a modifier behind. The second one must clear them, or
  // BINARY would end up on the INT column.
  field.ParseTypeString(u"enum('a','b') binary");
  field.ParseTypeString(u"int(11)");
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeModifiers()), "");
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeExtra()), "AUTO_INCREMENT");
  // The upper-casing skips quoted text here as well, so a comment keeps its own spelling.
  field.SetSQLTypeExtra(u"auto_increment comment 'Key of Rows'");
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeExtra()), "AUTO_INCREMENT COMMENT 'Key of Rows'");
  field.SetSQLTypeExtra(u"auto_increment");
  EXPECT_EQ(Utf16ToUtf8(field.GetSrcName()), "id");
  // The source type text belongs to the second parse, not to the enum, and joins type, extra text
  // and nullability.
  EXPECT_EQ(Utf16ToUtf8(field.GetSrcTypeString()), "INT(11) AUTO_INCREMENT, NULL");

  // An empty text clears the parts and leaves the source texts alone.
  field.ParseTypeString(u"");
  // The type is now empty while the source text still reads INT(11), so the source text is stored
  // and not built from the current parts.
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLType()), "");
  EXPECT_EQ(Utf16ToUtf8(field.GetSrcTypeString()), "INT(11) AUTO_INCREMENT, NULL");
}

TEST(CZVMySQLDumpFieldInfoTest, KeywordTableAnswersWhatEachTypeTakes) {
  static const struct {
    const char16_t* type;
    // The flags are 1 or 0. A type that needs a length gets parentheses even for length 0, as in
    // CHAR(0), whereas INT with length 0 is written bare.
    int haveLength, needLength, haveScale, haveValue, haveDefault;
    // The kind decides how a default text is read. The rows use 1 for binary, 2 for text, 3 for
    // number, 4 for BOOL and 5 for date and time types; ENUM-like SET and GEOMETRY count as text.
    DataTypes dataType;
  } kCases[] = {
      {u"decimal", 1, 0, 1, 0, 1, 3},   {u"DOUBLE", 1, 0, 1, 0, 1, 3},
      {u"MEDIUMINT", 1, 0, 0, 0, 1, 3}, {u"BOOL", 1, 0, 0, 0, 1, 4},
      {u"char", 1, 1, 0, 0, 1, 2},      {u"TIMESTAMP", 1, 0, 0, 0, 1, 5},
      {u"LONGBLOB", 0, 0, 0, 0, 0, 1},  {u"VARBINARY", 1, 1, 0, 0, 1, 1},
      {u"BINARY", 1, 1, 0, 0, 1, 1},    {u"MEDIUMTEXT", 0, 0, 0, 0, 0, 2},
      {u"SET", 0, 0, 0, 1, 1, 2},       {u"GEOMETRY", 0, 0, 0, 0, 0, 2},
      {u"FLOAT", 1, 0, 1, 0, 1, 3},     {u"BIT", 1, 0, 0, 0, 1, 3},
      {u"time", 1, 0, 0, 0, 1, 5},      {u"DATETIME", 1, 0, 0, 0, 1, 5},
      {u"DATE", 0, 0, 0, 0, 1, 5},      {u"NCHAR", 1, 1, 0, 0, 1, 2},
      {u"nvarchar", 1, 1, 0, 0, 1, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.type));
    CZVMySQLDumpFieldInfo field;
    // Sets the type name alone, with no length or scale, so the answers depend on the keyword. The
    // rows in lower case show that its case does not matter.
    field.SetSQLType(c.type);
    EXPECT_EQ(field.HaveLength(), c.haveLength);
    EXPECT_EQ(field.NeedLength(), c.needLength);
    EXPECT_EQ(field.HaveScale(), c.haveScale);
    EXPECT_EQ(field.HaveValue(), c.haveValue);
    EXPECT_EQ(field.HaveDefault(), c.haveDefault);
    EXPECT_EQ(field.GetDataType(), c.dataType);
    // The static form takes a type name without a column and has to give the same kind as the
    // member.
    EXPECT_EQ(CZVMySQLDumpFieldInfo::GetDataType(c.type), c.dataType);
  }
}

// The keyword is found in any case, the first letter included, and only
// whole: a character past ASCII counts where it folds onto the letter.
TEST(CZVMySQLDumpFieldInfoTest, KeywordLookupFoldsEveryLetter) {
  // The null rows each miss in their own way: VARCHA is too short, VARCHARS too long, WARCHAR and
  // XNT differ in the first letter, and É does not fold onto E.
  static const struct {
    const char16_t* type;
    const char16_t* keyword;  // null: none
  } kCases[] = {
      {u"varchar", u"VARCHAR"}, {u"vARCHAR", u"VARCHAR"},
      {u"VarChar", u"VARCHAR"}, {u"tinytext", u"TINYTEXT"},
      {u"Text", u"TEXT"},       {u"sET", u"SET"},
      {u"INT", u"INT"},         {u"int", u"INT"},
      {u"VARCHA", nullptr},     {u"VARCHARS", nullptr},
      {u"WARCHAR", nullptr},    {u"XNT", nullptr},
      {u"", nullptr},           {u"\u00c9NUM", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.type));
    const zv::KeywordProperties* entry = zv::FindKeyword(c.type);
    if (!c.keyword) {
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    // Fatal on purpose, since the next line reads through the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->keyword, std::u16string_view(c.keyword));
  }
  // U+0130 folds onto "i" where the case tables say so; the lookup agrees.
  const bool folds = zv::ToLowerChar(u'\u0130') == u'i';
  // Whether U+0130 folds onto i depends on the case tables, so the expectation is taken from
  // ToLowerChar and the test holds either way.
  EXPECT_EQ(zv::FindKeyword(u"\u0130NT") != nullptr, folds);
  // Compares table entries by address. If the letter folds, both lookups return the entry of INT
  // and are equal; if not, the left one is null and the right one is not, so the comparison is
  // false, just like folds.
  EXPECT_EQ(zv::FindKeyword(u"\u0130nt") == zv::FindKeyword(u"INT"), folds);
}

// Synonyms are matched as whole words in any case: INT1 becomes TINYINT, but INT16 is left alone
// although it starts the same way.
TEST(CZVMySQLDumpFieldInfoTest, SynonymsBecomeTheirKeywordKeepingOtherKeywords) {
  static const struct {
    const char16_t* in;
    const char16_t* out;
  } kCases[] = {
      {u"NUMERIC", u"DECIMAL"}, {u"fixed", u"DECIMAL"},   {u"Integer", u"INT"},
      {u"real", u"DOUBLE"},     {u"varchar", u"varchar"}, {u"", u""},
      {u"Character", u"CHAR"},  {u"boolean", u"BOOL"},    {u"dec", u"DECIMAL"},
      {u"INT1", u"TINYINT"},    {u"int8", u"BIGINT"},     {u"middleint", u"MEDIUMINT"},
      {u"float4", u"FLOAT"},    {u"FLOAT8", u"DOUBLE"},   {u"INT16", u"INT16"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.in));
    // A name that is no synonym comes back in its own case, so varchar stays in lower case here.
    // The upper-casing seen in the parsing tests is not done by this function.
    EXPECT_EQ(Utf16ToUtf8(CZVMySQLDumpFieldInfo::CorrectSQLSynonymous(c.in)), Utf16ToUtf8(c.out));
    CZVMySQLDumpFieldInfo field;
    // SetSQLType applies the same replacement, so a column set up without parsing also ends up
    // with the keyword.
    field.SetSQLType(c.in);
    EXPECT_EQ(Utf16ToUtf8(field.GetSQLType()), Utf16ToUtf8(c.out));
  }
}

TEST(CZVMySQLDumpFieldInfoTest, LengthScaleAndValuesOnlyWhereTheTypeTakesThem) {
  CZVMySQLDumpFieldInfo field;
  field.SetSQLType(u"TEXT");
  // The setters are called while the type takes none of these parts. The getters then answer 0 or
  // an empty text, and the built string leaves the parts out.
  field.SetSQLLength(10);
  field.SetSQLScale(2);
  field.SetSQLTypeValues(u"'a'");
  EXPECT_EQ(field.GetSQLLength(), 0);
  EXPECT_EQ(field.GetSQLScale(), 0);
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeValues()), "");
  EXPECT_EQ(Utf16ToUtf8(field.BuildTypeString()), "TEXT");
  // The length 10 comes back once the type takes one, so it was kept and merely hidden. The scale
  // 2 stays hidden, as INT takes no scale. Code that changes the type must therefore reckon with a
  // length set earlier.
  field.SetSQLType(u"INT");
  EXPECT_EQ(field.GetSQLLength(), 10);
  EXPECT_EQ(field.GetSQLScale(), 0);
  EXPECT_EQ(Utf16ToUtf8(field.BuildTypeString()), "INT(10)");
}

TEST(CZVMySQLDumpFieldInfoTest, SetUnsignedEditsTheModifiers) {
  // Adding puts the word at the end after a blank, and does nothing when it is already there.
  // Removing takes the blank next to it along, so ZEROFILL is left without a stray blank on either
  // side.
  static const struct {
    const char16_t* before;
    int flag;
    const char16_t* after;
  } kCases[] = {
      {u"ZEROFILL", 1, u"ZEROFILL UNSIGNED"},
      {u"ZEROFILL UNSIGNED", 0, u"ZEROFILL"},
      {u"UNSIGNED ZEROFILL", 0, u"ZEROFILL"},
      {u"UNSIGNED ZEROFILL", 1, u"UNSIGNED ZEROFILL"},
      {u"", 1, u"UNSIGNED"},
      {u"UNSIGNED", 0, u""},
      {u"", 0, u""},
      // The search is case-sensitive.
      {u"unsigned", 1, u"unsigned UNSIGNED"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.before) + " / " + std::to_string(c.flag));
    CZVMySQLDumpFieldInfo field;
    field.SetSQLType(u"INT");
    // The modifiers are stored as given, without upper-casing, unlike the extra text. That is why
    // the row with a lower-case unsigned gains a second word.
    field.SetSQLTypeModifiers(c.before);
    field.SetUnsigned(c.flag);
    EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeModifiers()), Utf16ToUtf8(c.after));
    // The expected flag comes from the text after the change, which ties GetUnsigned to the
    // modifiers and not to a flag of its own.
    EXPECT_EQ(field.GetUnsigned(), zv::Contains(c.after, u"UNSIGNED") ? 1 : 0);
  }
}

TEST(CZVMySQLDumpFieldInfoTest, SetAutoIncrementEditsTheExtraTextAndTheDefaultRule) {
  // The same edit as for the modifiers, but on the extra text: appended at the end after a blank,
  // or removed together with one blank. Setting it twice adds nothing.
  static const struct {
    const char16_t* before;
    int flag;
    const char16_t* after;
  } kCases[] = {
      {u"", 1, u"AUTO_INCREMENT"},
      {u"AUTO_INCREMENT", 0, u""},
      {u"ON UPDATE CURRENT_TIMESTAMP", 1, u"ON UPDATE CURRENT_TIMESTAMP AUTO_INCREMENT"},
      {u"AUTO_INCREMENT COMMENT", 0, u"COMMENT"},
      {u"COMMENT AUTO_INCREMENT", 0, u"COMMENT"},
      {u"AUTO_INCREMENT", 1, u"AUTO_INCREMENT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.before) + " / " + std::to_string(c.flag));
    CZVMySQLDumpFieldInfo field;
    field.SetSQLType(u"INT");
    field.SetSQLTypeExtra(c.before);
    field.SetAutoIncrement(c.flag);
    EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeExtra()), Utf16ToUtf8(c.after));
    const int autoIncrement = zv::Contains(c.after, u"AUTO_INCREMENT") ? 1 : 0;
    EXPECT_EQ(field.GetAutoIncrement(), autoIncrement);
    // INT takes a default, but not while the column counts up by itself. HaveDefault thus depends
    // on the extra text as well as on the type.
    EXPECT_EQ(field.HaveDefault(), 1 - autoIncrement);
  }
}

TEST(CZVMySQLDumpFieldInfoTest, ExtraTextIsStoredUpperCased) {
  CZVMySQLDumpFieldInfo field;
  field.SetSQLTypeExtra(u"auto_increment");
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeExtra()), "AUTO_INCREMENT");
  // The column counts as auto increment although the word was given in lower case.
  EXPECT_EQ(field.GetAutoIncrement(), 1);
}

// A text that cannot be read ends differently by kind: for numbers and BOOL it becomes 0, for date
// and time types NULL. Blobs get NULL for the plain texts used here.
TEST(CZVMySQLDumpFieldInfoTest, SetDefaultReadsTheTextByTheDataKind) {
  static const struct {
    const char16_t* type;
    const char16_t* text;
    int isNull;
    // Bit and hex literals are stored as decimal text: b'00000101' is 4 + 1 = 5, X'1f' is 16 + 15
    // = 31. 0x10000000000000000 is 2^64, one more than 64 bits hold, and keeps its text. So does
    // 12abc, which starts with a number; GetCorrect can then still report it.
    const char16_t* stored;
    DataTypes dataType;
  } kCases[] = {
      {u"int(11)", u"abc", 0, u"0", 3},
      {u"int(11)", u"42", 0, u"42", 3},
      {u"int(11)", u"0.0", 0, u"0", 3},
      {u"double", u"1.5", 0, u"1.5", 3},
      {u"bool", u"x", 0, u"0", 4},
      {u"blob", u"abc", 1, u"", 1},
      {u"varbinary(4)", u"ab", 1, u"", 1},
      {u"datetime", u"2024-02-31 10:00:00", 1, u"", 5},
      {u"datetime", u"not a date", 1, u"", 5},
      {u"datetime", u"2024-01-15 10:30:00", 0, u"2024-01-15 10:30:00", 5},
      {u"date", u"2024-01-15", 0, u"2024-01-15", 5},
      {u"int", u" 42 ", 0, u"42", 3},
      {u"int", u"12abc", 0, u"12abc", 3},
      {u"bool", u"true", 0, u"1", 4},
      {u"bool", u"FALSE", 0, u"0", 4},
      {u"tinyint(1)", u"True", 0, u"1", 3},
      {u"bit(8)", u"b'00000101'", 0, u"5", 3},
      {u"bigint unsigned", u"0xFFFFFFFFFFFFFFFF", 0, u"18446744073709551615", 3},
      {u"int", u"X'1f'", 0, u"31", 3},
      {u"int", u"0x10000000000000000", 0, u"0x10000000000000000", 3},
      {u"time", u"12:30:00", 0, u"12:30:00", 5},
      {u"time(6)", u"-838:59:59.000000", 0, u"-838:59:59.000000", 5},
      {u"time", u"25:61:00", 1, u"", 5},
      {u"time", u"2024-01-15", 1, u"", 5},
      {u"varchar(10)", u"abc", 0, u"abc", 2},
      {u"varchar(10)", u"", 0, u"", 2},
      {u"geometry", u"x", 0, u"x", 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.type) + " / " + Utf16ToUtf8(c.text));
    CZVMySQLDumpFieldInfo field;
    // The type comes first, since it gives the kind by which the default is read.
    field.ParseTypeString(c.type);
    field.SetDefault(std::u16string(c.text));
    const CZVVariant* value = field.GetDefault();
    EXPECT_EQ(value->IsNULL(), c.isNull);
    // The kind is expected for NULL too, so a NULL default of a date column still knows that it is
    // a date.
    EXPECT_EQ(value->GetType(), c.dataType);
    // Skips the text when there is none to compare. If NULL turns up where a value was expected,
    // the check above has already failed.
    if (!c.isNull && !value->IsNULL()) {
      EXPECT_EQ(Utf16ToUtf8(value->GetWideString()), Utf16ToUtf8(c.stored));
    }
  }
}

TEST(CZVMySQLDumpFieldInfoTest, SetDefaultWithAValueReadsItsText) {
  CZVMySQLDumpFieldInfo field;
  field.ParseTypeString(u"int(11)");
  CZVVariant text(u"abc", zv::kDataTypeText);
  // The kind of the passed value does not count, only its text does: abc arrives as text and is
  // stored as 0 of the number kind, as if the string had been passed.
  field.SetDefault(&text);
  EXPECT_EQ(field.GetDefault()->IsNULL(), 0);
  EXPECT_EQ(Utf16ToUtf8(field.GetDefault()->GetWideString()), "0");
  EXPECT_EQ(field.GetDefault()->GetType(), zv::kDataTypeNumber);

  CZVVariant number(7, zv::kDataTypeNumber);
  field.SetDefault(&number);
  EXPECT_EQ(Utf16ToUtf8(field.GetDefault()->GetWideString()), "7");

  CZVVariant null;
  // NULL is passed on as NULL and not read as an empty number, and the default takes the kind of
  // the column.
  field.SetDefault(&null);
  EXPECT_EQ(field.GetDefault()->IsNULL(), 1);
  EXPECT_EQ(field.GetDefault()->GetType(), zv::kDataTypeNumber);

  // Stores 7 again first, so that the NULL seen afterwards must come from the null pointer. The
  // cast selects the overload that takes a value.
  field.SetDefault(&number);
  field.SetDefault(static_cast<CZVVariant*>(nullptr));
  EXPECT_EQ(field.GetDefault()->IsNULL(), 1);
}

TEST(CZVMySQLDumpFieldInfoTest, FiveValueConstructorDescribesTheWholeColumn) {
  // The arguments are name, type, extra text, default and nullability. numeric becomes DECIMAL,
  // and the default abc is read as a number and gives 0, so the constructor follows the same rules
  // as the setters.
  CZVMySQLDumpFieldInfo field(u"Price", u"numeric(10,2) unsigned", u"auto_increment", u"abc", 0);
  EXPECT_EQ(Utf16ToUtf8(field.GetName()), "Price");
  EXPECT_EQ(Utf16ToUtf8(field.GetSrcName()), "Price");
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLType()), "DECIMAL");
  EXPECT_EQ(field.GetSQLLength(), 10);
  EXPECT_EQ(field.GetSQLScale(), 2);
  EXPECT_EQ(field.GetUnsigned(), 1);
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeExtra()), "AUTO_INCREMENT");
  EXPECT_EQ(field.GetNULLable(), 0);
  EXPECT_EQ(Utf16ToUtf8(field.GetDefault()->GetWideString()), "0");
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeString()),
            "DECIMAL(10,2) UNSIGNED AUTO_INCREMENT, NOT NULL");
  // On a new column the source text equals the current one; they part only when the column is
  // changed later.
  EXPECT_EQ(Utf16ToUtf8(field.GetSrcTypeString()), Utf16ToUtf8(field.GetSQLTypeString()));
  EXPECT_EQ(field.GetDBType(), 3);
}

TEST(CZVMySQLDumpFieldInfoTest, DefaultConstructionIsNullableWithoutType) {
  CZVMySQLDumpFieldInfo field;
  EXPECT_EQ(field.GetNULLable(), 1);
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLType()), "");
  EXPECT_EQ(field.GetDefault()->IsNULL(), 1);
  // Nothing stands before the comma because the type is empty; the nullability is appended
  // regardless.
  EXPECT_EQ(Utf16ToUtf8(field.GetSQLTypeString()), ", NULL");
  EXPECT_EQ(field.GetTableInfo(), nullptr);
}

TEST(CZVMySQLDumpFieldInfoTest, CopiesOwnTheirDefaultAndAssignmentKeepsTheTable) {
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(database, u"t");
  CZVMySQLDumpFieldInfo* field = zvtest::AddMySQLField(*table, u"a", u"varchar(5)");
  field->SetDefault(std::u16string(u"x"));

  // Clone hands over a new object, which the unique_ptr frees. It has the ID of the original but
  // belongs to no table, and still compares equal, so the table is not part of the comparison.
  std::unique_ptr<CZVMySQLDumpFieldInfo> copy(field->Clone(1));
  EXPECT_EQ(copy->GetID(), field->GetID());
  EXPECT_EQ(copy->GetTableInfo(), nullptr);
  EXPECT_TRUE(*copy == *field);
  copy->SetDefault(std::u16string(u"y"));
  // The original still holds x after the copy was changed, so the two do not share one default
  // value.
  EXPECT_EQ(Utf16ToUtf8(field->GetDefault()->GetWideString()), "x");

  CZVMySQLDumpFieldInfo other(u"b", u"int(3)", u"", u"5", 0);
  *field = other;
  EXPECT_EQ(field->GetTableInfo(), table);
  EXPECT_EQ(field->GetID(), other.GetID());
  EXPECT_EQ(Utf16ToUtf8(field->BuildTypeString()), "INT(3)");
  EXPECT_EQ(Utf16ToUtf8(field->GetDefault()->GetWideString()), "5");
  EXPECT_TRUE(*field == other);
}

TEST(CZVMySQLDumpFieldInfoTest, EqualityComparesWhatTheOtherTypeTakes) {
  CZVMySQLDumpFieldInfo base(u"a", u"varchar(10)", u"", u"x", 1);
  // Copies the base and changes a single property, so the result of a comparison depends on that
  // property alone.
  auto variant = [&](auto change) {
    CZVMySQLDumpFieldInfo x(base);
    change(x);
    return x;
  };
  EXPECT_TRUE(base == variant([](CZVMySQLDumpFieldInfo& x) { x.SetSQLType(u"VarChar"); }));
  // An unrelated word in the extra text does not count, but the auto increment word does, as the
  // SetAutoIncrement case below shows.
  EXPECT_TRUE(base == variant([](CZVMySQLDumpFieldInfo& x) { x.SetSQLTypeExtra(u"COMMENT"); }));
  EXPECT_TRUE(base == variant([](CZVMySQLDumpFieldInfo& x) { x.SetSrcName(u"other"); }));
  // Names are compared with their case, whereas the type name above matches in any case.
  EXPECT_FALSE(base == variant([](CZVMySQLDumpFieldInfo& x) { x.SetName(u"A"); }));
  EXPECT_FALSE(base == variant([](CZVMySQLDumpFieldInfo& x) { x.SetSQLLength(11); }));
  EXPECT_FALSE(base == variant([](CZVMySQLDumpFieldInfo& x) { x.SetNULLable(0); }));
  EXPECT_FALSE(base == variant([](CZVMySQLDumpFieldInfo& x) { x.SetUnsigned(1); }));
  EXPECT_FALSE(base == variant([](CZVMySQLDumpFieldInfo& x) { x.SetAutoIncrement(1); }));
  EXPECT_FALSE(base ==
               variant([](CZVMySQLDumpFieldInfo& x) { x.SetDefault(std::u16string(u"y")); }));
  EXPECT_TRUE(base != variant([](CZVMySQLDumpFieldInfo& x) { x.SetSQLType(u"TEXT"); }));

  // A text column takes no length and no default: neither is compared.
  CZVMySQLDumpFieldInfo text(u"t", u"text", u"", u"", 1);
  CZVMySQLDumpFieldInfo otherText(text);
  otherText.SetSQLLength(99);
  // Writes into the default through the pointer, past SetDefault, so the two columns really hold
  // different values. They still compare equal because TEXT takes no default.
  otherText.GetDefault()->SetWideString(u"z", zv::kDataTypeText);
  EXPECT_TRUE(text == otherText);

  CZVMySQLDumpFieldInfo values(u"e", u"enum('a','b')", u"", u"", 1);
  CZVMySQLDumpFieldInfo upper(values);
  // Value lists match regardless of case, but a list with one value fewer is a difference.
  upper.SetSQLTypeValues(u"'A','B'");
  EXPECT_TRUE(values == upper);
  upper.SetSQLTypeValues(u"'a'");
  EXPECT_FALSE(values == upper);

  // The index is also called a, like the column, so the name is not what tells the two apart.
  CZVMySQLDumpIndexInfo index(u"a", 0, 0, 0, u"");
  EXPECT_FALSE(base.operator==(index));
}

// Gives each test a table with one auto increment column and no index, the state that GetCorrect
// reports as 103. The members are initialized in the order they are declared, and each of the
// later two needs the one before it, so that order must stay.
class CZVMySQLDumpFieldInfoCorrectTest : public ::testing::Test {
 protected:
  CZVMySQLDumpDatabaseInfo database;
  CZVMySQLDumpTableInfo* table = zvtest::AddMySQLTable(database, u"t");
  CZVMySQLDumpFieldInfo* id = zvtest::AddMySQLField(*table, u"id", u"int(11)", u"auto_increment");
};

TEST_F(CZVMySQLDumpFieldInfoCorrectTest, AutoIncrementNeedsASelectedIndex) {
  // An auto increment column must be part of a key. The test then adds one, deselects it and
  // finally turns off the copying of the structure.
  EXPECT_EQ(id->GetCorrect(), 103);
  CZVMySQLDumpIndexInfo* key = zvtest::AddMySQLIndex(*table, u"PRIMARY", {{id}}, 1);
  EXPECT_EQ(id->GetCorrect(), 0);
  // The index still exists but is no longer selected, which counts the same as having none.
  key->SetSelected(0);
  EXPECT_EQ(id->GetCorrect(), 103);
  // With the structure left out of the copy, the missing key no longer matters, though the index
  // is still deselected.
  table->SetCopyStructure(0);
  EXPECT_EQ(id->GetCorrect(), 0);
}

TEST_F(CZVMySQLDumpFieldInfoCorrectTest, TheNameIsCheckedBeforeTheKey) {
  database.SetGarbageSymbols(u"'");
  id->SetName(u"i'd");
  // Both conditions hold at this point: the name has a forbidden quote and the column has no key.
  // One code is returned, so the order of the checks decides which.
  EXPECT_EQ(id->GetCorrect(), 3);  // not the missing key's 103
}

TEST_F(CZVMySQLDumpFieldInfoCorrectTest, ForbiddenCharacterInTheName) {
  // Adds the key first, so that 103 cannot hide or replace the result of the name check.
  zvtest::AddMySQLIndex(*table, u"PRIMARY", {{id}}, 1);
  // The text is a set of single characters, not a sequence: the quote alone is enough to reject
  // i'd.
  database.SetGarbageSymbols(u"|'\"");
  EXPECT_EQ(id->GetCorrect(), 0);
  id->SetName(u"i'd");
  EXPECT_EQ(id->GetCorrect(), 3);
  // The forbidden characters belong to the database and are reached through the table. Once that
  // link is cut there is nothing to check the name against, and the same name passes.
  table->SetDatabaseInfo(nullptr);
  EXPECT_EQ(id->GetCorrect(), 0);
}

TEST(CZVMySQLDumpFieldInfoTest, WithoutATableEveryColumnIsValid) {
  // The name contains a bar and the auto increment has no key, yet neither is reported, as both
  // rules need a table.
  CZVMySQLDumpFieldInfo field(u"a|b", u"int", u"auto_increment", u"", 1);
  EXPECT_EQ(field.GetCorrect(), 0);
}

// Lengths and defaults the server refuses are reported (the server itself
// judges these rules in ZVMySQLDumpFieldInfoServerTest); a table is not needed.
TEST(CZVMySQLDumpFieldInfoTest, TypesAndDefaultsMySQLRefusesAreReported) {
  // 8 stands for the type and 9 for the default. In the SQL text 'a\' the backslash escapes the
  // closing quote and the value stays open, so the list is refused. In 'a\\' it escapes the second
  // backslash, and in 'a\'' the first quote, so the last quote closes the value. GEOMETRY takes no
  // default, so its x is not judged.
  static const struct {
    const char16_t* type;
    const char16_t* defaultText;  // null: no default
    int correct;
  } kCases[] = {
      {u"varchar(4294967297)", nullptr, 8},
      {u"varchar(65535)", nullptr, 0},
      {u"char(256)", nullptr, 8},
      {u"decimal(5,6)", nullptr, 8},
      {u"float(54)", nullptr, 8},
      {u"float(10,31)", nullptr, 8},
      {u"time(7)", nullptr, 8},
      {u"enum()", nullptr, 8},
      // A value list whose last text the backslash leaves open, and its closed forms.
      {u"enum('a\\')", nullptr, 8},
      {u"set('a','b\\')", nullptr, 8},
      {u"enum('a\\\\')", nullptr, 0},
      {u"enum('a\\'')", nullptr, 0},
      {u"enum('it''s')", nullptr, 0},
      {u"int", u"12abc", 9},
      {u"int", u"12", 0},
      {u"tinyint unsigned", u"256", 9},
      {u"tinyint unsigned", u"255", 0},
      {u"varchar(2)", u"abc", 9},
      {u"enum('a','b')", u"c", 9},
      {u"geometry", u"x", 0},
      {u"bool", u"true", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.type));
    CZVMySQLDumpFieldInfo field;
    field.ParseTypeString(c.type);
    // Rows without a text keep the NULL default, so their code speaks for the type alone.
    if (c.defaultText) field.SetDefault(std::u16string(c.defaultText));
    EXPECT_EQ(field.GetCorrect(), c.correct);
  }
  // Set by the host: a negative length, a length BOOL does not take, and a
  // default changed through the pointer the column hands out.
  CZVMySQLDumpFieldInfo field;
  field.SetSQLType(u"VARCHAR");
  field.SetSQLLength(-1);
  EXPECT_EQ(field.GetCorrect(), 8);
  field.SetSQLType(u"BOOL");
  // The earlier -1 is replaced here, so the 8 comes from the length 1 itself. BOOL reports that it
  // has a length, yet just 0 is accepted.
  field.SetSQLLength(1);
  EXPECT_EQ(field.GetCorrect(), 8);
  field.SetSQLLength(0);
  EXPECT_EQ(field.GetCorrect(), 0);
  // SetDefault would have turned this text into 0 for a BOOL column. Written through the pointer
  // it stays as it is, so GetCorrect has to judge the stored value and cannot rely on the setter.
  field.GetDefault()->SetWideString(u"maybe", 4);
  EXPECT_EQ(field.GetCorrect(), 9);
}

// FLOAT keeps the form it was given, through copies too: FLOAT(p) is a
// precision, FLOAT(M,D) a width and scale, even with scale 0.
TEST(CZVMySQLDumpFieldInfoTest, FloatKeepsPrecisionOrWidthAndScale) {
  CZVMySQLDumpFieldInfo field;
  field.SetSQLType(u"FLOAT");
  // A length without a scale is a precision, so the text has one number.
  field.SetSQLLength(24);
  EXPECT_EQ(Utf16ToUtf8(field.BuildTypeString()), "FLOAT(24)");
  // Calling the setter is what changes the form, even though the scale was already 0. The column
  // therefore remembers that a scale was given, and does not go by its value.
  field.SetSQLScale(0);
  EXPECT_EQ(Utf16ToUtf8(field.BuildTypeString()), "FLOAT(24,0)");
  // The remembered form has to be copied along with length and scale; otherwise the copy would
  // build FLOAT(24) and change the meaning of the type.
  CZVMySQLDumpFieldInfo copy(field);
  EXPECT_EQ(Utf16ToUtf8(copy.BuildTypeString()), "FLOAT(24,0)");
  // Parsing decides the form anew, so the scale set earlier does not survive in the text.
  copy.ParseTypeString(u"float(12)");
  EXPECT_EQ(Utf16ToUtf8(copy.BuildTypeString()), "FLOAT(12)");
  // Assignment carries the form over as well: the target had a scale before and now builds without
  // one.
  field = copy;
  EXPECT_EQ(Utf16ToUtf8(field.BuildTypeString()), "FLOAT(12)");
  // DOUBLE and DECIMAL write their pair as before.
  field.ParseTypeString(u"double(10)");
  // The scale is written even though none was given, since the form with one number is kept for
  // FLOAT and not for DOUBLE.
  EXPECT_EQ(Utf16ToUtf8(field.BuildTypeString()), "DOUBLE(10,0)");
}

}  // namespace
