// The two targets' facts.
#include "zvdump/run/Target.h"

#include <strings.h>

namespace zvdump {
namespace {

// MySQL warns of a strict mode without NO_ZERO_DATE, NO_ZERO_IN_DATE and
// ERROR_FOR_DIVISION_BY_ZERO (and of those without a strict mode), so its
// mode has all four. Neither refuses a planned value: a date with a zero
// month or day stays text.
// MySQL's InnoDB (tried on 9.7) counts a column of variable length, TEXT and
// BLOB too, at no more than 40 bytes and a length byte, and refuses a table
// whose row would count more than 8106 bytes with its five of header.
// MariaDB keeps the text of a default or CHECK expression in 64 KiB at most
// (ERROR 4026); MySQL the text of a default (ERROR 3507), a CHECK's whole.
constexpr TargetInfo kTargets[] = {
    {Target::kMariaDb, "mariadb", "MariaDB 10.6 or later", "VERSION() LIKE '%MariaDB%'",
     "STRICT_ALL_TABLES,NO_AUTO_VALUE_ON_ZERO,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION",
     true, true, false, 0, 8126 - 24, 65535, 65535},
    {Target::kMySql, "mysql", "MySQL 8.0.16 or later", "VERSION() NOT LIKE '%MariaDB%'",
     "STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
     "NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION",
     false, false, true, 40, 8101, 65535, 0},
};

}  // namespace

const TargetInfo& InfoOf(Target target) {
  return kTargets[static_cast<int>(target)];
}

bool TargetNamed(std::string_view name, Target& target) {
  for (const auto& row : kTargets) {
    if (row.name.size() == name.size() &&
        strncasecmp(row.name.data(), name.data(), name.size()) == 0) {
      target = row.target;
      return true;
    }
  }
  return false;
}

std::string KnownTargets() {
  std::string names;
  for (const auto& row : kTargets) names += (names.empty() ? "" : ", ") + std::string(row.name);
  return names;
}

}  // namespace zvdump
