// --- The write stage -----------------------------------------------------
// A whole conversion, driven the way the host drives the driver library.
// Convert runs the stages before this one (the SQLite source read and
// scanned, the plan made and a saved plan's decisions applied, the plan made
// into the library's descriptions and checked) and then writes. What the
// write stage takes is the plan and its descriptions, the source's rows
// (read under one read transaction, in rowid ranges on several threads for
// a large table) and an output target: a script file (OutputTarget.h) or a
// dump directory (DumpDirectory.h). What it gives is the script or the dump
// directory, written through the driver library: its connection writes
// CREATE DATABASE, the table set DROP and CREATE TABLE, a row writer per
// table the INSERTs (TableRows.h), the view writer the views (ViewWriter.h),
// and the command the host's own statements: the session frame
// (ScriptFrame.h), the ALTER TABLE statements and the triggers
// (TableStatements.h). It never decides a type, a table's or a column's
// name, or a value's form: the plan and its descriptions do, and an object
// the plan leaves out is not written. It never writes outside its output
// target, and a target looks complete only once everything is written.
// -------------------------------------------------------------------------
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/run/Options.h"
#include "zvdump/run/Progress.h"
#include "zvdump/run/RunTotals.h"

namespace zvdump {

struct ConversionResult {
  bool ok = false;
  // Why the conversion failed: one line naming the file, table or row.
  std::string error;
  // What stopped the conversion before anything was written (names MySQL or
  // the driver refuses, tables the source lacks, keys no change can mend).
  std::vector<Notice> errors;
  // Notes and warnings for the summary: every widened type, dropped default,
  // changed value and object not converted.
  std::vector<Notice> notices;
  RunTotals totals;
  std::vector<TableSummary> tables;  // those written, in order
};

// Converts as `options` say, into the output OutputTarget.h describes: a new
// script is written to a partial file in the output's folder and renamed to
// OUT only when everything succeeded (the partial file is removed otherwise);
// with `append` the script is continued in place and cut back to its old end
// when the part fails.
// The driver library must be initialised: its texts make the script's header
// and banners. Failures are reported in the result, never thrown.
ConversionResult Convert(const ConvertOptions& options, Progress& progress);

// The lines zvdump adds to the library's header of a script, each a comment
// ending in `lineFeed`: the program's version, the sources, the target and
// the ScriptTime() the script was begun at. Names stand comment-safe.
std::u16string ScriptHeaderFields(const ConvertOptions& options, std::u16string_view lineFeed);

// For a program that ends right after its conversions: from here on, what
// a conversion built (the plan and the descriptions, hundreds of objects a
// table) is left to the end of the process instead of being taken apart
// piece by piece; the source is still closed and the output finished.
void LeaveConversionsToExit();

struct DirectoryInput;
// Writes a prepared conversion somewhere of the caller's choosing (a live load
// into a server): adds to the totals and notices, throws ConversionError (or
// the driver's exception) when it fails.
using PreparedWriter =
    std::function<void(const DirectoryInput& prepared, RunTotals& totals, std::vector<Notice>&)>;
// Prepares the conversion as Convert does (source, plan, saved plan,
// descriptions, views) and hands it to `write` instead of writing a script
// or a directory. The result is as Convert's, with the tables of the plan.
ConversionResult ConvertThrough(const ConvertOptions& options, Progress& progress,
                                const PreparedWriter& write);

class OutputTarget;
// The same as one part of a script that `target` receives: the part is
// written at its end and the target is neither committed nor undone (its
// owner does that once every part is written). `options.append` continues
// the script begun by an earlier part.
ConversionResult ConvertPart(const ConvertOptions& options, OutputTarget& target,
                             Progress& progress);

}  // namespace zvdump
