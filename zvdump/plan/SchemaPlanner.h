// The whole plan of a conversion: every SQLite table, with what its scan
// found, becomes a TablePlan of MySQL columns, keys and foreign keys that
// MySQL accepts and that holds every stored value unchanged.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/scan/ColumnStats.h"
#include "zvdump/scan/SourceProbes.h"
#include "zvdump/source/SqliteSchema.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {

struct PlanOptions {
  std::string charset = "utf8mb4";  // the tables' character set
  std::string engine = "InnoDB";
  Target target = Target::kMariaDb;  // the server the script is for
  bool lowerCase = false;            // names are written in lower case
  ScriptPage page;                   // the script's code page
  // Table and column names MySQL or the driver refuses are errors, instead
  // of being renamed.
  bool strictNames = false;
  std::string refusedChars = "|'\"\\:/*<>";  // what the driver refuses in names
  // Probes of the stored rows (SourceProbes.h). Null: a key that needs the
  // probe is taken to collide, and texts not to fit a set.
  std::function<bool(const SqliteTable&, const std::vector<KeyPart>&)> keyCollides;
  std::function<bool(const SqliteTable&, int column, const std::string& set)> textsFit;
  // Whether a text of the column holds a control character MySQL's Unicode
  // collations weigh as nothing; asked only there. Null: taken to hold one.
  std::function<bool(const SqliteTable&, int column)> textsHoldIgnorables;
  // --text-type: what the columns that would be LONGTEXT become instead
  // (empty: LONGTEXT); one whose texts do not fit is an error.
  std::string textType;
  // --detect-dates: text columns whose every value is one date or time shape
  // become DATE, DATETIME(n) or TIME(n) (off: a note says they could).
  bool detectDates = false;
  // --collation: every text column compares binary or case-insensitively
  // (kNoCase; a column or key whose stored texts that would change is an
  // error), instead of as its SQLite collation does (none).
  std::optional<TextCollation> collation;
  // Columns the engine cannot keep are errors here; false when a plan file's
  // edits follow, whose check (PlanValidation.h) sees the edited types.
  bool refuseEngineColumns = true;
};

// Plans `tables` (the tables to convert, each with the stats of its scan at
// the same position). Foreign keys to tables outside `tables` are dropped
// with a warning. Table and column names MySQL or the driver refuses, or
// that meet once case is ignored, are renamed (errors with strictNames);
// keys that would refuse their own rows become plain indexes; keys or rows
// no change can mend are errors in the notices; the plan is complete
// otherwise.
DatabasePlan PlanDatabase(const std::vector<const SqliteTable*>& tables,
                          const std::vector<TableStats>& stats, const PlanOptions& options);

// Errors for the columns of `table` that `engine` cannot keep (MEMORY keeps
// no TEXT or BLOB column), each naming the column and what would do; and a
// warning when its rows (in `charset`, the table's) may outgrow the memory
// the engine has by default.
void RefuseColumnsTheEngineLacks(const TablePlan& table, const EngineInfo& engine,
                                 const CharsetInfo& charset, std::vector<Notice>& notices);

// The ForeignActions value of a SQLite action ("NO ACTION", "RESTRICT",
// "CASCADE", "SET NULL", "SET DEFAULT"); 0 for anything else.
int ForeignAction(const std::string& sqliteAction);

// Finishes `column` of `table` for its type: the text after the type, the
// extra attributes and the default's place. A default MySQL cannot take is
// warned of; one it takes in another form is noted when `noteChangedDefault`
// (a plan file's edit has had that note already).
void FinishColumn(const std::string& table, ColumnPlan& column, const CharsetInfo& charset,
                  std::vector<Notice>& notices, bool noteChangedDefault = true);

}  // namespace zvdump
