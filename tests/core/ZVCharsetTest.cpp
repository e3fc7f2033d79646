/*
 * Checks the conversion of zero-terminated text between the single-byte sets, coded 2 to 25, and
 * UTF-8 and UTF-16. The tables of CZVVariant serve as the reference: GetCharsetTable gives the
 * character for a byte, with 0 for none, and GetReverseTable leads from a character back to a
 * byte. Small helpers copy the buffer that zv::ConvertCharset returns into a string before it is
 * freed. Reverse tables live in five shared slots, so a pointer to one holds its table only until
 * later requests reuse the slot.
 */
#include "core/ZVCharset.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ZVVariant.h"

namespace {

// Reads up to the first zero unit. A null buffer becomes a visible text, so that a failed
// conversion shows up as a mismatch and not as a crash.
std::u16string Wide(const std::uint8_t* buffer) {
  return buffer ? std::u16string(reinterpret_cast<const char16_t*>(buffer)) : u"<null>";
}

std::string Bytes(const std::uint8_t* buffer) {
  return buffer ? std::string(reinterpret_cast<const char*>(buffer)) : "<null>";
}

std::u16string Utf8ToWide(const std::string& utf8) {
  return Wide(zv::ConvertCharset(utf8.c_str(), zv::kCharsetUtf8, zv::kCharsetUtf16).get());
}

std::string WideToUtf8(const std::u16string& wide) {
  return Bytes(zv::ConvertCharset(wide.c_str(), zv::kCharsetUtf16, zv::kCharsetUtf8).get());
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char cell[4];
  // Unsigned on purpose: as a signed char, E9 would widen to a negative number and print as
  // ffffffe9.
  for (unsigned char b : bytes) {
    std::snprintf(cell, sizeof(cell), "%02x ", b);
    out += cell;
  }
  return out;
}

// All bytes 1 to 255 of a set, as one zero-terminated text.
std::string AllBytes() {
  std::string text;
  // Starts at 1 because a zero byte would end the text. Byte b therefore stands at index b - 1.
  for (int b = 1; b < 256; ++b) text.push_back(static_cast<char>(b));
  return text;
}

// The highest byte that the set maps to `cp`: where the way back must lead.
int HighestByteOf(const char16_t* table, char16_t cp) {
  // Searching downwards makes the first hit the highest byte. In set 6 the apostrophe sits on 27
  // and FF, so the result is FF. Byte 0 is left out, and -1 means that no other byte maps to the
  // character.
  for (int b = 255; b > 0; --b) {
    if (table[b] == cp) return b;
  }
  return -1;
}

TEST(ZVCharsetTest, EveryByteOfEverySetRoundTripsThroughUtf16AndUtf8) {
  const std::string all = AllBytes();
  for (int code = 2; code <= 25; ++code) {
    SCOPED_TRACE("charset " + std::to_string(code));
    const char16_t* table = CZVVariant::GetCharsetTable(code);
    const std::u16string wide =
        Wide(zv::ConvertCharset(all.c_str(), code, zv::kCharsetUtf16).get());
    ASSERT_EQ(wide.size(), all.size());
    const std::string back = Bytes(zv::ConvertCharset(wide.c_str(), zv::kCharsetUtf16, code).get());
    ASSERT_EQ(back.size(), all.size());
    const std::string utf8 = Bytes(zv::ConvertCharset(all.c_str(), code, zv::kCharsetUtf8).get());
    const std::string viaUtf8 =
        Bytes(zv::ConvertCharset(utf8.c_str(), zv::kCharsetUtf8, code).get());
    ASSERT_EQ(viaUtf8, back);
    for (int b = 1; b < 256; ++b) {
      SCOPED_TRACE("byte " + std::to_string(b));
      const char16_t cp = table[b];
      const auto got = static_cast<unsigned char>(back[b - 1]);
      // A byte without a character has become a question mark and cannot be recovered: in set 7
      // byte 80 comes back as 3F. A byte that shares its character with a higher one changes too,
      // as 29 does in set 6, where it returns as A4.
      if (cp == 0) {
        EXPECT_EQ(wide[b - 1], u'?');
        EXPECT_EQ(got, HighestByteOf(table, u'?'));
      } else {
        EXPECT_EQ(wide[b - 1], cp);
        EXPECT_EQ(got, HighestByteOf(table, cp));
      }
    }
  }
}

TEST(ZVCharsetTest, TablesHoldThePublishedCharactersAndTheirChanges) {
  static const struct {
    int code;
    int byte;
    char16_t cp;  // 0: no character
  } kRows[] = {
      {2, 0xe9, 0x00e9},  {2, 0x85, 0x0085},  {3, 0xa1, 0x0104},  {3, 0xfb, 0x0171},
      {4, 0xd0, 0x011e},  {4, 0xfd, 0x0131},  {5, 0xa1, 0x201d},  {5, 0xd0, 0x0160},
      {6, 0x90, 0x0090},  {6, 0xa1, 0x2741},  {6, 0xa4, 0x0029},  {6, 0xb1, 0x055e},
      {6, 0xb2, 0x0531},  {6, 0xb3, 0x0561},  {6, 0xfc, 0x0556},  {6, 0xfd, 0x0586},
      {6, 0xfe, 0x2019},  {6, 0xff, 0x0027},  {7, 0x7e, 0x007e},  {7, 0x7f, 0},
      {7, 0x80, 0},       {7, 0xff, 0},       {8, 0x80, 0x20ac},  {8, 0x81, 0},
      {8, 0x8a, 0x0160},  {8, 0x98, 0},       {8, 0xff, 0x02d9},  {9, 0xc0, 0x0410},
      {9, 0x88, 0},       {9, 0x98, 0},       {9, 0xb9, 0x2116},  {10, 0x80, 0x20ac},
      {10, 0x8a, 0},      {10, 0xaa, 0},      {10, 0xc0, 0},      {10, 0xc1, 0x0621},
      {10, 0xff, 0},      {11, 0xa1, 0},      {11, 0xa5, 0},      {11, 0xc0, 0x0104},
      {11, 0xff, 0x02d9}, {12, 0x80, 0x00c7}, {12, 0xd5, 0x0131}, {13, 0x85, 0x016f},
      {13, 0xfe, 0x25a0}, {14, 0x80, 0x0410}, {14, 0xf0, 0x0401}, {14, 0xfc, 0x207f},
      {14, 0xfd, 0x00b2}, {15, 0xa4, 0},      {15, 0xa8, 0x00a4}, {15, 0xd7, 0x0152},
      {15, 0xdd, 0x0178}, {15, 0xe9, 0x00e9}, {15, 0xf7, 0x0153}, {15, 0xfd, 0x00ff},
      {15, 0xfe, 0},      {15, 0xff, 0},      {16, 0x80, 0x20ac}, {16, 0x81, 0},
      {16, 0x9b, 0x203a}, {16, 0xa5, 0x00a5}, {16, 0xc0, 0x10d0}, {16, 0xc7, 0x10f1},
      {16, 0xe5, 0x10f5}, {16, 0xe6, 0},      {16, 0xfd, 0x2116}, {16, 0xff, 0},
      {17, 0xa1, 0x02bd}, {17, 0xa2, 0x02bc}, {17, 0xa4, 0},      {17, 0xaa, 0},
      {17, 0xc1, 0x0391}, {17, 0xff, 0},      {18, 0xaf, 0x203e}, {18, 0xe0, 0x05d0},
      {18, 0xfd, 0},      {18, 0xfe, 0},      {19, 0xa1, 0x00c0}, {19, 0xff, 0},
      {20, 0x80, 0x010c}, {20, 0x81, 0x00fc}, {20, 0x98, 0x00fd}, {20, 0xab, 0x0154},
      {20, 0xb0, 0x2591}, {21, 0xc1, 0x0430}, {21, 0xe1, 0x0410}, {22, 0xc1, 0x0430},
      {23, 0x81, 0x0100}, {23, 0xff, 0x02c7}, {24, 0x80, 0x00c4}, {24, 0xf0, 0xf8ff},
      {25, 0x40, 0x00c9}, {25, 0x5d, 0x00c5}, {25, 0x7e, 0x00fc}, {25, 0x7f, 0},
      {25, 0x41, 0x0041}, {99, 0xe9, 0x00e9}, {-5, 0xa4, 0x00a4},
  };
  // Codes outside 2 to 25, such as 99 and -5, are looked up as set 2. The table itself holds 0 for
  // a missing character, but the variant must show a question mark for it.
  for (const auto& row : kRows) {
    SCOPED_TRACE("charset " + std::to_string(row.code) + " byte " + std::to_string(row.byte));
    EXPECT_EQ(CZVVariant::GetCharsetTable(row.code)[row.byte], row.cp);
    const char text[2] = {static_cast<char>(row.byte), 0};
    CZVVariant value(text, row.code, 2);
    EXPECT_EQ(std::u16string(value.GetWideString()), std::u16string(1, row.cp ? row.cp : u'?'));
  }
}

TEST(ZVCharsetTest, AsciiStaysItselfInEverySetButTheChangedOnes) {
  for (int code = 2; code <= 25; ++code) {
    SCOPED_TRACE("charset " + std::to_string(code));
    const char16_t* table = CZVVariant::GetCharsetTable(code);
    // Stops before 7F, which has no character in sets 7 and 25.
    for (int b = 0; b < 127; ++b) {
      if (code == 25 && table[b] != b) continue;  // the national letters, checked above
      EXPECT_EQ(table[b], b) << "byte " << b;
    }
  }
}

TEST(ZVCharsetTest, Utf8AndUtf16ConvertBothWays) {
  static const struct {
    const char* label;
    std::string utf8;
    std::u16string utf16;
  } kRows[] = {
      {"ascii", "Orders 1", u"Orders 1"},
      {"empty", "", u""},
      {"U+0080", "\xc2\x80", u"\u0080"},
      {"U+07FF", "\xdf\xbf", u"\u07ff"},
      {"U+0800", "\xe0\xa0\x80", u"\u0800"},
      {"U+20AC", "\xe2\x82\xac", u"\u20ac"},
      {"U+FFFF", "\xef\xbf\xbf", u"\uffff"},
      {"U+10000", "\xf0\x90\x80\x80", u"\U00010000"},
      {"U+1F600", "\xf0\x9f\x98\x80", u"\U0001F600"},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
      {"mixed", "caf\xc3\xa9 \xf0\x9f\x98\x80!", u"caf\u00e9 \U0001F600!"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Utf8ToWide(row.utf8), row.utf16);
    EXPECT_EQ(Hex(WideToUtf8(row.utf16)), Hex(row.utf8));
  }
  // Worked by hand in hex: 1F600 less 10000 is F600. Its upper ten bits, 3D, added to D800 give
  // D83D, and its lower ten bits, 200, added to DC00 give DE00.
  const std::u16string smile = Utf8ToWide("\xf0\x9f\x98\x80");
  ASSERT_EQ(smile.size(), 2u);
  EXPECT_EQ(smile[0], 0xd83d);
  EXPECT_EQ(smile[1], 0xde00);
}

TEST(ZVCharsetTest, BadUtf8AndOverlongFormsAreSkippedButStrayBytesAreNotChecked) {
  // The results follow from subtracting hex 80 from each follower unchecked and judging only the
  // sum. C3 41 gives C0 - 3F = 81, which is kept, while C1 40 gives 40 - 40 = 0 and is dropped. A
  // sum that a shorter form could hold is dropped too: F0 80 81 81 gives 41, below 10000.
  static const struct {
    const char* label;
    std::string utf8;
    std::u16string utf16;
  } kRows[] = {
      {"lone lead at the end", "a\xc3", u"a"},
      {"stray continuation", "a\x80z", u"az"},
      {"cut-off three-byte", "\xe2\x82", u""},
      {"cut-off four-byte", "x\xf0\x9f\x98", u"x"},
      {"lead beyond four bytes", "\xf8\x41", u"A"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80z", u"z"},
      {"follower not a continuation", "\xc3\x41", u"\u0081"},
      {"overlong four-byte below U+10000", "\xf0\x80\x81\x81z", u"z"},
      {"overlong NUL does not end the text", "a\xc0\x80z", u"az"},
      {"overlong two-byte letter", "\xc1\x81", u""},
      {"overlong three-byte", "\xe0\x81\x81|\xe0\x9f\xbf", u"|"},
      {"stray bytes summing to NUL", "a\xc1\x40z", u"az"},
      {"stray bytes summing below zero", "a\xe0\x41\x80z", u"az"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Utf8ToWide(row.utf8), row.utf16);
  }
}

TEST(ZVCharsetTest, LoneSurrogatesEncodeOnTheirOwn) {
  // A surrogate without its partner is encoded like any other three-byte character. Order counts
  // as well: DC00 before D800 is no pair, so both halves come out separately.
  EXPECT_EQ(Hex(WideToUtf8(std::u16string(1, 0xd800))), Hex("\xed\xa0\x80"));
  EXPECT_EQ(Hex(WideToUtf8(std::u16string{0xdc00, 0xd800})), Hex("\xed\xb0\x80\xed\xa0\x80"));
  EXPECT_EQ(Hex(WideToUtf8(std::u16string{0xd83d, u'x'})), Hex("\xed\xa0\xbdx"));
}

TEST(ZVCharsetTest, CharactersBeyondASetBecomeOneQuestionMark) {
  // The astral character takes two UTF-16 units and four UTF-8 bytes but must leave one question
  // mark, not one for each unit. The bytes of the first euro row are split into two literals
  // because the 5 would otherwise be read as part of the hex escape.
  static const struct {
    const char* label;
    std::u16string text;
    int code;
    std::string bytes;
  } kRows[] = {
      {"latin letter in ISO 8859-1", u"caf\u00e9", 2, "caf\xe9"},
      {"euro sign in Windows-1250", u"\u20ac5", 8,
       "\x80"
       "5"},
      {"euro sign lacking in ISO 8859-1", u"\u20ac5", 2, "?5"},
      {"astral character", u"a\U0001F600b", 2, "a?b"},
      {"latin letter in US-ASCII", u"\u00e9", 7, "?"},
      {"code without a set reads as 2", u"\u00e9", 77, "\xe9"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Bytes(zv::ConvertCharset(row.text.c_str(), zv::kCharsetUtf16, row.code).get()),
              row.bytes);
    const std::string utf8 = WideToUtf8(row.text);
    EXPECT_EQ(Bytes(zv::ConvertCharset(utf8.c_str(), zv::kCharsetUtf8, row.code).get()), row.bytes);
  }
}

TEST(ZVCharsetTest, SingleByteSetsConvertIntoEachOther) {
  // KOI8-R to Windows-1251: the same Cyrillic letters on other bytes.
  EXPECT_EQ(Bytes(zv::ConvertCharset("\xc1\xe1", 21, 9).get()), "\xe0\xc0");
  // A byte without a character gives "?" on the way.
  EXPECT_EQ(Bytes(zv::ConvertCharset("\x81z", 8, 2).get()), "?z");
}

TEST(ZVCharsetTest, NullTextGivesNull) {
  EXPECT_EQ(zv::ConvertCharset(nullptr, 1, 1000), nullptr);
  EXPECT_EQ(CZVVariant::ConvertCharset(nullptr, 2, 1), nullptr);
}

// The largest outputs per input unit stay inside the buffers (the sanitizer
// build checks the bounds).
TEST(ZVCharsetTest, LargestExpansionsFitTheirBuffers) {
  const std::u16string threeByteUnits(1000, u'\u0800');
  EXPECT_EQ(WideToUtf8(threeByteUnits).size(), 3000u);
  std::string strayFollowers;
  // C0 contributes 0 and the follower 01 less 80, so each pair sums to a negative number and is
  // dropped, which leaves an empty result.
  for (int i = 0; i < 500; ++i) strayFollowers += "\xc0\x01";  // each sums below U+0080
  const std::string reencoded =
      Bytes(zv::ConvertCharset(strayFollowers.c_str(), zv::kCharsetUtf8, zv::kCharsetUtf8).get());
  EXPECT_EQ(reencoded, "");
  const std::string euros(1000, '\x80');  // U+20AC in Windows-1250: three bytes each
  EXPECT_EQ(Bytes(zv::ConvertCharset(euros.c_str(), 8, zv::kCharsetUtf8).get()).size(), 3000u);
  std::string latin(1000, '\xe9');
  EXPECT_EQ(Bytes(zv::ConvertCharset(latin.c_str(), 2, zv::kCharsetUtf8).get()).size(), 2000u);
}

TEST(ZVCharsetTest, ReverseTableKeepsTheHighestByteOfACharacter) {
  const std::uint8_t* armscii = CZVVariant::GetReverseTable(6);
  EXPECT_EQ(armscii[0x0029], 0xa4);  // also byte 0x29
  EXPECT_EQ(armscii[0x0027], 0xff);  // also byte 0x27
  EXPECT_EQ(armscii[0x0531], 0xb2);
  const std::uint8_t* ascii = CZVVariant::GetReverseTable(7);
  EXPECT_EQ(ascii[0x0041], 0x41);
  EXPECT_EQ(ascii[0x00e9], '?');
  // Byte 7F and the bytes from 80 up have 0 in this table. If they were entered, the highest, FF,
  // would take the place of byte 0 here.
  EXPECT_EQ(ascii[0x0000], 0x00);  // the bytes without a character stay out
}

TEST(ZVCharsetTest, FiveReverseTablesAreKeptAndTheOldestGoesFirst) {
  // Five codes never asked for elsewhere fill every slot, whatever came before.
  const std::uint8_t* first = CZVVariant::GetReverseTable(100001);
  const std::uint8_t* second = CZVVariant::GetReverseTable(100002);
  CZVVariant::GetReverseTable(100003);
  CZVVariant::GetReverseTable(100004);
  const std::uint8_t* fifth = CZVVariant::GetReverseTable(100005);
  EXPECT_EQ(CZVVariant::GetReverseTable(100001), first);
  EXPECT_EQ(CZVVariant::GetReverseTable(100005), fifth);

  // Age counts from when a table was built, not from its last use: 100001 was asked for again just
  // above and still gives up its slot. The address equals first, but it now holds the table of
  // 100006.
  EXPECT_EQ(CZVVariant::GetReverseTable(100006), first);  // replaces the oldest
  EXPECT_EQ(CZVVariant::GetReverseTable(100002), second);
  // 100001 lost its slot, so its table is built again in the next one, which evicts 100002
  // although that was read just before.
  EXPECT_EQ(CZVVariant::GetReverseTable(100001), second);  // built again, next slot
  EXPECT_EQ(first[0x00e9], 0xe9);                          // code 2's table for all of them
}

}  // namespace
