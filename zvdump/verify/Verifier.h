// --- The verify stage ------------------------------------------------------
// A server's database compared with the SQLite source it was converted from,
// whatever route loaded it (a script, a dump directory, a live load). It
// takes a prepared conversion (the plan made afresh or read from --plan, as
// ConvertThrough hands it over), so that every table, column and view is
// looked for by the name the conversion gives it, and every cell is expected
// in the form the row writer gives it (CellReader.h). It gives, for each
// table and view, the rows on both sides, the cells compared, and the
// differences with their keys, several tables at a time. A table with a rowid column as its primary
// key is read on both sides in key order, one row at a time; any other table, and every view, is
// compared as a multiset of rows held in memory, and a view with ORDER BY is held to its order
// too (ViewOrder.h). What the conversion itself changes (a NaN or an
// infinity written as NULL, negative zero in a DOUBLE column, a renamed table or column) is counted
// apart as an expected change, not a difference. It never writes to the server.
// ---------------------------------------------------------------------------
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zvdump/load/ServerSession.h"

namespace zvdump {

struct DirectoryInput;

// One cell, or one row, that is not as the source says.
struct CellDifference {
  std::string key;     // "id=5", or the row's values where there is no key
  std::string column;  // empty for a whole row
  std::string source;  // the values as text: NULL, 42, 'text', X'00ff'
  std::string server;
};

struct ObjectVerdict {
  std::string name;        // on the server
  std::string sourceName;  // in the SQLite file
  bool view = false;
  // Read in key order, or a view held to the order of its ORDER BY (else
  // compared as a multiset).
  bool ordered = false;
  std::string key;            // the key column of an ordered read; a view's order columns
  int64_t misorderedRow = 0;  // of a view: the first row (from 1) out of its order
  int64_t sourceRows = 0;
  int64_t serverRows = 0;
  int64_t cells = 0;           // compared, in rows found on both sides
  int64_t differingCells = 0;  // among them
  int64_t missingRows = 0;     // in the source only
  int64_t extraRows = 0;       // on the server only
  int64_t expectedChanges = 0;
  // What keeps the rows from being compared at all: a table missing, its
  // columns not those of the plan.
  std::vector<std::string> problems;
  std::vector<CellDifference> differences;  // the first few
  std::vector<CellDifference> expected;     // the first few expected changes
  std::vector<std::string> renames;         // names the conversion changed

  bool Differs() const {
    return !problems.empty() || differingCells != 0 || missingRows != 0 || extraRows != 0 ||
           sourceRows != serverRows || misorderedRow != 0;
  }
};

struct VerifyResult {
  std::vector<ObjectVerdict> objects;  // the plan's tables, then its views
  // Tables and views on the server that the conversion does not make.
  std::vector<std::string> strangers;

  bool Differs() const;
};

// How many differences and expected changes a verdict lists.
inline constexpr size_t kListedDifferences = 10;

// Another session to the same server, for a thread of its own.
using SessionOpener = std::function<std::unique_ptr<ServerSession>()>;

// Compares `input` (a prepared conversion) with database `database` on
// `session`. With `workers` above 1 the tables are compared that many at a
// time, each thread on a session `open` makes and a sibling of the source
// (on `session` and the source alone where siblings would not read the
// source's state); the views follow on `session`. Throws ServerError or
// SqliteError when a read fails.
VerifyResult VerifyDatabase(const DirectoryInput& input, ServerSession& session,
                            const std::string& database, unsigned workers = 1,
                            const SessionOpener& open = {});

// The report as text: a block per table and view, then the verdict.
std::string VerifyText(const VerifyResult& result, const std::string& database);
// The same as JSON.
std::string VerifyJson(const VerifyResult& result, const std::string& database);

}  // namespace zvdump
