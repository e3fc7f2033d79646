// The parts of a script of several sources, and the check of their names.
#include "zvdump/app/MultiConvert.h"

#include <filesystem>
#include <map>
#include <memory>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "platform/ZVString.h"
#include "zvdump/output/OutputTarget.h"
#include "zvdump/plan/Renamer.h"
#include "zvdump/plan/TableSelection.h"
#include "zvdump/source/SqliteSource.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/write/DirectoryWriter.h"

namespace zvdump {
namespace {

namespace fs = std::filesystem;

// Compares what the two paths lead to, not their spelling, so a symbolic or hard link to a file
// counts as that file. The overload with an error code returns false instead of throwing, which is
// what a path that does not exist yet needs, such as a new output or an absent journal.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

// Starts from an empty result, so totals, notices and errors gathered before the failure are not
// carried along.
ConversionResult Failed(std::string error) {
  ConversionResult result;
  result.error = std::move(error);
  return result;
}

// The names of `wanted` that `schema` has.
std::vector<std::string> NamesIn(const SqliteSchema& schema, const std::vector<std::string>& wanted,
                                 std::vector<bool>& found) {
  // `found` runs parallel to `wanted` and is shared by the calls for all sources. It is only ever
  // set here, so an entry still false after the last source names something that no source has.
  std::vector<std::string> names;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (!SchemaHasName(schema, wanted[i])) continue;
    names.push_back(wanted[i]);
    found[i] = true;
  }
  return names;
}

// What one source takes from the shared options: the lists are cut down to the names it has, so
// that a name of another source does not count against it.
struct Part {
  std::string source;
  std::vector<RowFilter> where;      // --where of the tables it has
  std::vector<std::string> tables;   // --tables that this source has
  std::vector<std::string> exclude;  // --exclude that it has
  bool skipped = false;              // --tables names none of its tables
};

// The parts, or errors in `result` when names collide or are unknown.
std::vector<Part> PlanParts(const ConvertOptions& options, ConversionResult& result) {
  // Names are compared as the rules would write them, not as SQLite spells them, because two
  // different source names can end up as the same MySQL name.
  NameRules rules;
  rules.refusedChars = zv::Utf16ToUtf8(CZVMySQLDumpDatabaseConnection().GetSpecialSymbols());
  rules.lowerCase = options.lowerCase;
  rules.fileName = true;
  std::vector<bool> included(options.tables.size(), false);
  std::vector<bool> excluded(options.exclude.size(), false);
  std::vector<bool> filtered(options.where.size(), false);
  // The first source to bring a name owns it; later ones are measured against that entry.
  std::map<std::string, std::pair<std::string, std::string>> owners;  // name -> source, name
  std::vector<Part> parts;
  for (const std::string& path : options.sources) {
    // The source stays open for one turn of the loop. The schema and the table pointers of the
    // selection refer into it, so only copied names outlive the turn.
    SqliteSource source(path);
    const SqliteSchema& schema = source.Schema();
    Part part;
    part.source = path;
    part.tables = NamesIn(schema, options.tables, included);
    part.exclude = NamesIn(schema, options.exclude, excluded);
    for (size_t i = 0; i < options.where.size(); ++i) {
      // A filter goes only to the sources that have its table, and counts as used once one of them
      // does.
      if (!schema.FindTable(options.where[i].table)) continue;
      part.where.push_back(options.where[i]);
      filtered[i] = true;
    }
    // An empty table list means every table, so a source that has none of the wanted names must be
    // marked; otherwise it would be converted whole.
    part.skipped = !options.tables.empty() && part.tables.empty();
    if (!part.skipped) {
      const TableSelection selection = SelectTables(schema, part.tables, part.exclude);
      std::vector<std::string> names;
      for (const SqliteTable* table : selection.tables) names.push_back(table->name);
      // View names take part only when views are written; with --no-views or --no-create they
      // cannot collide.
      if (!options.noViews && !options.noCreate) {
        for (const SqliteView* view : selection.views) names.push_back(view->name);
      }
      for (const std::string& name : names) {
        const std::string key = LowerUtf8(MendName(name, "table", rules));
        // With table "Users" in a.db and "users" in b.db, and neither changed by MendName, both
        // give the key "users". The second emplace adds nothing and returns the entry of a.db,
        // which the error then names.
        const auto [owner, added] = owners.emplace(key, std::make_pair(path, name));
        // Two names of one source that meet are passed over here; only a clash between different
        // sources is an error.
        if (added || owner->second.first == path) continue;
        result.errors.push_back(Notice{Notice::Level::kError, name, "",
                                       "is in '" + owner->second.first + "' (as '" +
                                           owner->second.second + "') and in '" + path +
                                           "'; one database holds one table or view of a name"});
      }
    }
    // Skipped parts are kept as well; the loop in ConvertAll steps over them.
    parts.push_back(std::move(part));
  }
  // Every unknown name is reported, not just the first, so one run shows all that must be
  // corrected.
  for (size_t i = 0; i < options.tables.size(); ++i) {
    if (included[i]) continue;
    result.errors.push_back(Notice{Notice::Level::kError, options.tables[i], "",
                                   "is in none of the sources (--tables)"});
  }
  for (size_t i = 0; i < options.where.size(); ++i) {
    if (filtered[i]) continue;
    result.errors.push_back(Notice{Notice::Level::kError, options.where[i].table, "",
                                   "is in none of the sources (--where)"});
  }
  for (size_t i = 0; i < options.exclude.size(); ++i) {
    if (excluded[i]) continue;
    result.errors.push_back(Notice{Notice::Level::kError, options.exclude[i], "",
                                   "is in none of the sources (--exclude)"});
  }
  return parts;
}

// The parts run one after the other, so their seconds add up too. A counter added to RunTotals
// needs a line here, or runs of several sources leave it out.
void AddTotals(RunTotals& sum, const RunTotals& part) {
  sum.tables += part.tables;
  sum.views += part.views;
  sum.rows += part.rows;
  sum.bytes += part.bytes;
  sum.seconds += part.seconds;
  sum.nulledValues += part.nulledValues;
}

// A conversion scanned and planned, and counted instead of written.
ConversionResult DryRun(const ConvertOptions& options, Progress& progress) {
  // Takes the same road as a real conversion up to the prepared plan; the function given here
  // stands where a writer would be and only counts.
  return ConvertThrough(
      options, progress,
      [](const DirectoryInput& prepared, RunTotals& totals, std::vector<Notice>&) {
        totals.tables += static_cast<int>(prepared.plan.tables.size());
        totals.views += static_cast<int>(prepared.views.size());
        // Without data no rows would be written, so the row total is left alone.
        if (prepared.options.noData) return;
        for (const TablePlan& table : prepared.plan.tables) totals.rows += table.rows;
      });
}

}  // namespace

ConversionResult ConvertAll(const ConvertOptions& options, Progress& progress) {
  // A single source has nothing to be checked against, so it goes straight to the plain conversion
  // and none of the checks below run.
  if (options.sources.size() <= 1) {
    return options.dryRun ? DryRun(options, progress) : Convert(options, progress);
  }
  ConversionResult result;
  std::vector<Part> parts;
  try {
    // The target checks the first source; the others here, with their
    // journal files.
    for (const std::string& source : options.sources) {
      // The empty suffix tests the database itself. For the others `suffix + 1` drops the dash, so
      // "-wal" reads "or its wal file" in the message.
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (SameFile(source + suffix, options.output)) {
          return Failed("'" + options.output + "' is the source database '" + source + "'" +
                        (*suffix ? std::string(" or its ") + (suffix + 1) + " file" : ""));
        }
      }
    }
    // One file named twice would write each of its tables twice.
    for (size_t i = 0; i < options.sources.size(); ++i) {
      // Each pair is compared once: for three sources (1,0), (2,0) and (2,1).
      for (size_t j = 0; j < i; ++j) {
        if (!SameFile(options.sources[j], options.sources[i])) continue;
        return Failed("'" + options.sources[i] + "' is the source '" + options.sources[j] +
                      "' again; name each source once");
      }
    }
    parts = PlanParts(options, result);
  } catch (const std::exception& error) {
    return Failed(error.what());
  }
  // Name errors end the run before the target is made, so the output has not been touched.
  if (!result.errors.empty()) {
    result.error = "no script written: " + std::to_string(result.errors.size()) +
                   (result.errors.size() == 1 ? " error" : " errors") + " above";
    return result;
  }
  // One target for every part: it replaces the output (or continues it with
  // append) only once all parts are written, and undoes them otherwise.
  std::unique_ptr<OutputTarget> target;
  try {
    // A dry run leaves `target` null, and that null is what chooses DryRun for each part below.
    if (!options.dryRun) {
      target = std::make_unique<OutputTarget>(options.output, options.sources[0], options.append);
    }
  } catch (const std::exception& error) {
    return Failed(error.what());
  }
  bool first = true;
  for (const Part& part : parts) {
    // At least one part is left to run: every --tables name was found in some source, and that
    // source is not skipped. A skipped part does not clear `first`.
    if (part.skipped) continue;
    ConvertOptions partOptions = options;
    partOptions.source = part.source;
    partOptions.tables = part.tables;
    partOptions.exclude = part.exclude;
    partOptions.where = part.where;
    // Parts after the first continue the script. Only the first may drop the database, since a
    // later DROP would take away the tables of the parts before it.
    partOptions.append = options.append || !first;
    partOptions.dropDatabase = options.dropDatabase && first;
    ConversionResult done =
        target ? ConvertPart(partOptions, *target, progress) : DryRun(partOptions, progress);
    // Merged before the check of `ok`, so the notices and errors of a failed part still reach the
    // caller.
    AddTotals(result.totals, done.totals);
    for (Notice& notice : done.errors) result.errors.push_back(std::move(notice));
    for (Notice& notice : done.notices) result.notices.push_back(std::move(notice));
    for (TableSummary& table : done.tables) result.tables.push_back(std::move(table));
    if (!done.ok) {
      result.error = "'" + part.source + "': " + done.error;
      // Leaves without Commit, so the parts already written do not become the output.
      return result;
    }
    first = false;
  }
  try {
    if (target) target->Commit();
  } catch (const std::exception& error) {
    return Failed(error.what());
  }
  result.ok = true;
  return result;
}

}  // namespace zvdump
