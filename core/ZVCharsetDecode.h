// Reading one character of the typed value's UTF-8 and writing a character
// as UTF-16: the one definition that the value's conversions and the literal
// writer (which decodes straight into its statement) share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

/// What DecodeUtf8Sequence gives for bytes that make no character.
inline constexpr char32_t kNoCharacter = 0xffffffff;

/// Decodes the sequence that starts at s[i] (a byte of 0x80 or more) of `n`
/// bytes and returns how many bytes it takes; `cp` becomes its code point, or
/// kNoCharacter when it gives none. The bytes after a lead are taken as they
/// are, as the stored values expect, but the sum must lie in the range that
/// its length encodes (U+0080 to U+07FF for two bytes, U+0800 to U+FFFF for
/// three, U+10000 to U+10FFFF for four): an overlong form such as C0 80, and
/// stray bytes that sum below the range (to U+0000 among others), give none.
/// A lead byte without enough bytes after it, and a byte that leads nothing,
/// take one byte.
inline std::size_t DecodeUtf8Sequence(const std::uint8_t* s, std::size_t i, std::size_t n,
                                      char32_t& cp) {
  const int b = s[i];
  int v;
  int low;
  int high;
  std::size_t length;
  if (b >= 0xc0 && b <= 0xdf && i + 1 < n) {
    v = ((b - 0xc0) << 6) + (s[i + 1] - 0x80);
    low = 0x80;
    high = 0x7ff;
    length = 2;
  } else if (b >= 0xe0 && b <= 0xef && i + 2 < n) {
    v = ((b - 0xe0) << 12) + ((s[i + 1] - 0x80) << 6) + (s[i + 2] - 0x80);
    low = 0x800;
    high = 0xffff;
    length = 3;
  } else if (b >= 0xf0 && b <= 0xf7 && i + 3 < n) {
    v = ((b - 0xf0) << 18) + ((s[i + 1] - 0x80) << 12) + ((s[i + 2] - 0x80) << 6) +
        (s[i + 3] - 0x80);
    low = 0x10000;
    high = 0x10ffff;
    length = 4;
  } else {
    cp = kNoCharacter;
    return 1;
  }
  cp = v >= low && v <= high ? static_cast<char32_t>(v) : kNoCharacter;
  return length;
}

/// Writes `cp` (at most U+10FFFF) as one UTF-16 unit, or as a surrogate pair
/// beyond U+FFFF; returns the end.
inline char16_t* EncodeUtf16(char32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
    return out;
  }
  cp -= 0x10000;
  *out++ = static_cast<char16_t>(0xd800 + (cp >> 10));
  *out++ = static_cast<char16_t>(0xdc00 + (cp & 0x3ff));
  return out;
}

}  // namespace zv
