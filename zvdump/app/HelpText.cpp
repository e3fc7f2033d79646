// The help texts of zvdump, made from the commands' prose and the option
// table.
#include "zvdump/app/HelpText.h"

#include <vector>

#include "zvdump/app/OptionParser.h"

namespace zvdump {
namespace {

constexpr size_t kWidth = 76;       // of the option lists
constexpr size_t kProseWidth = 75;  // of the paragraphs
constexpr size_t kHelpColumn = 25;  // where an option's help starts
constexpr size_t kWideColumn = 33;  // and after a long option form

// Built at the first call and kept to the end of the program, so references and spans into it stay
// good. The entry for convert must stay first, as ProseOf falls back on it; a blank line in a
// description starts a new paragraph.
const std::vector<CommandProse>& Proses() {
  static const std::vector<CommandProse> kProses = {
      {"convert",
       "convert SOURCE.db... -o OUT.sql [options]\n"
       "convert SOURCE.db --dir OUT [options]\n"
       "plan SOURCE.db -o PLAN.json [options]",
       "Converts a SQLite database into a MySQL script that loads back every value exactly "
       "(mariadb DB < OUT.sql).\n\n"
       "`plan` saves the conversion plan (names, types, selection, character sets, keys, with "
       "the reasons) as a JSON file to edit; `convert --plan PLAN.json` converts as it says. "
       "Several sources go into one script, each in its part (needs --database).",
       "0 done, 1 the conversion failed, 2 wrong command line."},
      {"load", "load SOURCE.db --database NAME [options]",
       "Converts a SQLite database straight into a MariaDB or MySQL server: the same "
       "statements as the script of `zvdump convert` for that server, without the script. The "
       "database must be new or empty (--replace drops it first). The tables are made on one "
       "connection, their rows loaded on several at once in chunks of rowid ranges, then the "
       "views, triggers and AUTO_INCREMENT counters. A failure (a statement refused, a "
       "connection lost, Ctrl-C) stops every connection and drops what the run made. The "
       "server's version chooses --target; the options of convert that shape the tables and "
       "rows apply (" +
           SharedOptionNames(kLoadCommand) + ").",
       "0 done, 1 the load failed (nothing of it is left), 2 wrong command line, 130 or 143 "
       "interrupted (nothing of it is left)."},
      {"verify", "verify SOURCE.db --database NAME [options]",
       "Compares a database on a MariaDB or MySQL server with the SQLite source it was "
       "converted from, however it was loaded (a script, a dump directory, zvdump load). The "
       "conversion is planned as convert plans it, with the same options, or as --plan "
       "PLAN.json says, and every table and view is looked for by the name it gives. For each "
       "table: its columns, its rows, and every cell (integers exact, doubles to the bit, "
       "decimals exact, texts and blobs byte for byte, NULL only as NULL), both sides read in "
       "key order where the primary key is the rowid, else compared as sets of rows; then each "
       "view's rows, as a set. What the conversion itself changes (a NaN or an infinity written "
       "as NULL, negative zero in a DOUBLE column, a renamed name) is counted and listed apart. "
       "Nothing is written to the server.\n\n"
       "The options of convert that shape the conversion apply (" +
           SharedOptionNames(kVerifyCommand) +
           "), and the connection options of zvdump load (zvdump load --help); the server's "
           "version chooses --target.",
       "0 the database holds what the source does, 1 it differs or the comparison failed, 2 "
       "wrong command line."},
  };
  return kProses;
}

const CommandProse& ProseOf(std::string_view command) {
  for (const CommandProse& prose : Proses()) {
    if (prose.command == command) return prose;
  }
  // An unknown command gets the first entry, convert's, so there is always a prose to return.
  return Proses().front();
}

// "Usage: zvdump A\n       zvdump B\n" for the usage lines of `prose`.
std::string UsageLines(std::string_view usage, std::string_view more = {}) {
  std::string text;
  std::string_view lines = usage;
  while (!lines.empty()) {
    // The last line has no newline: find then gives npos, and the minimum turns that into the rest
    // of the text.
    const size_t end = std::min(lines.find('\n'), lines.size());
    // Both prefixes are 14 characters wide, so the commands line up below each other; `text` is
    // empty only for the first line.
    text +=
        (text.empty() ? "Usage: zvdump " : "       zvdump ") + std::string(lines.substr(0, end));
    text += '\n';
    // Steps over the newline too, but never past the end, which remove_prefix does not allow.
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }
  // `more` is appended as it stands and must bring its own indent and newlines.
  return text + std::string(more);
}

// Every paragraph of `text` filled, a blank line between them.
std::string Paragraphs(std::string_view text) {
  std::string filled;
  while (true) {
    const size_t end = text.find("\n\n");
    // For the last paragraph `end` is npos and substr takes all that is left. FillText ends its
    // last line with a newline, so the one added below makes the blank line.
    filled += FillText(text.substr(0, end), 0, kProseWidth);
    if (end == std::string_view::npos) return filled;
    filled += '\n';
    text.remove_prefix(end + 2);
  }
}

// The entries of the rows of `group`: "  -o, --output FILE      the ...".
std::string OptionList(HelpGroup group) {
  std::string list;
  for (const OptionRow& row : OptionTable()) {
    if (row.group != group) continue;
    std::string help(row.help);
    // Joined before the filling, so that the default wraps together with the help.
    if (!row.defaultText.empty()) help += " (default: " + std::string(row.defaultText) + ")";
    const std::string form = "  " + OptionForm(row);
    // The form includes its two leading blanks. One of 22 characters has its help at column 25;
    // one of 28 moves the help to column 33; one of 33 or more gets a line of its own above the
    // help.
    const size_t column = form.size() < kHelpColumn ? kHelpColumn : kWideColumn;
    std::string entry = FillText(help, column, kWidth);
    if (form.size() < column) {
      // FillText began the entry with `column` blanks; the form replaces as many of them as it is
      // long, so the help keeps its column.
      entry.replace(0, form.size(), form);
    } else {
      entry = form + "\n" + entry;
    }
    list += entry;
  }
  return list;
}

}  // namespace

std::span<const CommandProse> CommandProses() {
  return Proses();
}

// Runs while the table in Proses is being built, so it must not call Proses or anything that does:
// entering a static's initialization again is undefined.
std::string SharedOptionNames(unsigned command) {
  std::string names;
  for (const OptionRow& row : OptionTable()) {
    // `commands` is a set of bits, so one row can be named for several commands.
    if (row.group != HelpGroup::kConvert || !row.apply || (row.commands & command) == 0) continue;
    names += (names.empty() ? "" : ", ") + LongForm(row);
  }
  return names;
}

// Fills greedily: words go on a line until the next would pass `width`, which counts the indent.
// Single newlines count as blanks, so breaks in the input are lost; a text without words gives an
// empty string.
std::string FillText(std::string_view text, size_t indent, size_t width) {
  std::string filled;
  std::string line;
  size_t from = 0;
  while (from < text.size()) {
    const size_t start = text.find_first_not_of(" \n", from);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // With indent 25 and width 76, a line of 45 characters still takes a word of 5 (25 + 45 + 1 +
    // 5 = 76), but not one of 6. An empty line takes any word, so an overlong one stands whole on
    // its own line and sticks out.
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      filled += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    from = end;
  }
  // The loop writes a line only when the next word does not fit, so the last one is still pending
  // here.
  if (!line.empty()) filled += std::string(indent, ' ') + line + "\n";
  return filled;
}

// The general help: convert's usage lines, then those of the other commands, but only convert's
// options.
std::string HelpText() {
  const CommandProse& prose = ProseOf("convert");
  return UsageLines(
             prose.usage,
             "       zvdump load SOURCE.db --database NAME [options]   (zvdump load --help)\n"
             "       zvdump verify SOURCE.db --database NAME [options] (zvdump verify "
             "--help)\n"
             "       zvdump --help | --version\n") +
         "\n" + Paragraphs(prose.description) + "\nOptions:\n" + OptionList(HelpGroup::kConvert) +
         "\n" + FillText("Exit codes: " + std::string(prose.exitCodes), 0, kProseWidth);
}

// The connection heading is broken by hand, since it does not pass through FillText.
std::string LoadHelpText() {
  const CommandProse& prose = ProseOf("load");
  return UsageLines(prose.usage) + "\n" + Paragraphs(prose.description) +
         "\nConnection (unset: the option files' [client] and [zvdump] groups, then\n"
         "the client library's defaults):\n" +
         OptionList(HelpGroup::kConnection) + "\nLoad:\n" + OptionList(HelpGroup::kLoad) + "\n" +
         FillText("Exit codes: " + std::string(prose.exitCodes), 0, kProseWidth);
}

// Lists only the options of its own group; the description names the shared convert options and
// points to the load help for the connection.
std::string VerifyHelpText() {
  const CommandProse& prose = ProseOf("verify");
  return UsageLines(prose.usage) + "\n" + Paragraphs(prose.description) +
         OptionList(HelpGroup::kVerify) + "\n" +
         FillText("Exit codes: " + std::string(prose.exitCodes), 0, kProseWidth);
}

}  // namespace zvdump
