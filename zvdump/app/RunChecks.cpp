// Output names and option combinations refused before anything is read.
#include "zvdump/app/RunChecks.h"

#include <algorithm>
#include <string_view>

#include "zvdump/plan/CollationPlanner.h"
#include "zvdump/plan/MySqlLimits.h"

namespace zvdump {
namespace {

// Whether `--name` stands among the options of `arguments`.
bool Given(const std::vector<std::string>& arguments, std::string_view name) {
  for (const std::string& argument : arguments) {
    // A bare "--" ends the options, so a later word spelled "--where" is an operand and does not
    // count.
    if (argument == "--") break;
    if (!argument.starts_with("--")) continue;
    const std::string_view rest = std::string_view(argument).substr(2);
    // The name must fill the word or be followed by '=': for "chunk-rows", both --chunk-rows and
    // --chunk-rows=5 match, while --chunk-rowset does not.
    if (rest == name ||
        (rest.starts_with(name) && rest.size() > name.size() && rest[name.size()] == '=')) {
      return true;
    }
  }
  return false;
}

// The first of `names` given, empty when none is.
std::string FirstGiven(const std::vector<std::string>& arguments,
                       std::initializer_list<std::string_view> names) {
  // The order of `names` decides, not that of the command line: asked for chunk-rows and then
  // chunk-bytes, a run giving --chunk-bytes=9 --chunk-rows=5 is answered "--chunk-rows", without
  // its value.
  for (std::string_view name : names) {
    if (Given(arguments, name)) return "--" + std::string(name);
  }
  return {};
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  // Without this test a short text would make text.end() - end.size() point before its first
  // character.
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - end.size(), [](char a, char b) {
    // Folds A to Z alone, whatever the locale, so OUT.SQL.GZ ends with ".gz" and other bytes must
    // match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

// Names of compressed or archived files that zvdump does not write.
constexpr std::string_view kUnwrittenSuffixes[] = {
    ".bz2", ".xz", ".lzma", ".lz",  ".lz4",  ".lzo", ".z",   ".zip",
    ".7z",  ".br", ".sz",   ".tgz", ".tbz2", ".txz", ".tar",
};

// The refusals of row and statement options that a run of `options` makes
// meaningless, shared by every command.
std::string RefusedRowOptions(const ConvertOptions& options,
                              const std::vector<std::string>& arguments) {
  // The words of the command line are searched, not the parsed values, so a size is refused even
  // when it equals the default.
  if (!options.extendedInsert) {
    const std::string sized = FirstGiven(arguments, {"statement-bytes", "rows-per-statement"});
    if (!sized.empty()) {
      return sized + " sizes multi-row INSERTs, and --skip-extended-insert writes one a row";
    }
  }
  if (options.noData) {
    if (!options.where.empty()) return "--where selects rows, and --no-data writes none";
    const std::string rowOption =
        FirstGiven(arguments, {"skip-extended-insert", "statement-bytes", "rows-per-statement",
                               "chunk-rows", "chunk-bytes"});
    if (!rowOption.empty()) return rowOption + " shapes the rows, and --no-data writes none";
  }
  if (options.quiet && options.verbose) {
    return "--verbose lengthens the summary, and --quiet prints none";
  }
  // Only whether the choice can be read matters here; the collation read is dropped on return. An
  // empty --collation skips the test.
  TextCollation collation;
  const CharsetInfo charset = LookupCharset(options.charset, options.target);
  if (!options.collation.empty() && !ReadCollationChoice(options.collation, charset, collation)) {
    return "'" + options.collation + "' is no --collation for " + charset.name + " on " +
           std::string(InfoOf(options.target).server) + "; one of " + CollationChoices(charset);
  }
  return {};
}

}  // namespace

std::string ReadRowFilter(const std::string& text, RowFilter& filter) {
  // Later colons belong to the condition: "orders:note = 'a:b'" gives the table orders and the
  // condition note = 'a:b'. Text without a colon, or starting with one, is refused with `filter`
  // untouched.
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) {
    return "--where takes TABLE:CONDITION, as 'orders:total > 100'";
  }
  filter.table = text.substr(0, colon);
  filter.condition = text.substr(colon + 1);
  // all_of holds for an empty range too, so "orders:" is refused like "orders:  ". By now `filter`
  // is already filled, so a caller must look at the returned error before using it.
  if (std::all_of(filter.condition.begin(), filter.condition.end(),
                  [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
    return "--where for table '" + filter.table + "' has no condition";
  }
  return {};
}

std::string RefusedOutputName(const ConvertOptions& options) {
  const std::string& output = options.output;
  // Stands before the test of --compress, so a plan named plan.gz is refused whatever compression
  // was chosen. Other plan names go on to the checks below.
  if (options.savePlan) {
    for (std::string_view suffix : {".gz", ".zst"}) {
      if (EndsWithNoCase(output, suffix)) {
        return "a plan is written plain; name it without '" + std::string(suffix) + "'";
      }
    }
  }
  // The suffix matters only while the name chooses the compression: OUT.sql.bz2 with --compress
  // none passes.
  if (options.compression != Compression::kByName) return {};
  for (std::string_view suffix : kUnwrittenSuffixes) {
    if (!EndsWithNoCase(output, suffix)) continue;
    return "zvdump cannot compress as '" + std::string(suffix) +
           "' asks (it writes .gz and .zst); name the output OUT.sql, OUT.sql.gz or "
           "OUT.sql.zst, or write it plain with --compress none";
  }
  return {};
}

std::string RefusedForConvert(const ConvertOptions& options,
                              const std::vector<std::string>& arguments) {
  // Only convert and plan need this: a load cuts its tables into chunks without any directory, so
  // RefusedForServer lets load have both options.
  if (options.directory.empty()) {
    const std::string chunks = FirstGiven(arguments, {"chunk-rows", "chunk-bytes"});
    if (!chunks.empty()) {
      return chunks + " splits the rows of a dump directory (--dir OUT); a script is not split";
    }
  }
  if (options.savePlan) {
    if (options.dryRun) return "plan writes the plan alone; --dry-run writes nothing";
    if (!options.where.empty()) {
      return "--where selects rows, and a plan holds none (give it to convert --plan)";
    }
  }
  if (options.noCreate) {
    if (Given(arguments, "no-drop-table")) {
      return "--no-drop-table keeps tables that --no-create never makes";
    }
    if (options.noViews) return "--no-views leaves out views that --no-create never makes";
    if (options.noData) return "--no-create and --no-data together leave nothing to write";
  }
  // Comes last, so when several refusals apply, the one particular to this command is the one
  // reported.
  return RefusedRowOptions(options, arguments);
}

std::string RefusedForServer(const ConvertOptions& options,
                             const std::vector<std::string>& arguments, bool verify) {
  // Answers for both commands, so nothing below has to consider a dry run.
  if (options.dryRun) {
    return verify ? "verify writes nothing already (--dry-run)"
                  : "load --dry-run: convert --dry-run plans the same and writes nothing";
  }
  if (verify) {
    // For verify even the chunk sizes are refused, while load goes past this block and is held
    // only to the shared rules.
    const std::string writing =
        FirstGiven(arguments, {"chunk-rows", "chunk-bytes", "statement-bytes", "rows-per-statement",
                               "skip-extended-insert"});
    if (!writing.empty()) return writing + " shapes what is written, and verify writes nothing";
    if (!options.where.empty()) {
      return "verify compares every row; --where is for convert and load";
    }
  }
  return RefusedRowOptions(options, arguments);
}

}  // namespace zvdump
