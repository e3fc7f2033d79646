// Column types as the translation sees them, the translation, and the MySQL
// rules a CHECK expression must keep.
#include "zvdump/plan/CheckPlanner.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/ZVTypes.h"
#include "platform/ZVString.h"
#include "zvdump/plan/Renamer.h"
#include "zvdump/source/SqliteSchema.h"
#include "zvdump/sql/SqlExpression.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {

using sql::ValueType;

// A column whose values differ in kind from its type, or that compares by
// another collation than bytes, only passes values through.
ValueType ValueTypeOf(const ColumnPlan& column) {
  const ColumnStats& s = column.stats;
  switch (column.type.kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean:
      return s.reals + s.texts + s.blobs + s.invalidTexts == 0 ? ValueType::kInteger
                                                               : ValueType::kAny;
    case MySqlKind::kDouble:
      if (s.texts + s.blobs + s.invalidTexts > 0) return ValueType::kAny;
      return s.integers > 0 ? ValueType::kNumeric : ValueType::kReal;
    case MySqlKind::kDecimal:
      return ValueType::kDecimal;
    case MySqlKind::kDate:
      return ValueType::kDate;
    case MySqlKind::kDateTime:
      return ValueType::kDateTime;
    case MySqlKind::kTime:
      return ValueType::kTime;
    case MySqlKind::kText:
      if (column.type.collation != TextCollation::kBinary) return ValueType::kAny;
      return s.integers + s.reals + s.blobs + s.invalidTexts == 0 ? ValueType::kText
                                                                  : ValueType::kAny;
    case MySqlKind::kBinary:
      return s.integers + s.reals + s.texts + s.invalidTexts == 0 ? ValueType::kBlob
                                                                  : ValueType::kAny;
  }
  return ValueType::kAny;
}

sql::NumberBounds StoredBounds(const ColumnStats& stats, ValueType type) {
  if (type == ValueType::kInteger) {
    return stats.integers > 0 ? sql::NumberBounds::Integers(stats.intMin, stats.intMax)
                              : sql::NumberBounds::Integers(0, 0);
  }
  if (type != ValueType::kReal && type != ValueType::kNumeric) return sql::NumberBounds();
  // The shortest form's digits before the point bound a real's magnitude.
  double magnitude = std::min(std::pow(10.0, stats.realIntDigits), 1.7976931348623157e308);
  if (stats.integers > 0) {
    magnitude = std::max({magnitude, std::fabs(static_cast<double>(stats.intMin)),
                          std::fabs(static_cast<double>(stats.intMax))});
  }
  return sql::NumberBounds::Magnitude(magnitude);
}

bool PadsTrailingBlanks(const ColumnPlan& column, const CharsetInfo& table) {
  if (column.type.kind != MySqlKind::kText || column.type.collation != TextCollation::kBinary) {
    return false;
  }
  if (column.type.charset.empty()) return !table.noPad;
  return !LookupCharset(column.type.charset, table.target).noPad;
}

sql::SqlDialect TranslationDialect(Target target) {
  const CharsetInfo utf8mb4 = LookupCharset("utf8mb4", target);
  return sql::SqlDialect{target, zv::Utf8ToUtf16(CollationName(utf8mb4, TextCollation::kBinary))};
}

namespace {

// Functions MariaDB refuses in a CHECK constraint beside those: their text
// follows the session's locale or time zone.
constexpr const char* kSessionBoundOnMariaDb[] = {"DATE_FORMAT", "FROM_UNIXTIME", "DAYNAME",
                                                  "MONTHNAME"};

// Functions the server refuses in a CHECK constraint: their value changes
// from one call to the next, or with the session.
bool CallsUnsteadyFunction(const std::string& mysql, Target target, std::string& which) {
  static const char* const kUnsteady[] = {"NOW",           "CURDATE",        "CURTIME",
                                          "CURRENT_DATE",  "CURRENT_TIME",   "CURRENT_TIMESTAMP",
                                          "LOCALTIME",     "LOCALTIMESTAMP", "SYSDATE",
                                          "UTC_DATE",      "UTC_TIME",       "UTC_TIMESTAMP",
                                          "RAND",          "UUID",           "UUID_SHORT",
                                          "CONNECTION_ID", "LAST_INSERT_ID", "USER",
                                          "CURRENT_USER",  "DATABASE",       "UNIX_TIMESTAMP",
                                          "SLEEP"};
  // Words outside quoted names and literals.
  for (size_t i = 0; i < mysql.size();) {
    const char c = mysql[i];
    if (c == '\'' || c == '`' || c == '"') {
      for (++i; i < mysql.size(); ++i) {
        if (mysql[i] == '\\' && c == '\'') {
          ++i;
        } else if (mysql[i] == c) {
          if (i + 1 < mysql.size() && mysql[i + 1] == c) {
            ++i;
          } else {
            break;
          }
        }
      }
      ++i;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const size_t start = i;
      while (i < mysql.size() &&
             (std::isalnum(static_cast<unsigned char>(mysql[i])) || mysql[i] == '_')) {
        ++i;
      }
      const std::string word = mysql.substr(start, i - start);
      for (const char* name : kUnsteady) {
        if (EqualsNoCaseUtf8(word, name)) {
          which = word;
          return true;
        }
      }
      if (target == Target::kMariaDb) {
        for (const char* name : kSessionBoundOnMariaDb) {
          if (EqualsNoCaseUtf8(word, name)) {
            which = word;
            return true;
          }
        }
      }
      continue;
    }
    ++i;
  }
  return false;
}

// Why MySQL takes no CHECK that reads column `c` of `table` (named `name`
// there); empty when it takes one.
std::string BarredColumn(const TablePlan& table, size_t c, const std::string& name) {
  if (table.columns[c].autoIncrement) {
    return "it uses the AUTO_INCREMENT column '" + name + "', which MySQL does not take in a CHECK";
  }
  for (const ForeignKeyPlan& key : table.foreignKeys) {
    // The actions that write the referencing columns.
    const bool writes = key.onUpdate == zv::kActionCascade || key.onUpdate == zv::kActionSetNull ||
                        key.onUpdate == zv::kActionSetDefault ||
                        key.onDelete == zv::kActionSetNull || key.onDelete == zv::kActionSetDefault;
    if (writes && std::find(key.columns.begin(), key.columns.end(), static_cast<int>(c)) !=
                      key.columns.end()) {
      return "it uses the column '" + name + "', which the foreign key '" + key.name +
             "' changes by its referential action, and MySQL takes no such column in a CHECK";
    }
  }
  return "";
}

// What the server's print of a CHECK adds to the text written (backquotes,
// blanks, a character set's name before a text), at most for most.
constexpr size_t kPrintedCheckBytes = 256;

Notice NotConverted(const TablePlan& table, const SqliteCheck& check, const std::string& why) {
  std::string shown(PrefixChars(check.expression, 60));
  if (shown.size() < check.expression.size()) shown += "...";
  const std::string what =
      check.name.empty() ? "CHECK (" + shown + ")" : "CHECK '" + check.name + "' (" + shown + ")";
  return MakeNotice(Notice::Level::kWarning, table.name, "", what + " is not converted: " + why);
}

}  // namespace

void PlanCheckConstraints(DatabasePlan& plan, const CheckOptions& options) {
  // CHECK and foreign-key names share one namespace in MySQL's schema.
  NameSpace names;
  for (const auto& table : plan.tables) {
    for (const auto& key : table.foreignKeys) names.Take(key.name);
  }
  NameRules rules;
  if (!options.page.utf8) rules.fitsScript = options.page.fits;
  const sql::SqlDialect dialect = TranslationDialect(plan.target);
  for (auto& table : plan.tables) {
    const SqliteTable& source = *table.source;
    if (source.checks.empty()) continue;
    std::vector<sql::ExpressionColumn> columns;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const ColumnPlan& column = table.columns[c];
      sql::ExpressionColumn entry;
      entry.sqliteName = source.columns[c].name;
      entry.mysqlName = options.lowerCase ? LowerUtf8(column.name) : column.name;
      entry.type = ValueTypeOf(column);
      entry.ascii = column.stats.maxCodePoint <= 0x7f;
      entry.padded = PadsTrailingBlanks(column, plan.charset);
      columns.push_back(std::move(entry));
    }
    std::vector<sql::NumberBounds> bounds;
    for (size_t c = 0; c < columns.size(); ++c) {
      bounds.push_back(StoredBounds(table.columns[c].stats, columns[c].type));
    }
    std::vector<CheckPlan> checks;
    for (const auto& check : source.checks) {
      const sql::ExpressionTranslation translation =
          sql::TranslateExpression(check.expression, columns, dialect, rules.fitsScript);
      if (!translation.ok) {
        plan.notices.push_back(NotConverted(table, check, translation.reason));
        continue;
      }
      // The server tests the stored rows when it adds the CHECK: one that
      // may overflow on them would stop the load. The bounds only refuse;
      // the CHECK written holds for every future row.
      const sql::ExpressionTranslation stored =
          sql::TranslateExpression(check.expression, columns, dialect, rules.fitsScript, bounds);
      if (!stored.ok) {
        plan.notices.push_back(NotConverted(table, check, stored.reason));
        continue;
      }
      std::string barred;
      for (size_t c : translation.used) {
        barred = BarredColumn(table, c, columns[c].mysqlName);
        if (!barred.empty()) break;
      }
      if (!barred.empty()) {
        plan.notices.push_back(NotConverted(table, check, barred));
        continue;
      }
      std::string unsteady;
      if (CallsUnsteadyFunction(translation.mysql, plan.target, unsteady)) {
        plan.notices.push_back(
            NotConverted(table, check,
                         unsteady + "() changes from call to call or with the session, which " +
                             std::string(InfoOf(plan.target).server) + " refuses in a CHECK"));
        continue;
      }
      const int most = InfoOf(plan.target).maxCheckExpressionBytes;
      // The server keeps its own print of the expression, about as long.
      if (most > 0 && translation.mysql.size() + kPrintedCheckBytes > static_cast<size_t>(most)) {
        plan.notices.push_back(
            NotConverted(table, check,
                         "its text of " + std::to_string(translation.mysql.size()) +
                             " bytes is more than the " + std::to_string(most) + " that " +
                             std::string(InfoOf(plan.target).server) + " keeps of a CHECK"));
        continue;
      }
      CheckPlan planned;
      planned.name = check.name;
      planned.expression = translation.mysql;
      checks.push_back(std::move(planned));
    }
    if (checks.empty()) continue;
    if (options.rowsPass && !options.rowsPass(source)) {
      for (const auto& check : source.checks) {
        plan.notices.push_back(
            NotConverted(table, check, "rows of the table break the table's CHECK constraints"));
      }
      continue;
    }
    for (size_t k = 0; k < checks.size(); ++k) {
      const std::string base = checks[k].name.empty()
                                   ? "chk_" +
                                         std::string(PrefixChars(table.name, kMaxNameChars - 8)) +
                                         "_" + std::to_string(k + 1)
                                   : MendName(checks[k].name, "chk", rules);
      checks[k].name = names.Claim(base);
    }
    table.checks = std::move(checks);
  }
}

}  // namespace zvdump
