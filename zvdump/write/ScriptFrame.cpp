// The fixed statements of a script's frame.
#include "zvdump/write/ScriptFrame.h"

#include <cstdlib>
#include <ctime>

namespace zvdump {

std::string TargetGuardStatement(Target target) {
  const TargetInfo& info = InfoOf(target);
  const TargetInfo& other = InfoOf(OtherTarget(target));
  // The server and option names go between single quotes unescaped, so their texts must hold no
  // single quote.
  return "SET SQL_MODE=IF(" + std::string(info.onServer) +
         ", @@SQL_MODE, 'This script was written for " + std::string(info.server) + ": for " +
         std::string(other.server) + " convert again with --target " + std::string(other.name) +
         "');";
}

std::vector<std::string> HeaderStatements(ScriptEncoding encoding, Target target, Cluster cluster) {
  // MySQL's latin1 is the Windows-1252 code page.
  const std::string names = encoding == ScriptEncoding::kUtf8 ? "utf8mb4" : "latin1";
  std::vector<std::string> guards = {TargetGuardStatement(target)};
  if (const ClusterInfo& info = InfoOf(cluster); !info.sessionGuard.empty()) {
    guards.push_back("SET SQL_MODE=IF(" + std::string(info.sessionGuard) + ", @@SQL_MODE, '" +
                     std::string(info.sessionGuardMessage) + "');");
  }
  // Each old value goes into its user variable in the statement that replaces it, and
  // FooterStatements reads it back by that name, so a renamed variable must change in both. SET
  // NAMES saves nothing.
  std::vector<std::string> settings = {
      "SET NAMES " + names + ";",
      "SET @ZV_OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00';",
      "SET @ZV_OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;",
      "SET @ZV_OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0;",
      "SET @ZV_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='" + std::string(InfoOf(target).sqlMode) + "';",
  };
  // The guards come first, so a load they stop has not yet changed a session setting.
  guards.insert(guards.end(), settings.begin(), settings.end());
  return guards;
}

std::string BeginRowsStatement() {
  return "START TRANSACTION;";
}

std::string EndRowsStatement() {
  return "COMMIT;";
}

std::vector<std::string> FooterStatements() {
  // User variables last as long as the session, so these must run on the connection that ran the
  // header; elsewhere they are NULL, which SQL_MODE refuses.
  return {
      "SET SQL_MODE=@ZV_OLD_SQL_MODE;",
      "SET UNIQUE_CHECKS=@ZV_OLD_UNIQUE_CHECKS;",
      "SET FOREIGN_KEY_CHECKS=@ZV_OLD_FOREIGN_KEY_CHECKS;",
      "SET TIME_ZONE=@ZV_OLD_TIME_ZONE;",
  };
}

std::string ScriptTime() {
  std::time_t now = std::time(nullptr);
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed && *fixed) {
    char* end = nullptr;
    const long long seconds = std::strtoll(fixed, &end, 10);
    // Anything but a plain count of seconds is not taken.
    if (*end == '\0' && seconds >= 0) now = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  char text[32] = "";
  // A year too large for std::tm makes gmtime_r return null, and the text stays empty.
  if (gmtime_r(&now, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

std::string CompletedComment() {
  return "-- Conversion completed on " + ScriptTime();
}

}  // namespace zvdump
