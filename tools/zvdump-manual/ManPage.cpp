// The manual page's sections, each from its place in the option table or the
// commands' prose.
#include "tools/zvdump-manual/ManPage.h"

#include "zvdump/app/HelpText.h"
#include "zvdump/app/OptionTable.h"

namespace zvdump {
namespace {

// `text` as roff reads it literally: backslashes and dashes escaped, a line
// that would start with a control character guarded.
std::string Roff(std::string_view text) {
  std::string out;
  // True at first, because a caller may put the result at the start of a line; in the middle of
  // one the guard `\&` prints nothing. ".x-y" becomes "\&.x\-y".
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

// Paragraphs apart by "\n\n" as roff paragraphs.
std::string RoffParagraphs(std::string_view text) {
  std::string out;
  while (true) {
    // The last paragraph has no "\n\n" behind it: `end` is then npos, substr takes the rest and
    // the function returns. "a\n\nb" gives ".PP\na\n.PP\nb\n"; an empty text still gives one empty
    // paragraph.
    const size_t end = text.find("\n\n");
    out += ".PP\n" + Roff(text.substr(0, end)) + "\n";
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 2);
  }
}

std::string CommandList(unsigned commands) {
  std::string names;
  for (const CommandName& command : kCommandNames) {
    // The names come in the order of kCommandNames, whatever the values of the bits; no bit set
    // gives an empty text.
    if ((commands & command.bit) == 0) continue;
    names += (names.empty() ? "" : ", ") + std::string(command.name);
  }
  return names;
}

// The entries of the rows of `group`: the option in bold, its argument in
// italics, then its help, its default and the commands it applies to.
std::string OptionEntries(HelpGroup group) {
  std::string out;
  for (const OptionRow& row : OptionTable()) {
    if (row.group != group) continue;
    // .TP takes the whole next line as the entry's tag, so the names and the argument stay on one
    // line, and the newline before the help ends the tag.
    out += ".TP\n";
    if (row.shortName) out += "\\fB\\-" + std::string(1, row.shortName) + "\\fR, ";
    out += "\\fB" + Roff(LongForm(row)) + "\\fR";
    if (row.value == OptionValue::kRequired) out += " \\fI" + Roff(row.argument) + "\\fR";
    if (row.value == OptionValue::kOptional) out += "[=\\fI" + Roff(row.argument) + "\\fR]";
    out += "\n" + Roff(row.help);
    if (!row.defaultText.empty()) out += " (default: " + Roff(row.defaultText) + ")";
    // The period after the help is added here, behind the default if there is one, so a help text
    // that ended in its own would show two.
    out += ".\nApplies to: " + CommandList(row.commands) + ".\n";
  }
  return out;
}

const CommandProse& ProseOf(std::string_view command) {
  // A name without prose gets the first entry rather than an error, so a misspelt name in ManPage
  // would show only as the wrong text. The list must not be empty, and it must outlive the
  // reference returned.
  for (const CommandProse& prose : CommandProses()) {
    if (prose.command == command) return prose;
  }
  return CommandProses().front();
}

// Commands a user types, each with what it does.
constexpr struct {
  std::string_view command;
  // Written without roff escapes, since ManPage adds them; unlike an option's help, it brings its
  // own final period.
  std::string_view what;
} kExamples[] = {
    {"zvdump convert shop.db -o shop.sql --database shop",
     "Converts shop.db into a script that makes the database shop; load it with "
     "mariadb < shop.sql."},
    {"zvdump convert shop.db -o shop.sql.gz --tables 'orders,customers'",
     "Converts two tables into a gzip-compressed script."},
    {"zvdump convert shop.db -o - --target mysql | mysql shop",
     "Writes the script for MySQL to the standard output, straight into the client."},
    {"zvdump convert shop.db --dir shop.dump --database shop",
     "Writes a dump directory for myloader -d shop.dump."},
    {"zvdump plan shop.db -o plan.json",
     "Saves the plan to edit; zvdump convert shop.db --plan plan.json -o shop.sql converts as "
     "it says."},
    {"zvdump load shop.db --database shop -u admin -p --threads 4",
     "Loads shop.db into a new database shop on the local server, asking for the password."},
    {"zvdump verify shop.db --database shop -u admin -p",
     "Compares that database with shop.db, cell by cell."},
};

}  // namespace

std::string ManPage(std::string_view version, std::string_view date) {
  std::string page = ".\\\" Made from zvdump's option table at build time.\n";
  // An empty date still leaves its pair of quotes, so the arguments after it keep their places.
  page +=
      ".TH ZVDUMP 1 \"" + Roff(date) + "\" \"zvdump " + Roff(version) + "\" \"User Commands\"\n";
  page +=
      ".SH NAME\nzvdump \\- convert a SQLite database into a MySQL or MariaDB script, dump "
      "directory or server\n";
  page += ".SH SYNOPSIS\n.nf\n";
  for (const CommandProse& prose : CommandProses()) {
    std::string_view usage = prose.usage;
    while (!usage.empty()) {
      // With no newline left, find gives npos and the minimum takes the end of the text. For
      // "a\nb" the first round prints a and drops two characters; the second prints b, and the
      // minimum below keeps remove_prefix within the one character left.
      const size_t end = std::min(usage.find('\n'), usage.size());
      page += "\\fBzvdump\\fR " + Roff(usage.substr(0, end)) + "\n";
      usage.remove_prefix(std::min(end + 1, usage.size()));
    }
  }
  page += "\\fBzvdump\\fR \\-\\-help | \\-\\-version\n.fi\n";
  page += ".SH DESCRIPTION\n" + RoffParagraphs(ProseOf("convert").description);
  page += ".SH COMMANDS\n.SS load\n" + RoffParagraphs(ProseOf("load").description);
  page += ".SS verify\n" + RoffParagraphs(ProseOf("verify").description);
  // Options reach the page only through the OptionEntries calls from here to the Verify section,
  // so rows of a further HelpGroup value would need a call of their own.
  page += ".SH OPTIONS\n" + OptionEntries(HelpGroup::kConvert);
  page +=
      ".SS Connection (load and verify)\n.PP\nUnset, they come from the option files' "
      "[client] and [zvdump] groups, then the client library's defaults.\n" +
      OptionEntries(HelpGroup::kConnection);
  page += ".SS Load\n" + OptionEntries(HelpGroup::kLoad);
  page += ".SS Verify\n" + OptionEntries(HelpGroup::kVerify);
  page += ".SH EXIT STATUS\n";
  for (const CommandProse& prose : CommandProses()) {
    page += ".TP\n\\fB" + std::string(prose.command) + "\\fR" +
            (prose.command == "convert" ? " and \\fBplan\\fR" : "") + "\n" + Roff(prose.exitCodes) +
            "\n";
  }
  page +=
      ".SH ENVIRONMENT\n.TP\n.B MYSQL_PWD\nThe password of load and verify when no option "
      "gives one.\n.TP\n.B SOURCE_DATE_EPOCH\nA time in seconds since 1970 that the script's "
      "header and last line give instead of the clock's, so that a conversion is written alike "
      "on every run.\n";
  page += ".SH EXAMPLES\n";
  for (const auto& example : kExamples) {
    page += ".TP\n.B " + Roff(example.command) + "\n" + Roff(example.what) + "\n";
  }
  page += ".SH SEE ALSO\n.BR mariadb (1),\n.BR mysql (1),\n.BR myloader (1),\n.BR sqlite3 (1)\n";
  return page;
}

}  // namespace zvdump
