// The command lines that would surprise: an output name that asks for what
// zvdump cannot write, and options that would do nothing in the run they
// stand in. Each is refused with one line saying why.
#pragma once

#include <string>
#include <vector>

#include "zvdump/run/Options.h"

namespace zvdump {

// Reads "TABLE:CONDITION" (the first colon ends the table's name) into
// `filter`; the error, empty when the text is one.
std::string ReadRowFilter(const std::string& text, RowFilter& filter);

// Why the output's name cannot be written as it asks (a compression zvdump
// does not write, as .bz2 or .xz; a compressed plan); empty when it can.
// Read before --compress chooses by the name.
std::string RefusedOutputName(const ConvertOptions& options);

// Why the options of `zvdump convert` or `zvdump plan` (read from
// `arguments`) hold one that does nothing in this run; empty when none does.
std::string RefusedForConvert(const ConvertOptions& options,
                              const std::vector<std::string>& arguments);

// The same for `zvdump load` and `zvdump verify` (`verify` true).
std::string RefusedForServer(const ConvertOptions& options,
                             const std::vector<std::string>& arguments, bool verify);

}  // namespace zvdump
