// Databases that Debian packages ship, where they are installed: converted
// with default options for each server's target, loaded without a word, and
// every row of every table found again in the server. Tables without an integer key are compared as
// multisets of rows, each cell in one canonical form on both sides.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"

namespace zvtest {
namespace {

// Checks converted databases row by row without needing a key: each row on either side becomes one
// string of tagged cells, and the two sorted lists are subtracted from each other. The server's
// column types steer both sides, since they decide how a cell is fetched and which form a SQLite
// value must take to match it. The test converts and loads each database that exists on the
// machine, then runs the comparison over its tables and over the views the server reports.
bool IsText(const std::string& type) {
  return type == "varchar" || type == "char" || type.ends_with("text");
}
bool IsBinary(const std::string& type) {
  return type == "varbinary" || type == "binary" || type.ends_with("blob");
}
bool IsReal(const std::string& type) {
  return type == "double" || type == "float";
}

// Hex notation keeps all bits of the double, so equal text means equal value: 0.5 gives "R0x1p-1".
// The test against 0 also catches negative zero, which would otherwise print with a sign and
// differ from 0.
std::string RealForm(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "R%a", value == 0 ? 0.0 : value);
  return text;
}

// A cell as the converted column holds it: bytes for strings (a number in a
// string column as its shortest text), "R" and the exact bits for reals, "I"
// and the value for integers; NaN, infinities and NULL as "\N".
std::string SourceForm(sqlite3_stmt* row, int c, const std::string& type) {
  // SQLite types each value, not the column, so the storage class is asked for every cell and may
  // differ from row to row.
  const int storage = sqlite3_column_type(row, c);
  if (storage == SQLITE_NULL) return "\\N";
  if (storage == SQLITE_FLOAT) {
    const double value = sqlite3_column_double(row, c);
    if (!std::isfinite(value)) return "\\N";
    if (IsText(type) || IsBinary(type)) {
      char text[64];
      // to_chars writes no terminating zero, so end.ptr marks where the text stops. 0.1 becomes
      // "S0.1".
      const auto end = std::to_chars(text, text + sizeof text, value);
      return "S" + std::string(text, end.ptr);
    }
    return RealForm(value);
  }
  if (storage == SQLITE_INTEGER) {
    const std::string digits = std::to_string(sqlite3_column_int64(row, c));
    // An integer in a real column is rounded as a double is: 5 gives "R0x1.4p+2", and
    // 9007199254740993 gives the form of 9007199254740992.
    if (IsReal(type)) return RealForm(static_cast<double>(sqlite3_column_int64(row, c)));
    return (IsText(type) || IsBinary(type) ? "S" : "I") + digits;
  }
  // Text and blobs both end up here. SQLite returns a null pointer for a blob of length zero,
  // which then becomes a bare "S", distinct from NULL's "\N".
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, c));
  return "S" + std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(row, c)));
}

// The client prints NULL as NULL; every string column comes as hex digits,
// so no value prints so.
std::string TargetForm(const std::string& cell, const std::string& type) {
  if (cell == "NULL") return "\\N";
  // A cell that is not valid hex is kept behind a "?", so it shows up in the reported difference.
  if (IsText(type) || IsBinary(type)) return "S" + Unhex(cell).value_or("?" + cell);
  if (IsReal(type)) return RealForm(std::strtod(cell.c_str(), nullptr));
  // A decimal goes through double so that trailing zeros do not count: "2.50" and 2.5 both give
  // "R0x1.4p+1".
  if (type == "decimal") return RealForm(std::strtod(cell.c_str(), nullptr));
  return "I" + cell;
}

// Empty cells are kept, so positions stay in step with the columns: "a", tab, tab, "b" gives three
// cells, and an empty line gives one.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  size_t from = 0;
  while (true) {
    const size_t tab = line.find('\t', from);
    cells.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
    if (tab == std::string::npos) return cells;
    from = tab + 1;
  }
}

std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The differing rows of one table, at most a few named.
int CompareRows(const MariaDbClient& client, sqlite3* db, const std::string& database,
                const std::string& table, std::string& shown) {
  // The order matters: cells are paired with types by position from here on, on the SQLite side
  // too, where SELECT * supplies them.
  const ProgramResult columns = client.Run(
      "SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
      database + "' AND TABLE_NAME = '" + table + "' ORDER BY ORDINAL_POSITION;");
  std::vector<std::string> names, types;
  for (const auto& line : Lines(columns.output)) {
    const auto cells = Split(line);
    if (cells.size() != 2) continue;
    names.push_back(cells[0]);
    types.push_back(cells[1]);
  }
  if (names.empty()) {
    shown += table + ": not in the server\n";
    return 1;
  }
  std::string select = "SELECT ";
  for (size_t c = 0; c < names.size(); ++c) {
    const std::string name = QuoteName(names[c]);
    // Hex keeps tabs and newlines inside a value from breaking the client's line and cell layout.
    // Text is converted to utf8mb4 first, so a column in another character set still yields UTF-8
    // bytes.
    const std::string value = IsText(types[c])     ? "HEX(CONVERT(" + name + " USING utf8mb4))"
                              : IsBinary(types[c]) ? "HEX(" + name + ")"
                                                   : name;
    select += (c ? ", " : "") + value;
  }
  const ProgramResult rows = client.Run(select + " FROM " + QuoteName(table) + ";", database);
  std::vector<std::string> target;
  for (const auto& line : Lines(rows.output)) {
    const auto cells = Split(line);
    std::string row;
    for (size_t c = 0; c < cells.size() && c < types.size(); ++c) {
      // The separator closes each cell, so that "S1", "S23" and "S12", "S3" do not join into the
      // same row.
      row += TargetForm(cells[c], types[c]) + '\x1f';
    }
    target.push_back(row);
  }
  std::vector<std::string> source;
  sqlite3_stmt* statement = nullptr;
  std::string quoted = "\"";
  for (char ch : table) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  sqlite3_prepare_v2(db, ("SELECT * FROM " + quoted + "\"").c_str(), -1, &statement, nullptr);
  // If the prepare failed, the statement is null and the source stays empty, so each row of the
  // server is reported as extra.
  while (statement && sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(statement) && c < static_cast<int>(types.size());
         ++c) {
      row += SourceForm(statement, c, types[static_cast<size_t>(c)]) + '\x1f';
    }
    source.push_back(row);
  }
  sqlite3_finalize(statement);
  // set_difference needs both ranges sorted. It also counts duplicates: a row held three times in
  // the source and once in the server is missing twice.
  std::sort(source.begin(), source.end());
  std::sort(target.begin(), target.end());
  std::vector<std::string> missing, extra;
  std::set_difference(source.begin(), source.end(), target.begin(), target.end(),
                      std::back_inserter(missing));
  std::set_difference(target.begin(), target.end(), source.begin(), source.end(),
                      std::back_inserter(extra));
  if (!missing.empty()) shown += table + ": a source row is missing: " + missing[0] + "\n";
  if (!extra.empty()) shown += table + ": a row the source lacks: " + extra[0] + "\n";
  // A row with one changed cell counts as two, once as missing and once as extra.
  return static_cast<int>(missing.size() + extra.size());
}

class DebianDatabaseRoundTripTest : public testing::TestWithParam<ServerCase> {};

INSTANTIATE_TEST_SUITE_P(Servers, DebianDatabaseRoundTripTest, testing::ValuesIn(kServers),
                         ServerCaseName);

TEST_P(DebianDatabaseRoundTripTest, EveryRowOfEveryTableComesBack) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  static const char* const kDatabases[] = {
      "/usr/share/proj/proj.db",                   // map projections (proj-data)
      "/usr/share/ibus-table/tables/cangjie5.db",  // an input method (ibus-table-cangjie5)
  };
  int tried = 0;
  for (const char* path : kDatabases) {
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(path);
    ++tried;
    ZVTempDir dir;
    const std::string out = dir.File("out.sql");
    const ProgramResult run = RunZvdump(WithTarget(
        {"convert", path, "-o", out, "--quiet", "--database", "zv_rt_debian", "--drop-database"},
        GetParam()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(LoadsSilently(*client, out));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    // Leaves out SQLite's own tables, such as sqlite_sequence, and virtual tables.
    sqlite3_prepare_v2(db,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite%' AND sql NOT LIKE 'CREATE VIRTUAL%'",
                       -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW) {
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    }
    sqlite3_finalize(list);
    int differing = 0;
    std::string shown;
    for (const auto& table : tables)
      differing += CompareRows(*client, db, "zv_rt_debian", table, shown);
    // The views that were converted give SQLite's rows as well.
    const ProgramResult views = client->Run(
        "SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = 'zv_rt_debian';");
    // The list comes from the server, so a view that was not converted is no difference.
    // CompareRows takes a view as it takes a table, because information_schema.COLUMNS describes
    // both.
    for (const auto& view : Lines(views.output)) {
      differing += CompareRows(*client, db, "zv_rt_debian", view, shown);
    }
    sqlite3_close(db);
    // With no tables listed, the count below would be 0 and prove nothing.
    EXPECT_FALSE(tables.empty());
    EXPECT_EQ(differing, 0) << shown;
  }
  // One installed database is enough for a verdict; the test is skipped only when none is found.
  if (tried == 0) GTEST_SKIP() << "no database of a Debian package is installed";
}

}  // namespace
}  // namespace zvtest
