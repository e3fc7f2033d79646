// The rows of zvdump's options and how each takes its value.
#include "zvdump/app/OptionTable.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include "zvdump/app/OptionParser.h"
#include "zvdump/app/RunChecks.h"
#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/plan/TextTypes.h"

namespace zvdump {
namespace {

// The names of a comma-separated list, each without the blanks around it.
void AddNames(std::vector<std::string>& names, const std::string& list) {
  // The condition allows `from` to equal the size, so the piece after the last comma is looked at
  // too, even when empty. For "A, b ," the pieces are "A", " b " and "", which adds "A" and "b".
  // Empty pieces are dropped silently; a caller that needs at least one name has to check for
  // itself.
  size_t from = 0;
  while (from <= list.size()) {
    const size_t comma = std::min(list.find(',', from), list.size());
    size_t first = from;
    size_t last = comma;
    while (first < last && (list[first] == ' ' || list[first] == '\t')) ++first;
    while (last > first && (list[last - 1] == ' ' || list[last - 1] == '\t')) --last;
    if (last > first) names.push_back(list.substr(first, last - first));
    from = comma + 1;
  }
}

// Character set and engine names stand in the script unquoted, so only a
// plain word is taken.
bool IsPlainWord(const std::string& value) {
  // Plain ASCII ranges are used instead of the library's character classes, so the answer does not
  // change with the locale. An empty value is no word.
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The highest statement size: the server's largest packet less room for the
// line feed.
constexpr size_t kMaxStatementBytes = (size_t{16} << 20) - 1024;
// The floor not only for --statement-bytes but also for --chunk-bytes and --transaction-bytes;
// changing it moves all three, and their messages say 1K.
constexpr size_t kMinStatementBytes = 1024;

// A count of at least `least` and at most `most`, in digits with an
// optional K, M or G (times 1024, 1024^2 or 1024^3) when `scaled`.
bool ReadCount(const std::string& text, bool scaled, size_t least, size_t most, size_t& count) {
  // Counts the leading digits. Whatever follows them must be a known suffix or nothing, so signs,
  // blanks and decimal points are refused.
  size_t digits = 0;
  unsigned long long value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[digits] - '0');
    // Checked after each digit, so a long row of digits ends the loop early instead of growing
    // until the number wraps around.
    if (value > most) return false;
    ++digits;
  }
  // Refuses an empty text and a bare suffix such as "K".
  if (digits == 0) return false;
  // The whole rest is compared, so "64K" is read as 64 * 1024 = 65536 but "64KB" is refused.
  // Without `scaled` no suffix is accepted.
  const std::string suffix = text.substr(digits);
  if (scaled && (suffix == "K" || suffix == "k")) {
    value *= 1024;
  } else if (scaled && (suffix == "M" || suffix == "m")) {
    value *= 1024 * 1024;
  } else if (scaled && (suffix == "G" || suffix == "g")) {
    value *= 1024 * 1024 * 1024;
  } else if (!suffix.empty()) {
    return false;
  }
  // The limits are checked again after scaling, since the loop saw only the digits. As a statement
  // size, "16M" is 16777216 and lies above the maximum of 16777216 - 1024 = 16776192.
  if (value < least || value > most) return false;
  // Written only on success, so a caller may pass an option's field directly and keep its former
  // value when the text is refused.
  count = static_cast<size_t>(value);
  return true;
}

// The apply functions of the plain rows: a switch, a text as given.
template <bool ConvertOptions::*kFlag, bool kValue = true>
std::string SetSwitch(ParsedCommandLine& parsed, const std::string&, bool) {
  // The field is a template argument, so each instance is a plain function that a table row can
  // point to. `kValue` is false for an option that turns something off: --skip-extended-insert
  // clears `extendedInsert`.
  parsed.options.*kFlag = kValue;
  return {};
}

// The same for the connection and loading options. It can only turn a switch on, as no row needs
// the reverse.
template <bool LoadOptions::*kFlag>
std::string SetLoadSwitch(ParsedCommandLine& parsed, const std::string&, bool) {
  parsed.load.*kFlag = true;
  return {};
}

// Keeps the text as it was given, without a check. When the option is repeated, the last value
// stands.
template <std::string ConvertOptions::*kField>
std::string SetText(ParsedCommandLine& parsed, const std::string& value, bool) {
  parsed.options.*kField = value;
  return {};
}

// The same as SetText, for a field of LoadOptions.
template <std::string LoadOptions::*kField>
std::string SetLoadText(ParsedCommandLine& parsed, const std::string& value, bool) {
  parsed.load.*kField = value;
  return {};
}

// A file name left empty would quietly mean none.
std::string TakeFileName(std::string& field, const std::string& value, const char* option) {
  // The option's name is passed in for the message, because the functions that call this share its
  // text.
  if (value.empty()) return std::string(option) + " needs a file name";
  field = value;
  return {};
}

// Serves both rows named "report", that of the script commands and load and that of verify.
std::string SetReport(ParsedCommandLine& parsed, const std::string& value, bool) {
  return TakeFileName(parsed.options.report, value, "--report");
}

// Only the name is kept here; the file is not opened while the command line is read.
std::string SetPasswordFile(ParsedCommandLine& parsed, const std::string& value, bool) {
  return TakeFileName(parsed.load.passwordFile, value, "--password-file");
}

// Its clash with --no-defaults is found later, in ConnectionProblem, since either option may come
// first.
std::string SetDefaultsFile(ParsedCommandLine& parsed, const std::string& value, bool) {
  return TakeFileName(parsed.load.defaultsFile, value, "--defaults-file");
}

std::string SetDatabase(ParsedCommandLine& parsed, const std::string& value, bool) {
  // An empty name would quietly mean no database at all.
  if (value.empty()) return "--database needs a name";
  // All three rows named "database" come here. Whether the name is needed at all depends on the
  // command, so the parser decides that at the end.
  parsed.options.database = value;
  return {};
}

std::string SetThreads(ParsedCommandLine& parsed, const std::string& value, bool) {
  // ReadCount fills a size_t while the option is an unsigned, so the number passes through a
  // local. The cast loses nothing, as the value is at most 256.
  size_t threads = 0;
  if (!ReadCount(value, false, 1, 256, threads)) {
    return "'" + value + "' is no count of connections for --threads (1 to 256)";
  }
  parsed.load.threads = static_cast<unsigned>(threads);
  return {};
}

std::string SetTables(ParsedCommandLine& parsed, const std::string& value, bool) {
  std::vector<std::string>& tables = parsed.options.tables;
  // The names of repeated options gather in one list, so the test is whether this option added
  // any, not whether the list is empty. A value of "," adds none and is an error, even after an
  // earlier --tables A.
  const size_t before = tables.size();
  AddNames(tables, value);
  // An empty list would quietly mean every table.
  if (tables.size() == before) return "--tables names no table";
  return {};
}

std::string SetWhere(ParsedCommandLine& parsed, const std::string& value, bool) {
  RowFilter filter;
  // The filter is filled by ReadRowFilter, and a text it refuses ends here with that function's
  // message.
  if (const std::string error = ReadRowFilter(value, filter); !error.empty()) return error;
  // One condition for each table is the rule, so a second one is refused rather than replacing the
  // first or being joined to it.
  for (const RowFilter& other : parsed.options.where) {
    if (other.table == filter.table) {
      return "--where names table '" + filter.table + "' twice (join the conditions with AND)";
    }
  }
  parsed.options.where.push_back(std::move(filter));
  return {};
}

std::string SetTextType(ParsedCommandLine& parsed, const std::string& value, bool) {
  MySqlType type;
  // The value has to be read as a type first; the message lists the choices from the same header.
  if (!ReadTextType(value, type)) {
    return "'" + value + "' is no text type for --text-type (" + std::string(kTextTypeChoices) +
           ")";
  }
  // Stores the text that the type gives for itself, not the user's spelling, so later stages meet
  // one form.
  parsed.options.textType = type.TypeText();
  return {};
}

std::string SetExclude(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Unlike --tables, a list without names is no error: it leaves nothing out, which is also what
  // an absent option does.
  AddNames(parsed.options.exclude, value);
  return {};
}

std::string SetChunkRows(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Reads straight into the option, which ReadCount leaves alone on failure. The ceiling is
  // 1000000000 rows, and no suffix is taken.
  if (!ReadCount(value, false, 1, 1000000000, parsed.options.chunkRows)) {
    return "'" + value + "' is no row count for --chunk-rows (1 or more)";
  }
  return {};
}

std::string SetChunkBytes(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Scaled, so "64M" is 64 * 1048576 = 67108864 bytes. The ceiling is 2^40 bytes, far above that
  // of a single statement, because a chunk holds many.
  if (!ReadCount(value, true, kMinStatementBytes, size_t{1} << 40, parsed.options.chunkBytes)) {
    return "'" + value + "' is no size for --chunk-bytes (1K or more, as 64M)";
  }
  return {};
}

std::string SetStatementBytes(ParsedCommandLine& parsed, const std::string& value, bool) {
  // The ceiling is tied to the size of a packet, so this option cannot be raised as far as the
  // other sizes.
  if (!ReadCount(value, true, kMinStatementBytes, kMaxStatementBytes,
                 parsed.options.statementBytes)) {
    return "'" + value +
           "' is no size for --statement-bytes (1K to 16M less 1K, as 65536, 64K, 1M)";
  }
  return {};
}

std::string SetRowsPerStatement(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Works beside the limit in bytes and does not replace it. No suffix is taken, so "10K" is
  // refused.
  if (!ReadCount(value, false, 1, 100000000, parsed.options.rowsPerStatement)) {
    return "'" + value + "' is no row count for --rows-per-statement (1 or more)";
  }
  return {};
}

std::string SetLineFeed(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Only these exact lower-case words are accepted. An unknown word leaves the option as it was.
  if (value == "lf") {
    parsed.options.lineFeed = LineFeed::kLf;
  } else if (value == "crlf") {
    parsed.options.lineFeed = LineFeed::kCrLf;
  } else {
    return "'" + value + "' is no line feed for --line-feed (lf or crlf)";
  }
  return {};
}

std::string SetEncoding(ParsedCommandLine& parsed, const std::string& value, bool) {
  // The words are those of the row's choices, so a new encoding has to be added to the table, to
  // this chain and to the message.
  if (value == "utf8") {
    parsed.options.encoding = ScriptEncoding::kUtf8;
  } else if (value == "cp1252") {
    parsed.options.encoding = ScriptEncoding::kCp1252;
  } else {
    return "'" + value + "' is no encoding for --encoding (utf8 or cp1252)";
  }
  return {};
}

// Which sets and engines there are depends on --target, so the parser
// checks the names once every option is read.
std::string SetCharset(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Tests only the form of the name. A plain word that is no character set passes here and is
  // refused by ParseCommandLine.
  if (!IsPlainWord(value)) return "'" + value + "' is no character set name for --charset";
  parsed.options.charset = value;
  return {};
}

std::string SetEngine(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Checked in two steps like the character set, so "--engine X --target mysql" is judged by the
  // target that follows it.
  if (!IsPlainWord(value)) return "'" + value + "' is no engine name for --engine";
  parsed.options.engine = value;
  return {};
}

std::string SetTarget(ParsedCommandLine& parsed, const std::string& value, bool) {
  // TargetNamed does both the lookup and the writing of the field, and the message takes its list
  // from the same module, so a new target needs no change here.
  if (!TargetNamed(value, parsed.options.target)) {
    return "'" + value + "' is no target for --target (" + KnownTargets() + ")";
  }
  return {};
}

std::string SetCluster(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Follows the pattern of SetTarget, with the known names supplied by their own module.
  if (!ClusterNamed(value, parsed.options.cluster)) {
    return "'" + value + "' is no cluster for --cluster (" + KnownClusters() + ")";
  }
  return {};
}

std::string SetTransactionBytes(ParsedCommandLine& parsed, const std::string& value, bool) {
  // Shares its range with --chunk-bytes, from 1K to 2^40 bytes, and takes the same suffixes.
  if (!ReadCount(value, true, kMinStatementBytes, size_t{1} << 40,
                 parsed.options.transactionBytes)) {
    return "'" + value + "' is no size for --transaction-bytes (1K or more, as 64M)";
  }
  return {};
}

std::string SetCompression(ParsedCommandLine& parsed, const std::string& value, bool) {
  // "none" is a choice of its own and differs from giving no option: it stores kNone, so the
  // parser no longer derives the compression from the output's name.
  static const struct {
    std::string_view word;
    Compression compression;
  } kWords[] = {
      {"gzip", Compression::kGzip}, {"zstd", Compression::kZstd}, {"none", Compression::kNone}};
  for (const auto& row : kWords) {
    // The comparison is exact, so "GZIP" is refused.
    if (row.word != value) continue;
    parsed.options.compression = row.compression;
    return {};
  }
  return "'" + value + "' is no compression for --compress (gzip, zstd or none)";
}

std::string SetPort(ParsedCommandLine& parsed, const std::string& value, bool) {
  size_t port = 0;
  // Port 0 is refused along with everything above 65535, so the cast below always fits.
  if (!ReadCount(value, false, 1, 65535, port)) return "'" + value + "' is no port for --port";
  parsed.load.port = static_cast<unsigned>(port);
  return {};
}

std::string SetPassword(ParsedCommandLine& parsed, const std::string& value, bool given) {
  // `given` tells whether a value was attached, not whether it is empty: "--password=" sets an
  // empty password, while a bare "--password" asks on the terminal. All three fields are written
  // each time, so the last of several password options stands, with nothing left of an earlier
  // one.
  parsed.load.promptPassword = !given;
  parsed.load.passwordGiven = given;
  parsed.load.password = value;
  return {};
}

std::string SetTlsMode(ParsedCommandLine& parsed, const std::string& value, bool) {
  // The names are held in capitals and compared without regard to case, so "verify_ca" is taken as
  // well.
  static const struct {
    const char* name;
    TlsMode mode;
  } kModes[] = {{"DISABLED", TlsMode::kDisabled},
                {"PREFERRED", TlsMode::kPreferred},
                {"REQUIRED", TlsMode::kRequired},
                {"VERIFY_CA", TlsMode::kVerifyCa},
                {"VERIFY_IDENTITY", TlsMode::kVerifyIdentity}};
  for (const auto& row : kModes) {
    if (strcasecmp(row.name, value.c_str()) != 0) continue;
    // Whether the mode fits the certificates given is checked in ConnectionProblem, once all
    // options are read.
    parsed.load.tlsMode = row.mode;
    return {};
  }
  return "'" + value +
         "' is no mode for --ssl-mode (DISABLED, PREFERRED, REQUIRED, VERIFY_CA or "
         "VERIFY_IDENTITY)";
}

using enum OptionValue;
using enum ValueCompletion;
using enum HelpGroup;
// The commands are bits, so a row can name several at once and a test is a simple mask.
constexpr unsigned kAll = kScriptCommands | kServerCommands;
constexpr unsigned kConvertAndLoad = kConvertCommand | kLoadCommand;
constexpr unsigned kShaping = kAll;  // shapes the plan, wherever it is made

// To add an option: a row here, in the place its help should stand, and an
// apply function above (or one of the Set... templates) that takes its value
// into ConvertOptions or LoadOptions. The help, the man page and the shell
// completions follow from the row; `commands` says where it applies, and an
// option of load and verify alone is refused by the other commands.
//
// name, short, argument, value, completion, choices, default, commands, group,
// help, apply
const OptionRow kRows[] = {
    {"output", 'o', "FILE", kRequired, kFile, "", "", kScriptCommands, kConvert,
     "the script to write (replaced unless --append; a device or FIFO is written straight; - is "
     "the standard output)",
     SetText<&ConvertOptions::output>},
    {"dir", 0, "OUT", kRequired, kDirectory, "", "", kConvertCommand, kConvert,
     "write a dump directory for myloader instead: a file per table, chunks of rows, views, "
     "metadata",
     SetText<&ConvertOptions::directory>},
    {"chunk-rows", 0, "N", kRequired, kNothing, "", "100000", kConvertAndLoad, kConvert,
     "rows of a data chunk of --dir", SetChunkRows},
    {"chunk-bytes", 0, "N", kRequired, kNothing, "", "", kConvertAndLoad, kConvert,
     "and at most about N bytes (K, M and G count 1024s)", SetChunkBytes},
    {"database", 0, "NAME", kRequired, kNothing, "", "", kConvertCommand, kConvert,
     "write CREATE DATABASE NAME and USE NAME first", SetDatabase},
    {"drop-database", 0, "", kNone, kNothing, "", "", kConvertCommand, kConvert,
     "write DROP DATABASE IF EXISTS NAME before that", SetSwitch<&ConvertOptions::dropDatabase>},
    {"append", 0, "", kNone, kNothing, "", "", kConvertCommand, kConvert,
     "continue the script in FILE (needs --database)", SetSwitch<&ConvertOptions::append>},
    {"tables", 0, "A,B", kRequired, kNothing, "", "", kShaping, kConvert,
     "convert only these tables and views, names or shell patterns as audit_* (may be "
     "repeated)",
     SetTables},
    {"exclude", 0, "A,B", kRequired, kNothing, "", "", kShaping, kConvert,
     "leave these tables and views out, names or patterns (may be repeated)", SetExclude},
    {"no-data", 0, "", kNone, kNothing, "", "", kConvertAndLoad, kConvert,
     "write the tables' structure only", SetSwitch<&ConvertOptions::noData>},
    {"no-views", 0, "", kNone, kNothing, "", "", kShaping, kConvert, "leave the views out",
     SetSwitch<&ConvertOptions::noViews>},
    {"no-create", 0, "", kNone, kNothing, "", "", kConvertCommand, kConvert, "write the rows only",
     SetSwitch<&ConvertOptions::noCreate>},
    {"no-drop-table", 0, "", kNone, kNothing, "", "", kConvertCommand, kConvert,
     "no DROP TABLE IF EXISTS before each table", SetSwitch<&ConvertOptions::noDropTable>},
    {"lower-case", 0, "", kNone, kNothing, "", "", kShaping, kConvert,
     "write table, column and key names in lower case", SetSwitch<&ConvertOptions::lowerCase>},
    {"no-comments", 0, "", kNone, kNothing, "", "", kConvertCommand, kConvert,
     "no comment header and banners", SetSwitch<&ConvertOptions::noComments>},
    {"no-quote-names", 0, "", kNone, kNothing, "", "", kConvertCommand, kConvert,
     "no backquotes around plain names", SetSwitch<&ConvertOptions::noQuoteNames>},
    {"line-feed", 0, "lf|crlf", kRequired, kNothing, "lf|crlf", "lf", kConvertCommand, kConvert,
     "line feed of the script", SetLineFeed},
    {"encoding", 0, "utf8|cp1252", kRequired, kNothing, "utf8|cp1252", "utf8",
     kConvertAndLoad | kVerifyCommand, kConvert, "code page of the script", SetEncoding},
    {"charset", 0, "NAME", kRequired, kNothing, "", "utf8mb4", kShaping, kConvert,
     "character set of the tables", SetCharset},
    {"engine", 0, "NAME", kRequired, kNothing, "", "InnoDB", kShaping, kConvert,
     "storage engine of the tables", SetEngine},
    {"target", 0, "mariadb|mysql", kRequired, kNothing, "mariadb|mysql", "mariadb", kShaping,
     kConvert, "the server the script is for: MariaDB 10.6 or later, or MySQL 8.0.16 or later",
     SetTarget},
    {"strict-names", 0, "", kNone, kNothing, "", "", kShaping, kConvert,
     "refuse names MySQL or the driver refuses, instead of renaming them",
     SetSwitch<&ConvertOptions::strictNames>},
    {"check-source", 0, "", kNone, kNothing, "", "", kConvertAndLoad, kConvert,
     "SQLite's quick check of the whole source first, also of one above 64 MiB",
     SetSwitch<&ConvertOptions::checkSource>},
    {"verbose", 'v', "", kNone, kNothing, "", "", kScriptCommands | kLoadCommand, kConvert,
     "every note and warning on its own line", SetSwitch<&ConvertOptions::verbose>},
    {"report", 0, "FILE.json", kRequired, kFile, "", "", kScriptCommands | kLoadCommand, kConvert,
     "write the whole summary as JSON to FILE.json", SetReport},
    {"statement-bytes", 0, "N", kRequired, kNothing, "", "1M", kConvertAndLoad, kConvert,
     "rows gather into INSERTs of at most N bytes (K and M count 1024s)", SetStatementBytes},
    {"rows-per-statement", 0, "N", kRequired, kNothing, "", "any", kConvertAndLoad, kConvert,
     "and at most N rows each", SetRowsPerStatement},
    {"skip-extended-insert", 0, "", kNone, kNothing, "", "", kConvertAndLoad, kConvert,
     "one INSERT a row", SetSwitch<&ConvertOptions::extendedInsert, false>},
    {"plan", 0, "PLAN.json", kRequired, kFile, "", "", kConvertAndLoad | kVerifyCommand, kConvert,
     "convert as the saved (and edited) plan says", SetText<&ConvertOptions::planFile>},
    {"compress", 0, "gzip|zstd|none", kRequired, kNothing, "gzip|zstd|none",
     "by the output's name, .gz gzip and .zst zstd; none for -", kConvertCommand, kConvert,
     "compress the script", SetCompression},
    {"cluster", 0, "NAME", kRequired, kNothing, "galera|group-replication", "", kShaping, kConvert,
     "galera or group-replication: what such a cluster replicates and takes", SetCluster},
    {"add-primary-key", 0, "", kNone, kNothing, "", "", kShaping, kConvert,
     "give a table without a primary key an invisible AUTO_INCREMENT key column",
     SetSwitch<&ConvertOptions::addPrimaryKey>},
    {"transaction-bytes", 0, "N", kRequired, kNothing, "", "with --cluster 128M/64M, else a table",
     kConvertAndLoad, kConvert, "commit a table's rows every N bytes of INSERTs",
     SetTransactionBytes},
    {"where", 0, "TABLE:CONDITION", kRequired, kNothing, "", "", kConvertAndLoad, kConvert,
     "only the rows of TABLE that the SQLite condition selects", SetWhere},
    {"dry-run", 'n', "", kNone, kNothing, "", "", kConvertCommand, kConvert,
     "scan, plan and print the summary; write nothing", SetSwitch<&ConvertOptions::dryRun>},
    {"text-type", 0, "TYPE", kRequired, kNothing, "", "LONGTEXT", kShaping, kConvert,
     "the type of text columns: TEXT, MEDIUMTEXT or VARCHAR(n) if the data fits", SetTextType},
    {"collation", 0, "binary|nocase", kRequired, kNothing, "binary|nocase", "as SQLite compares",
     kShaping, kConvert, "the text columns' collation, where the data keeps its keys",
     SetText<&ConvertOptions::collation>},
    {"detect-dates", 0, "", kNone, kNothing, "", "", kShaping, kConvert,
     "text columns of dates or times only become DATE, DATETIME(n), TIME(n)",
     SetSwitch<&ConvertOptions::detectDates>},
    {"quiet", 'q', "", kNone, kNothing, "", "", kScriptCommands | kLoadCommand, kConvert,
     "no progress and no summary", SetSwitch<&ConvertOptions::quiet>},
    {"help", 'h', "", kNone, kNothing, "", "", kAll, kConvert, "this text", nullptr},
    {"version", 0, "", kNone, kNothing, "", "", kAll, kConvert,
     "zvdump's version and the driver library's", nullptr},

    {"host", 0, "NAME", kRequired, kNothing, "", "", kServerCommands, kConnection,
     "the server's host (TCP)", SetLoadText<&LoadOptions::host>},
    {"port", 'P', "N", kRequired, kNothing, "", "", kServerCommands, kConnection, "its port",
     SetPort},
    {"socket", 'S', "PATH", kRequired, kFile, "", "", kServerCommands, kConnection,
     "its unix socket instead", SetLoadText<&LoadOptions::socket>},
    {"user", 'u', "NAME", kRequired, kNothing, "", "", kServerCommands, kConnection,
     "the user to log in as", SetLoadText<&LoadOptions::user>},
    {"password", 'p', "PASS", kOptional, kNothing, "", "", kServerCommands, kConnection,
     "the password; without a value it is asked for on the terminal (else MYSQL_PWD or the "
     "option files)",
     SetPassword},
    {"password-file", 0, "F", kRequired, kFile, "", "", kServerCommands, kConnection,
     "the password on the first line of F", SetPasswordFile},
    {"defaults-file", 0, "F", kRequired, kFile, "", "", kServerCommands, kConnection,
     "read the options of F alone", SetDefaultsFile},
    {"no-defaults", 0, "", kNone, kNothing, "", "", kServerCommands, kConnection,
     "read no option files", SetLoadSwitch<&LoadOptions::noDefaults>},
    {"ssl-mode", 0, "MODE", kRequired, kNothing,
     "DISABLED|PREFERRED|REQUIRED|VERIFY_CA|VERIFY_IDENTITY", "", kServerCommands, kConnection,
     "DISABLED, PREFERRED, REQUIRED, VERIFY_CA or VERIFY_IDENTITY (the last two need --ssl-ca)",
     SetTlsMode},
    {"ssl-ca", 0, "FILE", kRequired, kFile, "", "", kServerCommands, kConnection,
     "the certificate authority to check the server by", SetLoadText<&LoadOptions::tlsCa>},
    {"ssl-capath", 0, "DIR", kRequired, kDirectory, "", "", kServerCommands, kConnection,
     "a folder of them", SetLoadText<&LoadOptions::tlsCaPath>},
    {"ssl-cert", 0, "FILE", kRequired, kFile, "", "", kServerCommands, kConnection,
     "a client certificate, with --ssl-key FILE", SetLoadText<&LoadOptions::tlsCert>},
    {"ssl-key", 0, "FILE", kRequired, kFile, "", "", kServerCommands, kConnection,
     "the key of the client certificate", SetLoadText<&LoadOptions::tlsKey>},

    {"database", 0, "NAME", kRequired, kNothing, "", "", kLoadCommand, kLoad,
     "the database to make and fill (needed)", SetDatabase},
    {"replace", 0, "", kNone, kNothing, "", "", kLoadCommand, kLoad,
     "drop the database first when it exists", SetLoadSwitch<&LoadOptions::replace>},
    {"threads", 0, "N", kRequired, kNothing, "", "the usable processors, at most 8", kLoadCommand,
     kLoad, "connections loading rows at once", SetThreads},

    {"database", 0, "NAME", kRequired, kNothing, "", "", kVerifyCommand, kVerify,
     "the database to compare (needed)", SetDatabase},
    {"threads", 0, "N", kRequired, kNothing, "", "the usable processors, at most 8", kVerifyCommand,
     kVerify, "tables compared at once, each on its own connection", SetThreads},
    {"report", 0, "FILE.json", kRequired, kFile, "", "", kVerifyCommand, kVerify,
     "write the comparison as JSON to FILE.json", SetReport},
    {"quiet", 'q', "", kNone, kNothing, "", "", kVerifyCommand, kVerify,
     "print nothing but the failures", SetSwitch<&ConvertOptions::quiet>},
};

}  // namespace

// The span takes its length from the array, which lives as long as the program, so callers may
// keep pointers to rows.
std::span<const OptionRow> OptionTable() {
  return kRows;
}

const OptionRow* FindOption(std::string_view name) {
  // Finds the first row of the name, though "database", "threads", "report" and "quiet" have more
  // than one. The parser works with that row whatever the command, so rows of one name must agree
  // in apply function and kind of value; their help, defaults and commands may differ.
  const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                [&](const OptionRow& r) { return r.name == name; });
  // The iterators of a plain array are pointers, so the result can be returned as it is; null
  // means no such option.
  return row == std::end(kRows) ? nullptr : row;
}

const OptionRow* FindShortOption(char shortName) {
  // Rows without a short name hold 0 in that field. Without this test a zero would match the first
  // of them, "dir".
  if (shortName == 0) return nullptr;
  // Case counts: 'p' is the password and 'P' the port. The letter 'q' stands in two rows, and as
  // with names the first one is returned.
  const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                [&](const OptionRow& r) { return r.shortName == shortName; });
  return row == std::end(kRows) ? nullptr : row;
}

std::string LongForm(const OptionRow& row) {
  // The names in the table carry no dashes, so they can be compared directly with what the parser
  // cut from an argument.
  return "--" + std::string(row.name);
}

std::string OptionForm(const OptionRow& row) {
  // The three blanks are as wide as "-o,", so the long names line up below each other whether or
  // not a row has a letter.
  std::string form = row.shortName ? std::string{'-', row.shortName, ','} : "   ";
  form += " " + LongForm(row);
  // Shows how each kind of value is written: "-o, --output FILE" when it is required, "-p,
  // --password[=PASS]" when it is optional and has to be attached, and the bare name for a switch.
  if (row.value == OptionValue::kRequired) form += " " + std::string(row.argument);
  if (row.value == OptionValue::kOptional) form += "[=" + std::string(row.argument) + "]";
  return form;
}

}  // namespace zvdump
