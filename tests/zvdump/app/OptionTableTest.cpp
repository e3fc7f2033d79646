// The option table against what is made from it: the parser takes every row
// as its row says, and the help lists every row where its group stands.
#include "zvdump/app/OptionTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zvdump/app/OptionParser.h"

namespace zvdump {
namespace {

using Action = ParsedCommandLine::Action;

// A command line of the first command `row` applies to, with the option
// added after the rest: `convert a.db -o x.sql`, `load a.db --database d`.
std::vector<std::string> CommandFor(const OptionRow& row) {
  // Convert comes first, so a row that applies to several commands is tried with convert. Each
  // line is complete without the option, which leaves the option as the likely cause of an error.
  if (row.commands & kConvertCommand) return {"convert", "a.db", "-o", "x.sql"};
  if (row.commands & kPlanCommand) return {"plan", "a.db", "-o", "p.json"};
  if (row.commands & kLoadCommand) return {"load", "a.db", "--database", "d"};
  // What remains is taken to be verify; a row with no command at all is caught by the first test
  // below.
  return {"verify", "a.db", "--database", "d"};
}

// A value the row's option takes: its first choice, else one of its kind.
std::string ValueFor(const OptionRow& row) {
  // With a single choice there is no bar, find gives npos and substr returns the whole text.
  if (!row.choices.empty()) return std::string(row.choices.substr(0, row.choices.find('|')));
  if (row.name == "tables" || row.name == "exclude") return "t";
  // A plain 2 would be too small for --statement-bytes, which refuses even 100.
  if (row.argument == "N") return row.name == "statement-bytes" ? "64K" : "2";
  return "value";
}

TEST(OptionTableTest, RowsOfOneNameAgreeAndNoShortNameIsTwice) {
  const auto table = OptionTable();
  for (const OptionRow& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(row.help.empty());
    EXPECT_NE(row.commands, 0u);
    // An argument name stands in the row exactly when the option can take a value, required or
    // optional.
    EXPECT_EQ(row.value == OptionValue::kNone, row.argument.empty());
    for (const OptionRow& other : table) {
      if (other.name == row.name) {
        EXPECT_EQ(other.shortName, row.shortName);
        EXPECT_EQ(other.argument, row.argument);
        EXPECT_EQ(other.value, row.value);
        EXPECT_EQ(other.apply, row.apply);
        // Two rows of one name speak for different commands.
        if (&other != &row) {
          EXPECT_EQ(other.commands & row.commands, 0u);
        }
      } else if (row.shortName != 0) {
        EXPECT_NE(other.shortName, row.shortName) << other.name;
      }
    }
  }
}

TEST(OptionTableTest, TheParserTakesEveryRowAsItsValueSays) {
  for (const OptionRow& row : OptionTable()) {
    if (!row.apply) continue;
    SCOPED_TRACE(row.name);
    const std::string option = LongForm(row);
    std::vector<std::string> given = CommandFor(row);
    std::vector<std::string> attached = given;
    std::vector<std::string> bare = given;
    // The option goes last so that no word follows which could be taken as its value.
    bare.push_back(option);
    attached.push_back(option + "=" + ValueFor(row));
    const ParsedCommandLine withValue = ParseCommandLine(attached);
    const ParsedCommandLine withoutValue = ParseCommandLine(bare);
    switch (row.value) {
      case OptionValue::kNone:
        // Only these two messages are ruled out, not errors as such: convert with --append is
        // still refused for want of --database, though the option itself was read.
        EXPECT_EQ(withoutValue.error.find("needs a value"), std::string::npos);
        EXPECT_EQ(withoutValue.error.find("takes no value"), std::string::npos);
        EXPECT_NE(withValue.error.find("option '" + option + "' takes no value"), std::string::npos)
            << withValue.error;
        break;
      case OptionValue::kRequired:
        EXPECT_NE(withoutValue.error.find("option '" + option + "' needs a value"),
                  std::string::npos)
            << withoutValue.error;
        given.push_back(option);
        given.push_back(ValueFor(row));
        // Checks the value as a separate word; the attached form was parsed above.
        EXPECT_EQ(ParseCommandLine(given).error.find("unknown option"), std::string::npos);
        EXPECT_EQ(ParseCommandLine(given).error.find("needs a value"), std::string::npos);
        break;
      case OptionValue::kOptional:
        // The value only attached: "--password" alone asks for it.
        EXPECT_EQ(withoutValue.error.find("needs a value"), std::string::npos);
        EXPECT_EQ(withValue.error.find("takes no value"), std::string::npos);
        break;
    }
  }
}

TEST(OptionTableTest, EveryChoiceTheShellsOfferIsTaken) {
  for (const OptionRow& row : OptionTable()) {
    std::string_view choices = row.choices;
    while (!choices.empty()) {
      // The last choice has no bar after it, so min ends it at the end of the text. For "a|b" the
      // first turn takes a and removes two characters, the second takes b and removes one.
      const size_t bar = std::min(choices.find('|'), choices.size());
      const std::string choice(choices.substr(0, bar));
      // Clamped because removing more than the view holds is undefined, and after the last choice
      // bar + 1 is one too many.
      choices.remove_prefix(std::min(bar + 1, choices.size()));
      SCOPED_TRACE(std::string(row.name) + " " + choice);
      std::vector<std::string> arguments = CommandFor(row);
      arguments.push_back(LongForm(row) + "=" + choice);
      // Each choice alone: the combination rules after the options may
      // still refuse (VERIFY_CA without --ssl-ca), but not the value.
      const ParsedCommandLine parsed = ParseCommandLine(arguments);
      // The words "is no" mark a refused value, as in "'cr' is no line feed".
      EXPECT_EQ(parsed.error.find("is no"), std::string::npos) << parsed.error;
    }
  }
}

TEST(OptionTableTest, OptionsOfTheServerCommandsAloneAreRefusedByConvert) {
  // Collected by name, not by row: a name can have a row for the server commands and another for
  // the scripts, and convert takes such an option.
  std::set<std::string_view> scriptOptions;
  for (const OptionRow& row : OptionTable()) {
    if (row.commands & kScriptCommands) scriptOptions.insert(row.name);
  }
  int refused = 0;
  for (const OptionRow& row : OptionTable()) {
    if (scriptOptions.count(row.name) || !row.apply) continue;
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {"convert", "a.db", "-o", "x.sql"};
    // The value is attached where the option takes one, so that the refusal cannot be about a
    // missing value.
    arguments.push_back(LongForm(row) +
                        (row.value == OptionValue::kNone ? "" : "=" + ValueFor(row)));
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    EXPECT_NE(parsed.error.find("option '" + LongForm(row) + "' is for zvdump load"),
              std::string::npos)
        << parsed.error;
    ++refused;
  }
  // Guards against a loop that skips every row and so passes without testing anything.
  EXPECT_GT(refused, 10);
}

TEST(OptionTableTest, EachHelpListsTheRowsOfItsGroupInEightyColumns) {
  static const struct {
    HelpGroup group;
    std::string (*help)();
  } kHelps[] = {{HelpGroup::kConvert, HelpText},
                {HelpGroup::kConnection, LoadHelpText},
                {HelpGroup::kLoad, LoadHelpText},
                {HelpGroup::kVerify, VerifyHelpText}};
  for (const auto& help : kHelps) {
    const std::string text = help.help();
    for (const OptionRow& row : OptionTable()) {
      if (row.group != help.group) continue;
      SCOPED_TRACE(row.name);
      // The line feed and two blanks tie the form to the start of an entry, and the blank after it
      // keeps a longer form from matching.
      EXPECT_NE(text.find("\n  " + OptionForm(row) + " "), std::string::npos);
      // Only the first two words are looked for, since the help wraps its lines and a later break
      // could split the text. With one word the inner find gives npos, adding one wraps to zero,
      // the outer find fails too, and min yields the full length.
      const size_t words = std::min(row.help.find(' ', row.help.find(' ') + 1), row.help.size());
      EXPECT_NE(text.find(row.help.substr(0, words)), std::string::npos);
      if (!row.defaultText.empty()) {
        const std::string_view firstWord = row.defaultText.substr(0, row.defaultText.find(' '));
        EXPECT_NE(text.find("(default: " + std::string(firstWord)), std::string::npos);
      }
    }
    size_t from = 0;
    while (from < text.size()) {
      const size_t end = text.find('\n', from);
      // Must stop the test: with npos, end + 1 would wrap to zero and the loop would start over
      // without end.
      ASSERT_NE(end, std::string::npos) << "the help ends in a line feed";
      EXPECT_LE(end - from, 80u) << text.substr(from, end - from);
      from = end + 1;
    }
  }
}

TEST(OptionTableTest, LoadAndVerifyNameTheOptionsOfConvertThatApply) {
  const std::string load = LoadHelpText();
  const std::string verify = VerifyHelpText();
  for (const OptionRow& row : OptionTable()) {
    if (row.group != HelpGroup::kConvert || !row.apply) continue;
    SCOPED_TRACE(row.name);
    // Named in the list: "(--tables, --exclude, ...)", at the start of a line or not.
    const auto names = [&](const std::string& text) {
      const std::string option = LongForm(row);
      // Goes on after a hit that does not fit, since the name may appear in a sentence or as an
      // entry before it appears in the list.
      for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        const char before = at == 0 ? ' ' : text[at - 1];
        const char after = at + option.size() < text.size() ? text[at + option.size()] : ' ';
        // The comma or bracket after the name tells the list from other uses, and rules out a
        // longer option that starts the same way.
        if ((before == ' ' || before == '(' || before == '\n') && (after == ',' || after == ')')) {
          return true;
        }
      }
      return false;
    };
    // Equality works both ways: an option that applies must be named, and one that does not must
    // be absent from the list.
    EXPECT_EQ(names(load), (row.commands & kLoadCommand) != 0);
    EXPECT_EQ(names(verify), (row.commands & kVerifyCommand) != 0);
  }
}

}  // namespace
}  // namespace zvdump
