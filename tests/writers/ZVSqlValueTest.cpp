/*
 * Checks how values of the library become SQL literals: hex for bytes, escaped quoted text, bare
 * numbers and keywords, and NULL. Tables of literals written by hand pin the UTF-16 form first.
 * That form, converted to a code page, then serves as the expected result for the form that writes
 * encoded bytes, which is fed both a whole value and a type, pointer and size. Random texts come
 * from fixed seeds, so a failing round can be run again. The operators new and delete replaced
 * here serve the whole test program, and the last test arms them to make a statement fail to grow.
 */
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "core/ZVVariant.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"
#include "support/ZVExpectDumpError.h"
#include "writers/ZVWellFormedPieces.h"

// Allocation failure on demand: while armed, the replaced global operator new
// fails once (what follows, such as building the exception, may allocate).
namespace {
// Stays set until the next allocation anywhere in the program takes it, so it must be armed
// directly before the call under test, with everything else already built.
bool g_failNextAllocation = false;
}  // namespace

// Replacing this one form is enough for the others: the standard library's default array and
// nothrow forms of new call it.
void* operator new(std::size_t size) {
  if (g_failNextAllocation) {
    g_failNextAllocation = false;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhausted memory here, while operator new has
  // to return a non-null pointer even for size 0. One byte is asked for instead.
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// Out of line, so the compiler never pairs an inlined free with a new.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
// The sized form is replaced along with the plain one, so that whichever the compiler picks,
// memory from malloc goes back through free.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

// Makes text printable for traces and failure messages. Each UTF-16 unit from 0x80 up becomes one
// '~', so an accented letter gives one and a surrogate pair two. Different texts can therefore
// narrow to the same string, and equality of the results alone proves nothing about the originals.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '~');
  return out;
}

// A default-constructed value is null; giving it a type afterwards must leave it null, which the
// two NULL rows of the next table rely on.
CZVVariant NullOfType(int type) {
  CZVVariant v;
  v.SetType(type);
  return v;
}

TEST(ZVSqlValueTest, LiteralsTakeTheFormOfTheirType) {
  // The last constructor argument is the type. In these rows 1 gives hex, 2 quoted text, 3 and 4 a
  // bare number or keyword with quoted text as the fallback, and 5 a quoted date; -1 and 42 are
  // written like text. Wide text taken as bytes shows its UTF-16 units low byte first, so "A" is
  // 0x4100. Empty bytes are X'' because 0x without digits is no hex literal.
  static const struct {
    const char* label;
    CZVVariant value;
    std::u16string literal;
  } kRows[] = {
      {"apostrophe", CZVVariant(u"O'Neil", 2), u"'O\\'Neil'"},
      {"lone backslash", CZVVariant(u"\\", 2), u"'\\\\'"},
      {"CR LF", CZVVariant(u"a\r\nb", 2), u"'a\\r\\nb'"},
      {"control-Z", CZVVariant(u"\x1a", 2), u"'\\Z'"},
      {"double quote", CZVVariant(u"say \"hi\"", 2), u"'say \\\"hi\\\"'"},
      {"escape at both ends", CZVVariant(u"'x'", 2), u"'\\'x\\''"},
      {"only escapes", CZVVariant(u"\\'\"\n\r\x1a", 2), u"'\\\\\\'\\\"\\n\\r\\Z'"},
      {"other controls stay", CZVVariant(u"\t\x01\x7f", 2), u"'\t\x01\x7f'"},
      {"empty text", CZVVariant(u"", 2), u"''"},
      {"non-ASCII text", CZVVariant(u"caf\u00e9 \U0001F600", 2), u"'caf\u00e9 \U0001F600'"},
      {"UTF-8 text", CZVVariant("Gr\xc3\xbc\xc3\x9f 'x'", 1, 2), u"'Gr\u00fc\u00df \\'x\\''"},
      {"text ends at a NUL", CZVVariant(static_cast<const void*>("a\0'b"), 4, 2), u"'a'"},
      {"bytes", CZVVariant(static_cast<const void*>("\x00\xff\x10"), 3, 1), u"0x00ff10"},
      {"all nibbles",
       CZVVariant(static_cast<const void*>("\x01\x23\x45\x67\x89\xab\xcd\xef"), 8, 1),
       u"0x0123456789abcdef"},
      {"empty bytes", CZVVariant(static_cast<const void*>(""), 0, 1), u"X''"},
      {"wide text as bytes", CZVVariant(u"A", 1), u"0x4100"},
      {"number", CZVVariant(12.5, 3), u"12.500000"},
      {"integer", CZVVariant(-42, 3), u"-42"},
      {"number text that is no number", CZVVariant(u"abc", 3), u"'abc'"},
      {"number text with an injection", CZVVariant(u"1); DROP TABLE t; --", 3),
       u"'1); DROP TABLE t; --'"},
      {"empty number", CZVVariant(u"", 3), u"''"},
      {"boolean", CZVVariant("1", 7, 4), u"1"},
      {"boolean keyword", CZVVariant(u"true", 4), u"true"},
      {"boolean word", CZVVariant(u"yes", 4), u"'yes'"},
      {"valid date", CZVVariant(CZVDateTime(2024, 2, 29, 8, 5, 0), 5), u"'2024-02-29 08:05:00'"},
      {"invalid date", CZVVariant(CZVDateTime::Invalid(), 5), u"'Invalid DateTime'"},
      {"no type", CZVVariant(u"it's", -1), u"'it\\'s'"},
      {"unknown type", CZVVariant(u"7", 42), u"'7'"},
      {"NULL text", NullOfType(2), u"NULL"},
      {"NULL bytes", NullOfType(1), u"NULL"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    // Starting from a statement that already holds text shows that the literal is appended and the
    // beginning kept.
    std::u16string statement = u"VALUES (";
    zv::AppendSQLValue(row.value, statement);
    // The narrowed comparison gives a readable message; the exact one after it catches differences
    // that narrowing hides, such as one non-ASCII character in place of another.
    EXPECT_EQ(Narrow(statement), Narrow(u"VALUES (" + row.literal));
    EXPECT_EQ(statement, u"VALUES (" + row.literal);
    // Null values are checked through AppendSQLValue only; each other row must give the same
    // literal from BuildDefaultString.
    if (!row.value.IsNULL()) {
      EXPECT_EQ(zv::BuildDefaultString(row.value), row.literal);
    }
  }
}

// Text of 8-bit and UTF-8 values is decoded straight into the statement; it
// must read exactly as the value's own UTF-16 text, bad UTF-8 and all.
TEST(ZVSqlValueTest, TextIsDecodedAsTheValueConvertsIt) {
  // Escaping has to follow decoding. The bytes C0 A7 are an overlong form of 0x27 and are dropped,
  // not turned into an apostrophe, and C0 80 is dropped without ending the text as a real NUL
  // would. Conversely, byte 5C in charset 25 is a letter and gets no backslash, while byte FF in
  // charset 6 becomes an apostrophe and does. Some strings are split in two because a following
  // 'b' or 'c' would otherwise be read as part of the hex escape.
  static const struct {
    const char* label;
    const char* bytes;
    int charset;
    int type;
    std::u16string literal;
  } kRows[] = {
      {"overlong apostrophe is no character",
       "a\xc0\xa7"
       "b",
       1, 2, u"'ab'"},
      {"overlong NUL is no character",
       "ab\xc0\x80"
       "cd",
       1, 2, u"'abcd'"},
      {"four-byte sequence", "\xf0\x9f\x98\x80!", 1, 2, u"'\U0001F600!'"},
      {"beyond U+10FFFF",
       "a\xf7\xbf\xbf\xbf"
       "b",
       1, 2, u"'ab'"},
      {"cut-off lead", "ab\xc3", 1, 2, u"'ab'"},
      {"stray continuation",
       "a\x80"
       "b",
       1, 2, u"'ab'"},
      {"lone surrogate", "\xed\xa0\x80", 1, 2, u"'\xd800'"},
      {"escapes after whole blocks", "0123456789abcdef'0123456789\"\\x", 1, 2,
       u"'0123456789abcdef\\'0123456789\\\"\\\\x'"},
      {"controls in a long text", "tab\there, a line\nand more text\x01", 1, 2,
       u"'tab\there, a line\\nand more text\x01'"},
      {"number", "1234.50", 1, 3, u"1234.50"},
      {"number with an overlong digit", "1\xc0\xb2", 1, 3, u"1"},
      {"number that is none", "12 34", 1, 3, u"'12 34'"},
      {"byte that maps to an apostrophe", "\xff", 6, 2, u"'\\''"},
      {"byte without a character", "\xff", 7, 2, u"'?'"},
      {"backslash byte of a national set", "\x5c", 25, 2, u"'\u00d6'"},
      {"unknown code read as 2", "\xe9'", 99, 2, u"'\u00e9\\''"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(zv::BuildDefaultString(CZVVariant(row.bytes, row.charset, row.type)), row.literal);
  }
}

// The literal of any text, made the long way: the value's UTF-16 text, then
// the escapes one character at a time.
std::u16string LiteralOfWideText(const CZVVariant& value) {
  // Works from the converted text one unit at a time, sharing only the number check with the
  // library's writer, so that a mistake in block-wise copying or direct decoding cannot show up on
  // both sides of a comparison.
  const std::u16string_view text(value.GetWideString());
  const int type = value.GetType();
  // Only plain numeric literals are left bare here. Keywords such as TRUE, numbers of more than 65
  // digits and words such as nan are treated otherwise by the library, so texts of types 3 and 4
  // given to this function must not be among them.
  if ((type == 3 || type == 4) && zv::IsNumericLiteral(text)) return std::u16string(text);
  std::u16string literal = u"'";
  for (char16_t c : text) {
    switch (c) {
      case u'\\':
        literal += u"\\\\";
        break;
      case u'\'':
        literal += u"\\'";
        break;
      case u'"':
        literal += u"\\\"";
        break;
      case u'\n':
        literal += u"\\n";
        break;
      case u'\r':
        literal += u"\\r";
        break;
      case u'\x1a':
        literal += u"\\Z";
        break;
      default:
        literal += c;
    }
  }
  return literal + u"'";
}

TEST(ZVSqlValueTest, AnyTextGivesTheLiteralOfItsWideText) {
  // Mixes escaped characters, number characters, UTF-8 lead bytes and continuation bytes, so that
  // cut-off, stray and overlong sequences arise by chance. There is no zero byte, hence c_str()
  // below passes on the full length.
  static const unsigned char kBytes[] = {
      'a',    'Z',  '0',  '9',  '.',  '-',  'e',  '\'', '"',  '\\', '\n', '\r',
      '\x1a', '\t', ' ',  0x01, 0x7f, 0x80, 0xa9, 0xbf, 0xc0, 0xc3, 0xdf, 0xe0,
      0xe2,   0x82, 0xac, 0xed, 0xef, 0xf0, 0x9f, 0xf4, 0xf7, 0xf8, 0xff,
  };
  // Holds both halves of a surrogate pair as separate units, so that whole pairs, lone halves and
  // halves in the wrong order all occur.
  static const char16_t kUnits[] = {u'a',    u'1',      u'\'',     u'\\',     u'\n',  u'\x1a',
                                    u'\xe9', u'\xd83d', u'\xde00', u'\x20ac', u'\x7f'};
  static const int kCharsets[] = {1, 2, 6, 7, 25, 99};
  static const int kTypes[] = {2, 3, -1};
  std::uint32_t seed = 12345;
  // A linear congruential generator whose unsigned overflow wraps by definition. The result is
  // taken from the upper 16 bits because the low bits of such a generator repeat after short
  // periods.
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    // Every other text mostly plain letters, so that whole blocks without
    // escapes occur.
    const std::size_t length = next(72);
    std::string bytes;
    std::u16string units;
    for (std::size_t i = 0; i < length; ++i) {
      // In even rounds about one character in three is a plain letter, in odd rounds about 15 in
      // 16.
      const bool plain = round % 2 == 0 ? next(3) == 0 : next(16) != 0;
      bytes.push_back(static_cast<char>(plain ? 'a' + next(26) : kBytes[next(sizeof(kBytes))]));
      units.push_back(plain ? static_cast<char16_t>(u'a' + next(26))
                            : kUnits[next(sizeof(kUnits) / sizeof(kUnits[0]))]);
    }
    const int type = kTypes[next(3)];
    // Both values of a round share the type but not the text: one is 8-bit in a random charset,
    // the other UTF-16, so each way into the writer is tried.
    const CZVVariant values[] = {
        CZVVariant(bytes.c_str(), kCharsets[next(sizeof(kCharsets) / sizeof(int))], type),
        CZVVariant(units.c_str(), type),
    };
    for (const CZVVariant& value : values) {
      std::u16string statement = u"(";
      zv::AppendSQLValue(value, statement);
      ASSERT_EQ(statement, u"(" + LiteralOfWideText(value))
          << "round " << round << ", charset " << value.GetCharset();
    }
  }
}

// The bytes path gives what the wide literal becomes in the page, for random
// cells of every type and charset: valid and broken UTF-8, overlong forms
// (of digits and escaped characters too), surrogates, numbers and no numbers.
TEST(ZVSqlValueTest, EncodedLiteralsAreTheBytesOfTheWideLiterals) {
  // Unlike the pool of the test before, this one has a zero byte. Raw bytes must keep it and go
  // on, whereas text ends there.
  static const unsigned char kBytes[] = {
      '\0', '\'', '"',  '\\', '\n', '\r', '\x1a', '1',  '.',  'e',  '-',  '+',  0x7f, 0x80,
      0xa9, 0xbf, 0xc0, 0xc1, 0xb1, 0xa7, 0xc3,   0xdf, 0xe0, 0xe2, 0x82, 0xac, 0xed, 0xa0,
      0xef, 0xf0, 0x9f, 0x98, 0xf4, 0x90, 0xf7,   0xf8, 0xff, 0xe4, 0xb8, 0xad,
  };
  // Whole number texts and near misses, used in every fifth round because random bytes seldom form
  // one. "+.5" and "5." count as numbers; "1e", "--1" and the empty text do not and are quoted.
  static const char* const kNumbers[] = {"12", "-0.5", "1e300", "+.5", "5.", "1e", "--1", ""};
  // Charset 1 fills three of the six places, so about half of the text values also reach the check
  // by parts below.
  static const int kCharsets[] = {1, 1, 1, 2, 7, 25};
  static const int kTypes[] = {1, 2, 3, 4, 5, -1};
  const zv::AnsiCodePage saved = zv::GetAnsiCodePage();
  std::uint32_t seed = 2024;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    if (round % 5 == 0) {
      bytes = kNumbers[next(sizeof(kNumbers) / sizeof(kNumbers[0]))];
    } else {
      const std::size_t length = next(round % 7 == 0 ? 300 : 40);
      for (std::size_t i = 0; i < length; ++i) {
        bytes.push_back(
            static_cast<char>(next(4) == 0 ? kBytes[next(sizeof(kBytes))] : 'a' + next(26)));
      }
    }
    const int type = kTypes[next(sizeof(kTypes) / sizeof(int))];
    // Type 1 takes pointer and size, which keeps zero bytes. The other types take a C string, so
    // the value ends at the first zero byte even when the generated string is longer.
    const CZVVariant value =
        type == 1
            ? CZVVariant(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()),
                         type)
            : CZVVariant(bytes.c_str(), kCharsets[next(sizeof(kCharsets) / sizeof(int))], type);
    for (const zv::AnsiCodePage page : {zv::AnsiCodePage::kUtf8, zv::AnsiCodePage::kWindows1252}) {
      // AppendSQLValue takes no page argument, so the global page is set to the one passed to the
      // bytes path; a conversion that reads the global setting then agrees with it.
      zv::SetAnsiCodePage(page);
      std::u16string wide;
      zv::AppendSQLValue(value, wide);
      std::string expected = "(";
      zv::AppendAnsiText(expected, wide, page);
      std::string encoded = "(";
      zv::AppendEncodedSQLValue(value, encoded, page);
      ASSERT_EQ(encoded, expected)
          << "round " << round << ", type " << type << ", charset " << value.GetCharset();
      // The same from the bytes alone, when they are raw bytes or UTF-8.
      if (type == 1 || value.GetCharset() == 1) {
        std::string parts = "(";
        // For text, the size passed here may reach past a zero byte, yet the expected literal
        // comes from a value that ended there. This form must therefore find the end itself: 'a',
        // NUL, 'b' with size 3 gives 'a' in quotes.
        zv::AppendEncodedSQLValue(type, bytes.data(), bytes.size(), parts, page);
        ASSERT_EQ(parts, expected) << "round " << round << ", type " << type << ", by parts";
      }
    }
  }
  CZVVariant null;
  std::string encoded;
  zv::AppendEncodedSQLValue(null, encoded, zv::AnsiCodePage::kUtf8);
  // A null pointer stands for SQL NULL whatever the type, here text. Empty text has a pointer that
  // is not null and gives two quotes instead.
  zv::AppendEncodedSQLValue(2, nullptr, 0, encoded, zv::AnsiCodePage::kUtf8);
  EXPECT_EQ(encoded, "NULLNULL");
  // The page is global state, so the value found at the start is put back for the tests that
  // follow.
  zv::SetAnsiCodePage(saved);
}

// The ends of each UTF-8 length class, alone and between ASCII, by every
// form of the bytes path: the same bytes as the wide literal gives.
TEST(ZVSqlValueTest, EncodedLiteralsAtTheEndsOfEachSequenceLength) {
  // Each length class appears with its first and last character, for example U+0080 and U+07FF for
  // two bytes. U+D7FF and U+E000 are the neighbours of the surrogate range, which well-formed
  // UTF-8 leaves out, so a range check that is off by one fails here.
  static const struct {
    const char* label;
    const char* utf8;
  } kRows[] = {
      {"U+007F", "\x7f"},
      {"U+0080", "\xc2\x80"},
      {"U+07FF", "\xdf\xbf"},
      {"U+0800", "\xe0\xa0\x80"},
      {"U+D7FF", "\xed\x9f\xbf"},
      {"U+E000", "\xee\x80\x80"},
      {"U+FFFD", "\xef\xbf\xbd"},
      {"U+FFFF", "\xef\xbf\xbf"},
      {"U+10000", "\xf0\x90\x80\x80"},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& row : kRows) {
    for (const bool among : {false, true}) {
      SCOPED_TRACE(std::string(row.label) + (among ? " among ASCII" : ""));
      const std::string text = among ? "a" + std::string(row.utf8) + "'b" : row.utf8;
      // The apostrophe is the one character escaped.
      const std::string quoted = among ? "a" + std::string(row.utf8) + "\\'b" : row.utf8;
      const CZVVariant value(text.c_str(), zv::kCharsetUtf8, zv::kDataTypeText);
      std::u16string wide;
      zv::AppendSQLValue(value, wide);
      std::string expected;
      zv::AppendAnsiText(expected, wide, zv::AnsiCodePage::kUtf8);
      // Compares the wide path with a literal built by hand. Without it the later checks would
      // only show that the paths agree, even if all were wrong in the same way.
      EXPECT_EQ(expected, "'" + quoted + "'");
      std::string byValue;
      zv::AppendEncodedSQLValue(value, byValue, zv::AnsiCodePage::kUtf8);
      EXPECT_EQ(byValue, expected);
      // Text declared well-formed and text left unchecked must give the same bytes, since these
      // inputs are valid UTF-8 either way.
      for (const zv::TextBytes kind : {zv::TextBytes::kUnchecked, zv::TextBytes::kWellFormed}) {
        std::string byParts;
        zv::AppendEncodedSQLValue(zv::kDataTypeText, text.data(), text.size(), byParts,
                                  zv::AnsiCodePage::kUtf8, zv::NonFiniteNumbers::kRefuse, kind);
        EXPECT_EQ(byParts, expected);
      }
    }
  }
}

// Well-formed text handed over as such is copied without decoding and still
// gives the bytes of its wide literal.
TEST(ZVSqlValueTest, WellFormedTextGivesTheSameLiteral) {
  std::uint32_t seed = 99;
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    seed = seed * 1103515245 + 12345;
    // Every ninth round allows up to 199 pieces, the others up to 29, so both short tails and
    // texts of many blocks occur.
    const std::uint32_t count = (seed >> 16) % (round % 9 == 0 ? 200 : 30);
    for (std::uint32_t i = 0; i < count; ++i) {
      seed = seed * 1103515245 + 12345;
      const std::uint32_t pick = (seed >> 16) % 40;
      // Picks 0 to 15 choose the piece with that index. The other 24 of 40 fall back to piece 0 or
      // 1 by parity, so pick 23 gives piece 1, which makes long stretches of those two. The table
      // of pieces must hold at least 16 entries.
      text += zvtest::kWellFormedPieces[pick < 16 ? pick : pick % 2];
    }
    const CZVVariant value(text.c_str(), 1, 2);
    std::u16string wide;
    zv::AppendSQLValue(value, wide);
    std::string expected;
    zv::AppendAnsiText(expected, wide, zv::AnsiCodePage::kUtf8);
    std::string encoded;
    zv::AppendEncodedSQLValue(2, text.data(), text.size(), encoded, zv::AnsiCodePage::kUtf8,
                              zv::NonFiniteNumbers::kRefuse, zv::TextBytes::kWellFormed);
    ASSERT_EQ(encoded, expected) << "round " << round;
  }
}

TEST(ZVSqlValueTest, IntegerTextGivesTheSameLiteral) {
  // Covers zero, both signs and the limits of 32 and 64 bits. The lowest 64-bit value comes from
  // numeric_limits because its digits without the sign do not fit the signed type, so it cannot be
  // written as a plain negated literal.
  const std::int64_t kValues[] = {0,
                                  1,
                                  -1,
                                  7,
                                  -42,
                                  100003,
                                  2147483647,
                                  -2147483648LL,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min()};
  for (const zv::AnsiCodePage page : {zv::AnsiCodePage::kUtf8, zv::AnsiCodePage::kWindows1252}) {
    for (const std::int64_t number : kValues) {
      const std::string text = std::to_string(number);
      // The text already present ends in a digit and a comma, so a writer that touched what stands
      // before its own literal would be noticed.
      std::string checked = "(1,";
      std::string known = checked;
      zv::AppendEncodedSQLValue(zv::kDataTypeNumber, text.data(), text.size(), checked, page);
      // kIntegerText is the caller's statement that the text is an integer, which holds here
      // because std::to_string made it. The result must equal that of the call above, which gets
      // no such statement.
      zv::AppendEncodedSQLValue(zv::kDataTypeNumber, text.data(), text.size(), known, page,
                                zv::NonFiniteNumbers::kRefuse, zv::TextBytes::kIntegerText);
      EXPECT_EQ(known, checked) << text;
      EXPECT_EQ(known, "(1," + text) << text;
    }
  }
}

TEST(ZVSqlValueTest, PlainFormOnlyForNumericLiterals) {
  // A number has at most one sign, at least one digit before or after the point, and a digit in
  // the exponent if there is one. Spaces, hex and digits outside ASCII, such as U+0661, make it
  // text. "nanny" and "info" only begin like nan and inf, so they are quoted and not refused as
  // numbers that are not finite.
  static const struct {
    std::u16string text;
    bool numeric;
  } kRows[] = {
      {u"0", true},         {u"12", true},     {u"-3", true},      {u"+4", true},
      {u"1.5", true},       {u".5", true},     {u"5.", true},      {u"-.5", true},
      {u"1e10", true},      {u"1.5E-3", true}, {u"2e+7", true},    {u"1.e5", true},
      {u"12.500000", true}, {u"", false},      {u"-", false},      {u".", false},
      {u"+.", false},       {u"e5", false},    {u"1e", false},     {u"1e+", false},
      {u"--1", false},      {u"+-1", false},   {u"1 ", false},     {u" 1", false},
      {u"1.2.3", false},    {u"0x1f", false},  {u"1,5", false},    {u"nanny", false},
      {u"info", false},     {u"1e5.5", false}, {u"\u0661", false}, {u"1\u00a0", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(Narrow(row.text));
    EXPECT_EQ(zv::IsNumericLiteral(row.text), row.numeric);
    std::u16string literal;
    zv::AppendSQLValue(CZVVariant(row.text.c_str(), 3), literal);
    EXPECT_EQ(literal, row.numeric ? row.text : u"'" + row.text + u"'");
  }
}

// TRUE, FALSE and NULL are read bare by the server as numbers and booleans;
// other words stay quoted. Both paths agree.
TEST(ZVSqlValueTest, ValueKeywordsStayPlain) {
  // The whole text has to be the keyword, in any case, and keeps its spelling: "False" is written
  // as False. One letter more or less, or a space at either end, makes it quoted text.
  static const struct {
    const char16_t* text;
    bool plain;
  } kRows[] = {
      {u"TRUE", true},   {u"FALSE", true},  {u"NULL", true},   {u"true", true},
      {u"False", true},  {u"null", true},   {u"TRUEX", false}, {u"TRU", false},
      {u" TRUE", false}, {u"TRUE ", false}, {u"yes", false},   {u"NULLS", false},
  };
  for (const DataTypes type : {zv::kDataTypeNumber, zv::kDataTypeBoolean}) {
    for (const auto& row : kRows) {
      SCOPED_TRACE(Narrow(row.text));
      const std::u16string expected =
          row.plain ? std::u16string(row.text) : u"'" + std::u16string(row.text) + u"'";
      const CZVVariant value(row.text, type);
      std::u16string literal;
      zv::AppendSQLValue(value, literal);
      EXPECT_EQ(literal, expected);
      EXPECT_EQ(zv::BuildDefaultString(value), expected);
      const std::string utf8 = zv::Utf16ToUtf8(row.text);
      for (const zv::AnsiCodePage page :
           {zv::AnsiCodePage::kUtf8, zv::AnsiCodePage::kWindows1252}) {
        std::string bytes;
        // The same word as UTF-8, once inside a value and once by its parts. It is pure ASCII, so
        // both pages must give identical bytes.
        zv::AppendEncodedSQLValue(CZVVariant(utf8.c_str(), zv::kCharsetUtf8, type), bytes, page);
        EXPECT_EQ(bytes, zv::Utf16ToUtf8(expected));
        std::string parts;
        zv::AppendEncodedSQLValue(type, utf8.data(), utf8.size(), parts, page);
        EXPECT_EQ(parts, zv::Utf16ToUtf8(expected));
      }
    }
  }
}

// Numbers the server would not read back as written: more digits than a
// decimal literal may have (read as a DECIMAL that overflows or loses its
// fraction) take the double's shortest exponent form; infinities, NaN and
// literals beyond a double's range are NULL where allowed, else refused.
TEST(ZVSqlValueTest, NumbersTooLongOrNotFiniteReadBackTheSame) {
  // Exactly 65 digits, the most that a decimal literal may have; this text stays as it is, and one
  // more zero turns it into 1e+65. Digits on both sides of the point count, trailing zeros too: 33
  // before and 33 after make 66, so that row becomes 1e+32. The short text 1e300 is left alone
  // although its value is large, while 1e400 is beyond a double's range.
  const std::u16string digits65 = u"1" + std::u16string(64, u'0');
  static const struct {
    std::u16string text;
    const char16_t* written;  // null: not finite
  } kRows[] = {
      {zv::Utf8ToUtf16(std::string("1") + std::string(300, '0') + ".000000"), u"1e+300"},
      {u"-1" + std::u16string(70, u'0') + u".5", u"-1e+70"},
      {u"0." + std::u16string(80, u'0') + u"1", u"1e-81"},
      {u"0.1" + std::u16string(70, u'0'), u"1e-01"},
      {digits65, digits65.c_str()},
      {digits65 + u"0", u"1e+65"},
      {u"-" + digits65 + u"0", u"-1e+65"},
      {u"1" + std::u16string(32, u'0') + u"." + std::u16string(33, u'0'), u"1e+32"},
      {u"12.500000", u"12.500000"},
      {u"1e300", u"1e300"},
      {u"1e400", nullptr},
      {u"-1e400", nullptr},
      {u"1" + std::u16string(400, u'0'), nullptr},
      {u"inf", nullptr},
      {u"-INF", nullptr},
      {u"infinity", nullptr},
      {u"nan", nullptr},
      {u"-nan", nullptr},
      {u"nan(0x1)", nullptr},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(Narrow(row.text.substr(0, 40)));
    const CZVVariant value(row.text.c_str(), 3);
    // With kNull a number that is not finite is written as NULL, and the finite rows keep the form
    // given in the table.
    std::u16string nullable = u"(";
    zv::AppendSQLValue(value, nullable, zv::NonFiniteNumbers::kNull);
    EXPECT_EQ(nullable, u"(" + std::u16string(row.written ? row.written : u"NULL"));
    std::u16string refused = u"(";
    if (row.written) {
      zv::AppendSQLValue(value, refused);
      EXPECT_EQ(refused, nullable);
      EXPECT_EQ(zv::BuildDefaultString(value), row.written);
    } else {
      // Without the argument such a number is refused with error 22. The statement must then still
      // hold just its opening parenthesis, so the check has to come before anything is appended.
      EXPECT_DUMP_ERROR(zv::AppendSQLValue(value, refused), 22);
      EXPECT_EQ(refused, u"(");
      EXPECT_DUMP_ERROR(zv::BuildDefaultString(value), 22);
    }
  }
  // The bytes path gives the same, whatever the page and the value's charset.
  for (const zv::AnsiCodePage page : {zv::AnsiCodePage::kUtf8, zv::AnsiCodePage::kWindows1252}) {
    for (const auto& row : kRows) {
      SCOPED_TRACE(Narrow(row.text.substr(0, 40)));
      const std::string utf8 = zv::Utf16ToUtf8(row.text);
      const CZVVariant value(utf8.c_str(), zv::kCharsetUtf8, zv::kDataTypeNumber);
      std::string bytes = "(";
      zv::AppendEncodedSQLValue(value, bytes, page, zv::NonFiniteNumbers::kNull);
      EXPECT_EQ(bytes, "(" + zv::Utf16ToUtf8(row.written ? row.written : u"NULL"));
      if (!row.written) {
        std::string refused = "(";
        EXPECT_DUMP_ERROR(zv::AppendEncodedSQLValue(value, refused, page), 22);
        EXPECT_EQ(refused, "(");
      }
    }
  }
  // A double set as such, too large for a decimal literal, comes back exact.
  CZVVariant huge;
  // The largest finite double. Written out it has 309 digits, far over the limit of 65, so the
  // exponent form is used, and its 17 significant digits are enough to read back the same double.
  huge.SetDouble(1.7976931348623157e308, 3);
  EXPECT_EQ(zv::BuildDefaultString(huge), u"1.7976931348623157e+308");
}

TEST(ZVSqlValueTest, AppendsAfterWhatTheStatementHolds) {
  // The writer adds the bare literal only; separators and parentheses are the caller's part. A
  // number, a text, a null and a byte string follow one another in a single statement to show that
  // none disturbs its neighbours.
  std::u16string statement = u"INSERT INTO `t` VALUES (";
  zv::AppendSQLValue(CZVVariant(1, 3), statement);
  statement += u", ";
  zv::AppendSQLValue(CZVVariant(u"x'y", 2), statement);
  statement += u", ";
  zv::AppendSQLValue(CZVVariant(), statement);
  statement += u", ";
  zv::AppendSQLValue(CZVVariant(static_cast<const void*>("\xab"), 1, 1), statement);
  statement += u");";
  EXPECT_EQ(statement, u"INSERT INTO `t` VALUES (1, 'x\\'y', NULL, 0xab);");
}

// Every byte value in every position of blocks and tails, after text the
// statement already holds, by both forms of the bytes path.
TEST(ZVSqlValueTest, BytesOfAnyLengthGiveTheirHexDigitsInOrder) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Lengths at and next to multiples of 16, 32 and 256, so that whole blocks, a tail of one byte
  // and a tail one byte short of a block all occur.
  for (const std::size_t length :
       {1U, 2U, 15U, 16U, 17U, 31U, 32U, 33U, 47U, 255U, 256U, 257U, 65536U}) {
    SCOPED_TRACE(length);
    std::string bytes(length, '\0');
    std::string expected = "(0x";
    for (std::size_t i = 0; i < length; ++i) {
      // 167 is odd, so 256 bytes in a row take each value once, and adding the length shifts the
      // pattern from one size to the next. For length 2 the bytes are 2 and 169, and the literal
      // is 0x02a9.
      const auto byte = static_cast<unsigned char>((i * 167 + length) % 256);
      bytes[i] = static_cast<char>(byte);
      expected.push_back(kDigits[byte >> 4]);
      expected.push_back(kDigits[byte & 15]);
    }
    std::string parts = "(";
    zv::AppendEncodedSQLValue(zv::kDataTypeBinary, bytes.data(), length, parts,
                              zv::AnsiCodePage::kUtf8);
    EXPECT_EQ(parts, expected);
    std::string variant = "(";
    // Uses the other code page on purpose: hex digits are ASCII, so the page must make no
    // difference to the result.
    zv::AppendEncodedSQLValue(CZVVariant(static_cast<const void*>(bytes.data()),
                                         static_cast<int>(length), zv::kDataTypeBinary),
                              variant, zv::AnsiCodePage::kWindows1252);
    EXPECT_EQ(variant, expected);
  }
}

TEST(ZVSqlValueTest, LongTextKeepsEveryCharacterInOrder) {
  std::u16string text;
  std::u16string expected = u"'";
  for (int i = 0; i < 5000; ++i) {
    // Every seventh character, starting with the first, is an apostrophe. That makes 715 of 5000,
    // at changing offsets within any block whose size is a power of two, and a literal of 5000 +
    // 715 + 2 = 5717 units.
    const char16_t c = static_cast<char16_t>(i % 7 == 0 ? u'\'' : u'a' + i % 26);
    text.push_back(c);
    if (c == u'\'') expected.push_back(u'\\');
    expected.push_back(c);
  }
  expected.push_back(u'\'');
  EXPECT_EQ(zv::BuildDefaultString(CZVVariant(text.c_str(), 2)), expected);
}

TEST(ZVSqlValueTest, StatementThatCannotGrowGivesMemoryErrorAndStaysAsItWas) {
  const CZVVariant value(u"a long enough text that the statement must grow to hold it", 2);
  const CZVVariant blob(static_cast<const void*>("0123456789abcdef0123456789abcdef"), 32, 1);
  // Text and bytes are both tried because their literals are made differently: the text is copied
  // between quotes, while the 32 bytes grow to 66 characters of hex.
  for (const CZVVariant* v : {&value, &blob}) {
    std::u16string statement = u"INSERT INTO `t` VALUES (";
    // Gives up spare capacity, so that appending has to allocate. With room to spare the armed
    // failure would not be reached.
    statement.shrink_to_fit();
    // The copy allocates too, so it has to be made before the failure is armed.
    const std::u16string before = statement;
    g_failNextAllocation = true;
    // The failed allocation must arrive as the library's own error -3 and not as std::bad_alloc.
    EXPECT_DUMP_ERROR(zv::AppendSQLValue(*v, statement), -3);
    // A flag that is still set means that nothing was allocated, in which case the unchanged
    // statement would prove nothing.
    EXPECT_FALSE(g_failNextAllocation) << "the literal needed no memory";
    // Disarms in any case, so that a failure nobody used up cannot hit the test framework or the
    // next value.
    g_failNextAllocation = false;
    EXPECT_EQ(statement, before);
  }
}

}  // namespace
