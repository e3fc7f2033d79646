// The code point tables of the typed value's single-byte character sets.
#pragma once

namespace zv {

inline constexpr int kFirstSingleByteCharset = 2;
inline constexpr int kLastSingleByteCharset = 25;
inline constexpr int kSingleByteCharsetCount = kLastSingleByteCharset - kFirstSingleByteCharset + 1;

/// Row k is the set with code k + 2: the code point of every byte, 0 for a byte
/// without a character (byte 0 itself maps to 0 as well).
extern const char16_t kCharsetTables[kSingleByteCharsetCount][256];

}  // namespace zv
