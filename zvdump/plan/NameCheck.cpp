// The rules MySQL applies to table, column, key and database names.
#include "zvdump/plan/NameCheck.h"

#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// The code points the server writes in a file name as "@" and two
// characters: letters of alphabets with upper and lower case.
constexpr struct {
  // Both bounds are inclusive.
  char32_t first;
  char32_t last;
} kShortFileNameRanges[] = {
    {0x00c0, 0x017f}, {0x0180, 0x02af}, {0x0370, 0x03ff}, {0x0400, 0x052f}, {0x0530, 0x058f},
    {0x1e00, 0x1eff}, {0x1f00, 0x1fff}, {0x2160, 0x217f}, {0x24b0, 0x24ef}, {0xff20, 0xff5f},
};

int FileNameCharBytes(char32_t point) {
  if ((point >= 'a' && point <= 'z') || (point >= 'A' && point <= 'Z') ||
      (point >= '0' && point <= '9') || point == '_') {
    return 1;
  }
  // For example, U+00E9 lies in the first range and costs 3 bytes, while "-" lies in none and
  // costs 5.
  for (const auto& range : kShortFileNameRanges) {
    if (point >= range.first && point <= range.last) return 3;
  }
  // Four hexadecimal digits reach only U+FFFF; CheckName has already turned away higher characters
  // when it counts.
  return 5;
}

}  // namespace

int64_t FileNameBytes(std::string_view name) {
  int64_t bytes = 0;
  // NextCodePoint moves `at` past the character it reads, so the loop has no step of its own:
  // "a-b" adds 1 + 5 + 1 = 7.
  for (size_t at = 0; at < name.size();) bytes += FileNameCharBytes(NextCodePoint(name, at));
  return bytes;
}

bool IsTrailingSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The order of the tests decides which fault is reported when a name has several. The empty test
// must stay ahead of the back() calls, which need at least one character.
NameFault CheckName(std::string_view name, const std::function<bool(std::string_view)>& fitsScript,
                    bool fileName) {
  if (name.empty()) return NameFault::kEmpty;
  const Utf8Scan scan = ScanUtf8(name);
  if (!scan.valid) return NameFault::kInvalidUtf8;
  if (scan.hasNul) return NameFault::kNul;
  if (scan.maxCodePoint > 0xffff) return NameFault::kBeyondBmp;
  if (scan.chars > kMaxNameChars) return NameFault::kTooLong;
  // Tested before IsTrailingSpace, which accepts the blank too and would hide this fault.
  if (name.back() == ' ') return NameFault::kTrailingBlank;
  if (IsTrailingSpace(name.back())) return NameFault::kTrailingSpace;
  // A pure ASCII name skips the callback.
  if (fitsScript && scan.maxCodePoint >= 0x80 && !fitsScript(name)) {
    return NameFault::kNotInScriptPage;
  }
  // The 64-character limit does not cover this: 50 characters of 5 bytes make 250 and pass, 51
  // make 255 and fail.
  if (fileName && FileNameBytes(name) > kMaxFileNameBytes) return NameFault::kFileNameTooLong;
  return NameFault::kNone;
}

std::string DescribeNameFault(NameFault fault) {
  static const struct {
    NameFault fault;
    const char* text;
  } kTexts[] = {
      {NameFault::kNone, "is valid"},
      {NameFault::kEmpty, "is empty"},
      {NameFault::kTooLong, "is longer than 64 characters"},
      {NameFault::kTrailingBlank, "ends in a blank"},
      {NameFault::kTrailingSpace,
       "ends in a tab, line feed, vertical tab, form feed or carriage return"},
      {NameFault::kBeyondBmp, "holds a character beyond U+FFFF"},
      {NameFault::kNul, "holds a NUL character"},
      {NameFault::kInvalidUtf8, "is not valid UTF-8"},
      {NameFault::kNotInScriptPage, "holds characters the script's code page lacks"},
      {NameFault::kFileNameTooLong,
       "makes a file name longer than the server's 255 bytes (it writes each character "
       "beyond ASCII letters and digits in 3 or 5)"},
  };
  for (const auto& row : kTexts) {
    if (row.fault == fault) return row.text;
  }
  // Reached only by a value that has no row in kTexts, so a new fault needs its row there.
  return "is not valid";
}

}  // namespace zvdump
