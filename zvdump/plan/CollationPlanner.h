// SQLite's NOCASE, RTRIM and binary comparisons as MySQL collations, and the
// primary and unique keys whose stored values would meet in MySQL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/plan/SchemaPlanner.h"

namespace zvdump {

// Gives each text column of `table` the collation of its set (its own or
// `options.charset` on `options.target`) that compares as SQLite's does:
// - NOCASE stays binary in a key where the column holds characters beyond
//   ASCII (MySQL folds their case, SQLite does not, so the key would refuse
//   rows SQLite takes), and in any column whose texts hold a control
//   character the set's case-insensitive collation weighs as nothing (there
//   'a' would equal 'a' and U+0001 in every comparison);
// - then every primary and unique key whose values could meet in MySQL
//   (folded text, values of several storage classes in one string column)
//   is checked against the rows, with what each part's collation really
//   folds (TextFold). Where they meet, parts that ignore trailing blanks only
//   because their set pads move to utf8mb4 with the same collation, then
//   folded parts become binary, and a key whose rows still meet becomes a
//   plain index;
// - a table whose texts compare ignoring trailing blanks where SQLite's do
//   not (a set that pads) gets one note saying so.
// The stored rows are asked through `options.keyCollides` (null: the key is
// taken to collide) and `options.textsHoldIgnorables` (null: taken to hold
// one). Notices go to `notices`.
// With `options.collation`, every text column takes that collation, and
// where a case-insensitive one would tell stored texts or keys apart
// otherwise than SQLite's binary comparison does, the column is an error.
void PlanCollationsAndKeys(TablePlan& table, const PlanOptions& options,
                           std::vector<Notice>& notices);

// The collation --collation `name` chooses for tables of `charset`:
// "binary" or "nocase", or the set's binary or case-insensitive collation by
// its name (any case); false for any other.
bool ReadCollationChoice(std::string_view name, const CharsetInfo& charset,
                         TextCollation& collation);
// "binary (utf8mb4_nopad_bin) or nocase (utf8mb4_general_nopad_ci)", for a
// message.
std::string CollationChoices(const CharsetInfo& charset);

}  // namespace zvdump
