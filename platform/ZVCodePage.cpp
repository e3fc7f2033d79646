#include "platform/ZVCodePage.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zv {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the set is Latin-1. The five
// bytes the set leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// C1 controls of the same value, as the system's own conversion treats them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// UTF-16 unit -> Windows-1252 byte, "?" where the set has no such character.
// Built at compile time so each unit costs one lookup.
constexpr std::array<unsigned char, 0x10000> MakeCp1252Table() {
  std::array<unsigned char, 0x10000> table{};
  for (auto& b : table) b = '?';
  for (unsigned u = 0; u < 0x80; ++u) table[u] = static_cast<unsigned char>(u);
  for (unsigned u = 0xA0; u < 0x100; ++u) table[u] = static_cast<unsigned char>(u);
  for (unsigned i = 0; i < 32; ++i) table[kCp1252High[i]] = static_cast<unsigned char>(0x80 + i);
  return table;
}

constexpr std::array<unsigned char, 0x10000> kCp1252Table = MakeCp1252Table();

constexpr bool IsHighSurrogate(char16_t c) {
  return (c & 0xFC00) == 0xD800;
}
constexpr bool IsLowSurrogate(char16_t c) {
  return (c & 0xFC00) == 0xDC00;
}

// Sixteen units taken as one vector: ASCII, the bulk of any script, is the
// same byte in both code pages and is narrowed a block at a time.
constexpr std::size_t kBlockUnits = 16;
using HalfBlock = std::uint16_t __attribute__((vector_size(kBlockUnits)));
using UnitBlock = std::uint16_t __attribute__((vector_size(2 * kBlockUnits)));
using ByteBlock = unsigned char __attribute__((vector_size(kBlockUnits)));

// Narrows all sixteen units at s to p (which has room for them) and returns
// how many of them, from the first, are ASCII: the bytes after those are
// rewritten by what follows.
std::size_t NarrowAsciiBlock(const char16_t* s, char* p) {
  UnitBlock units;
  std::memcpy(&units, s, sizeof(units));
  const ByteBlock bytes = __builtin_convertvector(units, ByteBlock);
  std::memcpy(p, &bytes, sizeof(bytes));
  // Two vectors of the machine's width, compared at once for the common case.
  HalfBlock halves[2];
  std::memcpy(halves, &units, sizeof(halves));
  const auto high = (halves[0] | halves[1]) >= 0x80;
  std::uint64_t lanes[2];
  static_assert(sizeof(high) == sizeof(lanes));
  std::memcpy(lanes, &high, sizeof(lanes));
  if ((lanes[0] | lanes[1]) == 0) return kBlockUnits;
  std::size_t ascii = 0;
  while (ascii < kBlockUnits && s[ascii] < 0x80) ++ascii;
  return ascii;
}

// Writes the Windows-1252 bytes of the unit at text[i] (a pair the set lacks
// gives one "?", and i moves to its second unit).
struct EncodeCp1252Unit {
  void operator()(std::u16string_view text, std::size_t& i, char*& p) const {
    const char16_t c = text[i];
    const unsigned char b = kCp1252Table[c];
    *p++ = static_cast<char>(b);
    if (b == '?' && IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
  }
};

// Writes `text` at `p` in a code page, runs of ASCII a block at a time and
// everything else by `encode`; returns the end. A block is narrowed only
// where sixteen units remain, so its bytes never pass the end of the room
// the text needs.
template <typename EncodeUnit>
char* Encode(std::u16string_view text, char* p, EncodeUnit encode) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (n - i >= kBlockUnits) {
      const std::size_t run = NarrowAsciiBlock(text.data() + i, p);
      p += run;
      i += run;
      if (run == kBlockUnits) continue;
    }
    // Unit by unit up to the next ASCII unit, or to the end near the end.
    do {
      encode(text, i, p);
      ++i;
    } while (i < n && (n - i < kBlockUnits || text[i] >= 0x80));
  }
  return p;
}

// Writes the UTF-8 bytes of the unit at text[i] (of a pair, both units, and i
// moves to the second).
struct EncodeUtf8Unit {
  void operator()(std::u16string_view text, std::size_t& i, char*& p) const {
    const std::size_t n = text.size();
    const char32_t c = text[i];
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (IsHighSurrogate(static_cast<char16_t>(c)) && i + 1 < n &&
               IsLowSurrogate(text[i + 1])) {
      const char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      *p++ = static_cast<char>(0xF0 | (cp >> 18));
      *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (IsHighSurrogate(static_cast<char16_t>(c)) ||
               IsLowSurrogate(static_cast<char16_t>(c))) {
      *p++ = '?';
    } else {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
};

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

const struct {
  std::string_view name;  // lower case
  AnsiCodePage page;
} kCodePageNames[] = {
    {"cp1252", AnsiCodePage::kWindows1252}, {"windows-1252", AnsiCodePage::kWindows1252},
    {"1252", AnsiCodePage::kWindows1252},   {"utf8", AnsiCodePage::kUtf8},
    {"utf-8", AnsiCodePage::kUtf8},         {"65001", AnsiCodePage::kUtf8},
};

AnsiCodePage PageFromEnvironment() {
  AnsiCodePage page = AnsiCodePage::kWindows1252;
  if (const char* name = std::getenv("ZV_ANSI_CODEPAGE")) ParseAnsiCodePage(name, page);
  return page;
}

AnsiCodePage& CurrentPage() {
  static AnsiCodePage page = PageFromEnvironment();
  return page;
}

}  // namespace

AnsiCodePage GetAnsiCodePage() {
  return CurrentPage();
}

void SetAnsiCodePage(AnsiCodePage page) {
  CurrentPage() = page;
}

int ParseAnsiCodePage(std::string_view name, AnsiCodePage& page) {
  for (const auto& entry : kCodePageNames) {
    if (EqualsAsciiNoCase(name, entry.name)) {
      page = entry.page;
      return 1;
    }
  }
  return 0;
}

int SetAnsiCodePageByName(std::string_view name) {
  AnsiCodePage page;
  if (!ParseAnsiCodePage(name, page)) return 0;
  SetAnsiCodePage(page);
  return 1;
}

void AppendAnsiText(std::string& out, std::u16string_view text, AnsiCodePage page) {
  const std::size_t start = out.size();
  // At most three UTF-8 bytes a unit (a pair takes four for its two).
  const std::size_t maxBytes = page == AnsiCodePage::kUtf8 ? 3 * text.size() : text.size();
  out.resize(start + maxBytes);
  char* begin = out.data() + start;
  char* end = page == AnsiCodePage::kUtf8 ? Encode(text, begin, EncodeUtf8Unit{})
                                          : Encode(text, begin, EncodeCp1252Unit{});
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendAnsiText(std::string& out, std::u16string_view text) {
  AppendAnsiText(out, text, CurrentPage());
}

std::string ToAnsiText(std::u16string_view text) {
  std::string out;
  AppendAnsiText(out, text);
  return out;
}

}  // namespace zv
