// UTF-8 scanning and case handling for the host.
#include "zvdump/text/Utf8Text.h"

#include <cstdio>

#include "platform/ZVString.h"

namespace zvdump {

// Judges, folds, measures and escapes UTF-8 held in plain byte strings, keeping no state between
// calls. The scan is the strict judge: it stops at the first malformed sequence, and Printable
// runs it on one sequence at a time to decide what to escape. NextCodePoint and PrefixChars do not
// validate; they go by the lead and continuation bits alone. The case functions work byte by byte
// on ASCII and go through UTF-16 for the rest.
Utf8Scan ScanUtf8(std::string_view bytes) {
  Utf8Scan scan;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  constexpr size_t kBlock = 16;
  while (i < n) {
    // Blocks of ASCII at a time, in a loop the compiler makes vector code of.
    if (i + kBlock <= n) {
      // ORing the bytes leaves `any` below 0x80 only when none has its top bit set, and `lowest`
      // is 0 only when one is NUL, so the loop needs no early exit.
      unsigned char any = 0;
      unsigned char lowest = 0xff;
      unsigned char highest = 0;
      for (size_t k = 0; k < kBlock; ++k) {
        const unsigned char c = p[i + k];
        any |= c;
        lowest = c < lowest ? c : lowest;
        highest = c > highest ? c : highest;
      }
      // A block with a non-ASCII byte falls through to the code below, which takes one character
      // and then tries a block again from there.
      if (any < 0x80) {
        if (lowest == 0) scan.hasNul = true;
        if (highest > scan.maxCodePoint) scan.maxCodePoint = highest;
        scan.chars += kBlock;
        i += kBlock;
        continue;
      }
    }
    const unsigned char b = p[i];
    if (b < 0x80) {
      // ASCII runs are the common case; keep them tight.
      if (b == 0) scan.hasNul = true;
      if (b > scan.maxCodePoint) scan.maxCodePoint = b;
      ++scan.chars;
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    char32_t min;
    // 0xc0 and 0xc1 could only start overlong forms and 0xf5 upwards only values beyond U+10FFFF,
    // so they end in the last branch with stray continuation bytes.
    if (b >= 0xc2 && b <= 0xdf) {
      len = 2;
      cp = b & 0x1f;
      min = 0x80;
    } else if (b >= 0xe0 && b <= 0xef) {
      len = 3;
      cp = b & 0x0f;
      min = 0x800;
    } else if (b >= 0xf0 && b <= 0xf4) {
      len = 4;
      cp = b & 0x07;
      min = 0x10000;
    } else {
      scan.valid = false;
      return scan;
    }
    // Must come before the loop below, which reads up to p[i + len - 1].
    if (i + len > n) {
      scan.valid = false;
      return scan;
    }
    for (size_t k = 1; k < len; ++k) {
      const unsigned char c = p[i + k];
      if ((c & 0xc0) != 0x80) {
        scan.valid = false;
        return scan;
      }
      cp = (cp << 6) | (c & 0x3f);
    }
    // Catches what the lead byte alone lets through: e0 80 80 gives 0, below 0x800; f4 90 80 80
    // gives 0x110000; ed a0 80 gives the surrogate 0xd800.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
      scan.valid = false;
      return scan;
    }
    if (cp > scan.maxCodePoint) scan.maxCodePoint = cp;
    ++scan.chars;
    i += len;
  }
  return scan;
}

namespace {

// ASCII text (most names) maps case byte by byte, as the wide functions do,
// without the round trip through UTF-16.
bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string UpperUtf8(std::string_view text) {
  if (IsAscii(text)) return AsciiUpper(text);
  return zv::Utf16ToUtf8(zv::ToUpper(zv::Utf8ToUtf16(text)));
}

std::string LowerUtf8(std::string_view text) {
  if (IsAscii(text)) return AsciiLower(text);
  return zv::Utf16ToUtf8(zv::ToLower(zv::Utf8ToUtf16(text)));
}

bool EqualsNoCaseUtf8(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
  }
  // Sizes are not compared on this path: the two cases of a letter can differ in UTF-8 length.
  return zv::EqualsNoCase(zv::Utf8ToUtf16(a), zv::Utf8ToUtf16(b));
}

char32_t NextCodePoint(std::string_view text, size_t& at) {
  // `at` must be less than text.size().
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80    ? 1
                        : lead >= 0xf0 ? 4
                        : lead >= 0xe0 ? 3
                        : lead >= 0xc0 ? 2
                                       : 1;
  // The shift keeps the lead's payload bits: 0x1f for length 2, 0x0f for 3, 0x07 for 4.
  char32_t point = length == 1 ? lead : lead & (0x7f >> length);
  size_t used = 1;
  for (; used < length && at + used < text.size(); ++used) {
    const auto next = static_cast<unsigned char>(text[at + used]);
    if ((next & 0xc0) != 0x80) break;
    point = (point << 6) | (next & 0x3f);
  }
  // A cut or broken sequence drops the bits gathered so far and steps one byte, so the bytes after
  // the lead are read again on their own.
  if (used != length) {
    point = lead;
    used = 1;
  }
  at += used;
  return point;
}

std::string_view PrefixChars(std::string_view text, int64_t maxChars) {
  int64_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xc0) == 0x80) continue;  // continuation byte
    // Tested only at the start of a character, so the last one kept is whole: "aéb" with maxChars
    // 2 is cut at byte 3, after both bytes of "é".
    if (chars == maxChars) return text.substr(0, i);
    ++chars;
  }
  return text;
}

std::string Printable(std::string_view text) {
  std::string shown;
  char code[8];
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const size_t length = byte < 0x80 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : 2;
    const std::string_view one = text.substr(i, length);
    const Utf8Scan scan = ScanUtf8(one);
    // substr shortens a sequence cut off by the end of the text, hence the size test. Only one
    // byte is escaped, and the next is judged afresh.
    if (one.size() != length || !scan.valid) {
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      shown += code;
      ++i;
      continue;
    }
    // `one` holds exactly one character here, so the scan's maximum is that character.
    const char32_t c = scan.maxCodePoint;
    if (c < 0x20 || c == 0x7f) {
      std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(c));
      shown += code;
    } else if (c >= 0x80 && c < 0xa0) {
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      shown += code;
    } else {
      shown += one;
    }
    i += length;
  }
  return shown;
}

}  // namespace zvdump
