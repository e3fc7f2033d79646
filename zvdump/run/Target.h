// The server a conversion writes for, and everything that differs between the
// two: one table of facts chosen by the target, so that no stage asks which
// server it writes for and decides by itself.
#pragma once

#include <string>
#include <string_view>

namespace zvdump {

// --target: MariaDB 10.6 and later (the default), or MySQL 8.0.16 and later.
enum class Target { kMariaDb, kMySql };

struct TargetInfo {
  Target target;
  std::string_view name;    // as --target and a plan file name it: "mariadb", "mysql"
  std::string_view server;  // for messages: "MariaDB 10.6 or later"
  // A condition true on this server alone (every MariaDB version string
  // names MariaDB, and no MySQL one does).
  std::string_view onServer;
  // The session's SQL mode while the script loads: strict, backslash escapes
  // kept, 0 stored as 0 in AUTO_INCREMENT columns, and nothing the server
  // warns about.
  std::string_view sqlMode;
  // Whether the server keeps an integer's display width without a warning
  // (the boolean's TINYINT(1)).
  bool integerDisplayWidth;
  // Whether a TEXT or BLOB column takes a literal default (DEFAULT 'x');
  // otherwise only an expression does (DEFAULT ('x')).
  bool literalTextDefaults;
  // Whether a foreign key must name the columns of a primary or unique key of
  // its parent, in that key's order (MySQL's restrict_fk_on_non_standard_key,
  // on from 8.4); otherwise any indexed columns do.
  bool foreignKeysToUniqueKeys;
  // What InnoDB counts in a row's page for a column of variable length at
  // worst when the table is made: all of it up to 255 bytes and a pointer
  // beyond (0), or at most this many bytes, however long (MySQL: 40).
  int innodbInlinePrefixBytes;
  // The most the counted bytes of a row may reach (and its NULL flags).
  int maxInnodbInlineBytes;
  // The longest text of a DEFAULT expression (or a TEXT or BLOB column's
  // default) and of a CHECK expression the server keeps; 0: no limit.
  int maxDefaultExpressionBytes;
  int maxCheckExpressionBytes;
};

// The facts of `target`.
const TargetInfo& InfoOf(Target target);

// The one that is not `target`.
inline Target OtherTarget(Target target) {
  return target == Target::kMariaDb ? Target::kMySql : Target::kMariaDb;
}

// The target `name` names (case-insensitive); false when none.
bool TargetNamed(std::string_view name, Target& target);

// "mariadb, mysql", for a message.
std::string KnownTargets();

}  // namespace zvdump
