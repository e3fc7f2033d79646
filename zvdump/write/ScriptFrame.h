// The statements of the host's own that frame a script (written through the
// command): session settings that let a stock client load every value
// exactly, one transaction around each table's rows, the settings restored,
// and the mark of a conversion that completed.
#pragma once

#include <string>
#include <vector>

#include "zvdump/run/Options.h"

namespace zvdump {

// First a guard that stops a load into the other server with a message
// naming `target` and the option to use; then SET NAMES for the script's
// code page, UTC, foreign-key and unique checks off, and the target's
// SQL_MODE, which is strict, keeps backslash escapes (no NO_BACKSLASH_ESCAPES,
// no ANSI_QUOTES) and stores 0 in AUTO_INCREMENT columns as 0. Each saves the
// session's value first. For a `cluster` that replicates only what a session
// writes in a certain way, a second guard stops a load that writes otherwise
// (ClusterInfo::sessionGuard).
std::vector<std::string> HeaderStatements(ScriptEncoding encoding, Target target,
                                          Cluster cluster = Cluster::kNone);

// The guard alone: on the server of `target` it sets the SQL mode to itself;
// on the other it sets a mode no server has, whose text the load's error
// shows.
std::string TargetGuardStatement(Target target);

// Around each table's rows.
std::string BeginRowsStatement();
std::string EndRowsStatement();

// The session's settings back, in the reverse order.
std::vector<std::string> FooterStatements();

// The time a script's header and last line give, "2027-01-04 12:20:01 UTC":
// now, or the time SOURCE_DATE_EPOCH holds (seconds since 1970, as
// reproducible builds set it), so that a conversion can be written alike on
// every run.
std::string ScriptTime();

// The last line of a script whose conversion succeeded, and only of such a
// one: "-- Conversion completed on " and the ScriptTime() it completed at.
std::string CompletedComment();

}  // namespace zvdump
