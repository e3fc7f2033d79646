// Checking the source's data (SqliteSource's members): SQLite's quick check
// of the file, and each table's CHECK constraints evaluated over its rows.
#include "zvdump/source/SqliteSource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zvdump/source/SourceInternals.h"

namespace zvdump {

std::vector<std::string> SqliteSource::QuickCheck() {
  std::vector<std::string> findings;
  try {
    Statement check(m_db, "PRAGMA quick_check(10)", m_path);
    while (check.Step()) {
      std::string line = check.Text(0);
      if (line != "ok") findings.push_back(std::move(line));
    }
  } catch (const SqliteError& error) {
    // Damage bad enough to stop the check is its finding.
    findings.push_back(error.what());
  }
  return findings;
}

void SqliteSource::RefuseCorruption(bool always) {
  if (!always) {
    Statement pages(m_db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size",
                    m_path);
    if (pages.Step() && pages.Int(0) > kCheapCheckBytes) return;
  }
  const std::vector<std::string> findings = QuickCheck();
  if (findings.empty()) return;
  // The first finding, without the heading of the database it is in.
  std::string first = findings.front();
  constexpr std::string_view kHeading = "*** in database main ***";
  if (first.starts_with(kHeading)) first.erase(0, first.find_first_not_of("\n", kHeading.size()));
  if (const size_t end = first.find('\n'); end != std::string::npos) first.resize(end);
  throw SqliteError("'" + m_path + "' is corrupt: " + first +
                    " (SQLite's quick check; nothing is converted)");
}

namespace {

// While a CHECK expression of the source is evaluated: reading the one table
// and calling functions are all it may do.
int OnlyReadTheTable(void* table, int action, const char* first, const char*, const char* schema,
                     const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
      return SQLITE_OK;
    case SQLITE_READ:
      return schema && std::strcmp(schema, "main") == 0 && first &&
                     sqlite3_stricmp(first, static_cast<const std::string*>(table)->c_str()) == 0
                 ? SQLITE_OK
                 : SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

}  // namespace

bool SqliteSource::RowsPassChecks(const SqliteTable& table) {
  // A read-only connection's quick check skips CHECK constraints, so each is
  // evaluated: a row where it is false breaks it (NULL passes, as in SQLite).
  std::string name = table.name;
  bool pass = true;
  sqlite3_set_authorizer(m_db, OnlyReadTheTable, &name);
  for (const auto& check : table.checks) {
    const std::string sql = "SELECT 1 FROM main." + QuoteSqliteName(table.name) + " WHERE NOT (" +
                            check.expression + ") LIMIT 1";
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
    // One statement that only reads, or the rows cannot be shown to pass.
    const bool sound = rc == SQLITE_OK && statement && sqlite3_stmt_readonly(statement) && tail &&
                       std::all_of(tail, sql.c_str() + sql.size(), [](char c) {
                         return std::isspace(static_cast<unsigned char>(c));
                       });
    const int step = sound ? sqlite3_step(statement) : SQLITE_ERROR;
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
      pass = false;
      break;
    }
  }
  sqlite3_set_authorizer(m_db, nullptr, nullptr);
  return pass;
}

}  // namespace zvdump
