// zvdump(1): the manual page, in roff, made from the option table and the
// commands' prose (zvdump/app/OptionTable.h, zvdump/app/HelpText.h), so it
// says what --help says.
#pragma once

#include <string>
#include <string_view>

namespace zvdump {

// The page for `version` (the project's) dated `date` (YYYY-MM-DD; may be
// empty).
std::string ManPage(std::string_view version, std::string_view date);

}  // namespace zvdump
