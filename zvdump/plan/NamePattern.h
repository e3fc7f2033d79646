// The shell patterns of --tables and --exclude (`audit_*`, `log_20??`,
// `t[0-9]`), matched as SQLite compares names: ASCII case ignored.
#pragma once

#include <string_view>

namespace zvdump {

// Whether `text` holds a pattern character (`*`, `?` or `[`); a name without
// one names a table exactly.
bool IsNamePattern(std::string_view text);

// Whether `name` matches `pattern`, as fnmatch without flags matches: `*` any
// characters, `?` one character, `[...]` one of a set (`a-z` ranges, `!` or
// `^` first for the others, `]` first for itself), `\` takes the next one as
// it is; a `[` without its `]` is itself. Characters are UTF-8 code points;
// ASCII letters match in either case.
bool MatchesNamePattern(std::string_view pattern, std::string_view name);

}  // namespace zvdump
