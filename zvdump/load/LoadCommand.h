// `zvdump load` as the program runs it: the password read, the server
// reached and its target chosen, the conversion prepared and loaded
// (LiveLoad.h), and the signals that stop it taken on the calling thread
// while the load runs on another.
#pragma once

#include "zvdump/load/LoadOptions.h"
#include "zvdump/run/Options.h"
#include "zvdump/run/Progress.h"
#include "zvdump/write/Converter.h"

namespace zvdump {

// Loads `options.source` into `options.database` on the server `load`
// names. The result is as Convert's (the summary's totals, notices and
// tables), with a note naming the server; a failure, which leaves nothing
// of the run on the server, is one line in its error. `signal` is set to
// the SIGINT, SIGTERM or SIGHUP that stopped the load (0 otherwise). A
// signal before anything was made on the server ends the process at once
// (128 plus its number); a second one during the undo, too.
ConversionResult LoadDatabase(const ConvertOptions& options, LoadOptions load, Progress& progress,
                              int& signal);

// Reads what the connection needs before it is made: checks that
// --defaults-file can be read, and reads the password from --password-file
// or the terminal into `load`. A signal while asking ends the process (128
// plus its number); the caller holds the signals back (InterruptsHeld).
// Returns the failure's one line, empty when all is read.
std::string ReadConnectionSecrets(LoadOptions& load);

// The password from the first line of `path` (without its line end).
// Throws ConversionError naming the file.
std::string ReadPasswordFile(const std::string& path);

}  // namespace zvdump
