// The man page and the shell completions against the option table they are
// made from: every row where it belongs, and nowhere it does not.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tools/zvdump-manual/Completions.h"
#include "tools/zvdump-manual/ManPage.h"
#include "zvdump/app/OptionTable.h"

namespace zvdump {
namespace {

// The words of bash's option list for `command` ("convert) options='...' ;;").
std::set<std::string> BashOptionsOf(const std::string& script, std::string_view command) {
  // The script has to carry this exact opening, six spaces included, or the search finds nothing
  // and the caller gets an empty set.
  const std::string start = "      " + std::string(command) + ") options='";
  const size_t from = script.find(start);
  if (from == std::string::npos) return {};
  const size_t begin = from + start.size();
  // Without a closing quote find gives npos, and substr then cuts at the end of the script instead
  // of failing.
  std::istringstream words(script.substr(begin, script.find('\'', begin) - begin));
  std::set<std::string> options;
  for (std::string word; words >> word;) options.insert(word);
  return options;
}

TEST(ManualPagesTest, BashOffersEachCommandTheOptionsThatApplyToIt) {
  const std::string script = BashCompletion();
  for (const CommandName& command : kCommandNames) {
    SCOPED_TRACE(command.name);
    const std::set<std::string> offered = BashOptionsOf(script, command.name);
    ASSERT_FALSE(offered.empty());
    std::set<std::string> expected;
    for (const OptionRow& row : OptionTable()) {
      if ((row.commands & command.bit) == 0) continue;
      expected.insert(LongForm(row));
      // The braces make a string of two characters, such as -o; with parentheses the dash would be
      // read as a repeat count. A shortName of zero means the row has none.
      if (row.shortName) expected.insert(std::string{'-', row.shortName});
    }
    // Comparing whole sets catches an option offered to a command it does not apply to as well as
    // one left out.
    EXPECT_EQ(offered, expected);
  }
}

TEST(ManualPagesTest, EveryValueTheShellsCompleteIsTheRowsKind) {
  const std::string bash = BashCompletion();
  const std::string zsh = ZshCompletion();
  for (const OptionRow& row : OptionTable()) {
    SCOPED_TRACE(row.name);
    const std::string option = LongForm(row);
    if (!row.choices.empty()) {
      std::string words(row.choices);
      // The table parts choices with a bar, the scripts with a space: a|b is looked for as "a b".
      for (char& c : words) c = c == '|' ? ' ' : c;
      EXPECT_NE(bash.find(option + ")\n      COMPREPLY=($(compgen -W '" + words + "'"),
                std::string::npos);
      EXPECT_NE(zsh.find("]:" + std::string(row.argument) + ":(" + words + ")'"),
                std::string::npos);
    }
    // zsh: each option once per command it applies to, as it takes its value.
    const std::string form = option + (row.value == OptionValue::kRequired   ? "=["
                                       : row.value == OptionValue::kOptional ? "=-["
                                                                             : "[");
    // So --output, which needs a value, is looked for as --output=[, --password, whose value is
    // optional, as --password=-[, and --quiet as --quiet[.
    EXPECT_NE(zsh.find(form), std::string::npos) << form;
  }
}

TEST(ManPageTest, EachRowHasAnEntryWithItsArgumentDefaultAndCommands) {
  const std::string page = ManPage("9.8", "2026-01-01");
  EXPECT_EQ(page.find(".TH ZVDUMP 1 \"2026\\-01\\-01\" \"zvdump 9.8\""), page.find(".TH"));
  std::map<std::string, size_t> searchFrom;
  for (const OptionRow& row : OptionTable()) {
    SCOPED_TRACE(row.name);
    std::string entry = "\\fB";
    // The page escapes each dash for roff, so --dir is searched for as \fB\-\-dir\fR; the closing
    // \fR keeps a longer name with the same start from matching.
    for (const char c : LongForm(row)) entry += c == '-' ? std::string("\\-") : std::string(1, c);
    entry += "\\fR";
    // A name of several rows (--database) has an entry per row, in order.
    const size_t at = page.find(entry, searchFrom[entry]);
    // If the entry is missing, at is npos and this sum wraps to zero, but the ASSERT on the next
    // line leaves the test before it is used.
    searchFrom[entry] = at + 1;
    ASSERT_NE(at, std::string::npos);
    const std::string line = page.substr(at, page.find('\n', at) - at);
    if (row.value != OptionValue::kNone) {
      EXPECT_NE(line.find("\\fI"), std::string::npos) << line;
    }
    const size_t end = page.find(".TP", at);
    const std::string body = page.substr(at, end - at);
    EXPECT_NE(body.find("Applies to: "), std::string::npos);
    for (const CommandName& command : kCommandNames) {
      if (row.commands & command.bit) {
        EXPECT_NE(body.find(command.name), std::string::npos);
      }
    }
    if (!row.defaultText.empty()) {
      EXPECT_NE(body.find("(default: "), std::string::npos);
    }
  }
  // No line of text may start as a roff request by accident.
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '.') continue;
    static const std::set<std::string> kRequests = {".TH", ".SH", ".SS", ".PP", ".TP",
                                                    ".nf", ".fi", ".B",  ".BR", ".\\\""};
    // Roff reads a line that opens with a period as a request, so text wrapped just before a word
    // like .sql would be lost. A request the page starts to use has to be added to kRequests.
    EXPECT_TRUE(kRequests.count(line.substr(0, line.find(' ')))) << line;
  }
}

}  // namespace
}  // namespace zvdump
