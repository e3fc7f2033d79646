// The one table of zvdump's options: each row is an option's name, its
// argument, its default, the commands it applies to and its line of help.
// The parser (OptionParser.h), --help, the man page and the shell
// completions (tools/zvdump-manual) are all made from it, so an option is added
// by adding its row.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zvdump {

struct ParsedCommandLine;

// The commands an option applies to, as a bit mask.
enum Commands : unsigned {
  kConvertCommand = 1,
  kPlanCommand = 2,
  kLoadCommand = 4,
  kVerifyCommand = 8,
  kScriptCommands = kConvertCommand | kPlanCommand,
  kServerCommands = kLoadCommand | kVerifyCommand,
};

// The commands by name, in the order of the help, each with what it does.
struct CommandName {
  Commands bit;
  std::string_view name;
  std::string_view summary;
};
inline constexpr CommandName kCommandNames[] = {
    {kConvertCommand, "convert", "convert SQLite databases into a MySQL script or dump directory"},
    {kPlanCommand, "plan", "save the conversion plan as a JSON file to edit"},
    {kLoadCommand, "load", "convert a SQLite database straight into a server"},
    {kVerifyCommand, "verify", "compare a server's database with its SQLite source"}};

// Where an option's entry stands in the help: the list of `zvdump --help`,
// or the connection, load or verify lists of `zvdump load --help` and
// `zvdump verify --help`.
enum class HelpGroup { kConvert, kConnection, kLoad, kVerify };

// Whether an option takes a value: "--name value" or "--name=value" when
// required, only "--name=value" (or "-xVALUE") when optional.
enum class OptionValue { kNone, kRequired, kOptional };

// What the shells offer for an option's value when it has no choices.
enum class ValueCompletion {
  kNothing,    // a word of the user's own (a name, a count)
  kFile,       // a file name
  kDirectory,  // a folder name
};

// Takes the option's value into `parsed`; returns an error (one line), or
// empty when the value is taken. `given` is false for an optional value
// left out.
using ApplyOption = std::string (*)(ParsedCommandLine& parsed, const std::string& value,
                                    bool given);

struct OptionRow {
  std::string_view name;      // without the leading "--"
  char shortName;             // 0 when there is none
  std::string_view argument;  // the value's placeholder in the help; empty for kNone
  OptionValue value;
  ValueCompletion completion;
  std::string_view choices;      // the values the shells offer, split at '|'; empty: any
  std::string_view defaultText;  // shown as "(default: ...)"; empty when nothing is said
  unsigned commands;             // Commands
  HelpGroup group;
  std::string_view help;  // one line; the help wraps it
  ApplyOption apply;      // null for --help and --version, which the parser reads itself
};

// Every row, in the order of the help. An option whose help differs between
// commands (--database, --threads) has a row per help group; its rows share
// the name, the argument and the apply function.
std::span<const OptionRow> OptionTable();

// The first row named `name` (long form) or `shortName`; null when none is.
const OptionRow* FindOption(std::string_view name);
const OptionRow* FindShortOption(char shortName);

// The option's name as typed, "--name", and its form in the help:
// "-o, --output FILE", "    --password[=PASS]".
std::string LongForm(const OptionRow& row);
std::string OptionForm(const OptionRow& row);

}  // namespace zvdump
