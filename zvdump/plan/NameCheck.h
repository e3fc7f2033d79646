// Names MySQL refuses: found before anything is written, so that a
// conversion stops (or a plan renames them) rather than fail while loading.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zvdump {

enum class NameFault {
  kNone,
  kEmpty,
  kTooLong,          // more than 64 characters
  kTrailingBlank,    // MySQL refuses a name that ends in a blank
  kTrailingSpace,    // or in another white-space character (tab to carriage return)
  kBeyondBmp,        // a character beyond U+FFFF (MySQL names are utf8mb3)
  kNul,              // a NUL character
  kInvalidUtf8,      // not UTF-8 at all
  kNotInScriptPage,  // the script's code page would turn a character into "?"
  kFileNameTooLong,  // a table's file name, as the server encodes it, would be too long
};

// Whether MySQL takes `c` for white space at the end of a name: the blank,
// tab, line feed, vertical tab, form feed and carriage return.
bool IsTrailingSpace(char c);

// The bytes of the file name the server makes of a table or view name (UTF-8):
// ASCII letters, digits and "_" stand as they are, the letters of a few
// alphabets (Latin, Greek, Cyrillic, Armenian, ...) take "@" and two
// characters, and every other character "@" and four hexadecimal digits.
int64_t FileNameBytes(std::string_view name);

// The first fault of `name` (UTF-8). `fitsScript` tells whether a text
// survives the script's code page; null for a UTF-8 script. With `fileName`,
// the name is a table's or a view's, which the server makes a file of.
NameFault CheckName(std::string_view name,
                    const std::function<bool(std::string_view)>& fitsScript = nullptr,
                    bool fileName = false);

// A phrase for the message: "is longer than 64 characters", ...
std::string DescribeNameFault(NameFault fault);

}  // namespace zvdump
