// The bash and zsh completions, written out from the option table.
#include "tools/zvdump-manual/Completions.h"

#include <set>
#include <string_view>
#include <vector>

#include "zvdump/app/OptionTable.h"

namespace zvdump {
namespace {

// The option names the rows that meet `keep` give, once each, long forms
// and short ones ("--output", "-o").
template <typename Keep>
std::vector<std::string> OptionWords(Keep keep) {
  std::vector<std::string> words;
  std::set<std::string> seen;
  for (const OptionRow& row : OptionTable()) {
    if (!keep(row)) continue;
    std::vector<std::string> forms = {LongForm(row)};
    if (row.shortName) forms.push_back(std::string{'-', row.shortName});
    for (const std::string& form : forms) {
      // The set only answers whether a form came up before; `words` keeps the table's order.
      if (seen.insert(form).second) words.push_back(form);
    }
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words, std::string_view between) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += between;
    text += word;
  }
  return text;
}

// A choice list "a|b" as words apart by blanks.
std::string ChoiceWords(std::string_view choices) {
  std::string words(choices);
  for (char& c : words) {
    if (c == '|') c = ' ';
  }
  return words;
}

// `text` inside a single-quoted shell word.
std::string SingleQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    // Nothing can be escaped between single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: don't becomes 'don'\''t'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// The `case $prev in` arms of bash: what follows an option that takes the
// next word as its value.
std::string BashValueArms() {
  // Makes a filter for OptionWords. With `choices` false, `row.choices.empty() != choices` keeps
  // the rows without a choice list. Rows with an optional value are left out, as the next word is
  // not theirs.
  const auto valued = [](ValueCompletion completion, bool choices) {
    return [=](const OptionRow& row) {
      return row.value == OptionValue::kRequired && row.completion == completion &&
             row.choices.empty() != choices;
    };
  };
  std::string arms;
  const std::vector<std::string> files = OptionWords(valued(ValueCompletion::kFile, false));
  // Joined by "|", the forms make one case pattern, as in `-o|--output)`. The arm ends in
  // `return`, so the later branches of the script, which offer options, commands or files, cannot
  // replace its answer.
  arms += "    " + Joined(files, "|") +
          ")\n      compopt -o filenames 2>/dev/null\n"
          "      COMPREPLY=($(compgen -f -- \"$cur\"))\n      return ;;\n";
  const std::vector<std::string> folders = OptionWords(valued(ValueCompletion::kDirectory, false));
  arms += "    " + Joined(folders, "|") +
          ")\n      compopt -o filenames 2>/dev/null\n"
          "      COMPREPLY=($(compgen -d -- \"$cur\"))\n      return ;;\n";
  std::set<std::string_view> seen;
  for (const OptionRow& row : OptionTable()) {
    // A name that stands in several rows gets one arm, from its first row with choices: a case
    // takes the first arm that matches, so a second would not be reached.
    if (row.choices.empty() || !seen.insert(row.name).second) continue;
    arms += "    " + LongForm(row) + ")\n      COMPREPLY=($(compgen -W " +
            SingleQuoted(ChoiceWords(row.choices)) + " -- \"$cur\"))\n      return ;;\n";
  }
  const std::vector<std::string> own = OptionWords(valued(ValueCompletion::kNothing, false));
  // An arm with nothing but `return` offers no words; without it, the word after such an option
  // would complete as a command name or a file.
  arms += "    " + Joined(own, "|") + ")\n      return ;;\n";
  return arms;
}

// One _arguments spec of zsh for `form` ("-o" or "--output") of `row`.
std::string ZshSpec(const OptionRow& row, const std::string& form) {
  std::string help;
  for (const char c : row.help) {
    if (c == '[' || c == ']' || c == '\\') help += '\\';
    help += c;
  }
  const bool isShort = form.size() == 2;
  std::string spec;
  if (row.shortName) spec += "(-" + std::string(1, row.shortName) + " " + LongForm(row) + ")";
  spec += form;
  // `-o+` and `--output=` take the value from the same word or the next one; `-o-` and
  // `--output=-` only from the same word, so an optional value does not swallow the word that
  // follows.
  if (row.value == OptionValue::kRequired) spec += isShort ? "+" : "=";
  if (row.value == OptionValue::kOptional) spec += isShort ? "-" : "=-";
  spec += "[" + help + "]";
  if (row.value == OptionValue::kNone) return SingleQuoted(spec);
  // The value is described as `:message:action`, with two colons in front if it may be missing. A
  // required file called FILE gives `(-o --output)-o+[help]:FILE:_files`; with neither choices nor
  // a path to complete, the action stays empty.
  spec += row.value == OptionValue::kOptional ? "::" : ":";
  spec += std::string(row.argument) + ":";
  if (!row.choices.empty()) {
    spec += "(" + ChoiceWords(row.choices) + ")";
  } else if (row.completion == ValueCompletion::kFile) {
    spec += "_files";
  } else if (row.completion == ValueCompletion::kDirectory) {
    spec += "_files -/";
  }
  return SingleQuoted(spec);
}

// The specs of the options of `command` (every option for 0), one per line.
std::string ZshSpecs(unsigned command) {
  std::string specs;
  std::set<std::string> seen;
  for (const OptionRow& row : OptionTable()) {
    if (command != 0 && (row.commands & command) == 0) continue;
    // Checked after the command filter, so that a row for another command does not use up the
    // name.
    if (!seen.insert(std::string(row.name)).second) continue;
    if (row.shortName) specs += "      " + ZshSpec(row, std::string{'-', row.shortName}) + "\n";
    specs += "      " + ZshSpec(row, LongForm(row)) + "\n";
  }
  return specs;
}

}  // namespace

std::string BashCompletion() {
  // For `--target=my` bash hands over the words `--target`, `=` and `my`, so `prev` moves back
  // from `=` to `--target`; with the cursor right after the `=`, `cur` is emptied instead. The
  // command names are spelled out in the loop over the words and again in the last word list,
  // while the option lists come from kCommandNames, so a new command has to be added in all three
  // places.
  std::string script =
      "# bash completion for zvdump, made from its option table at build time.\n"
      "_zvdump() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  # --name=value: bash splits the word at the '='.\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "  elif [[ $prev == = && $COMP_CWORD -gt 1 ]]; then\n"
      "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  fi\n"
      "  local command= word\n"
      "  for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
      "    case $word in\n"
      "      convert|plan|load|verify) command=$word; break ;;\n"
      "    esac\n"
      "  done\n"
      "  case $prev in\n" +
      BashValueArms() +
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    local options\n"
      "    case $command in\n";
  for (const CommandName& command : kCommandNames) {
    const auto applies = [&](const OptionRow& row) { return (row.commands & command.bit) != 0; };
    script += "      " + std::string(command.name) +
              ") options=" + SingleQuoted(Joined(OptionWords(applies), " ")) + " ;;\n";
  }
  script += "      *) options=" +
            SingleQuoted(Joined(OptionWords([](const OptionRow&) { return true; }), " ")) +
            " ;;\n"
            "    esac\n"
            "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
            "  elif [[ -z $command ]]; then\n"
            "    COMPREPLY=($(compgen -W 'convert plan load verify' -- \"$cur\"))\n"
            "  else\n"
            "    compopt -o filenames 2>/dev/null\n"
            "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
            "  fi\n"
            "}\n"
            "complete -F _zvdump zvdump\n";
  return script;
}

std::string ZshCompletion() {
  // `(r)` gives the first word that matches the pattern, or nothing, which then falls to the `*`
  // arm. The pattern spells out the command names and has to stay in step with kCommandNames.
  std::string script =
      "#compdef zvdump\n"
      "# zsh completion for zvdump, made from its option table at build time.\n"
      "local command=${words[(r)(convert|plan|load|verify)]}\n"
      "local -a specs\n"
      "case $command in\n";
  for (const CommandName& command : kCommandNames) {
    script += "  (" + std::string(command.name) + ")\n    specs=(\n" + ZshSpecs(command.bit) +
              "    ) ;;\n";
  }
  script += "  (*)\n    specs=(\n" + ZshSpecs(0) + "    ) ;;\nesac\n";
  std::string commands;
  for (const CommandName& command : kCommandNames) {
    // An entry reads `name\:"summary"`: the colon is escaped because bare ones separate the parts
    // of the enclosing spec, and the quotes hold a summary with blanks together.
    commands += (commands.empty() ? "" : " ") + std::string(command.name) + "\\:\"" +
                std::string(command.summary) + "\"";
  }
  script += "_arguments -s -S $specs \\\n  " + SingleQuoted("1:command:((" + commands + "))") +
            " \\\n  '*:SQLite database:_files'\n";
  return script;
}

}  // namespace zvdump
