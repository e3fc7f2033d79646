// The verify command: the connection, the planning, and the comparison.
#include "zvdump/verify/VerifyCommand.h"

#include <memory>

#include "zvdump/load/LiveLoad.h"
#include "zvdump/load/LoadCommand.h"
#include "zvdump/load/ServerScript.h"
#include "zvdump/output/Interrupts.h"
#include "zvdump/source/SqliteSource.h"
#include "zvdump/verify/Verifier.h"
#include "zvdump/write/Converter.h"

namespace zvdump {

// Takes its own copies of the options: the password is filled into `load`, and the target chosen
// from the server goes into `options` before the planning reads it.
VerifyOutcome VerifyAgainstServer(const ConvertOptions& given, LoadOptions load,
                                  Progress& progress) {
  VerifyOutcome outcome;
  {
    // The terminal's password prompt takes its signals itself.
    InterruptsHeld held;
    outcome.error = ReadConnectionSecrets(load);
  }
  if (!outcome.error.empty()) return outcome;
  ConvertOptions options = given;
  try {
    ServerSession session(load, "");
    // Must come before ConvertThrough, which refuses a saved plan whose target is not the one set
    // here.
    options.target = ServerTarget(session, options, load, "verify against");
    // The cast to BINARY compares names byte by byte, so "Shop" on the server does not answer for
    // "shop".
    if (session
            .Column(
                "SELECT 1 FROM information_schema.SCHEMATA WHERE CAST(SCHEMA_NAME AS BINARY) = " +
                BytesLiteral(options.database))
            .empty()) {
      outcome.error = "the database '" + options.database + "' is not on the server";
      return outcome;
    }
    if (!options.quiet) {
      progress.Note("verifying the database '" + options.database + "' on " + session.Version() +
                    " (" + (load.targetGiven ? "--target " : "target ") +
                    std::string(InfoOf(options.target).name) + ")");
    }
    VerifyResult result;
    // The callback runs inside this call, while the source and the plan are still alive; only
    // `result` outlives them.
    const ConversionResult planned = ConvertThrough(
        options, progress, [&](const DirectoryInput& input, RunTotals&, std::vector<Notice>&) {
          const unsigned workers = load.threads != 0 ? load.threads : DefaultLoadThreads();
          result = VerifyDatabase(input, session, options.database, workers,
                                  [&load] { return std::make_unique<ServerSession>(load, ""); });
        });
    // ConvertThrough turns exceptions, those of the comparison included, into `error`. Without
    // this return, a callback that never ran would leave an empty `result` to be reported as a
    // comparison made.
    if (!planned.ok) {
      outcome.error = planned.error;
      outcome.errors = planned.errors;
      return outcome;
    }
    outcome.compared = true;
    outcome.differs = result.Differs();
    outcome.text = VerifyText(result, options.database);
    outcome.json = VerifyJson(result, options.database);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base, to give the same wording as a conversion does.
    outcome.error = "out of memory";
  } catch (const std::exception& error) {
    outcome.error = error.what();
  }
  return outcome;
}

}  // namespace zvdump
