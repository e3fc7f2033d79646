// The statements of the host's own that frame a script (written through the
// command): session settings that let a stock client load every value
// exactly, one transaction around each table's rows, the settings restored,
// and the mark of a conversion that completed.
#pragma once

#include <string>
#include <vector>

#include "zvdump/run/Options.h"

namespace zvdump {

// SET NAMES for the script's code page, UTC, foreign-key and unique checks
// off, and an SQL_MODE that is strict, keeps backslash escapes (no
// NO_BACKSLASH_ESCAPES, no ANSI_QUOTES) and stores 0 in AUTO_INCREMENT
// columns as 0. Each saves the session's value first.
std::vector<std::string> HeaderStatements(ScriptEncoding encoding);

// Around each table's rows.
std::string BeginRowsStatement();
std::string EndRowsStatement();

// The session's settings back, in the reverse order.
std::vector<std::string> FooterStatements();

// The last line of a script whose conversion succeeded, and only of such a one.
std::string CompletedComment();

}  // namespace zvdump
