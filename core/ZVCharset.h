// Character-set codes of the typed value and the conversions between them:
// UTF-8, UTF-16 and the 24 single-byte sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/ZVExport.h"

namespace zv {

inline constexpr int kCharsetUtf8 = 1;
inline constexpr int kCharsetLatin1 = 2;
inline constexpr int kCharsetAscii = 7;
inline constexpr int kCharsetUtf16 = 1000;

/// The 256 code points of a single-byte set; code 2's table for a code outside
/// 2 to 25. Static storage.
ZV_EXPORT const char16_t* CharsetTable(int code);

/// The 65,536-byte table from a UTF-16 unit to a byte of `code` ("?" where the
/// set has no such character). Tables live in a process-wide cache of five,
/// tagged with the code asked for; a new code replaces the oldest table, so the
/// pointer is good until five other codes have been asked for.
ZV_EXPORT const std::uint8_t* ReverseCharsetTable(int code);

/// Converts zero-terminated `text` (UTF-16 units, 2-byte aligned, when `from`
/// is 1000; bytes otherwise) from one code to another. The caller owns the
/// zero-terminated result; null for null text or when memory runs out.
/// Characters the target lacks become "?"; bad UTF-8 is skipped.
ZV_EXPORT std::unique_ptr<std::uint8_t[]> ConvertCharset(const void* text, int from, int to);

/// The length of zero-terminated `text` in code `code`: units for 1000, bytes
/// otherwise.
ZV_EXPORT std::size_t TextLength(const void* text, int code);
/// The bytes that converting `length` units or bytes into code `to` may take,
/// terminator included.
ZV_EXPORT std::size_t ConvertedCapacity(std::size_t length, int to);
/// ConvertCharset into the caller's buffer `out` (2-byte aligned, room for
/// ConvertedCapacity(length, to) bytes), `length` being TextLength(text, from).
/// Lets a value keep one buffer for conversion after conversion.
ZV_EXPORT void ConvertCharsetInto(const void* text, std::size_t length, int from, int to,
                                  std::uint8_t* out);

/// True when zero-terminated `a` in code `codeA` and `b` in code `codeB` hold
/// the same characters. Texts in one code compare unit by unit; otherwise each
/// is read as characters, and a byte that has no character in its set matches
/// only the same byte of the same set, so no lossy form makes two texts equal.
ZV_EXPORT bool SameText(const void* a, int codeA, const void* b, int codeB);

}  // namespace zv
