// Character-set codes of the typed value and the conversions between them:
// UTF-8, UTF-16 and the 24 single-byte sets.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ZVExport.h"

namespace zv {

inline constexpr int kCharsetUtf8 = 1;
inline constexpr int kCharsetLatin1 = 2;
inline constexpr int kCharsetAscii = 7;
inline constexpr int kCharsetUtf16 = 1000;

// The 256 code points of a single-byte set; code 2's table for a code outside
// 2 to 25. Static storage.
ZV_EXPORT const char16_t* CharsetTable(int code);

// The 65,536-byte table from a UTF-16 unit to a byte of `code` ("?" where the
// set has no such character). Tables live in a process-wide cache of five,
// tagged with the code asked for; a new code replaces the oldest table, so the
// pointer is good until five other codes have been asked for.
ZV_EXPORT const std::uint8_t* ReverseCharsetTable(int code);

// Converts zero-terminated `text` (UTF-16 units, 2-byte aligned, when `from`
// is 1000; bytes otherwise) from one code to another. The caller owns the
// zero-terminated result; null for null text or when memory runs out.
// Characters the target lacks become "?"; bad UTF-8 is skipped.
ZV_EXPORT std::unique_ptr<std::uint8_t[]> ConvertCharset(const void* text, int from, int to);

}  // namespace zv
