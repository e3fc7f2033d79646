// Conversions of the typed value between UTF-8, UTF-16 and the single-byte
// sets, and the cache of reverse tables.
#include "core/ZVCharset.h"

#include <cstring>
#include <new>
#include <string>

#include "core/ZVCharsetDecode.h"
#include "core/ZVCharsetTables.h"

namespace zv {
namespace {

constexpr std::uint8_t kUnknownByte = '?';
constexpr char16_t kUnknownUnit = u'?';

bool IsSingleByte(int code) {
  return code >= kFirstSingleByteCharset && code <= kLastSingleByteCharset;
}

// Codes without a meaning of their own are read as code 2.
int Normalize(int code) {
  return code == kCharsetUtf8 || code == kCharsetUtf16 || IsSingleByte(code) ? code
                                                                             : kCharsetLatin1;
}

bool IsHighSurrogate(char32_t u) {
  return u >= 0xd800 && u <= 0xdbff;
}
bool IsLowSurrogate(char32_t u) {
  return u >= 0xdc00 && u <= 0xdfff;
}

// Calls emit(code point) for every character of n bytes of UTF-8, by the
// rules of DecodeUtf8Sequence.
template <typename Emit>
void DecodeUtf8(const std::uint8_t* s, std::size_t n, Emit emit) {
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII, the bulk of most text, pass without the checks below.
    while (i < n && s[i] < 0x80) emit(static_cast<char32_t>(s[i++]));
    if (i == n) break;
    char32_t cp;
    i += DecodeUtf8Sequence(s, i, n, cp);
    if (cp != kNoCharacter) emit(cp);
  }
}

// Writes the UTF-8 form of one code point (at most U+10FFFF); returns the end.
std::uint8_t* EncodeUtf8(char32_t cp, std::uint8_t* out) {
  if (cp < 0x80) {
    *out++ = static_cast<std::uint8_t>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<std::uint8_t>(0xc0 + (cp >> 6));
    *out++ = static_cast<std::uint8_t>(0x80 + (cp & 0x3f));
  } else if (cp < 0x10000) {
    *out++ = static_cast<std::uint8_t>(0xe0 + (cp >> 12));
    *out++ = static_cast<std::uint8_t>(0x80 + ((cp >> 6) & 0x3f));
    *out++ = static_cast<std::uint8_t>(0x80 + (cp & 0x3f));
  } else {
    *out++ = static_cast<std::uint8_t>(0xf0 + (cp >> 18));
    *out++ = static_cast<std::uint8_t>(0x80 + ((cp >> 12) & 0x3f));
    *out++ = static_cast<std::uint8_t>(0x80 + ((cp >> 6) & 0x3f));
    *out++ = static_cast<std::uint8_t>(0x80 + (cp & 0x3f));
  }
  return out;
}

// Calls emit(code point) for every character of n UTF-16 units: a valid
// surrogate pair is one character, a lone surrogate stands for itself.
template <typename Emit>
void DecodeUtf16(const char16_t* s, std::size_t n, Emit emit) {
  for (std::size_t i = 0; i < n; ++i) {
    char32_t u = s[i];
    if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      u = 0x10000 + ((u - 0xd800) << 10) + (s[i + 1] - 0xdc00);
      ++i;
    }
    emit(u);
  }
}

// The character of a byte of a single-byte set, "?" where it has none.
char16_t MapByte(const char16_t* table, std::uint8_t b) {
  const char16_t cp = table[b];
  return cp != 0 ? cp : kUnknownUnit;
}

std::uint8_t MapCodePoint(const std::uint8_t* reverse, char32_t cp) {
  return cp <= 0xffff ? reverse[cp] : kUnknownByte;
}

// Each writer fills `out`, which has room for ConvertedCapacity bytes of its
// input length, and zero-terminates it.
void FromUtf16(const char16_t* s, std::size_t n, int to, std::uint8_t* out) {
  if (to == kCharsetUtf16) {
    std::memcpy(out, s, n * sizeof(char16_t));
    reinterpret_cast<char16_t*>(out)[n] = 0;
    return;
  }
  std::uint8_t* p = out;
  if (to == kCharsetUtf8) {
    DecodeUtf16(s, n, [&p](char32_t cp) { p = EncodeUtf8(cp, p); });
  } else {
    const std::uint8_t* reverse = ReverseCharsetTable(to);
    DecodeUtf16(s, n, [&p, reverse](char32_t cp) { *p++ = MapCodePoint(reverse, cp); });
  }
  *p = 0;
}

void FromUtf8(const std::uint8_t* s, std::size_t n, int to, std::uint8_t* out) {
  if (to == kCharsetUtf16) {
    char16_t* p = reinterpret_cast<char16_t*>(out);
    DecodeUtf8(s, n, [&p](char32_t cp) { p = EncodeUtf16(cp, p); });
    *p = 0;
    return;
  }
  std::uint8_t* p = out;
  if (to == kCharsetUtf8) {
    DecodeUtf8(s, n, [&p](char32_t cp) { p = EncodeUtf8(cp, p); });
  } else {
    const std::uint8_t* reverse = ReverseCharsetTable(to);
    DecodeUtf8(s, n, [&p, reverse](char32_t cp) { *p++ = MapCodePoint(reverse, cp); });
  }
  *p = 0;
}

void FromSingleByte(const std::uint8_t* s, std::size_t n, int from, int to, std::uint8_t* out) {
  const char16_t* table = CharsetTable(from);
  if (to == kCharsetUtf16) {
    char16_t* p = reinterpret_cast<char16_t*>(out);
    for (std::size_t i = 0; i < n; ++i) p[i] = MapByte(table, s[i]);
    p[n] = 0;
    return;
  }
  if (to == kCharsetUtf8) {
    std::uint8_t* p = out;
    for (std::size_t i = 0; i < n; ++i) p = EncodeUtf8(MapByte(table, s[i]), p);
    *p = 0;
    return;
  }
  const std::uint8_t* reverse = ReverseCharsetTable(to);
  for (std::size_t i = 0; i < n; ++i) out[i] = reverse[MapByte(table, s[i])];
  out[n] = 0;
}

// The characters of `length` units or bytes of text in a normalized code.
// A byte without a character of its set is kept apart from every character as
// a value above U+10FFFF that names the set and the byte.
std::u32string Characters(const void* text, std::size_t length, int code) {
  std::u32string out;
  out.reserve(length);
  auto emit = [&out](char32_t cp) { out.push_back(cp); };
  if (code == kCharsetUtf16) {
    DecodeUtf16(static_cast<const char16_t*>(text), length, emit);
  } else if (code == kCharsetUtf8) {
    DecodeUtf8(static_cast<const std::uint8_t*>(text), length, emit);
  } else {
    const char16_t* table = CharsetTable(code);
    const auto* s = static_cast<const std::uint8_t*>(text);
    for (std::size_t i = 0; i < length; ++i) {
      const char16_t cp = table[s[i]];
      out.push_back(cp != 0 ? cp : 0x1000000 + (static_cast<char32_t>(code) << 8) + s[i]);
    }
  }
  return out;
}

}  // namespace

bool SameText(const void* a, int codeA, const void* b, int codeB) {
  codeA = Normalize(codeA);
  codeB = Normalize(codeB);
  const std::size_t lengthA = TextLength(a, codeA);
  const std::size_t lengthB = TextLength(b, codeB);
  if (codeA == codeB) {
    const std::size_t unit = codeA == kCharsetUtf16 ? sizeof(char16_t) : 1;
    return lengthA == lengthB && std::memcmp(a, b, lengthA * unit) == 0;
  }
  return Characters(a, lengthA, codeA) == Characters(b, lengthB, codeB);
}

const char16_t* CharsetTable(int code) {
  if (!IsSingleByte(code)) code = kCharsetLatin1;
  return kCharsetTables[code - kFirstSingleByteCharset];
}

const std::uint8_t* ReverseCharsetTable(int code) {
  constexpr int kSlots = 5;
  struct Cache {
    int tags[kSlots];
    int last;
    std::uint8_t tables[kSlots][65536];
  };
  static Cache* cache = [] {
    static Cache storage;
    for (int& tag : storage.tags) tag = -1;
    storage.last = -1;
    return &storage;
  }();

  for (int slot = 0; slot < kSlots; ++slot) {
    if (cache->tags[slot] == code) return cache->tables[slot];
  }
  cache->last = (cache->last + 1) % kSlots;
  std::uint8_t* reverse = cache->tables[cache->last];
  std::memset(reverse, kUnknownByte, sizeof(cache->tables[0]));
  // Increasing order: a character listed for several bytes keeps the highest.
  // Bytes without a character stay out, so U+0000 keeps byte 0.
  const char16_t* table = CharsetTable(code);
  for (int j = 0; j < 256; ++j) {
    if (table[j] != 0 || j == 0) reverse[table[j]] = static_cast<std::uint8_t>(j);
  }
  cache->tags[cache->last] = code;
  return reverse;
}

std::size_t ConvertedCapacity(std::size_t length, int to) {
  // Stray bytes after a two-byte lead can give a unit that needs three UTF-8
  // bytes, and a UTF-16 unit never needs more than three.
  switch (Normalize(to)) {
    case kCharsetUtf16:
      return (length + 1) * sizeof(char16_t);
    case kCharsetUtf8:
      return 3 * length + 1;
    default:
      return length + 1;
  }
}

void ConvertCharsetInto(const void* text, std::size_t length, int from, int to, std::uint8_t* out) {
  from = Normalize(from);
  to = Normalize(to);
  if (from == kCharsetUtf16) {
    FromUtf16(static_cast<const char16_t*>(text), length, to, out);
  } else if (from == kCharsetUtf8) {
    FromUtf8(static_cast<const std::uint8_t*>(text), length, to, out);
  } else {
    FromSingleByte(static_cast<const std::uint8_t*>(text), length, from, to, out);
  }
}

std::size_t TextLength(const void* text, int code) {
  if (Normalize(code) == kCharsetUtf16) {
    return std::char_traits<char16_t>::length(static_cast<const char16_t*>(text));
  }
  return std::strlen(static_cast<const char*>(text));
}

std::unique_ptr<std::uint8_t[]> ConvertCharset(const void* text, int from, int to) {
  if (text == nullptr) return nullptr;
  const std::size_t length = TextLength(text, from);
  std::unique_ptr<std::uint8_t[]> out(new (std::nothrow)
                                          std::uint8_t[ConvertedCapacity(length, to)]);
  if (out) ConvertCharsetInto(text, length, from, to, out.get());
  return out;
}

}  // namespace zv
