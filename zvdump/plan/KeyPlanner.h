// Keys and rows MySQL accepts: text and blob key columns become VARCHAR or
// get a prefix length so no key exceeds the engine's limit (errors 1170 and
// 1071), foreign-key columns get matching types (error 150), and rows stay
// within MySQL's and InnoDB's row size limits (error 1118).
//
// The rules, for the engine's key limit B (InnoDB 3072 bytes) and a text
// column of n characters taking n times the set's bytes per character:
// - A column of a primary, unique or foreign key must be indexed whole: a
//   TEXT or BLOB column becomes VARCHAR or VARBINARY of its longest value.
// - A primary or unique key longer than B is cut back to the longest values
//   of its string columns. Still too long, a unique key keeps its columns as
//   LONGTEXT or LONGBLOB, which MariaDB enforces through a hash; a primary
//   key becomes such a unique key; on a server without such keys (MySQL)
//   either becomes a plain index; a key that a foreign key needs is an error.
// - A plain index gets prefix lengths: its string columns share what B
//   leaves after the other columns, shortest need first (a VARCHAR needs its
//   length, a TEXT or BLOB column all of B).
#pragma once

#include <vector>

#include "zvdump/plan/Plan.h"

namespace zvdump {

// The foreign keys that reference each table of `plan` (by its name, case
// ignored), at the tables' positions, each list in the order of the tables
// that hold the keys. Points into `plan`, which must keep its keys.
using ReferencingKeys = std::vector<std::vector<const ForeignKeyPlan*>>;
ReferencingKeys KeysByParent(const DatabasePlan& plan);

// Fits the primary, unique and foreign keys of `table`, whose referencing
// keys are `referencing` (from KeysByParent). Returns true when a column's
// type changed. Notes of changes go to `notes`; faults that no change can
// mend go to `errors` (the caller keeps those of the last pass).
bool FitUniqueKeys(TablePlan& table, const DatabasePlan& plan,
                   const std::vector<const ForeignKeyPlan*>& referencing,
                   std::vector<Notice>& notes, std::vector<Notice>& errors);

// Gives every referencing column the type of the column it references (or a
// type both can share). Returns true when a type changed.
bool UnifyForeignKeys(DatabasePlan& plan, std::vector<Notice>& notes);

// Adds a plain index on the referenced columns of every foreign key whose
// parent has no index that starts with them (InnoDB needs one).
void AddParentIndexes(DatabasePlan& plan, std::vector<Notice>& notes);

// On a target whose foreign keys must name a primary or unique key of the
// parent: a key over the same columns in another order is written in the
// parent key's order (the same pairs of columns), and a foreign key to
// columns no such key covers exactly is dropped with a warning (SQLite
// itself refuses to use it: "foreign key mismatch").
void FitForeignKeysToParentKeys(DatabasePlan& plan, std::vector<Notice>& notes);

// Turns the longest VARCHAR and VARBINARY columns outside unique and foreign
// keys into LONGTEXT and LONGBLOB until the row fits; an error when it cannot.
void FitRowSize(TablePlan& table, const DatabasePlan& plan, std::vector<Notice>& notes);

// Gives the string parts of plain indexes their prefix lengths.
void FitPlainIndexes(TablePlan& table, const DatabasePlan& plan, std::vector<Notice>& notes);

}  // namespace zvdump
