// Reading both sides of a round trip and comparing them cell by cell.
#include "support/RoundTrip.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>

#include "support/ZVTempDir.h"

namespace zvtest {
namespace {

// At most this many row and cell differences are spelled out; CompareTable counts the rest and
// reports their number.
constexpr size_t kMostDifferences = 8;
constexpr size_t kShownBytes = 40;
constexpr size_t kShownLine = 400;

// SQLite's identifier quoting, with inner double quotes doubled: a"b becomes "a""b".
std::string SqliteName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// Splits at each newline and drops one carriage return before it. A final newline adds no empty
// line, but blank lines between others count: "a\n\nb\n" gives "a", "" and "b". CompareTable
// relies on this to take the number of lines as the number of rows.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(from, end - from));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

// Gives one cell more than there are tabs, empty cells included, so an empty line is one empty
// cell. A tab can only be a separator because the client's batch mode escapes tabs inside values.
std::vector<std::string> SplitCells(const std::string& line) {
  std::vector<std::string> cells;
  size_t from = 0;
  while (true) {
    const size_t tab = line.find('\t', from);
    cells.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return cells;
}

// Shows bytes as a hexadecimal literal so that unprintable or invalid text stays readable in a
// message. A value of 100 bytes shows its first 40, then "... (100 bytes)".
std::string Shown(std::string_view bytes) {
  const bool cut = bytes.size() > kShownBytes;
  std::string text = HexLiteral(bytes.substr(0, kShownBytes));
  if (cut) text += "... (" + std::to_string(bytes.size()) + " bytes)";
  return text;
}

std::string RealText(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::string Describe(const SqliteValue& value) {
  switch (value.kind) {
    case SqliteValue::Kind::kNull:
      return "NULL";
    case SqliteValue::Kind::kInteger:
      return "integer " + std::to_string(value.integer);
    case SqliteValue::Kind::kReal:
      return "real " + RealText(value.real);
    case SqliteValue::Kind::kText:
      return "text " + Shown(value.bytes);
    case SqliteValue::Kind::kBlob:
      return "blob " + Shown(value.bytes);
  }
  return "?";
}

// A plain decimal number as a script or a server writes it, read by value.
std::optional<double> ParseReal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // strtod by itself would also take leading spaces, hexadecimal floats, "inf" and "nan"; this
  // filter turns them away first.
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The characters may all be allowed and still form no single number: for "1-2" strtod stops
  // after the 1, and the text is refused.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

// Accepts a decimal int64_t that fills the whole text. Empty text, spaces, a leading plus,
// trailing characters and values out of range, such as 9223372036854775808, give nullopt.
std::optional<int64_t> ParseInteger(std::string_view text) {
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Unlike ==, this tells -0.0 from 0.0.
bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// How the server's column gives its values back to the judge: numbers as
// the client prints them, raw bytes in hexadecimal, and text (dates and
// times too) in hexadecimal of its UTF-8 form, whatever the column's set.
enum class TargetKind { kInteger, kReal, kDecimal, kBytes, kText };

// Maps the DATA_TYPE word, which comes without length or sign, to the way its values are read
// back. A type missing from the table counts as text, which covers the character types as well as
// dates and times.
TargetKind KindOf(const std::string& dataType) {
  static const struct {
    const char* type;
    TargetKind kind;
  } kKinds[] = {
      {"tinyint", TargetKind::kInteger},   {"smallint", TargetKind::kInteger},
      {"mediumint", TargetKind::kInteger}, {"int", TargetKind::kInteger},
      {"bigint", TargetKind::kInteger},    {"double", TargetKind::kReal},
      {"float", TargetKind::kReal},        {"decimal", TargetKind::kDecimal},
      {"tinyblob", TargetKind::kBytes},    {"blob", TargetKind::kBytes},
      {"mediumblob", TargetKind::kBytes},  {"longblob", TargetKind::kBytes},
      {"binary", TargetKind::kBytes},      {"varbinary", TargetKind::kBytes},
  };
  for (const auto& row : kKinds) {
    if (dataType == row.type) return row.kind;
  }
  return TargetKind::kText;
}

// Must agree with SelectOf: exactly the kinds it wraps in HEX() are the ones whose cells have to
// go through Unhex.
bool IsHex(TargetKind kind) {
  return kind == TargetKind::kBytes || kind == TargetKind::kText;
}

std::string SelectOf(const std::string& quotedName, TargetKind kind) {
  switch (kind) {
    case TargetKind::kBytes:
      return "HEX(" + quotedName + ")";
    case TargetKind::kText:
      return "HEX(CONVERT(" + quotedName + " USING utf8mb4))";
    default:
      return quotedName;
  }
}

// Whether the server's cell `got` (its text, or for kBytes and kText its hexadecimal
// form) holds `source` unchanged.
bool CellMatches(const SqliteValue& source, TargetKind kind, const std::string& got) {
  // MySQL has no infinity or NaN, so a non-finite real in the source is expected to arrive as
  // NULL.
  const bool nonFinite = source.kind == SqliteValue::Kind::kReal && !std::isfinite(source.real);
  if (source.kind == SqliteValue::Kind::kNull || nonFinite) return got == "NULL";
  // A real text "NULL" cannot be mistaken for the null marker, since text columns are read in
  // hexadecimal and it would come as 4E554C4C.
  if (got == "NULL") return false;
  std::optional<std::string> bytes;
  if (IsHex(kind)) {
    bytes = Unhex(got);
    if (!bytes) return false;
  }
  switch (source.kind) {
    case SqliteValue::Kind::kInteger:
      switch (kind) {
        case TargetKind::kInteger:
          // Compares an optional with a number: a cell that does not parse is nullopt, which
          // equals no integer.
          return ParseInteger(got) == source.integer;
        case TargetKind::kReal: {
          const std::optional<double> real = ParseReal(got);
          // Comparing as double would round the source integer first and let 9007199254740993 pass
          // for 9007199254740992. Where long double has a 64-bit mantissa, as on x86, both sides
          // are held exactly and the loss shows.
          return real &&
                 static_cast<long double>(*real) == static_cast<long double>(source.integer);
        }
        case TargetKind::kDecimal: {
          // The part before the point must be the integer and the part after it all zeros: 42
          // matches "42" and "42.000" but not "42.5".
          const size_t point = got.find('.');
          return ParseInteger(std::string_view(got).substr(0, point)) == source.integer &&
                 (point == std::string::npos ||
                  got.find_first_not_of('0', point + 1) == std::string::npos);
        }
        case TargetKind::kBytes:
        case TargetKind::kText:
          // An integer in a text or binary column is compared by the value its characters spell.
          return ParseInteger(*bytes) == source.integer;
      }
      return false;
    case SqliteValue::Kind::kReal: {
      // A real that landed in an integer column counts as changed, even when its value is whole.
      const std::optional<double> real =
          kind == TargetKind::kInteger ? std::nullopt : ParseReal(bytes ? *bytes : got);
      if (!real) return false;
      // A DOUBLE column stores negative zero as zero; text keeps its sign.
      if (kind == TargetKind::kReal && source.real == 0 && *real == 0) return true;
      // The server's decimal text has to read back to the very same double; a digit lost in
      // printing or storing is a difference.
      return SameBits(*real, source.real);
    }
    case SqliteValue::Kind::kText:
    case SqliteValue::Kind::kBlob:
      // In a numeric column bytes was not set, so text or a blob from the source counts as a
      // difference there.
      return bytes && *bytes == source.bytes;
    default:
      return false;
  }
}

// Returns the output either way and touches *error only when the client exits with a nonzero code,
// so callers start with an empty string and test it afterwards.
std::string Query(const MariaDbClient& client, const std::string& sql, std::string* error) {
  const ProgramResult result = client.Run(sql);
  if (result.exitCode != 0) *error = sql.substr(0, kShownLine) + ": " + result.output;
  return result.output;
}

// The columns of a server table in their order, with their types.
struct TargetColumns {
  // The three vectors run in parallel: position c in each describes the same column.
  std::vector<std::string> names;
  std::vector<std::string> types;  // DATA_TYPE, as information_schema has it
  std::vector<TargetKind> kinds;
};

TargetColumns ReadTargetColumns(const MariaDbClient& client, const std::string& database,
                                const std::string& table, std::string* error) {
  // The names are compared as binary against hexadecimal literals, so letter case and collation
  // cannot make another table match, and no quoting is needed. COLUMN_NAME comes back in
  // hexadecimal so that odd characters in it cannot disturb the split into lines and cells. A
  // table that does not exist gives no lines and thus empty vectors, which CompareTable reports.
  const std::string output =
      Query(client,
            "SELECT HEX(COLUMN_NAME), DATA_TYPE FROM information_schema.COLUMNS WHERE "
            "CAST(TABLE_SCHEMA AS BINARY) = " +
                HexLiteral(database) + " AND CAST(TABLE_NAME AS BINARY) = " + HexLiteral(table) +
                " ORDER BY ORDINAL_POSITION;",
            error);
  TargetColumns columns;
  for (const std::string& line : SplitLines(output)) {
    const std::vector<std::string> cells = SplitCells(line);
    if (cells.size() != 2) {
      *error = "cannot read the columns of " + QuoteName(table) + ": " + output;
      return {};
    }
    columns.names.push_back(Unhex(cells[0]).value_or("?"));
    columns.types.push_back(cells[1]);
    columns.kinds.push_back(KindOf(cells[1]));
  }
  return columns;
}

}  // namespace

// Decodes two digits to a byte, in either letter case: "4E55" gives "NU". An odd length or a
// character that is no hexadecimal digit gives nullopt; empty input gives an empty string, which
// is how an empty text or blob arrives.
std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const auto result = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // from_chars succeeds on "4G" after reading only the 4, so the end pointer has to be checked
    // too.
    if (result.ec != std::errc() || result.ptr != hex.data() + i + 2) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

ProgramResult RunZvdump(const std::vector<std::string>& arguments) {
#ifdef ZV_ZVDUMP_PATH
  std::vector<std::string> argv = {ZV_ZVDUMP_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv);
#else
  (void)arguments;
  // The exit code -1 is the one RunProgram gives for a program that could not start, so callers
  // see a failed run.
  return ProgramResult{-1, "zvdump is not part of this build"};
#endif
}

// Reads the whole table into memory in key order, each cell with the storage type SQLite holds for
// that value, not the column's declared type. A failure to open or prepare is recorded as a test
// failure and leaves columns empty, which CompareTable checks for.
SourceTable ReadSourceTable(const std::string& path, const std::string& table,
                            const std::string& key) {
  SourceTable result;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
    // SQLite usually hands out a handle even when opening fails; it must be closed, but only after
    // its error message was read.
    sqlite3_close(db);
    return result;
  }
  const std::string sql = "SELECT * FROM " + SqliteName(table) + " ORDER BY " + SqliteName(key);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return result;
  }
  const int count = sqlite3_column_count(statement);
  // The names come from the prepared statement, so a table without rows still has its columns.
  for (int c = 0; c < count; ++c) result.columns.emplace_back(sqlite3_column_name(statement, c));
  int rc = 0;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<SqliteValue>& row = result.rows.emplace_back();
    for (int c = 0; c < count; ++c) {
      const auto bytes = [&] {
        const char* data = static_cast<const char*>(sqlite3_column_blob(statement, c));
        // SQLite returns a null pointer for a zero-length blob, and a std::string must not be
        // built from null; the length is then 0. Taking the length separately also keeps zero
        // bytes inside a value.
        return std::string(data ? data : "",
                           static_cast<size_t>(sqlite3_column_bytes(statement, c)));
      };
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
          row.push_back(SqliteValue::Int(sqlite3_column_int64(statement, c)));
          break;
        case SQLITE_FLOAT:
          row.push_back(SqliteValue::Real(sqlite3_column_double(statement, c)));
          break;
        case SQLITE_TEXT:
          row.push_back(SqliteValue::Text(bytes()));
          break;
        case SQLITE_BLOB:
          row.push_back(SqliteValue::Blob(bytes()));
          break;
        default:
          row.push_back(SqliteValue::Null());
      }
    }
  }
  // The loop ends on an error as well as at the last row; SQLITE_DONE tells them apart. The
  // message has to be read before the statement and the connection go away.
  if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

// Checks the column names first, then reads both tables ordered by their integer key and walks
// them together, so that a missing or surplus row is named once and does not shift the rows after
// it. An empty result means no difference; problems that make a comparison pointless return at
// once with a single line. The script serves only to quote the INSERT of a differing row.
std::vector<std::string> CompareTable(const MariaDbClient& client, const std::string& sqlitePath,
                                      const std::string& database, const TableCheck& check,
                                      std::string_view script) {
  const std::string target = check.target.empty() ? check.source : check.target;
  const std::string where = QuoteName(database) + "." + QuoteName(target);
  const SourceTable source = ReadSourceTable(sqlitePath, check.source, check.key);
  const std::vector<std::string> names =
      check.targetColumns.empty() ? source.columns : check.targetColumns;
  std::vector<std::string> differences;
  if (source.columns.empty()) return {"source table " + check.source + " has no columns"};

  std::string error;
  const TargetColumns columns = ReadTargetColumns(client, database, target, &error);
  if (!error.empty()) return {error};
  const std::vector<std::string>& gotNames = columns.names;
  const std::vector<TargetKind>& kinds = columns.kinds;
  const std::vector<std::string>& types = columns.types;
  if (gotNames.empty()) return {"no table " + where + " in the server"};
  // Order counts as well as spelling, because from here on cells are paired by position.
  if (gotNames != names) {
    std::string line = "columns of " + where + ": expected";
    for (const auto& name : names) line += " " + HexLiteral(name);
    line += ", got";
    for (const auto& name : gotNames) line += " " + HexLiteral(name);
    return {line};
  }
  // The key is found by its source name, and its position then serves both sides, so the target
  // may call the column something else.
  int keyColumn = -1;
  for (size_t c = 0; c < source.columns.size(); ++c) {
    if (source.columns[c] == check.key) keyColumn = static_cast<int>(c);
  }
  if (keyColumn < 0) return {"no key column " + check.key + " in " + check.source};

  std::string select;
  for (size_t c = 0; c < names.size(); ++c) {
    select += (c ? ", " : "") + SelectOf(QuoteName(names[c]), kinds[c]);
  }
  const std::string rowsOutput =
      Query(client,
            "SELECT " + select + " FROM " + QuoteName(database) + "." + QuoteName(target) +
                " ORDER BY " + QuoteName(names[static_cast<size_t>(keyColumn)]) + ";",
            &error);
  if (!error.empty()) return {error};
  const std::vector<std::string> lines = SplitLines(rowsOutput);
  // A wrong row count does not end the comparison; the walk below goes on to say which rows are
  // involved.
  if (lines.size() != source.rows.size()) {
    differences.push_back(where + " has " + std::to_string(lines.size()) + " rows, the source " +
                          std::to_string(source.rows.size()));
  }

  std::vector<std::string> inserts;
  size_t differing = 0;
  const std::string insertStart = "INSERT INTO " + QuoteName(target) + " ";
  // Counts each difference but keeps the text of only the first eight; with eleven, the closing
  // line says "... and 3 more differences".
  const auto note = [&](const std::string& text) {
    if (++differing <= kMostDifferences) differences.push_back(text);
  };
  const size_t keyAt = static_cast<size_t>(keyColumn);
  // Both sides are in key order: walk them side by side.
  size_t r = 0;
  size_t t = 0;
  // A merge by key. With source keys 1, 2, 4 and server keys 1, 3, 4, row 2 is reported missing
  // and only r advances, row 3 is reported as surplus and only t advances, and the rows 1 and 4
  // are compared cell by cell.
  while (r < source.rows.size() || t < lines.size()) {
    const std::vector<SqliteValue>* row = r < source.rows.size() ? &source.rows[r] : nullptr;
    std::vector<std::string> cells;
    std::optional<int64_t> targetKey;
    if (t < lines.size()) {
      cells = SplitCells(lines[t]);
      if (cells.size() != names.size()) return {"cannot read " + where + ": " + lines[t]};
      // A key stored in a text or binary column arrives in hexadecimal and is decoded to its
      // digits before it is read as a number.
      targetKey = IsHex(kinds[keyAt]) ? ParseInteger(Unhex(cells[keyAt]).value_or(""))
                                      : ParseInteger(cells[keyAt]);
      if (!targetKey) return {"key " + cells[keyAt] + " of " + where + " is no integer"};
    }
    if (row && (*row)[keyAt].kind != SqliteValue::Kind::kInteger) {
      return {"key " + Describe((*row)[keyAt]) + " of " + check.source + " is no integer"};
    }
    // Without a targetKey the server's rows are used up; the loop condition then guarantees that
    // row is not null, so it can be dereferenced.
    if (!targetKey || (row && (*row)[keyAt].integer < *targetKey)) {
      note(where + ": the row with " + check.key + " = " + Describe((*row)[keyAt]) + " is missing");
      ++r;
      continue;
    }
    // Here the server still has a row, and either the source is used up or its next key is larger.
    if (!row || (*row)[keyAt].integer > *targetKey) {
      note(where + ": a row with " + check.key + " = " + cells[keyAt] + " that the source lacks");
      ++t;
      continue;
    }
    for (size_t c = 0; c < names.size(); ++c) {
      if (CellMatches((*row)[c], kinds[c], cells[c])) continue;
      // The script is split only once a cell differs, which spares a matching table the work.
      if (inserts.empty()) {
        for (std::string& line : SplitLines(script)) {
          if (line.starts_with(insertStart)) inserts.push_back(std::move(line));
        }
      }
      // The INSERT is chosen by position: r counts source rows in key order, and inserts holds
      // this table's INSERT lines in script order. With too few lines the message says "(none)".
      const std::string& insert = r < inserts.size() ? inserts[r] : std::string("(none)");
      note(where + " column " + QuoteName(names[c]) + ", row with " + check.key + " = " +
           Describe((*row)[keyAt]) + ": the source holds " + Describe((*row)[c]) +
           ", the server's " + types[c] + " gives " +
           (IsHex(kinds[c]) && cells[c] != "NULL" ? Shown(Unhex(cells[c]).value_or(cells[c]))
                                                  : cells[c]) +
           "; the row's INSERT: " + insert.substr(0, kShownLine));
    }
    ++r;
    ++t;
  }
  if (differing > kMostDifferences) {
    differences.push_back("... and " + std::to_string(differing - kMostDifferences) +
                          " more differences");
  }
  return differences;
}

// Succeeds only if the client exits with 0 and LoadComplaints finds nothing, so a single warning
// is enough to fail. The failure carries the complaints and, when the client names a line, the
// script text from there.
testing::AssertionResult LoadsSilently(const MariaDbClient& client, const std::string& path,
                                       const std::string& database) {
  const ProgramResult result = client.Load(path, database);
  const std::vector<std::string> complaints = LoadComplaints(result.output);
  if (result.exitCode == 0 && complaints.empty()) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "loading " << path << " exited with " << result.exitCode << "; the server said:\n"
          << JoinLines(complaints);
  std::smatch at;
  static const std::regex kRefused("ERROR [0-9]+ \\([0-9A-Z]+\\) at line ([0-9]+)");
  if (std::regex_search(result.output, at, kRefused)) {
    failure << "the script from line " << at[1] << ":\n"
            << ScriptLines(ReadFileBytes(path), std::stoul(at[1].str()), 4);
  }
  return failure;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string ScriptLines(std::string_view script, size_t first, size_t count) {
  const std::vector<std::string> lines = SplitLines(script);
  // Refusing 0 here also keeps first - 1 below from wrapping around to a huge unsigned number.
  if (first == 0 || first > lines.size()) return "(no line " + std::to_string(first) + ")\n";
  std::string text;
  for (size_t i = first - 1; i < std::min(lines.size(), first - 1 + count); ++i) {
    text += lines[i].substr(0, kShownLine) + "\n";
  }
  return text;
}

}  // namespace zvtest
