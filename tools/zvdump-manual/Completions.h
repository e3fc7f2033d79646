// The shell completions of zvdump, made from the option table: each command
// offers its own options, and an option's value completes as its row says
// (a file, a folder, one of its choices, or nothing).
#pragma once

#include <string>

namespace zvdump {

// A bash script that defines the completion (`complete -F _zvdump zvdump`)
// when sourced; installed in bash-completion's completions folder.
std::string BashCompletion();

// A zsh completion function file (`#compdef zvdump`), installed as _zvdump
// in a folder of $fpath.
std::string ZshCompletion();

}  // namespace zvdump
