// What a conversion is asked to do, with every option's default.
//
// README: run/ holds what every stage shares and nothing that belongs to
// one: the options (this header; the command line reads them in
// app/OptionParser.h), the totals and written tables a run counts
// (RunTotals.h), the progress line the row path reports to (Progress.h), the
// error that ends a conversion after the plan (ConversionError.h), and the
// helper that runs work table by table on a few threads (TableThreads.h).
// Any stage may include run/; run/ includes none of them (only text/).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zvdump/run/Cluster.h"
#include "zvdump/run/Target.h"

namespace zvdump {

enum class LineFeed { kLf, kCrLf };
enum class ScriptEncoding { kUtf8, kCp1252 };
// How the script is compressed: by the output's name (".gz", ".zst") unless
// --compress says.
enum class Compression { kByName, kNone, kGzip, kZstd };

// --where TABLE:CONDITION: only the rows of `table` that the SQLite condition
// selects.
struct RowFilter {
  std::string table;
  std::string condition;
};

struct ConvertOptions {
  // `zvdump plan`: the plan is saved to `output` instead of a script.
  bool savePlan = false;
  std::string planFile;  // --plan: convert as the saved plan says
  std::string source;
  // Every source of the command line; `source` is the one being converted.
  std::vector<std::string> sources;
  std::string output;
  // --dir: a dump directory of one file per table and chunk instead of the
  // script (excludes --output). Its chunks hold at most this many rows (0:
  // 100,000, or no count of rows with --chunk-bytes) and about this many
  // bytes (0: any).
  std::string directory;
  size_t chunkRows = 0;
  size_t chunkBytes = 0;
  Compression compression = Compression::kByName;  // never kByName once parsed
  std::string database;                            // --database: CREATE DATABASE and USE (NewDB)
  bool dropDatabase = false;        // --drop-database: DROP DATABASE IF EXISTS first (DeleteDB)
  bool append = false;              // --append: continue the script (Create with the database name)
  std::vector<std::string> tables;  // --tables: only these tables and views (empty: all)
  std::vector<std::string> exclude;  // --exclude: not these
  // --tables and --exclude names are shell patterns (*, ?, [...]); a name
  // without a pattern character names one table.
  std::vector<RowFilter> where;  // --where: row conditions, at most one a table
  bool dryRun = false;           // --dry-run: scan, plan and summarise; write nothing
  // --text-type: the type of text columns that would be LONGTEXT (empty:
  // LONGTEXT); TEXT, TINYTEXT, MEDIUMTEXT or VARCHAR(n). A column whose texts
  // it cannot hold is an error.
  std::string textType;
  // --detect-dates: a text column whose every value is a date, or a date and
  // time, or a time of one shape that MySQL gives back unchanged becomes
  // DATE, DATETIME(n) or TIME(n) (off: it stays text, with a note).
  bool detectDates = false;
  // --collation: the text columns' collation, "binary" or "nocase" (or the
  // set's collation of that kind by name); empty: as SQLite compares each.
  std::string collation;
  bool noData = false;
  bool noViews = false;  // --no-views: no CREATE VIEW
  bool noCreate = false;
  bool noDropTable = false;  // no DROP TABLE IF EXISTS before each CREATE TABLE
  bool lowerCase = false;
  bool noComments = false;
  bool noQuoteNames = false;
  LineFeed lineFeed = LineFeed::kLf;
  ScriptEncoding encoding = ScriptEncoding::kUtf8;
  std::string charset = "utf8mb4";
  std::string engine = "InnoDB";
  Target target = Target::kMariaDb;  // --target: the server the script is for
  bool strictNames = false;          // --strict-names: refuse names instead of renaming them
  // --check-source: SQLite's quick check of a source of any size (a small one
  // is always checked).
  bool checkSource = false;
  bool verbose = false;  // --verbose: every notice on its own line
  std::string report;    // --report FILE.json: the summary as JSON
  bool quiet = false;
  // Rows gather into INSERTs of at most this many bytes and rows (0: any
  // number of rows); --skip-extended-insert writes one INSERT a row.
  bool extendedInsert = true;
  size_t statementBytes = size_t{1} << 20;
  size_t rowsPerStatement = 0;
  // --cluster: the cluster the output loads into (none: a single server).
  // What the cluster refuses is refused before anything is written
  // (plan/ClusterPlanner.h).
  Cluster cluster = Cluster::kNone;
  // --add-primary-key: a table without a primary key gets one, an invisible
  // AUTO_INCREMENT column (TablePlan::addedKey), instead of being refused by
  // a cluster that needs one.
  bool addPrimaryKey = false;
  // --transaction-bytes: a table's (or chunk's) rows commit every this many
  // bytes of INSERTs (0: the cluster's default, or one transaction without
  // a cluster).
  size_t transactionBytes = 0;
};

}  // namespace zvdump
