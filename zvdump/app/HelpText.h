// The words of zvdump's help: what each command does and its exit codes, in
// one place for --help and the man page; the option lists come from the
// option table (OptionTable.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "zvdump/app/OptionTable.h"

namespace zvdump {

// One command's prose, unwrapped: paragraphs are apart by "\n\n"; usage has
// one line per form, each without the leading "zvdump ".
struct CommandProse {
  std::string_view command;  // "convert", "load", "verify"
  std::string_view usage;
  std::string description;
  std::string_view exitCodes;
};

// convert (with plan), load and verify, in that order.
std::span<const CommandProse> CommandProses();

// The options that apply to `command` (a Commands bit) beside its own list,
// those of convert's list: "--tables, --exclude, ...".
std::string SharedOptionNames(unsigned command);

// `text` filled into lines of at most `width` columns, each after `indent`
// blanks; a word longer than a line stands alone.
std::string FillText(std::string_view text, size_t indent, size_t width);

}  // namespace zvdump
