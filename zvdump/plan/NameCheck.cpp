// The rules MySQL applies to table, column, key and database names.
#include "zvdump/plan/NameCheck.h"

#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {

bool IsTrailingSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

NameFault CheckName(std::string_view name,
                    const std::function<bool(std::string_view)>& fitsScript) {
  if (name.empty()) return NameFault::kEmpty;
  const Utf8Scan scan = ScanUtf8(name);
  if (!scan.valid) return NameFault::kInvalidUtf8;
  if (scan.hasNul) return NameFault::kNul;
  if (scan.maxCodePoint > 0xffff) return NameFault::kBeyondBmp;
  if (scan.chars > kMaxNameChars) return NameFault::kTooLong;
  if (name.back() == ' ') return NameFault::kTrailingBlank;
  if (IsTrailingSpace(name.back())) return NameFault::kTrailingSpace;
  if (fitsScript && scan.maxCodePoint >= 0x80 && !fitsScript(name)) {
    return NameFault::kNotInScriptPage;
  }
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
  };
  for (const auto& row : kTexts) {
    if (row.fault == fault) return row.text;
  }
  return "is not valid";
}

}  // namespace zvdump
