// How the translated SQL is written for the server a script is for. Both
// servers take the functions, operators and casts in the forms the
// translation writes (MySQL reads CAST(... AS DOUBLE) from 8.0.17 on, and
// INTERSECT and EXCEPT from 8.0.31 on); what differs is the name of the
// collation its texts are compared in, which the plan's character sets give.
#pragma once

#include <string>

#include "zvdump/run/Target.h"

namespace zvdump::sql {

struct SqlDialect {
  Target target = Target::kMariaDb;
  // The utf8mb4 collation that compares texts as SQLite's BINARY does: byte
  // by byte, trailing blanks counted. Every text the translation makes is
  // in it.
  std::u16string textCollation;
};

}  // namespace zvdump::sql
