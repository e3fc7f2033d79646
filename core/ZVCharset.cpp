// Conversions of the typed value between UTF-8, UTF-16 and the single-byte
// sets, and the cache of reverse tables.
#include "core/ZVCharset.h"

#include <cstring>
#include <new>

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

std::unique_ptr<std::uint8_t[]> NewBytes(std::size_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

// Calls emit(code point) for every character of n bytes of UTF-8. Lead bytes
// without enough bytes after them, and bytes that lead nothing, give nothing;
// the bytes after a lead are taken as they are, as the stored values expect.
// A four-byte sequence gives its full code point; one beyond U+10FFFF (or a
// negative sum of stray bytes) is skipped like other bad UTF-8.
template <typename Emit>
void DecodeUtf8(const std::uint8_t* s, std::size_t n, Emit emit) {
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII, the bulk of most text, pass without the checks below.
    while (i < n && s[i] < 0x80) emit(static_cast<char32_t>(s[i++]));
    if (i == n) break;
    const int b = s[i];
    if (b >= 0xc0 && b <= 0xdf && i + 1 < n) {
      const int v = ((b - 0xc0) << 6) + (s[i + 1] - 0x80);
      emit(static_cast<char32_t>(v & 0xffff));
      i += 2;
    } else if (b >= 0xe0 && b <= 0xef && i + 2 < n) {
      const int v = ((b - 0xe0) << 12) + ((s[i + 1] - 0x80) << 6) + (s[i + 2] - 0x80);
      emit(static_cast<char32_t>(v & 0xffff));
      i += 3;
    } else if (b >= 0xf0 && b <= 0xf7 && i + 3 < n) {
      const int v = ((b - 0xf0) << 18) + ((s[i + 1] - 0x80) << 12) + ((s[i + 2] - 0x80) << 6) +
                    (s[i + 3] - 0x80);
      if (v >= 0 && v <= 0x10ffff) emit(static_cast<char32_t>(v));
      i += 4;
    } else {
      ++i;
    }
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

// Input of n units (or bytes); the output is sized for the largest result of
// each pair of codes (at most 3 UTF-8 bytes per input unit or byte).
std::unique_ptr<std::uint8_t[]> FromUtf16(const char16_t* s, std::size_t n, int to) {
  if (to == kCharsetUtf16) {
    auto out = NewBytes((n + 1) * sizeof(char16_t));
    if (out) std::memcpy(out.get(), s, (n + 1) * sizeof(char16_t));
    return out;
  }
  if (to == kCharsetUtf8) {
    auto out = NewBytes(3 * n + 1);
    if (!out) return out;
    std::uint8_t* p = out.get();
    DecodeUtf16(s, n, [&p](char32_t cp) { p = EncodeUtf8(cp, p); });
    *p = 0;
    return out;
  }
  auto out = NewBytes(n + 1);
  if (!out) return out;
  const std::uint8_t* reverse = ReverseCharsetTable(to);
  std::uint8_t* p = out.get();
  DecodeUtf16(s, n, [&p, reverse](char32_t cp) { *p++ = MapCodePoint(reverse, cp); });
  *p = 0;
  return out;
}

std::unique_ptr<std::uint8_t[]> FromUtf8(const std::uint8_t* s, std::size_t n, int to) {
  if (to == kCharsetUtf16) {
    auto out = NewBytes((n + 1) * sizeof(char16_t));
    if (!out) return out;
    char16_t* p = reinterpret_cast<char16_t*>(out.get());
    DecodeUtf8(s, n, [&p](char32_t cp) {
      if (cp >= 0x10000) {
        cp -= 0x10000;
        *p++ = static_cast<char16_t>(0xd800 + (cp >> 10));
        *p++ = static_cast<char16_t>(0xdc00 + (cp & 0x3ff));
      } else {
        *p++ = static_cast<char16_t>(cp);
      }
    });
    *p = 0;
    return out;
  }
  if (to == kCharsetUtf8) {
    // Stray bytes after a two-byte lead can give a unit that needs three.
    auto out = NewBytes(3 * n + 1);
    if (!out) return out;
    std::uint8_t* p = out.get();
    DecodeUtf8(s, n, [&p](char32_t cp) { p = EncodeUtf8(cp, p); });
    *p = 0;
    return out;
  }
  auto out = NewBytes(n + 1);
  if (!out) return out;
  const std::uint8_t* reverse = ReverseCharsetTable(to);
  std::uint8_t* p = out.get();
  DecodeUtf8(s, n, [&p, reverse](char32_t cp) { *p++ = MapCodePoint(reverse, cp); });
  *p = 0;
  return out;
}

std::unique_ptr<std::uint8_t[]> FromSingleByte(const std::uint8_t* s, std::size_t n, int from,
                                               int to) {
  const char16_t* table = CharsetTable(from);
  if (to == kCharsetUtf16) {
    auto out = NewBytes((n + 1) * sizeof(char16_t));
    if (!out) return out;
    char16_t* p = reinterpret_cast<char16_t*>(out.get());
    for (std::size_t i = 0; i < n; ++i) p[i] = MapByte(table, s[i]);
    p[n] = 0;
    return out;
  }
  if (to == kCharsetUtf8) {
    auto out = NewBytes(3 * n + 1);
    if (!out) return out;
    std::uint8_t* p = out.get();
    for (std::size_t i = 0; i < n; ++i) p = EncodeUtf8(MapByte(table, s[i]), p);
    *p = 0;
    return out;
  }
  auto out = NewBytes(n + 1);
  if (!out) return out;
  const std::uint8_t* reverse = ReverseCharsetTable(to);
  std::uint8_t* p = out.get();
  for (std::size_t i = 0; i < n; ++i) p[i] = reverse[MapByte(table, s[i])];
  p[n] = 0;
  return out;
}

}  // namespace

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

std::unique_ptr<std::uint8_t[]> ConvertCharset(const void* text, int from, int to) {
  if (text == nullptr) return nullptr;
  from = Normalize(from);
  to = Normalize(to);
  if (from == kCharsetUtf16) {
    const auto* units = static_cast<const char16_t*>(text);
    return FromUtf16(units, std::char_traits<char16_t>::length(units), to);
  }
  const auto* bytes = static_cast<const std::uint8_t*>(text);
  const std::size_t n = std::strlen(static_cast<const char*>(text));
  if (from == kCharsetUtf8) return FromUtf8(bytes, n, to);
  return FromSingleByte(bytes, n, from, to);
}

}  // namespace zv
