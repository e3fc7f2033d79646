// The trigger grammar SQLite accepts, read over the shared tokens:
//   CREATE [TEMP] TRIGGER [IF NOT EXISTS] name [BEFORE | AFTER | INSTEAD OF]
//     DELETE | INSERT | UPDATE [OF columns] ON table [FOR EACH ROW]
//     [WHEN expr] BEGIN statement; ... END
// with the statements
//   INSERT INTO table [(columns)] VALUES (exprs) [, (exprs)]
//   UPDATE table SET column = expr [, ...] [WHERE expr]
//   DELETE FROM table [WHERE expr]
//   SELECT RAISE(ABORT, 'message') [WHERE expr]
// Everything else is refused by name.
#include "zvdump/plan/TriggerPlanner.h"

#include <sqlite3.h>

#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVVariant.h"
#include "platform/ZVString.h"
#include "zvdump/plan/CheckPlanner.h"
#include "zvdump/plan/Renamer.h"
#include "zvdump/source/DeclaredType.h"
#include "zvdump/sql/ExprTranslator.h"
#include "zvdump/sql/SqlParser.h"
#include "zvdump/sql/SqlToken.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

using sql::Token;
using sql::TokenKind;

// Why a trigger is not converted.
struct NotTranslated {
  std::string reason;
};

bool SameName(const std::string& a, const std::string& b) {
  return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

std::string Quoted(const std::string& name) {
  return zv::Utf16ToUtf8(zv::QuoteIdentifier(zv::Utf8ToUtf16(name)));
}

// Why the planned column `stored` keeps a value of `item`'s type otherwise
// than SQLite keeps it by the column's affinity (MySQL's strict mode fails
// the statement on a text in a number column; a text column writes a real
// in digits of its own; a binary column makes bytes of every class; a
// DECIMAL's precision is that of the stored values); empty
// where it keeps each value alike.
std::string WrittenOtherwise(const ColumnPlan& stored, const sql::TypedItem& item) {
  using sql::ValueType;
  const ValueType type = item.type;
  if (type == ValueType::kNull) return "";
  const Affinity affinity = AffinityOf(stored.declaredType);
  bool alike = false;
  switch (stored.type.kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean:
      if (type == ValueType::kReal || type == ValueType::kNumeric) {
        return "rounds what SQLite keeps as a real; CAST the value AS INTEGER to store it whole";
      }
      alike = type == ValueType::kInteger;
      break;
    case MySqlKind::kDouble:
      // A REAL column makes a double of an integer in SQLite too.
      alike = type == ValueType::kReal ||
              ((type == ValueType::kInteger || type == ValueType::kNumeric) &&
               (affinity == Affinity::kReal || item.exactInDouble));
      break;
    case MySqlKind::kText:
      alike = type == ValueType::kText || type == ValueType::kDate ||
              type == ValueType::kDateTime || type == ValueType::kTime ||
              ((type == ValueType::kInteger || type == ValueType::kIntegerOrText) &&
               affinity == Affinity::kText);
      break;
    case MySqlKind::kBinary:
      alike = type == ValueType::kBlob;
      break;
    case MySqlKind::kDate:
      alike = type == ValueType::kDate;
      break;
    case MySqlKind::kDateTime:
      alike = type == ValueType::kDateTime;
      break;
    case MySqlKind::kTime:
      alike = type == ValueType::kTime;
      break;
    case MySqlKind::kDecimal:
      // The planned precision and scale fit the stored values only: a
      // value written later may be rounded or fail.
      return "rounds or refuses what its precision and scale do not hold, which SQLite keeps";
  }
  return alike ? "" : "keeps it otherwise than SQLite does; CAST the value to the column's type";
}

// Column references of one statement: NEW.x and OLD.x name the trigger's
// table, a bare or qualified name the statement's own table.
class TriggerColumns : public sql::ExprContext {
 public:
  TriggerColumns(const TablePlan& owner, const TablePlan* target, bool hasNew, bool hasOld,
                 const DatabasePlan& plan, const sql::SqlDialect& dialect,
                 const TriggerOptions& options)
      : m_owner(owner),
        m_target(target),
        m_new(hasNew),
        m_old(hasOld),
        m_plan(plan),
        m_dialect(dialect),
        m_options(options) {}

  const sql::SqlDialect& Dialect() const override { return m_dialect; }

  sql::TypedItem ColumnItem(const sql::Column& column, bool) override {
    const bool isNew = SameName(column.table, "NEW");
    const bool isOld = SameName(column.table, "OLD");
    std::string prefix;
    const TablePlan* table = m_target;
    if (isNew || isOld) {
      if ((isNew && !m_new) || (isOld && !m_old) || !column.schema.empty()) {
        throw sql::Refusal{column.offset, column.table + " is not there in this trigger"};
      }
      prefix = isNew ? "NEW." : "OLD.";
      table = &m_owner;
    } else if (!column.schema.empty() ||
               (!column.table.empty() &&
                (!m_target || !SameName(column.table, m_target->source->name)))) {
      throw sql::Refusal{column.offset, "the column '" + column.name + "' of another table"};
    }
    if (!table) throw sql::Refusal{column.offset, "no column '" + column.name + "' here"};
    const int c = table->source->FindColumn(column.name);
    if (c < 0) throw sql::Refusal{column.offset, "no column '" + column.name + "'"};
    const ColumnPlan& planned = table->columns[static_cast<size_t>(c)];
    sql::TypedItem typed;
    typed.item = sql::ExprTranslator::Raw(zv::Utf8ToUtf16(prefix + Quoted(Name(planned.name))));
    if (PadsTrailingBlanks(planned, m_plan.charset)) {
      typed.item = sql::ExprTranslator::Recollate(std::move(typed.item), m_dialect);
    }
    typed.type = ValueTypeOf(planned);
    typed.ascii = planned.stats.maxCodePoint <= 0x7f;
    if (m_storedBounds) typed.Bound(StoredBounds(planned.stats, typed.type));
    return typed;
  }

  // Columns read within the bounds of their stored values: a translation
  // that refuses then overflows on values the data holds. It only refuses,
  // since future rows may hold any value.
  void BoundByStoredValues() { m_storedBounds = true; }

  bool FitsScript(const std::string& text) const override {
    return m_options.page.utf8 || !m_options.page.fits || m_options.page.fits(text);
  }

  std::string Name(const std::string& name) const {
    return m_options.lowerCase ? LowerUtf8(name) : name;
  }

 private:
  const TablePlan& m_owner;
  const TablePlan* m_target;
  bool m_new;
  bool m_old;
  const DatabasePlan& m_plan;
  const sql::SqlDialect& m_dialect;
  const TriggerOptions& m_options;
  bool m_storedBounds = false;
};

// Reads one trigger and writes its MySQL form.
class TriggerReader {
 public:
  TriggerReader(const SqliteTrigger& trigger, DatabasePlan& plan, const TablePlan& owner,
                const sql::SqlDialect& dialect, const TriggerOptions& options)
      : m_sql(trigger.sql), m_plan(plan), m_owner(owner), m_dialect(dialect), m_options(options) {}

  // The MySQL text after "CREATE TRIGGER `name` "; throws NotTranslated.
  std::string Translate() {
    sql::TokenList list = sql::Tokenize(m_sql);
    if (!list.error.empty()) throw NotTranslated{list.error};
    m_tokens = std::move(list.tokens);
    Expect("CREATE");
    if (Peek().IsWord("TEMP") || Peek().IsWord("TEMPORARY")) {
      throw NotTranslated{"it is a temporary trigger"};
    }
    Expect("TRIGGER");
    if (Accept("IF")) {
      Expect("NOT");
      Expect("EXISTS");
    }
    Name();
    std::string timing = "BEFORE";
    if (Accept("AFTER")) {
      timing = "AFTER";
    } else if (Accept("INSTEAD")) {
      throw NotTranslated{"INSTEAD OF triggers have no MySQL equal"};
    } else {
      Accept("BEFORE");
    }
    std::string event;
    for (const char* word : {"INSERT", "UPDATE", "DELETE"}) {
      if (Accept(word)) event = word;
    }
    if (event.empty()) throw Expected("INSERT, UPDATE or DELETE");
    if (event == "UPDATE" && Peek().IsWord("OF")) {
      throw NotTranslated{
          "UPDATE OF fires on the columns a statement names, which MySQL cannot tell"};
    }
    Expect("ON");
    Name();
    if (Accept("FOR")) {
      Expect("EACH");
      Expect("ROW");
    }
    m_hasNew = event != "DELETE";
    m_hasOld = event != "INSERT";
    std::string condition;
    if (Accept("WHEN")) {
      const size_t start = m_at;
      SkipTo([](const Token& t) { return t.IsWord("BEGIN"); });
      condition = Expression(start, m_at, nullptr, true);
    }
    Expect("BEGIN");
    std::string body;
    while (!Peek().IsWord("END")) {
      if (Peek().kind == TokenKind::kEnd) throw Expected("END");
      body += Statement() + " ";
    }
    Expect("END");
    Accept(";");
    if (Peek().kind != TokenKind::kEnd) throw Expected("the end of the statement");
    std::string text =
        timing + " " + event + " ON " + Quoted(Named(m_owner.name)) + " FOR EACH ROW BEGIN ";
    if (!condition.empty()) {
      text += "IF " + condition + " THEN " + body + "END IF; ";
    } else {
      text += body;
    }
    return text + "END";
  }

 private:
  const Token& Peek() const { return m_tokens[m_at]; }
  bool Accept(std::string_view word) {
    const Token& token = Peek();
    if ((word == ";" && token.IsSymbol(";")) || token.IsWord(word)) {
      ++m_at;
      return true;
    }
    return false;
  }
  NotTranslated Expected(const std::string& what) const {
    const Token& token = Peek();
    return NotTranslated{sql::PositionText(m_sql, token.offset) + ": expected " + what +
                         (token.kind == TokenKind::kEnd ? "" : ", found '" + token.text + "'")};
  }
  void Expect(std::string_view word) {
    if (!Accept(word)) throw Expected(std::string(word));
  }
  // [schema.]name
  std::string Name() {
    const Token& token = Peek();
    if (token.kind != TokenKind::kWord && token.kind != TokenKind::kQuotedName &&
        token.kind != TokenKind::kString) {
      throw Expected("a name");
    }
    ++m_at;
    if (Peek().IsSymbol(".")) {
      ++m_at;
      return Name();
    }
    return token.text;
  }
  std::string Named(const std::string& name) const {
    return m_options.lowerCase ? LowerUtf8(name) : name;
  }
  // Moves to the first token at parenthesis depth 0 that `stop` accepts.
  template <typename Stop>
  void SkipTo(Stop stop) {
    int depth = 0;
    for (; Peek().kind != TokenKind::kEnd; ++m_at) {
      const Token& token = Peek();
      if (depth == 0 && stop(token)) return;
      if (token.IsSymbol("(")) ++depth;
      if (token.IsSymbol(")")) --depth;
      // CASE ... END nests an END that is not the body's.
      if (token.IsWord("CASE")) ++depth;
      if (token.IsWord("END") && depth > 0) --depth;
    }
  }
  // The expression of tokens [from, to), translated against `target`.
  // `stored`, when given, is the column the value is written into.
  std::string Expression(size_t from, size_t to, const TablePlan* target, bool condition,
                         const ColumnPlan* stored = nullptr) {
    if (from >= to) throw Expected("an expression");
    const size_t begin = m_tokens[from].offset;
    const std::string text = m_sql.substr(begin, m_tokens[to].offset - begin);
    sql::Parsed<sql::ExprPtr> parsed = sql::ParseExpression(text);
    if (!parsed.error.empty()) throw NotTranslated{parsed.error};
    TriggerColumns columns(m_owner, target, m_hasNew, m_hasOld, m_plan, m_dialect, m_options);
    sql::ExprTranslator translator(columns);
    try {
      sql::TypedItem item = translator.Translate(*parsed.value);
      if (condition && item.type != sql::ValueType::kNull &&
          item.type != sql::ValueType::kInteger && item.type != sql::ValueType::kReal &&
          item.type != sql::ValueType::kNumeric) {
        throw NotTranslated{"its WHEN condition is " + std::string(sql::ValueTypeName(item.type)) +
                            ", which MySQL reads as true or false by other rules"};
      }
      // SQLite keeps what a column's affinity makes of the value; MySQL
      // what the planned type does.
      const std::string otherwise = stored ? WrittenOtherwise(*stored, item) : "";
      if (!otherwise.empty()) {
        throw NotTranslated{sql::PositionText(m_sql, begin) + ": it writes " +
                            sql::Described(item) + " into '" + stored->name + "', a " +
                            stored->type.TypeText() + " column, which " + otherwise};
      }
      // SQLite goes on in reals past 2^63 where MySQL fails the statement.
      TriggerColumns bounded(m_owner, target, m_hasNew, m_hasOld, m_plan, m_dialect, m_options);
      bounded.BoundByStoredValues();
      sql::ExprTranslator(bounded).Translate(*parsed.value);
      return zv::Utf16ToUtf8(item.item->GetText());
    } catch (const sql::Refusal& refusal) {
      throw NotTranslated{sql::PositionText(m_sql, begin + refusal.offset) + ": " + refusal.reason};
    }
  }
  // The table a statement changes: converted, and not the trigger's own
  // (MySQL refuses that when the trigger fires).
  const TablePlan& Target() {
    const std::string name = Name();
    const TablePlan* target = nullptr;
    for (const auto& table : m_plan.tables) {
      if (SameName(table.source->name, name)) target = &table;
    }
    if (!target) throw NotTranslated{"it changes '" + name + "', which is not converted"};
    if (target == &m_owner) {
      throw NotTranslated{"it changes its own table, which MySQL refuses when the trigger fires"};
    }
    return *target;
  }
  // The quoted name of the column of `table` that comes next; `plan`, when
  // given, is set to the column's.
  std::string ColumnName(const TablePlan& table, const ColumnPlan** plan = nullptr) {
    const size_t at = m_at;
    const std::string name = Name();
    const int c = table.source->FindColumn(name);
    if (c < 0) {
      throw NotTranslated{sql::PositionText(m_sql, m_tokens[at].offset) + ": no column '" + name +
                          "' in '" + table.source->name + "'"};
    }
    if (plan) *plan = &table.columns[static_cast<size_t>(c)];
    return Quoted(Named(table.columns[static_cast<size_t>(c)].name));
  }
  // WHERE expr up to the statement's ";" (or END), or nothing.
  std::string Where(const TablePlan& target) {
    if (!Accept("WHERE")) return "";
    const size_t start = m_at;
    SkipTo([](const Token& t) { return t.IsSymbol(";") || t.IsWord("END"); });
    return " WHERE " + Expression(start, m_at, &target, true);
  }
  void EndStatement() {
    if (!Accept(";") && !Peek().IsWord("END")) throw Expected("';'");
  }

  std::string Statement() {
    if (Peek().IsWord("INSERT")) return Insert();
    if (Peek().IsWord("UPDATE")) return Update();
    if (Peek().IsWord("DELETE")) return Delete();
    if (Peek().IsWord("SELECT") && m_tokens[m_at + 1].IsWord("RAISE")) return Raise();
    throw NotTranslated{sql::PositionText(m_sql, Peek().offset) + ": a " + Peek().text +
                        " statement is not translated"};
  }

  std::string Insert() {
    Expect("INSERT");
    if (Peek().IsWord("OR")) throw NotTranslated{"INSERT OR ... is not translated"};
    Expect("INTO");
    const TablePlan& target = Target();
    std::vector<std::string> columns;
    std::vector<const ColumnPlan*> plans;
    if (Peek().IsSymbol("(")) {
      ++m_at;
      do {
        const ColumnPlan* plan = nullptr;
        columns.push_back(ColumnName(target, &plan));
        plans.push_back(plan);
      } while (Peek().IsSymbol(",") && ++m_at);
      if (!Peek().IsSymbol(")")) throw Expected("')'");
      ++m_at;
    } else {
      for (const auto& column : target.columns) {
        columns.push_back(Quoted(Named(column.name)));
        plans.push_back(&column);
      }
    }
    Expect("VALUES");
    std::string rows;
    do {
      if (!Peek().IsSymbol("(")) throw Expected("'('");
      ++m_at;
      std::vector<std::string> values;
      while (true) {
        const size_t start = m_at;
        SkipTo([](const Token& t) { return t.IsSymbol(",") || t.IsSymbol(")"); });
        values.push_back(Expression(start, m_at, nullptr, false,
                                    values.size() < plans.size() ? plans[values.size()] : nullptr));
        if (Peek().IsSymbol(")")) break;
        ++m_at;
      }
      ++m_at;
      if (values.size() != columns.size()) {
        throw NotTranslated{"an INSERT gives " + std::to_string(values.size()) + " values for " +
                            std::to_string(columns.size()) + " columns"};
      }
      std::string row;
      for (const auto& value : values) row += (row.empty() ? "" : ", ") + value;
      rows += (rows.empty() ? "(" : ", (") + row + ")";
    } while (Peek().IsSymbol(",") && ++m_at);
    if (!Peek().IsSymbol(";") && !Peek().IsWord("END")) throw Expected("';'");
    EndStatement();
    std::string list;
    for (const auto& column : columns) list += (list.empty() ? "" : ", ") + column;
    return "INSERT INTO " + Quoted(Named(target.name)) + " (" + list + ") VALUES " + rows + ";";
  }

  std::string Update() {
    Expect("UPDATE");
    if (Peek().IsWord("OR")) throw NotTranslated{"UPDATE OR ... is not translated"};
    const TablePlan& target = Target();
    Expect("SET");
    std::string sets;
    while (true) {
      const ColumnPlan* plan = nullptr;
      const std::string column = ColumnName(target, &plan);
      if (!Peek().IsSymbol("=")) throw Expected("'='");
      ++m_at;
      const size_t start = m_at;
      SkipTo([](const Token& t) {
        return t.IsSymbol(",") || t.IsSymbol(";") || t.IsWord("WHERE") || t.IsWord("FROM") ||
               t.IsWord("END");
      });
      sets += (sets.empty() ? "" : ", ") + column + " = " +
              Expression(start, m_at, &target, false, plan);
      if (!Peek().IsSymbol(",")) break;
      ++m_at;
    }
    if (Peek().IsWord("FROM")) throw NotTranslated{"UPDATE ... FROM is not translated"};
    const std::string where = Where(target);
    EndStatement();
    return "UPDATE " + Quoted(Named(target.name)) + " SET " + sets + where + ";";
  }

  // SQLite's ABORT undoes the statement that fired the trigger, as a failed
  // statement is undone in MySQL; FAIL keeps its earlier rows and ROLLBACK
  // ends the transaction, which no MySQL trigger can do.
  std::string Raise() {
    Expect("SELECT");
    Expect("RAISE");
    if (!Peek().IsSymbol("(")) throw Expected("'('");
    ++m_at;
    if (!Peek().IsWord("ABORT")) {
      throw NotTranslated{"RAISE(" + Peek().text + ") has no MySQL equal (only ABORT has)"};
    }
    ++m_at;
    if (!Peek().IsSymbol(",")) throw Expected("','");
    ++m_at;
    if (Peek().kind != TokenKind::kString) throw Expected("the message as a string");
    const std::string message = Peek().text;
    ++m_at;
    if (!Peek().IsSymbol(")")) throw Expected("')'");
    ++m_at;
    if (ScanUtf8(message).chars > 128) {
      throw NotTranslated{"its RAISE message is longer than the 128 characters MySQL keeps"};
    }
    if (!m_options.page.utf8 && m_options.page.fits && !m_options.page.fits(message)) {
      throw NotTranslated{"its RAISE message holds characters the script's code page lacks"};
    }
    std::string condition;
    if (Accept("WHERE")) {
      const size_t start = m_at;
      SkipTo([](const Token& t) { return t.IsSymbol(";") || t.IsWord("END"); });
      condition = Expression(start, m_at, nullptr, true);
    }
    EndStatement();
    CZVVariant literal;
    literal.SetString(message.c_str(), zv::kCharsetUtf8, zv::kDataTypeText);
    const std::string signal = "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = " +
                               zv::Utf16ToUtf8(zv::BuildDefaultString(literal)) + ";";
    return condition.empty() ? signal : "IF " + condition + " THEN " + signal + " END IF;";
  }

  std::string Delete() {
    Expect("DELETE");
    Expect("FROM");
    const TablePlan& target = Target();
    const std::string where = Where(target);
    EndStatement();
    return "DELETE FROM " + Quoted(Named(target.name)) + where + ";";
  }

  const std::string& m_sql;
  DatabasePlan& m_plan;
  const TablePlan& m_owner;
  const sql::SqlDialect& m_dialect;
  const TriggerOptions& m_options;
  std::vector<Token> m_tokens;
  size_t m_at = 0;
  bool m_hasNew = false;
  bool m_hasOld = false;
};

}  // namespace

void PlanTriggers(DatabasePlan& plan, const std::vector<SqliteTrigger>& triggers,
                  const TriggerOptions& options) {
  NameSpace names;  // trigger names are unique in a MySQL schema
  NameRules rules;
  if (!options.page.utf8) rules.fitsScript = options.page.fits;
  const sql::SqlDialect dialect = TranslationDialect(plan.target);
  for (const auto& trigger : triggers) {
    TablePlan* owner = nullptr;
    for (auto& table : plan.tables) {
      if (SameName(table.source->name, trigger.table)) owner = &table;
    }
    Notice notice;
    notice.table = trigger.name;
    notice.object = Notice::Object::kTrigger;
    if (!owner) {
      for (const auto& view : options.views) {
        if (!SameName(view, trigger.table)) continue;
        notice.level = Notice::Level::kWarning;
        notice.text = "is not converted: it is on the view '" + view +
                      "', and INSTEAD OF triggers have no MySQL equal";
        plan.notices.push_back(notice);
        break;
      }
      continue;
    }
    try {
      TriggerPlan planned;
      const std::string body = TriggerReader(trigger, plan, *owner, dialect, options).Translate();
      planned.name = names.Claim(MendName(trigger.name, "trigger", rules));
      planned.statement = "CREATE TRIGGER " + Quoted(planned.name) + " " + body;
      if (planned.name != trigger.name) {
        notice.level = Notice::Level::kWarning;
        notice.text = "renamed to '" + planned.name + "'";
        plan.notices.push_back(notice);
      }
      // SQLite fires the triggers of one event the last made first, MySQL in
      // the order they are made: they are written the other way round.
      owner->triggers.insert(owner->triggers.begin(), std::move(planned));
    } catch (const NotTranslated& why) {
      notice.level = Notice::Level::kWarning;
      notice.text = "is not converted: " + why.reason;
      plan.notices.push_back(std::move(notice));
    }
  }
}

}  // namespace zvdump
