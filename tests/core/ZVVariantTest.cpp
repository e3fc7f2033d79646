/*
 * Drives one value class through its setters, constructors, readers, comparison and save/load, and
 * checks both the stored bytes and what comes back out of them. A value is bytes plus a charset
 * code, a type number and a NULL state; numbers and dates are kept as text, and readers parse or
 * convert that text on demand. Text() shows the stored bytes and WideText() the converted copy, so
 * a test can tell a wrong store from a wrong or stale conversion. Most tests loop over a table of
 * labelled rows. Some tests carry one value through several changes, so the order of their steps
 * matters.
 */
#include "core/ZVVariant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "support/ZVMemorySerializer.h"

namespace {

// Builds the string from GetLength(), so zero bytes inside the data survive. A null data pointer
// becomes "<NULL>", which keeps NULL apart from an empty value; a row must therefore not use that
// literal as real content.
std::string Text(const CZVVariant& v) {
  const std::uint8_t* data = v.GetData();
  return data ? std::string(reinterpret_cast<const char*>(data), v.GetLength()) : "<NULL>";
}

// Reads up to the first zero unit, unlike Text(), so raw bytes may look shorter here. The call
// also makes the value build its converted copy, which some tests use for that effect alone.
std::u16string WideText(const CZVVariant& v) {
  const char16_t* text = v.GetWideString();
  return text ? std::u16string(text) : u"<NULL>";
}

// True when `code` is the value's own charset: GetString then hands out the
// data itself.
bool HasCharset(const CZVVariant& v, int code) {
  // Compares addresses, not content. On a NULL value both sides are null and the answer is true
  // for whatever code is asked, so callers check IsNULL() first.
  return v.GetString(code) == reinterpret_cast<const char*>(v.GetData());
}

TEST(CZVVariantTest, DefaultValueIsNullWithoutType) {
  CZVVariant v;
  EXPECT_EQ(v.IsNULL(), 1);
  EXPECT_EQ(v.GetType(), -1);
  EXPECT_EQ(v.GetLength(), 0);
  EXPECT_EQ(v.GetData(), nullptr);
  EXPECT_EQ(v.GetWideString(), nullptr);
  EXPECT_EQ(v.GetString(1), nullptr);
  EXPECT_EQ(v.GetInt(), 0);
  EXPECT_EQ(v.GetDouble(), 0.0);
  EXPECT_EQ(v.GetDateTime().GetStatus(), CZVDateTime::kNull);
}

TEST(CZVVariantTest, SettersStoreTextLengthCharsetAndType) {
  // A null pointer gives NULL with length 0 even when a length of 5 is passed, while "" gives an
  // empty value that is not NULL. A null date is stored as empty text, not as NULL. The char 200
  // is 200 - 256 = -56 as a signed char, hence the text "-56". The wide rows spell out low byte
  // first, so they expect a little-endian host.
  static const struct {
    const char* label;
    std::function<int(CZVVariant&)> set;
    std::string text;  // "<NULL>" for NULL
    int charset;
    int type;
  } kRows[] = {
      {"bytes", [](CZVVariant& v) { return v.SetData("\x00\xff\x10", 3, 1); },
       std::string("\x00\xff\x10", 3), 7, 1},
      {"no bytes", [](CZVVariant& v) { return v.SetData(nullptr, 5, 1); }, "<NULL>", 7, 1},
      {"empty bytes", [](CZVVariant& v) { return v.SetData("", 0, 1); }, "", 7, 1},
      {"utf-8 text", [](CZVVariant& v) { return v.SetString("caf\xc3\xa9", 1, 2); }, "caf\xc3\xa9",
       1, 2},
      {"8-bit text", [](CZVVariant& v) { return v.SetString("\xe9", 2, 2); }, "\xe9", 2, 2},
      {"no text", [](CZVVariant& v) { return v.SetString(nullptr, 1, 2); }, "<NULL>", 1, 2},
      {"wide text", [](CZVVariant& v) { return v.SetWideString(u"ab", 2); },
       std::string("a\0b\0", 4), 1000, 2},
      {"empty wide text", [](CZVVariant& v) { return v.SetWideString(u"", 2); }, "", 1000, 2},
      {"no wide text", [](CZVVariant& v) { return v.SetWideString(nullptr, 2); }, "<NULL>", 1000,
       2},
      {"char 200", [](CZVVariant& v) { return v.SetChar(static_cast<signed char>(200), 3); }, "-56",
       7, 3},
      {"short", [](CZVVariant& v) { return v.SetShort(-32768, 3); }, "-32768", 7, 3},
      {"int", [](CZVVariant& v) { return v.SetInt(INT_MIN, 3); }, "-2147483648", 7, 3},
      {"long", [](CZVVariant& v) { return v.SetLong(123456789L, 3); }, "123456789", 7, 3},
      {"float", [](CZVVariant& v) { return v.SetFloat(0.1f, 3); }, "0.100000", 7, 3},
      {"double", [](CZVVariant& v) { return v.SetDouble(2.5, 3); }, "2.500000", 7, 3},
      {"valid date",
       [](CZVVariant& v) { return v.SetDateTime(CZVDateTime(2024, 2, 29, 8, 5, 0), 5); },
       "2024-02-29 08:05:00", 7, 5},
      {"invalid date", [](CZVVariant& v) { return v.SetDateTime(CZVDateTime::Invalid(), 5); },
       "Invalid DateTime", 7, 5},
      {"null date", [](CZVVariant& v) { return v.SetDateTime(CZVDateTime(), 5); }, "", 7, 5},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    // Starts from a non-empty wide value of type 4, a type no row sets, so anything a setter
    // leaves behind shows up in the checks.
    CZVVariant v(u"previous", 4);
    v.GetString(1);  // a converted copy that must not survive the change
    EXPECT_EQ(row.set(v), 1);
    EXPECT_EQ(Text(v), row.text);
    EXPECT_EQ(v.GetType(), row.type);
    // NULL rows stop after the length check: there are no bytes to look behind, and the charset in
    // those rows is not compared.
    if (row.text == "<NULL>") {
      EXPECT_EQ(v.IsNULL(), 1);
      EXPECT_EQ(v.GetLength(), 0);
      continue;
    }
    EXPECT_EQ(v.IsNULL(), 0);
    EXPECT_EQ(v.GetLength(), static_cast<int>(row.text.size()));
    EXPECT_TRUE(HasCharset(v, row.charset));
    // Two zero bytes follow the data.
    EXPECT_EQ(v.GetData()[v.GetLength()], 0);
    // Two zero bytes make one zero char16_t, so data stored as UTF-16 is terminated as well as
    // 8-bit text is.
    EXPECT_EQ(v.GetData()[v.GetLength() + 1], 0);
  }
}

TEST(CZVVariantTest, ConstructorsStoreLikeTheirSetters) {
  // The cast picks the overload. As const void* the numbers mean length 2 and type 1; as const
  // char*, on the next line, they mean charset 1 and type 2. Without the cast the 2 would be taken
  // for a charset.
  EXPECT_EQ(Text(CZVVariant(static_cast<const void*>("xy"), 2, 1)), "xy");
  EXPECT_EQ(Text(CZVVariant("xy", 1, 2)), "xy");
  EXPECT_EQ(WideText(CZVVariant(u"xy", 2)), u"xy");
  // A plain -5 is an int, so the casts here and on the next line are what reach the signed char
  // and short constructors.
  EXPECT_EQ(Text(CZVVariant(static_cast<signed char>(-5), 3)), "-5");
  EXPECT_EQ(Text(CZVVariant(static_cast<short>(7), 3)), "7");
  EXPECT_EQ(Text(CZVVariant(42, 3)), "42");
  EXPECT_EQ(Text(CZVVariant(-42L, 3)), "-42");
  EXPECT_EQ(Text(CZVVariant(1.5f, 3)), "1.500000");
  EXPECT_EQ(Text(CZVVariant(-1.5, 3)), "-1.500000");
  EXPECT_EQ(Text(CZVVariant(CZVDateTime(2001, 1, 2, 3, 4, 5), 5)), "2001-01-02 03:04:05");
}

// These numbers survive "%f" and its six decimals. Near 1e15 doubles are 0.125 apart, so 1e15 +
// 0.3 is really 1000000000000000.25, and "%f" prints that in full.
TEST(CZVVariantTest, FloatingPointTextIsThePercentFTextWhenItReadsBackExactly) {
  static const double kNumbers[] = {0.0,   -0.0,     2.5,     1e20, 123456.5,
                                    1e300, -1.7e308, 0.15625, 4.35, 1e15 + 0.3};
  for (double x : kNumbers) {
    // The longest text is that of -1.7e308: a sign, 309 digits, a point and 6 decimals make 317
    // characters plus the terminator, which fits in 400.
    char expected[400];
    std::snprintf(expected, sizeof(expected), "%f", x);
    SCOPED_TRACE(expected);
    EXPECT_EQ(Text(CZVVariant(x, 3)), expected);
  }
}

// Here "%f" would lose digits: 0.1234567 would become "0.123457" and 1e-300 would become
// "0.000000". The expected text is instead the shortest one that reads back as the same number,
// with an exponent where that form is shorter.
TEST(CZVVariantTest, FloatingPointTextKeepsEveryDigit) {
  static const struct {
    double number;
    const char* text;
  } kDoubles[] = {
      {1e-300, "1e-300"},
      {5e-7, "5e-07"},
      {0.1234567, "0.1234567"},
      {123456789.123456789, "123456789.12345679"},
      {1.0 / 3, "0.3333333333333333"},
      {999999.5e-6, "0.9999995"},
      {0.0078125, "0.0078125"},
  };
  for (const auto& row : kDoubles) {
    SCOPED_TRACE(row.text);
    const std::string text = Text(CZVVariant(row.number, 3));
    EXPECT_EQ(text, row.text);
    // Exact comparison is intended: the text has to give back the same double, not a close one.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), row.number);
  }
  // A float reads back as a float: its own shortest digits, not its double's.
  static const struct {
    // The "%f" form is kept when it reads back as the same float. 0.1f widened to double is about
    // 0.10000000149, yet "0.100000" is enough to restore the float. 0.1234567f needs a seventh
    // decimal and so leaves the "%f" form.
    float number;
    const char* text;
  } kFloats[] = {
      {0.1f, "0.100000"},
      {2.5f, "2.500000"},
      {0.1234567f, "0.1234567"},
      {1e-10f, "1e-10"},
      {16777216.0f, "16777216.000000"},
      {3.4028235e38f, "340282346638528859811704183484516925440.000000"},
  };
  for (const auto& row : kFloats) {
    SCOPED_TRACE(row.text);
    CZVVariant value;
    ASSERT_EQ(value.SetFloat(row.number, 3), 1);
    const std::string text = Text(value);
    EXPECT_EQ(text, row.text);
    // strtof matters here: strtod would turn "0.100000" into the double 0.1, which differs from
    // 0.1f widened to double.
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), row.number);
  }
}

TEST(CZVVariantTest, ReadersFollowTheCLibraryRules) {
  // Integer readers stop at the first character that is no digit, so "1.5e3" is 1 as a long but
  // 1500 as a double. Leading blanks are skipped, and text without digits reads as 0.
  static const struct {
    const char* label;
    CZVVariant value;
    // The row with 4294967297 (2^32 + 1) expects that number back unchanged, so the table needs a
    // 64-bit long.
    long asLong;
    int asInt;
    // Short and char keep the low bits of the int result. 70000 gives 70000 - 65536 = 4464 and
    // 70000 - 273 * 256 = 112. For 4294967297 the int is first clamped to INT_MAX, whose low bits
    // are all ones, hence -1; cutting the long directly would give 1.
    short asShort;
    signed char asChar;
    double asDouble;
  } kRows[] = {
      {"plain", CZVVariant("42", 7, 3), 42, 42, 42, 42, 42.0},
      {"blanks and trailing text", CZVVariant("  -17abc", 7, 3), -17, -17, -17, -17, -17.0},
      {"no digits", CZVVariant("abc", 7, 3), 0, 0, 0, 0, 0.0},
      {"fraction", CZVVariant("2.500000", 7, 3), 2, 2, 2, 2, 2.5},
      {"exponent", CZVVariant("1.5e3", 7, 3), 1, 1, 1, 1, 1500.0},
      {"truncated to 8 and 16 bits", CZVVariant("70000", 7, 3), 70000, 70000, 4464, 112, 70000.0},
      {"int saturates", CZVVariant("4294967297", 7, 3), 4294967297L, INT_MAX, -1, -1, 4294967297.0},
      {"long saturates", CZVVariant(u"-99999999999999999999", 3), LONG_MIN, INT_MIN, 0, 0, -1e20},
      {"200 as char", CZVVariant("200", 7, 3), 200, 200, 200, -56, 200.0},
      {"wide text", CZVVariant(u" 12.25", 3), 12, 12, 12, 12, 12.25},
      {"NULL", CZVVariant(), 0, 0, 0, 0, 0.0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.value.GetLong(), row.asLong);
    EXPECT_EQ(row.value.GetInt(), row.asInt);
    EXPECT_EQ(row.value.GetShort(), row.asShort);
    EXPECT_EQ(row.value.GetChar(), row.asChar);
    EXPECT_DOUBLE_EQ(row.value.GetDouble(), row.asDouble);
    EXPECT_FLOAT_EQ(row.value.GetFloat(), static_cast<float>(row.asDouble));
  }
}

TEST(CZVVariantTest, WideStringConvertsFromTheStoredCharset) {
  EXPECT_EQ(WideText(CZVVariant(2.5, 3)), u"2.500000");
  EXPECT_EQ(WideText(CZVVariant("\xe9", 2, 2)), u"\u00e9");
  // Byte 0xE9 has no character under code 7, so the conversion puts a question mark there. The
  // stored byte is a different matter: equality and saving must not mistake it for a real "?".
  EXPECT_EQ(WideText(CZVVariant("\xe9", 7, 2)), u"?");
  // The four UTF-8 bytes are one character beyond 16 bits and become a surrogate pair, two
  // char16_t units.
  EXPECT_EQ(WideText(CZVVariant("\xf0\x9f\x98\x80", 1, 2)), u"\U0001F600");
  EXPECT_EQ(WideText(CZVVariant("\xc1", 21, 2)), u"\u0430");
  EXPECT_EQ(WideText(CZVVariant("\xe9", 12345, 2)), u"\u00e9");  // read as code 2
  // Raw bytes end at their first zero byte as text.
  EXPECT_EQ(WideText(CZVVariant(static_cast<const void*>("a\0b"), 3, 1)), u"a");
}

TEST(CZVVariantTest, ConvertedCopyIsKeptUntilAnotherCharsetIsAsked) {
  CZVVariant v("caf\xc3\xa9", 1, 2);
  const char16_t* wide = v.GetWideString();
  EXPECT_EQ(v.GetWideString(), wide);
  // Asking for charset 2 replaces the wide copy, so the pointer in `wide` must not be used after
  // this line. The next check therefore compares content, not addresses.
  EXPECT_STREQ(v.GetString(2), "caf\xe9");
  EXPECT_EQ(std::u16string(v.GetWideString()), u"caf\u00e9");
  EXPECT_EQ(v.GetString(1), reinterpret_cast<const char*>(v.GetData()));
}

TEST(CZVVariantTest, TextStoredWithTheUtf16CodeIsReadWithinItsBuffer) {
  // One byte of "UTF-16": the sanitizer build checks that reading stays inside.
  CZVVariant v("A", 1000, 2);
  // The length stays the one byte given; it is not rounded up to a whole UTF-16 unit.
  EXPECT_EQ(v.GetLength(), 1);
  // The lone byte 0x41 reads as the unit 0x0041, as if a zero byte completed it.
  EXPECT_EQ(WideText(v), u"A");
}

// A refused length returns 0 and also drops the earlier value: the variant ends up NULL rather
// than still holding u"x".
TEST(CZVVariantTest, NegativeLengthStoresNothing) {
  CZVVariant v(u"x", 2);
  EXPECT_EQ(v.SetData("abc", -1, 1), 0);
  EXPECT_EQ(v.IsNULL(), 1);
  EXPECT_EQ(v.GetLength(), 0);
}

TEST(CZVVariantTest, ValueCanBeSetFromItsOwnText) {
  CZVVariant v("caf\xc3\xa9", 1, 2);
  // The argument points into the value's own converted copy, so the setter has to take the text
  // before it releases or overwrites that copy. The wide setter below meets the same case with the
  // wide copy.
  EXPECT_EQ(v.SetString(v.GetString(2), 2, 2), 1);
  EXPECT_EQ(Text(v), "caf\xe9");
  EXPECT_EQ(v.SetWideString(v.GetWideString(), 2), 1);
  EXPECT_EQ(WideText(v), u"caf\u00e9");
}

TEST(CZVVariantTest, CopiesOwnTheirBytes) {
  CZVVariant original("abc", 1, 2);
  CZVVariant copy(original);
  EXPECT_NE(copy.GetData(), original.GetData());
  EXPECT_EQ(Text(copy), "abc");
  EXPECT_EQ(copy.GetType(), 2);
  EXPECT_TRUE(HasCharset(copy, 1));
  // Changing the source after the copy shows that the two do not share a buffer.
  original.SetString("xyz", 1, 2);
  EXPECT_EQ(Text(copy), "abc");

  CZVVariant assigned(7, 3);
  assigned = copy;
  EXPECT_EQ(Text(assigned), "abc");
  CZVVariant nullTyped;
  // A NULL can carry a type. Assigning it must clear the old "abc" and still bring the type 4
  // along.
  nullTyped.SetType(4);
  assigned = nullTyped;
  EXPECT_EQ(assigned.IsNULL(), 1);
  EXPECT_EQ(assigned.GetType(), 4);

  CZVVariant& self = copy;
  // Self-assignment must leave bytes and type as they are; releasing the old buffer before copying
  // would lose the text.
  copy = self;
  EXPECT_EQ(Text(copy), "abc");
  EXPECT_EQ(copy.GetType(), 2);

  CZVVariant moved(std::move(copy));
  EXPECT_EQ(Text(moved), "abc");
  EXPECT_EQ(copy.IsNULL(), 1);  // NOLINT: a moved-from value is NULL by contract
  // A move resets the source's type to -1 as well, so it equals a default value instead of being a
  // NULL of type 2.
  EXPECT_EQ(copy.GetType(), -1);
}

// One value set again and again, as a row writer's cell is: every state reads
// exactly as a fresh value of it would, whatever the buffer held before.
TEST(CZVVariantTest, ValueSetAgainReadsLikeAFreshOne) {
  const CZVVariant longText("a long text of forty-four characters, caf\xc3\xa9", 1, 2);
  CZVVariant typedNull;
  typedNull.SetType(3);
  // Steps build on each other: "own bytes, one on" needs the "-56" of the step before, and "own
  // converted text" needs the long text assigned just before it. Inserting or reordering steps
  // changes what these rows test.
  const struct {
    const char* label;
    std::function<int(CZVVariant&)> set;
    std::string text;  // "<NULL>" for NULL
    int zeros;         // zero bytes that must follow the data
    // The expected wide text ends at the first zero byte, so the raw bytes 00 01 read as empty
    // text although their length is 2.
    std::u16string wide;
  } kSteps[] = {
      {"long UTF-8", [](CZVVariant& v) { return v.SetString("abcdefghijklmnop\xc3\xa9", 1, 2); },
       "abcdefghijklmnop\xc3\xa9", 1, u"abcdefghijklmnop\u00e9"},
      {"shorter text", [](CZVVariant& v) { return v.SetString("ab", 1, 2); }, "ab", 1, u"ab"},
      {"NULL", [](CZVVariant& v) { return v.SetString(nullptr, 1, 2); }, "<NULL>", 0, u"<NULL>"},
      {"odd bytes", [](CZVVariant& v) { return v.SetData("xyz", 3, 1); }, "xyz", 2, u"xyz"},
      {"empty text", [](CZVVariant& v) { return v.SetString("", 2, 2); }, "", 1, u""},
      {"wide text", [](CZVVariant& v) { return v.SetWideString(u"w\u20ac", 2); },
       std::string("w\0\xac\x20", 4), 2, u"w\u20ac"},
      {"number", [](CZVVariant& v) { return v.SetInt(-56, 3); }, "-56", 1, u"-56"},
      {"own bytes, one on",
       [](CZVVariant& v) {
         // Source and destination overlap: the text starts one byte into the value's own buffer,
         // so "-56" becomes "56" by moving bytes down within it.
         return v.SetString(reinterpret_cast<const char*>(v.GetData()) + 1, 7, 3);
       },
       "56", 1, u"56"},
      {"assigned longer",
       [&longText](CZVVariant& v) {
         v = longText;
         // Assignment gives no status, so the lambda reports the 1 that the loop expects from a
         // setter.
         return 1;
       },
       "a long text of forty-four characters, caf\xc3\xa9", 2,
       u"a long text of forty-four characters, caf\u00e9"},
      {"own converted text", [](CZVVariant& v) { return v.SetString(v.GetString(2), 2, 2); },
       "a long text of forty-four characters, caf\xe9", 1,
       u"a long text of forty-four characters, caf\u00e9"},
      {"assigned NULL",
       [&typedNull](CZVVariant& v) {
         v = typedNull;
         return 1;
       },
       "<NULL>", 0, u"<NULL>"},
      {"raw bytes after NULL", [](CZVVariant& v) { return v.SetData("\x00\x01", 2, 1); },
       std::string("\x00\x01", 2), 2, u""},
  };
  CZVVariant v;
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.label);
    // A converted copy is made before every change, so that a stale one shows.
    WideText(v);
    EXPECT_EQ(step.set(v), 1);
    EXPECT_EQ(Text(v), step.text);
    EXPECT_EQ(v.IsNULL(), step.text == "<NULL>" ? 1 : 0);
    EXPECT_EQ(WideText(v), step.wide);
    if (v.IsNULL()) {
      EXPECT_EQ(v.GetLength(), 0);
      EXPECT_EQ(v.GetData(), nullptr);
      EXPECT_EQ(v.GetString(2), nullptr);
    }
    // NULL steps have zeros set to 0, which keeps this loop from reading through the null data
    // pointer.
    for (int i = 0; i < step.zeros; ++i) EXPECT_EQ(v.GetData()[v.GetLength() + i], 0) << i;
  }
}

// Cells take new values for every row: one of similar size, or a copy of one,
// goes into the buffer the value already has, and so does its conversion.
TEST(CZVVariantTest, KeepsItsBuffersForValuesOfSimilarSize) {
  CZVVariant v("first text", 1, 2);
  const std::uint8_t* data = v.GetData();
  // Makes the conversion buffer exist before its address is compared below.
  const char16_t* wide = v.GetWideString();
  EXPECT_EQ(v.SetString("other text", 1, 2), 1);
  EXPECT_EQ(v.GetData(), data);
  EXPECT_EQ(v.GetWideString(), wide);
  // An unchanged address could also mean a stale copy, so the content is checked too.
  EXPECT_EQ(WideText(v), u"other text");

  const CZVVariant cell("text of cell", 1, 2);
  v = cell;
  // Twelve bytes replace ten and still go into the same buffer; the assignment copies into it
  // instead of allocating anew.
  EXPECT_EQ(v.GetData(), data);
  EXPECT_EQ(Text(v), "text of cell");
  const CZVVariant null;
  // A NULL hides the buffer but does not give it up: the ten bytes set next land at the old
  // address again.
  v = null;
  EXPECT_EQ(v.IsNULL(), 1);
  v.SetString("back again", 1, 2);
  EXPECT_EQ(v.GetData(), data);
  EXPECT_EQ(v.GetWideString(), wide);
  EXPECT_EQ(WideText(v), u"back again");
}

// Relabels the value without converting or checking it: "12" keeps its bytes and its charset while
// the type goes from 2 to 3.
TEST(CZVVariantTest, SetTypeChangesOnlyTheType) {
  CZVVariant v("12", 1, 2);
  v.SetType(3);
  EXPECT_EQ(v.GetType(), 3);
  EXPECT_EQ(Text(v), "12");
  EXPECT_TRUE(HasCharset(v, 1));
}

TEST(CZVVariantTest, EqualityFollowsTypeAndText) {
  // Two NULLs are equal whatever their types; otherwise the types must match. Type 3 compares by
  // number, so "1.5" equals "1.50", and "0" equals "" because empty text counts as 0. "E1" and
  // "e1" stay different although both would read as 0.
  static const struct {
    const char* label;
    // Type 2 compares characters across charsets. A character or byte that cannot be converted
    // must not match a real "?", so turning both sides into one 8-bit charset before comparing
    // would be wrong. Type 1 compares stored bytes over their full length: "ab" and u"ab" differ,
    // and so do "a\0b" and "a\0c".
    CZVVariant a;
    CZVVariant b;
    int equal;
  } kRows[] = {
      {"two NULLs of other types", CZVVariant(),
       [] {
         CZVVariant v;
         v.SetType(3);
         return v;
       }(),
       1},
      {"one NULL", CZVVariant(), CZVVariant(u"", 2), 0},
      {"other types, same bytes", CZVVariant("1", 7, 2), CZVVariant("1", 7, 3), 0},
      {"numbers 1.5 and 1.50", CZVVariant("1.5", 7, 3), CZVVariant(u"1.50", 3), 1},
      {"numbers 2 and 2.000000", CZVVariant(2, 3), CZVVariant(2.0, 3), 1},
      {"numbers 1 and 2", CZVVariant(1, 3), CZVVariant(2, 3), 0},
      {"numbers whose texts start with E", CZVVariant("E1", 7, 3), CZVVariant("e1", 7, 3), 0},
      {"empty numbers", CZVVariant("", 7, 3), CZVVariant(u"", 3), 1},
      {"number text against empty", CZVVariant("0", 7, 3), CZVVariant("", 7, 3), 1},
      {"wide and ISO 8859-1 text", CZVVariant(u"caf\u00e9", 2), CZVVariant("caf\xe9", 2, 2), 1},
      {"ISO 8859-1 and UTF-8 text", CZVVariant("caf\xe9", 2, 2), CZVVariant("caf\xc3\xa9", 1, 2),
       1},
      {"question mark is no euro sign", CZVVariant("?", 2, 2), CZVVariant(u"\u20ac", 2), 0},
      {"euro sign is no question mark", CZVVariant(u"\u20ac", 2), CZVVariant("?", 2, 2), 0},
      {"euro sign in Windows-1250 and UTF-8", CZVVariant("\x80", 8, 2),
       CZVVariant("\xe2\x82\xac", 1, 2), 1},
      {"byte without a character is no question mark", CZVVariant("\x80", 7, 2),
       CZVVariant("?", 2, 2), 0},
      {"bytes without a character in two sets", CZVVariant("\x80", 7, 2), CZVVariant("\x81", 8, 2),
       0},
      {"same bytes without a character", CZVVariant("\x80", 7, 2), CZVVariant("\x80", 7, 2), 1},
      {"astral character in UTF-8 and UTF-16", CZVVariant("\xf0\x9f\x98\x80", 1, 2),
       CZVVariant(u"\U0001F600", 2), 1},
      {"different text", CZVVariant(u"abc", 2), CZVVariant(u"abd", 2), 0},
      {"prefix", CZVVariant(u"ab", 2), CZVVariant(u"abc", 2), 0},
      {"dates as text", CZVVariant(CZVDateTime(2020, 1, 1, 0, 0, 0), 5),
       CZVVariant(u"2020-01-01 00:00:00", 5), 1},
      {"booleans", CZVVariant("1", 7, 4), CZVVariant(u"1", 4), 1},
      {"raw bytes compare stored bytes", CZVVariant(static_cast<const void*>("ab"), 2, 1),
       CZVVariant(static_cast<const void*>("ab"), 2, 1), 1},
      {"raw bytes in other charsets", CZVVariant("ab", 1, 1), CZVVariant(u"ab", 1), 0},
      {"raw bytes past a zero byte", CZVVariant(static_cast<const void*>("a\0b"), 3, 1),
       CZVVariant(static_cast<const void*>("a\0c"), 3, 1), 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.a == row.b, row.equal);
    // Both operators return exactly 0 or 1, so the opposite result is 1 minus the expected one.
    EXPECT_EQ(row.a != row.b, 1 - row.equal);
    // Swapping the sides catches a comparison that converts one operand to the charset of the
    // other and loses characters in only one direction.
    EXPECT_EQ(row.b == row.a, row.equal) << "the other way round";
  }
}

TEST(CZVVariantTest, DateTimeReadsBackWhatWasStored) {
  const CZVDateTime when(2024, 2, 29, 23, 59, 1);
  EXPECT_EQ(CZVVariant(when, 5).GetDateTime(), when);
  EXPECT_EQ(CZVVariant(CZVDateTime::Invalid(), 5).GetDateTime().GetStatus(), CZVDateTime::kInvalid);
  EXPECT_EQ(CZVVariant(u"2024-02-29T23:59:01", 5).GetDateTime(), when);
  // A null date is stored as empty text, which is a value but no date, so it comes back as
  // invalid. The null status comes back when the variant itself is NULL, as on the next line.
  EXPECT_EQ(CZVVariant(CZVDateTime(), 5).GetDateTime().GetStatus(), CZVDateTime::kInvalid);
  EXPECT_EQ(CZVVariant().GetDateTime().GetStatus(), CZVDateTime::kNull);
}

// Compares the whole dump, so field names and their order are part of the saved format. A NULL
// writes its state and type but no Value.
TEST(CZVVariantTest, SerializeWritesNullStateTypeAndText) {
  static const struct {
    const char* label;
    CZVVariant value;
    const char* dump;
  } kRows[] = {
      {"NULL",
       [] {
         CZVVariant v;
         v.SetType(3);
         return v;
       }(),
       "IsNULL = 1\nType = 3\n"},
      {"number", CZVVariant(2.5, 3), "IsNULL = 0\nType = 3\nValue = \"2.500000\"\n"},
      {"text", CZVVariant("caf\xc3\xa9\r\n", 1, 2),
       "IsNULL = 0\nType = 2\nValue = \"caf\xc3\xa9\\r\\n\"\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMemorySerializer store;
    row.value.Serialize(&store);
    EXPECT_EQ(store.Dump(), row.dump);
    EXPECT_EQ(store.GetOpenDepth(), 0);
  }
}

TEST(CZVVariantTest, UnSerializeRestoresWhatWasSaved) {
  struct Row {
    const char* label;
    std::function<void(CZVSerializer&)> fill;
    // The earlier content matters because loading a NULL keeps the type already there: the two
    // NULL rows save type 3 but end with -1 and 2, the types held before loading.
    CZVVariant before;
    std::u16string text;  // u"<NULL>" for NULL
    int type;
  };
  const Row kRows[] = {
      {"empty store gives an empty text", [](CZVSerializer&) {}, CZVVariant(), u"", -1},
      {"type 0 gives NULL without type",
       [](CZVSerializer& s) {
         s.WriteInt(u"IsNULL", 0);
         // Type 0 outweighs the other fields: despite IsNULL = 0 and a Value, the result is NULL,
         // and the earlier type 2 is reset to -1.
         s.WriteInt(u"Type", 0);
         s.WriteString(u"Value", u"x", 0);
       },
       CZVVariant(u"old", 2), u"<NULL>", -1},
      {"text", [](CZVSerializer& s) { CZVVariant(u"caf\u00e9", 2).Serialize(&s); }, CZVVariant(),
       u"caf\u00e9", 2},
      {"NULL into a fresh value",
       [](CZVSerializer& s) {
         CZVVariant v;
         v.SetType(3);
         v.Serialize(&s);
       },
       CZVVariant(), u"<NULL>", -1},
      {"NULL over an earlier value",
       [](CZVSerializer& s) {
         CZVVariant v;
         v.SetType(3);
         v.Serialize(&s);
       },
       CZVVariant(u"stale", 2), u"<NULL>", 2},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMemorySerializer store;
    row.fill(store);
    CZVVariant v(row.before);
    v.UnSerialize(&store);
    EXPECT_EQ(WideText(v), row.text);
    EXPECT_EQ(v.IsNULL(), row.text == u"<NULL>" ? 1 : 0);
    EXPECT_EQ(v.GetType(), row.type);
  }
}

// Whatever a value holds comes back byte for byte from a save; values whose
// text says it all are saved as before, and saves of older versions (text
// only) still load as that text.
TEST(CZVVariantTest, SaveAndLoadKeepEveryByte) {
  std::string allBytes;
  // The counter is an int because a char could not reach 256 to end the loop.
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  const struct {
    const char* label;
    CZVVariant value;
    // Text alone loads back as UTF-16, so it would turn the three raw bytes "abc" into six; even
    // ASCII raw bytes therefore need the extra fields. Wide raw bytes are already UTF-16 and do
    // not, unless a unit cannot be expressed as text, such as an unpaired surrogate.
    bool textOnly;  // saved as "Value" alone, as older versions did
  } kRows[] = {
      {"every byte as raw bytes", CZVVariant(static_cast<const void*>(allBytes.data()), 256, 1),
       false},
      {"raw bytes with zero bytes", CZVVariant(static_cast<const void*>("\0a\0\xff"), 4, 1), false},
      {"ASCII raw bytes", CZVVariant(static_cast<const void*>("abc"), 3, 1), false},
      {"empty raw bytes", CZVVariant(static_cast<const void*>(""), 0, 1), false},
      {"bytes without a character", CZVVariant("a\x80", 7, 2), false},
      {"bad UTF-8", CZVVariant("a\xc3(\xff", 1, 2), false},
      {"untyped bytes", CZVVariant("\xe9", 2, -1), false},
      {"UTF-8 text", CZVVariant("caf\xc3\xa9", 1, 2), true},
      {"ISO 8859-1 text", CZVVariant("caf\xe9", 2, 2), true},
      {"wide raw bytes", CZVVariant(u"\u20ac", 1), true},
      {"wide text with an unpaired surrogate", CZVVariant(u"a\xdc00", 2), false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMemorySerializer store;
    row.value.Serialize(&store);
    // Searches the whole dump, values included, so a row whose text contained the word "Bytes"
    // would be misjudged.
    EXPECT_EQ(store.Dump().find("Bytes") == std::string::npos, row.textOnly) << store.Dump();
    CZVVariant loaded(u"stale", 2);
    loaded.UnSerialize(&store);
    EXPECT_EQ(loaded.GetType(), row.value.GetType());
    EXPECT_EQ(loaded.IsNULL(), 0);
    if (row.textOnly) {
      // A value saved as text may come back in another charset, so characters are compared here,
      // not bytes.
      EXPECT_EQ(WideText(loaded), WideText(row.value));
    } else {
      EXPECT_EQ(Text(loaded), Text(row.value));
      EXPECT_EQ(loaded.GetCharset(), row.value.GetCharset());
    }
  }
}

TEST(CZVVariantTest, OlderSavesAndDamagedBytesLoadAsText) {
  const struct {
    const char* label;
    std::function<void(CZVSerializer&)> fill;
    // Bytes win over Value when they are whole hex pairs and a Charset is present: "61ff" with
    // charset 7 gives "a\xff". With a lone digit, other characters or no Charset, the load falls
    // back to Value.
    std::string bytes;
    int charset;
  } kRows[] = {
      {"text only", [](CZVSerializer&) {}, std::string("a\0?\0", 4), 1000},
      {"odd hex",
       [](CZVSerializer& s) { s.WriteInt(u"Charset", 7), s.WriteString(u"Bytes", u"6", 0); },
       std::string("a\0?\0", 4), 1000},
      {"no hex digits",
       [](CZVSerializer& s) { s.WriteInt(u"Charset", 7), s.WriteString(u"Bytes", u"zz", 0); },
       std::string("a\0?\0", 4), 1000},
      {"bytes without a charset", [](CZVSerializer& s) { s.WriteString(u"Bytes", u"61FF", 0); },
       std::string("a\0?\0", 4), 1000},
      {"bytes",
       [](CZVSerializer& s) { s.WriteInt(u"Charset", 7), s.WriteString(u"Bytes", u"61ff", 0); },
       "a\xff", 7},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVMemorySerializer store;
    store.WriteInt(u"IsNULL", 0);
    store.WriteInt(u"Type", 1);
    // The fallback text: u"a?" loads as the four bytes a, 0, ?, 0 with charset 1000, clearly
    // different from what the hex digits would give.
    store.WriteString(u"Value", u"a?", 0);
    row.fill(store);
    CZVVariant loaded;
    loaded.UnSerialize(&store);
    EXPECT_EQ(Text(loaded), row.bytes);
    EXPECT_EQ(loaded.GetCharset(), row.charset);
    // The type comes from its own field, so it is 1 whether the bytes or the fallback text were
    // used.
    EXPECT_EQ(loaded.GetType(), 1);
  }
}

}  // namespace
