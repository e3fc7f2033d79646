// The output code page of the script: a process-wide setting (Windows-1252 by
// default, or UTF-8) and the fast conversion of UTF-16 text into its bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/ZVExport.h"

namespace zv {

enum class AnsiCodePage {
  kWindows1252,  // Western European single-byte set; "?" for what it lacks
  kUtf8,         // nothing is lost
};

// The code page in force. Until SetAnsiCodePage is called it is the one named
// by the environment variable ZV_ANSI_CODEPAGE (read at first use), or
// Windows-1252 when the variable is unset or names no known code page.
ZV_EXPORT AnsiCodePage GetAnsiCodePage();
ZV_EXPORT void SetAnsiCodePage(AnsiCodePage page);

// Reads a code page name, case-insensitively: "cp1252", "windows-1252",
// "1252", "utf8", "utf-8", "65001". Returns 1 and sets `page` when known.
ZV_EXPORT int ParseAnsiCodePage(std::string_view name, AnsiCodePage& page);
// Selects the code page by name; returns 1 when known, else 0 and nothing changes.
ZV_EXPORT int SetAnsiCodePageByName(std::string_view name);

// Appends `text` in `page` to `out` without clearing it; a character the page
// lacks becomes one "?". In UTF-8 a surrogate pair becomes one four-byte
// sequence and an unpaired surrogate becomes "?". Allocates only when `out`
// has to grow, so a reused buffer converts without allocation.
ZV_EXPORT void AppendAnsiText(std::string& out, std::u16string_view text, AnsiCodePage page);
// The same in the code page in force.
ZV_EXPORT void AppendAnsiText(std::string& out, std::u16string_view text);
ZV_EXPORT std::string ToAnsiText(std::u16string_view text);

}  // namespace zv
