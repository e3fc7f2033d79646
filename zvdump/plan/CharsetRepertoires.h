// Which characters a single-byte character set of MariaDB holds, so that a
// column keeps the asked-for set when every stored character is in it.
#pragma once

#include <string_view>

namespace zvdump {

// Whether `set` (a server name: "latin1", "swe7") is a single-byte set whose
// characters are known.
bool HasRepertoire(std::string_view set);

// Whether the single-byte set `set` holds the character `point`; false for a
// set without a known repertoire.
bool RepertoireHolds(std::string_view set, char32_t point);

}  // namespace zvdump
