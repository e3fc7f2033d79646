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
#include "zvdump/sql/SqlToken.h"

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

// Functions whose result changes from call to call or with the clock: a
// condition over them would select other rows at each read of one table.
constexpr const char* kUnsteadyFunctions[] = {
    "random",
    "randomblob",
    "changes",
    "total_changes",
    "last_insert_rowid",
    "load_extension",
    "date",
    "time",
    "datetime",
    "julianday",
    "unixepoch",
    "strftime",
    "timediff",
    "current_date",
    "current_time",
    "current_timestamp",
};

}  // namespace

int OnlyReadTheTable(void* context, int action, const char* first, const char* second,
                     const char* schema, const char*) {
  auto& scope = *static_cast<ConditionScope*>(context);
  switch (action) {
    case SQLITE_SELECT:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      for (const char* name : kUnsteadyFunctions) {
        if (!scope.steadyOnly) break;
        if (second && sqlite3_stricmp(second, name) == 0) {
          scope.denied = std::string("it calls ") + second +
                         "(), whose result changes between reads (write a time out as text)";
          return SQLITE_DENY;
        }
      }
      return SQLITE_OK;
    case SQLITE_READ:
      if (schema && std::strcmp(schema, "main") == 0 && first &&
          sqlite3_stricmp(first, scope.table.c_str()) == 0) {
        return SQLITE_OK;
      }
      scope.denied = first && sqlite3_stricmp(first, scope.table.c_str()) == 0
                         ? "it reads its table again in a sub-select; a condition on the "
                           "row's own columns selects rows"
                         : std::string("it reads table '") + (first ? first : "?") +
                               "'; it may read only the table whose rows it selects";
      return SQLITE_DENY;
    default:
      scope.denied = "it does more than read the table it selects the rows of";
      return SQLITE_DENY;
  }
}

std::string RowFilterClause(const SqliteTable& table) {
  return table.rowFilter.empty() ? std::string() : " WHERE (" + table.rowFilter + ")";
}

std::string AndWhere(const SqliteTable& table) {
  return table.rowFilter.empty() ? " WHERE " : " AND ";
}

void SqliteSource::FilterRows(const std::string& tableName, const std::string& condition) {
  auto table =
      std::find_if(m_schema.tables.begin(), m_schema.tables.end(),
                   [&](const SqliteTable& t) { return SameSqliteName(t.name, tableName); });
  if (table == m_schema.tables.end()) {
    throw SqliteError("--where names table '" + tableName + "', which the source does not have");
  }
  const auto refuse = [&](const std::string& why) {
    throw SqliteError("--where for table '" + table->name + "': " + why);
  };
  // Every read puts the condition in parentheses beside conditions of its
  // own, so its parentheses must pair up within it.
  const sql::TokenList tokens = sql::Tokenize(condition);
  if (!tokens.error.empty()) refuse("the condition is not one SQLite reads: " + tokens.error);
  int depth = 0;
  for (const sql::Token& token : tokens.tokens) {
    depth += token.IsSymbol("(") ? 1 : token.IsSymbol(")") ? -1 : 0;
    if (depth < 0 || token.IsSymbol(";")) refuse("the condition must be one expression");
  }
  if (depth != 0) refuse("the condition must be one expression");
  ConditionScope scope{table->name, {}, true};
  // As a condition and as a value: only an expression is both.
  const std::string from = " FROM main." + QuoteSqliteName(table->name);
  for (const std::string& sql :
       {"SELECT 1" + from + " WHERE (" + condition + ")", "SELECT (" + condition + ")" + from}) {
    sqlite3_set_authorizer(m_db, OnlyReadTheTable, &scope);
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    const std::string error = sqlite3_errmsg(m_db);
    const bool oneStatement = tail && std::all_of(tail, sql.c_str() + sql.size(), [](char c) {
                                return std::isspace(static_cast<unsigned char>(c));
                              });
    const bool readOnly = statement && sqlite3_stmt_readonly(statement);
    const int parameters = statement ? sqlite3_bind_parameter_count(statement) : 0;
    sqlite3_finalize(statement);
    if (!scope.denied.empty()) refuse(scope.denied);
    if (rc != SQLITE_OK) refuse("the condition is not one SQLite reads: " + error);
    if (!statement || !oneStatement || !readOnly) refuse("the condition must be one expression");
    if (parameters > 0) refuse("the condition takes no parameters");
  }
  table->rowFilter = condition;
}

bool SqliteSource::RowsPassChecks(const SqliteTable& table) {
  // A read-only connection's quick check skips CHECK constraints, so each is
  // evaluated: a row where it is false breaks it (NULL passes, as in SQLite).
  ConditionScope scope{table.name, {}};
  bool pass = true;
  sqlite3_set_authorizer(m_db, OnlyReadTheTable, &scope);
  for (const auto& check : table.checks) {
    // The rows that --where leaves out are not converted.
    const std::string sql = "SELECT 1 FROM main." + QuoteSqliteName(table.name) +
                            RowFilterClause(table) + AndWhere(table) + "NOT (" + check.expression +
                            ") LIMIT 1";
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
