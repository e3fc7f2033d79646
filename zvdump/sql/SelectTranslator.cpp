// SELECT statements into query descriptions: FROM sources and joins, the
// select list with its names, WHERE, GROUP BY, HAVING, ORDER BY, LIMIT,
// DISTINCT, compounds and sub-selects, each checked for an equal MySQL form.
#include "zvdump/sql/SelectTranslator.h"

#include <strings.h>

#include <cstdint>
#include <set>
#include <utility>

#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "platform/ZVString.h"

namespace zvdump::sql {
namespace {

using ItemPtr = std::unique_ptr<SelectItem>;
using QueryPtr = std::unique_ptr<CZVMySQLDumpQueryInfo>;

// Declared noreturn so that a function with a result, such as ColumnItem, may end in a call to it.
// The Refusal passes up through the whole recursion; code here that catches it on the way restores
// its own state and throws it on.
[[noreturn]] void Refuse(size_t offset, std::string reason) {
  throw Refusal{offset, std::move(reason)};
}

// Names match without regard to case, as SQLite matches identifiers. The text passed on to MySQL
// keeps its own spelling.
bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::u16string Wide(const std::string& text) {
  return zv::Utf8ToUtf16(text);
}

// Whether values of the type order alike in both engines.
bool Orderable(ValueType type) {
  // Integers and texts kept in a text column sort as texts there: '10' comes before '9', while
  // SQLite puts 9 before 10. Values that are only passed through have no common order at all.
  return type != ValueType::kAny && type != ValueType::kIntegerOrText;
}

// The type of a column whose values come from the parts of a compound.
// Parts may mix integers, texts and mixed values when every row is kept
// (UNION ALL): MySQL holds them all as texts, integers in their decimal
// form, as it holds a column of mixed values. Removing duplicates needs
// values that are equal alike on both sides.
bool UnifyParts(ValueType a, ValueType b, bool distinct, ValueType& out) {
  // The ordinary rule goes first; what follows only widens it for compounds. `a` and `b` are taken
  // by value, so View can pass the running column type both as `a` and as `out`.
  if (Unify(a, b, out)) return true;
  auto textual = [](ValueType t) {
    // Types with one decimal or literal text form. Reals, decimals and blobs are not among them,
    // so a part of such a type is refused whenever Unify has already said no.
    return t == ValueType::kAny || t == ValueType::kIntegerOrText || t == ValueType::kInteger ||
           t == ValueType::kText || t == ValueType::kDate || t == ValueType::kDateTime ||
           t == ValueType::kTime;
  };
  if (distinct) {
    // Integers among integers-and-texts stay apart from every text.
    if ((a == ValueType::kIntegerOrText && b == ValueType::kInteger) ||
        (b == ValueType::kIntegerOrText && a == ValueType::kInteger)) {
      out = ValueType::kIntegerOrText;
      return true;
    }
    return false;
  }
  if (!textual(a) || !textual(b)) return false;
  // The mixed column may now only be passed through: a later part that removes duplicates, or an
  // ORDER BY on it, makes View refuse the statement.
  out = ValueType::kAny;
  return true;
}

// Appends the operator before part `index` (1 or more). SQLite takes the
// operators left to right alike; MySQL binds INTERSECT tighter, so the parts
// before an INTERSECT are put in parentheses.
void AppendCompound(std::u16string& text, Compound op, size_t index) {
  // Indexed by the numeric value of Compound, so the texts must stay in the order of its
  // enumerators.
  static const char16_t* const kCompounds[] = {u" UNION ", u" UNION ALL ", u" INTERSECT ",
                                               u" EXCEPT "};
  // For a UNION b INTERSECT c the text before part 2 is "a UNION b" and becomes "(a UNION b)
  // INTERSECT ". At index 1 there is a single part before the operator and nothing to bracket.
  if (op == Compound::kIntersect && index > 1) text = u"(" + text + u")";
  text += kCompounds[static_cast<int>(op)];
}

// The folded form serves as a key in sets of column names, so a name must be folded in the same
// way when it is inserted and when it is looked up.
std::string Lower8(const std::string& text) {
  return zv::Utf16ToUtf8(zv::ToLower(Wide(text)));
}

// Decides by name alone, apart from min and max: with one argument these are aggregates, while
// max(a, b) is SQLite's scalar function that compares its arguments within one row.
bool IsAggregateName(const Function& f) {
  static const char* const kAggregates[] = {"count", "sum",          "avg",
                                            "total", "group_concat", "string_agg"};
  for (const char* name : kAggregates) {
    if (SameName(f.name, name)) return true;
  }
  return (SameName(f.name, "min") || SameName(f.name, "max")) && f.args.size() == 1;
}

// Whether `expr` calls an aggregate outside any sub-select.
bool HasAggregate(const Expr* expr) {
  // Optional parts of a node, such as the operand or the ELSE of a CASE, arrive here as null and
  // count as holding no aggregate.
  if (!expr) return false;
  switch (expr->kind) {
    case NodeKind::kFunction: {
      const auto& f = static_cast<const Function&>(*expr);
      if (IsAggregateName(f)) return true;
      for (const ExprPtr& arg : f.args) {
        if (HasAggregate(arg.get())) return true;
      }
      return false;
    }
    case NodeKind::kUnary:
      return HasAggregate(static_cast<const Unary&>(*expr).operand.get());
    case NodeKind::kBinary: {
      const auto& b = static_cast<const Binary&>(*expr);
      return HasAggregate(b.left.get()) || HasAggregate(b.right.get());
    }
    case NodeKind::kCase: {
      const auto& c = static_cast<const Case&>(*expr);
      if (HasAggregate(c.operand.get()) || HasAggregate(c.otherwise.get())) return true;
      for (const auto& [when, then] : c.whens) {
        if (HasAggregate(when.get()) || HasAggregate(then.get())) return true;
      }
      return false;
    }
    case NodeKind::kCast:
      return HasAggregate(static_cast<const Cast&>(*expr).operand.get());
    case NodeKind::kBetween: {
      const auto& b = static_cast<const Between&>(*expr);
      return HasAggregate(b.operand.get()) || HasAggregate(b.low.get()) ||
             HasAggregate(b.high.get());
    }
    case NodeKind::kInList: {
      const auto& in = static_cast<const InList&>(*expr);
      if (HasAggregate(in.operand.get())) return true;
      for (const ExprPtr& item : in.items) {
        if (HasAggregate(item.get())) return true;
      }
      return false;
    }
    case NodeKind::kInSelect:
      // Only the left operand belongs to this SELECT. An aggregate inside the sub-select works on
      // the sub-select's own rows and must not turn the outer core into an aggregate query.
      return HasAggregate(static_cast<const InSelect&>(*expr).operand.get());
    case NodeKind::kIsNull:
      return HasAggregate(static_cast<const IsNull&>(*expr).operand.get());
    case NodeKind::kLike: {
      const auto& l = static_cast<const Like&>(*expr);
      return HasAggregate(l.operand.get()) || HasAggregate(l.pattern.get());
    }
    case NodeKind::kCollate:
      return HasAggregate(static_cast<const Collate&>(*expr).operand.get());
    default:
      // Literals and columns end here, and so do EXISTS and scalar sub-selects, whose aggregates
      // are their own.
      return false;
  }
}

// One source of FROM as the statement names it.
struct Entry {
  // Empty for a sub-select without an alias: the statement has no way to qualify its columns,
  // although unqualified names still find them.
  std::string name;     // the alias, or the table's name
  std::u16string key;   // TableRef of its columns; empty for a sub-select
  // When the statement gives no alias, From puts a generated one here.
  std::string derived;  // a sub-select's alias as written
  // Points at the object Catalog::Find returned, so the catalog has to keep it in place while the
  // statement is translated; null for a sub-select.
  const CatalogSource* source = nullptr;
  std::vector<SourceColumn> columns;
  // Columns a USING or NATURAL join merged into a source before this one
  // (lower case): an unqualified name and "*" mean the earlier one.
  std::set<std::string> merged;
};

// The sources one SELECT sees, with the scope around it (a sub-select
// sees the sources of the statements it stands in).
struct Scope {
  // CoreContext::grouped holds pointers to these elements. From must therefore have added every
  // source before Core starts to collect grouped columns, and nothing may be added afterwards.
  std::vector<Entry> entries;
  // Enclosing scopes live on the stack of the Core calls around this one, so a Scope must not
  // outlive the call that made it.
  const Scope* outer = nullptr;
  // The description that records the sources and fields used by items of this scope, and that
  // takes ownership of their sub-selects.
  CZVQueryInfo* query = nullptr;
};

// What Sub hands back: text that is already rendered, together with the descriptions it was
// rendered from. The caller moves those into the SubQueries of the query that contains the text.
struct Built {
  std::vector<QueryPtr> parts;  // the queries that make it, to be owned by the caller
  std::u16string text;          // the statement (without parentheses)
  std::vector<SourceColumn> columns;
  // Gives at most one row: an aggregate without GROUP BY, or a lookup of one
  // table by every column of its primary key.
  bool singleRow = false;
};

// The clause being translated. It decides whether aggregates may stand there, whether an ungrouped
// column is refused, and whether a name may stand for an expression of the select list.
enum class Clause { kSelect, kFrom, kWhere, kGroupBy, kHaving, kOrderBy };

// Turns one parsed statement into query descriptions. View and Sub run Core for each part of a
// compound, Core runs From and then the other clauses, and a sub-select met inside an expression
// comes back through CoreContext::SubSelect to Sub. The nesting of the statement is thus the
// nesting of the calls, with Scope::outer linking the levels.
class StatementTranslator {
 public:
  StatementTranslator(std::string_view sql, Catalog& catalog) : m_sql(sql), m_catalog(catalog) {}

  TranslatedView View(const Select& select, const std::vector<std::string>& names,
                      const std::vector<std::string>& targetNames);
  // A sub-select of an expression or of FROM, seen from `outer`.
  Built Sub(const Select& select, const Scope* outer, bool derived);
  bool FitsScript(const std::string& text) const { return m_catalog.FitsScript(text); }

 private:
  friend class CoreContext;
  // One SELECT core into `query`; `names` name its columns (empty: SQLite's
  // own names), `alias` whether the select list carries them.
  std::vector<SourceColumn> Core(const Select& select, size_t index, const Scope* outer,
                                 CZVMySQLDumpQueryInfo& query,
                                 const std::vector<std::string>* names,
                                 const std::vector<std::string>* targetNames, bool alias,
                                 bool& singleRow);
  void From(const SelectCore& core, Scope& scope, CZVMySQLDumpQueryInfo& query);
  // Throws when MySQL would refuse `name` as an alias.
  void CheckAlias(const std::string& name, size_t offset) const {
    // NameFault answers with an empty string for a usable name, otherwise with a phrase that
    // continues the sentence after the name.
    const std::string fault = m_catalog.NameFault(name);
    if (!fault.empty()) Refuse(offset, "the name '" + name + "' " + fault + "; MySQL refuses it");
  }
  QueryPtr NewQuery() {
    auto query = std::make_unique<CZVMySQLDumpQueryInfo>();
    query->SetDatabaseInfo(m_catalog.Database());
    return query;
  }
  // The name SQLite gives a result column without an alias.
  std::string SpanName(const ResultColumn& column) const;

  // A view, not a copy: the text must outlive the translator, and must be the one the tree was
  // parsed from, because SpanName cuts names out of it by the tree's offsets.
  std::string_view m_sql;
  Catalog& m_catalog;
  // Counts over the whole statement, nested sub-selects included, so that two generated aliases
  // cannot be the same.
  int m_derivedCount = 0;
};

// What the expressions of one core see.
class CoreContext : public ExprContext {
 public:
  // The context is not ready after construction: `translator` has to be set before a select-list
  // name can be resolved, and `clause` before each clause is translated. The translator needs the
  // context first, hence the pointer set afterwards.
  CoreContext(StatementTranslator& statements, Scope& scope)
      : m_statements(statements), m_scope(scope) {}

  Clause clause = Clause::kSelect;
  // Must be final before the first select-list item is translated, since Reference relies on it to
  // refuse ungrouped columns.
  bool aggregate = false;
  // Columns named by GROUP BY, as source and folded name. The source is part of the key because
  // two sources may have columns of the same name, of which only one is grouped.
  std::set<std::pair<const Entry*, std::string>> grouped;
  // The select list, for names that stand for its expressions.
  const std::vector<ResultColumn>* results = nullptr;
  const std::vector<std::string>* resultNames = nullptr;
  ExprTranslator* translator = nullptr;

  TypedItem ColumnItem(const Column& column, bool insideAggregate) override;
  // A column of a source of this scope, as "*" or a join names it.
  TypedItem EntryColumn(const Entry& entry, const SourceColumn& column, size_t offset) {
    // Reference takes the position for its messages from a column node, so one is made for a
    // column that the statement does not spell out. As it counts as outside any aggregate, "*" in
    // a grouped query is held to the grouped columns too.
    struct Column node(offset);
    node.name = column.name;
    return Reference(m_scope, entry, column, node, false);
  }
  std::u16string SubSelect(const Select& select, size_t offset, SubSelectUse use,
                           ValueType& type) override;
  bool RowsInKeyOrder() const override { return keyOrdered; }
  // The query reads one whole table and groups by a leading part of its
  // primary key, which both engines walk in key order.
  bool keyOrdered = false;
  bool AggregatesAllowed() const override {
    return clause == Clause::kSelect || clause == Clause::kHaving || clause == Clause::kOrderBy;
  }
  bool FitsScript(const std::string& text) const override { return m_statements.FitsScript(text); }

 private:
  TypedItem Reference(const Scope& where, const Entry& entry, const SourceColumn& column,
                      const Column& node, bool insideAggregate);

  StatementTranslator& m_statements;
  Scope& m_scope;
  // Above zero while a select-list expression is translated in place of its name. Names inside it
  // must then be real columns; without this, x + 1 AS x with no column x would look itself up for
  // ever.
  int m_aliasDepth = 0;
};

// The terms of a condition joined by AND.
void Conjuncts(const Expr* expr, std::vector<const Expr*>& out) {
  // Flattens nested ANDs: a = 1 AND b = 2 AND c = 3 gives three terms. Anything else, an OR for
  // example, stays one term, and an absent condition gives none.
  if (!expr) return;
  if (expr->kind == NodeKind::kBinary && static_cast<const Binary&>(*expr).op == "AND") {
    Conjuncts(static_cast<const Binary&>(*expr).left.get(), out);
    Conjuncts(static_cast<const Binary&>(*expr).right.get(), out);
    return;
  }
  out.push_back(expr);
}

// Whether a core reads one table and its WHERE fixes every column of that
// table's primary key to a literal or a column of another (outer) source:
// then it gives at most one row.
bool KeyLookup(const SelectCore& core, const Scope& scope) {
  // A view is excluded, as is a table without a primary key, since nothing there promises unique
  // rows. With the key (a, b), WHERE a = 1 AND b = o.x is a lookup, while WHERE a = 1 alone is
  // not, because b stays free.
  if (scope.entries.size() != 1 || !scope.entries[0].source || scope.entries[0].source->isView ||
      scope.entries[0].source->primaryKey.empty() || !core.groupBy.empty()) {
    return false;
  }
  const Entry& entry = scope.entries[0];
  // Gives the key column an expression names, in the catalog's spelling, or an empty string. An
  // unqualified name is taken as this table's, since the innermost source wins over outer ones.
  auto keyColumn = [&](const Expr& expr) -> std::string {
    if (expr.kind != NodeKind::kColumn) return std::string();
    const auto& column = static_cast<const Column&>(expr);
    if (!column.table.empty() && !SameName(column.table, entry.name)) return std::string();
    for (const std::string& key : entry.source->primaryKey) {
      if (SameName(key, column.name)) return key;
    }
    return std::string();
  };
  // A value that stays the same for every row of the table. A column counts only when it is
  // qualified with another source's name: an unqualified one might belong to this very table, and
  // a = b within one table fixes neither side.
  auto fixed = [&](const Expr& expr) {
    if (expr.kind == NodeKind::kLiteral) {
      return static_cast<const Literal&>(expr).type != Literal::Type::kNull;
    }
    if (expr.kind != NodeKind::kColumn) return false;
    const auto& column = static_cast<const Column&>(expr);
    return !column.table.empty() && !SameName(column.table, entry.name);
  };
  std::vector<const Expr*> terms;
  Conjuncts(core.where.get(), terms);
  std::set<std::string> bound;
  for (const Expr* term : terms) {
    if (term->kind != NodeKind::kBinary) continue;
    const auto& equal = static_cast<const Binary&>(*term);
    if (equal.op != "=" && equal.op != "==") continue;
    // Either side may hold the key column, so 1 = a binds a just as a = 1 does.
    std::string key = keyColumn(*equal.left);
    if (!key.empty() && fixed(*equal.right)) bound.insert(Lower8(key));
    key = keyColumn(*equal.right);
    if (!key.empty() && fixed(*equal.left)) bound.insert(Lower8(key));
  }
  // Bound names are kept as a set, so a = 1 AND a = 2 still covers only a, and a key (a, b) stays
  // incomplete.
  for (const std::string& key : entry.source->primaryKey) {
    if (!bound.count(Lower8(key))) return false;
  }
  return true;
}

// The result points into the entry's own column list, or is null when no column has the name.
const SourceColumn* FindColumn(const Entry& entry, const std::string& name) {
  for (const SourceColumn& column : entry.columns) {
    if (SameName(column.name, name)) return &column;
  }
  return nullptr;
}

// Builds the item for a column whose source is already known. `where` is the scope that holds the
// source, which may be an outer one, while the use is recorded in the query of the current scope.
TypedItem CoreContext::Reference(const Scope& where, const Entry& entry, const SourceColumn& column,
                                 const Column& node, bool insideAggregate) {
  // WHERE, FROM and GROUP BY work on rows before they are grouped, so the rule below does not
  // apply there. This also lets the GROUP BY terms themselves through before `grouped` is filled.
  const bool grouping =
      clause == Clause::kSelect || clause == Clause::kHaving || clause == Clause::kOrderBy;
  // With GROUP BY a, the select list may use a and sum(b), but not b alone. A column of an outer
  // scope passes, because it keeps one value while this core runs.
  if (&where == &m_scope && aggregate && !insideAggregate && grouping &&
      !grouped.count({&entry, zv::Utf16ToUtf8(zv::ToLower(Wide(column.name)))})) {
    Refuse(node.offset, "the column '" + column.name +
                            "' is neither grouped nor aggregated: SQLite takes it from an "
                            "arbitrary (or the min/max) row, MySQL from another");
  }
  TypedItem typed;
  typed.type = column.type;
  typed.ascii = column.ascii;
  // The sub-select has no catalog source to refer to, so the reference is written out as text and
  // nothing is added to Sources or UsedFields.
  if (entry.key.empty()) {
    // A column of a sub-select in FROM: the names the sub-select writes.
    std::u16string text = zv::QuoteIdentifier(Wide(entry.derived));
    text += u".";
    text += zv::QuoteIdentifier(Wide(column.name));
    typed.item = ExprTranslator::Raw(text);
    return typed;
  }
  typed.item = std::make_unique<SelectItem>();
  typed.item->TableRef = entry.key;
  typed.item->FieldRef = column.fieldRef;
  typed.item->QuoteOpen = typed.item->QuoteClose = u"`";
  // The cast is written as CAST(column AS DOUBLE). AS is no operator on values, so the pair must
  // not get brackets of its own.
  if (column.asDouble) {
    std::vector<ItemPtr> args;
    args.push_back(
        ExprTranslator::Infix(u"AS", std::move(typed.item), ExprTranslator::Raw(u"DOUBLE"), false));
    typed.item = ExprTranslator::Call(u"CAST", std::move(args));
  }
  // The query that holds the item reads the source (an outer one too).
  CZVQueryInfo* query = m_scope.query;
  query->Sources[entry.key] = entry.source->id;
  // Keys are running numbers starting at "1"; with entries only added, size + 1 is free. A column
  // used twice gets two entries.
  const std::u16string usedKey = Wide(std::to_string(query->UsedFields.size() + 1));
  query->UsedFields[usedKey] = std::make_unique<CFieldObject>(entry.key, column.fieldRef);
  return typed;
}

// Resolves a name from the innermost scope outwards. Within a scope an unqualified name means a
// source's column first; in this core's own scope a select-list name comes next, and only then are
// the outer scopes asked.
TypedItem CoreContext::ColumnItem(const Column& column, bool insideAggregate) {
  if (!column.schema.empty() && !SameName(column.schema, "main")) {
    Refuse(column.offset, "the schema '" + column.schema + "' is not converted");
  }
  for (const Scope* scope = &m_scope; scope; scope = scope->outer) {
    if (!column.table.empty()) {
      for (const Entry& entry : scope->entries) {
        if (!SameName(entry.name, column.table)) continue;
        const SourceColumn* found = FindColumn(entry, column.name);
        // The nearest source of that name settles the matter: if it lacks the column, an outer
        // source of the same name is not tried.
        if (!found) Refuse(column.offset, "no column '" + column.table + "." + column.name + "'");
        return Reference(*scope, entry, *found, column, insideAggregate);
      }
      continue;
    }
    const Entry* match = nullptr;
    const SourceColumn* matchColumn = nullptr;
    for (const Entry& entry : scope->entries) {
      // After a JOIN b USING (id), id is merged in b, so a plain id finds only a.id instead of
      // being ambiguous.
      if (entry.merged.count(Lower8(column.name))) continue;
      if (const SourceColumn* found = FindColumn(entry, column.name)) {
        // Ambiguity is a matter of one scope: a single match here hides any columns of the same
        // name further out.
        if (match) Refuse(column.offset, "the column name '" + column.name + "' is ambiguous");
        match = &entry;
        matchColumn = found;
      }
    }
    if (match) return Reference(*scope, *match, *matchColumn, column, insideAggregate);
    // A name of the select list stands for its expression (SQLite allows
    // this beyond ORDER BY; MySQL does not in WHERE).
    if (scope == &m_scope && results && clause != Clause::kSelect && m_aliasDepth == 0) {
      for (size_t i = 0; i < results->size(); ++i) {
        const ResultColumn& result = (*results)[i];
        if (!result.expr || result.alias.empty() || !SameName(result.alias, column.name)) continue;
        // The expression is translated afresh and repeated in the MySQL text: with a + 1 AS n,
        // WHERE n > 5 becomes a condition on a + 1. The clause stays that of the place of use, so
        // its rules hold for the expression too.
        ++m_aliasDepth;
        try {
          TypedItem item = translator->Translate(*result.expr);
          --m_aliasDepth;
          return item;
        } catch (...) {
          // A refusal must leave the count as it was, or later names in this context could no
          // longer stand for select-list expressions.
          --m_aliasDepth;
          throw;
        }
      }
    }
  }
  if (!column.table.empty()) Refuse(column.offset, "no source named '" + column.table + "'");
  Refuse(column.offset, "no column '" + column.name + "'" +
                            (column.quoted ? " (SQLite reads a double-quoted name that names "
                                             "no column as a string)"
                                           : ""));
}

// Hands its own scope to Sub as the outer one, which is what lets the sub-select refer to columns
// of this SELECT.
std::u16string CoreContext::SubSelect(const Select& select, size_t offset, SubSelectUse use,
                                      ValueType& type) {
  Built built = m_statements.Sub(select, &m_scope, false);
  const bool oneColumn = use != SubSelectUse::kExists;
  // (SELECT max(x) FROM t) passes and (SELECT x FROM t) is refused. LIMIT 1 does not change that,
  // as singleRow comes only from aggregation and key lookups.
  if (use == SubSelectUse::kScalar && !built.singleRow) {
    Refuse(offset,
           "a sub-select that may give several rows: SQLite takes the first, MySQL "
           "fails");
  }
  if (oneColumn && built.columns.size() != 1) {
    Refuse(offset, "the sub-select gives " + std::to_string(built.columns.size()) +
                       " columns where one is expected");
  }
  // EXISTS asks only for rows, so it has no column type to report and any number of columns is
  // accepted.
  type = oneColumn ? built.columns[0].type : ValueType::kNull;
  // The text is already rendered, but the descriptions behind it still need an owner: the query in
  // which the expression stands.
  for (QueryPtr& part : built.parts) m_scope.query->SubQueries.push_back(std::move(part));
  return built.text;
}

// For t.Id the name is Id; any other expression is named by its own source text, so "a + b" gives
// the name a + b.
std::string StatementTranslator::SpanName(const ResultColumn& column) const {
  if (column.expr && column.expr->kind == NodeKind::kColumn) {
    return static_cast<const struct Column&>(*column.expr).name;
  }
  // The span may run up to the next token, so the white space at its end is cut off below.
  std::string_view span = m_sql.substr(column.offset, column.endOffset - column.offset);
  while (!span.empty() && (span.back() == ' ' || span.back() == '\n' || span.back() == '\t' ||
                           span.back() == '\r')) {
    span.remove_suffix(1);
  }
  return std::string(span);
}

// Builds one left-deep join tree from the sources in their written order and fills the scope as it
// goes. An ON condition therefore sees its own source and those before it, not the later ones.
// Without a FROM clause the query's FromList stays empty.
void StatementTranslator::From(const SelectCore& core, Scope& scope, CZVMySQLDumpQueryInfo& query) {
  ItemPtr from;
  CoreContext context(*this, scope);
  // In this clause aggregates are not allowed. `results` is left unset as well, so a select-list
  // name cannot stand in an ON condition.
  context.clause = Clause::kFrom;
  ExprTranslator translator(context);
  context.translator = &translator;
  for (const Source& source : core.from) {
    if (source.tableFunction) Refuse(source.offset, "a table-valued function is not translated");
    if (!source.schema.empty() && !SameName(source.schema, "main")) {
      Refuse(source.offset, "the schema '" + source.schema + "' is not converted");
    }
    if (source.join == JoinKind::kRight || source.join == JoinKind::kFull) {
      Refuse(source.offset, "RIGHT and FULL JOIN are not translated");
    }
    if (!source.alias.empty()) CheckAlias(source.alias, source.offset);
    Entry entry;
    ItemPtr item;
    if (source.select) {
      // The sub-select is given the scope around this SELECT, not this one: the neighbouring
      // sources of the same FROM are not visible inside it.
      Built built = Sub(*source.select, scope.outer, true);
      // MySQL demands an alias for each derived table, so an unnamed one gets zv_derived_1,
      // zv_derived_2 and so on. The entry's name stays empty, and the generated alias cannot be
      // addressed by the statement.
      entry.derived =
          source.alias.empty() ? "zv_derived_" + std::to_string(++m_derivedCount) : source.alias;
      entry.name = source.alias;
      entry.columns = built.columns;
      for (QueryPtr& part : built.parts) query.SubQueries.push_back(std::move(part));
      item = ExprTranslator::Alias(ExprTranslator::Raw(u"(" + built.text + u")"), entry.derived);
    } else {
      const CatalogSource& found = m_catalog.Find(source.table, source.offset);
      entry.source = &found;
      entry.name = source.alias.empty() ? source.table : source.alias;
      entry.columns = found.columns;
      // Columns are referred to through this key. For an aliased table it must be the alias, since
      // MySQL hides the table's own name behind it.
      entry.key = source.alias.empty() ? found.srcName : Wide(source.alias);
      // A key names one source: an alias that is another source's name
      // would resolve to the wrong one.
      for (const auto& [key, id] : query.Sources) {
        // Comparing ids lets one table appear twice, or carry its own name as its alias. FROM b
        // JOIN a AS b, with two different sources, is refused.
        if (zv::EqualsNoCase(key, entry.key) && id != found.id) {
          Refuse(source.offset, "the alias '" + source.alias + "' is the name of another source");
        }
      }
      // Both spellings are registered: the FROM item below refers to the table by its source name,
      // the columns by the key.
      query.Sources[found.srcName] = found.id;
      query.Sources[entry.key] = found.id;
      item = std::make_unique<SelectItem>();
      item->TableRef = found.srcName;
      item->QuoteOpen = item->QuoteClose = u"`";
      if (!source.alias.empty()) item = ExprTranslator::Alias(std::move(item), source.alias);
    }
    for (const Entry& other : scope.entries) {
      // Unnamed sub-selects all have the empty name, which must not count as a clash.
      if (!entry.name.empty() && SameName(other.name, entry.name)) {
        Refuse(source.offset, "the name '" + entry.name + "' stands for two sources");
      }
    }
    // USING (a) and NATURAL join on a = a with the one earlier source that
    // has the column; the merged column then means the earlier one.
    std::vector<std::string> merged = source.usingColumns;
    if (source.natural) {
      // The break adds a shared column once, even if several earlier sources have it; the loop
      // below then refuses that case. If no column is shared, the list stays empty and the join is
      // treated like one without a condition.
      for (const SourceColumn& column : entry.columns) {
        for (const Entry& other : scope.entries) {
          if (FindColumn(other, column.name) && !other.merged.count(Lower8(column.name))) {
            merged.push_back(column.name);
            break;
          }
        }
      }
    }
    ItemPtr joined;
    for (const std::string& name : merged) {
      const Entry* left = nullptr;
      const SourceColumn* leftColumn = nullptr;
      for (const Entry& other : scope.entries) {
        const SourceColumn* found = FindColumn(other, name);
        // In a JOIN b USING (id) JOIN c USING (id) the last join compares a.id with c.id: b.id was
        // merged into a's and is passed over, otherwise two sources would match.
        if (!found || other.merged.count(Lower8(name))) continue;
        if (left) Refuse(source.offset, "the join column '" + name + "' is in several sources");
        left = &other;
        leftColumn = found;
      }
      const SourceColumn* rightColumn = FindColumn(entry, name);
      if (!left || !rightColumn) {
        Refuse(source.offset, "the join column '" + name + "' is not on both sides");
      }
      // Goes through Compare so that join columns whose types do not compare alike in both engines
      // are refused, just as in a written condition.
      TypedItem equal = translator.Compare(
          "=", context.EntryColumn(*left, *leftColumn, source.offset),
          context.EntryColumn(entry, *rightColumn, source.offset), source.offset);
      joined = joined ? ExprTranslator::Infix(u"AND", std::move(joined), std::move(equal.item))
                      : std::move(equal.item);
      entry.merged.insert(Lower8(name));
    }
    // Added only now, so the search for the left side above saw the earlier sources alone. Adding
    // may move the existing entries, so a pointer to one must not be kept into the next round.
    scope.entries.push_back(std::move(entry));
    if (!from) {
      from = std::move(item);
      continue;
    }
    const bool left = source.join == JoinKind::kLeft;
    if (joined) {
      if (source.on) Refuse(source.offset, "ON together with USING or NATURAL");
      // The join is the left operand of ON, which gives: sources JOIN item ON condition. The join
      // and ON levels go without brackets, as brackets belong to values here.
      from = ExprTranslator::Infix(u"ON",
                                   ExprTranslator::Infix(left ? u"LEFT JOIN" : u"JOIN",
                                                         std::move(from), std::move(item), false),
                                   std::move(joined), false);
      continue;
    }
    if (!source.on) {
      // A LEFT JOIN without ON keeps every pair, as ON 1 does.
      from = left ? ExprTranslator::Infix(u"ON",
                                          ExprTranslator::Infix(u"LEFT JOIN", std::move(from),
                                                                std::move(item), false),
                                          ExprTranslator::Raw(u"1"), false)
                  : ExprTranslator::Infix(u"CROSS JOIN", std::move(from), std::move(item), false);
      continue;
    }
    // Translated after the entry joined the scope, since the condition normally refers to the
    // source being joined.
    TypedItem on = translator.Translate(*source.on);
    if (on.type != ValueType::kNull && on.type != ValueType::kInteger &&
        on.type != ValueType::kReal && on.type != ValueType::kNumeric) {
      Refuse(source.on->offset, "an ON condition that is no number is read by other rules");
    }
    from = ExprTranslator::Infix(u"ON",
                                 ExprTranslator::Infix(left ? u"LEFT JOIN" : u"JOIN",
                                                       std::move(from), std::move(item), false),
                                 std::move(on.item), false);
  }
  if (from) query.FromList.push_back(std::move(from));
}

// Translates one SELECT core. The order of steps matters: From fills the scope, then the aggregate
// flag is settled, GROUP BY collects the grouped columns, and only then come the select list,
// WHERE and HAVING. ORDER BY and LIMIT come last because they check against the finished result
// columns. Gives the result columns with their names and types.
std::vector<SourceColumn> StatementTranslator::Core(const Select& select, size_t index,
                                                    const Scope* outer,
                                                    CZVMySQLDumpQueryInfo& query,
                                                    const std::vector<std::string>* names,
                                                    const std::vector<std::string>* targetNames,
                                                    bool alias, bool& singleRow) {
  const SelectCore& core = select.cores[index];
  Scope scope;
  scope.outer = outer;
  scope.query = &query;
  From(core, scope, query);

  CoreContext context(*this, scope);
  ExprTranslator translator(context);
  context.translator = &translator;
  context.results = &core.columns;
  // An aggregate in HAVING, the select list or ORDER BY is enough to make the core an aggregate
  // query, even without GROUP BY.
  context.aggregate = !core.groupBy.empty() || HasAggregate(core.having.get());
  for (const ResultColumn& column : core.columns) {
    context.aggregate = context.aggregate || HasAggregate(column.expr.get());
  }
  // In a compound, ORDER BY belongs to the combined result, so it says nothing about a single
  // core.
  if (select.cores.size() == 1) {
    for (const OrderTerm& term : select.orderBy) {
      context.aggregate = context.aggregate || HasAggregate(term.expr.get());
    }
  }
  // SELECT count(*) FROM t gives exactly one row, even for an empty table; with GROUP BY it gives
  // one row per group.
  singleRow = (context.aggregate && core.groupBy.empty()) || KeyLookup(core, scope);
  if (core.having && core.groupBy.empty()) {
    Refuse(core.having->offset, "HAVING without GROUP BY is not translated");
  }

  // Without a condition, which could make an engine read the rows through
  // another index.
  if (scope.entries.size() == 1 && scope.entries[0].source && !scope.entries[0].source->isView &&
      !core.where && !core.groupBy.empty() && m_catalog.AddsRealsInRowOrder() &&
      core.groupBy.size() <= scope.entries[0].source->primaryKey.size()) {
    context.keyOrdered = true;
    // With the key (a, b, c), GROUP BY a, b qualifies; GROUP BY b, a does not, as the terms must
    // follow the key from its first column. The size test above keeps g within the key.
    for (size_t g = 0; g < core.groupBy.size(); ++g) {
      const Expr& term = *core.groupBy[g];
      context.keyOrdered = context.keyOrdered && term.kind == NodeKind::kColumn &&
                           SameName(static_cast<const struct Column&>(term).name,
                                    scope.entries[0].source->primaryKey[g]);
    }
  }
  // GROUP BY first: the select list may use only what it groups.
  context.clause = Clause::kGroupBy;
  std::vector<ItemPtr> groups;
  for (const ExprPtr& term : core.groupBy) {
    if (term->kind == NodeKind::kLiteral) Refuse(term->offset, "GROUP BY a constant or position");
    TypedItem item = translator.Translate(*term);
    if (item.type == ValueType::kAny) {
      Refuse(term->offset, "grouping mixed values: MySQL's column holds them as one type");
    }
    // Only plain columns are marked as grouped. After GROUP BY a + 1 the column a is not, so a + 1
    // in the select list is refused as well. A term that names a select-list expression rather
    // than a column marks nothing either.
    if (term->kind == NodeKind::kColumn) {
      const auto& column = static_cast<const struct Column&>(*term);
      for (const Entry& entry : scope.entries) {
        if ((!column.table.empty() && !SameName(entry.name, column.table)) ||
            !FindColumn(entry, column.name)) {
          continue;
        }
        const SourceColumn* found = FindColumn(entry, column.name);
        context.grouped.insert({&entry, zv::Utf16ToUtf8(zv::ToLower(Wide(found->name)))});
      }
    }
    groups.push_back(std::move(item.item));
  }

  context.clause = Clause::kSelect;
  std::vector<SourceColumn> columns;
  // Takes over one finished item as the next result column. `name` is what the caller knows the
  // column by, `written` the alias MySQL gets; they differ only when the view's names and target
  // names do.
  auto add = [&](TypedItem item, const std::string& sqliteName, size_t offset) {
    const size_t position = columns.size();
    std::string name = sqliteName;
    std::string written = sqliteName;
    if (names) {
      if (position >= names->size()) Refuse(offset, "more columns than the view has");
      name = (*names)[position];
      written = (*targetNames)[position];
    }
    if (core.distinct && item.type == ValueType::kAny) {
      Refuse(offset, "DISTINCT over mixed values: MySQL's column holds them as one type");
    }
    ItemPtr selected = std::move(item.item);
    // DISTINCT is written as an operator with an empty left side before the first item, ahead of
    // its alias. It applies to the whole row in SQL, so the other items need nothing.
    if (core.distinct && position == 0) {
      selected =
          ExprTranslator::Infix(u"DISTINCT", ExprTranslator::Raw(u""), std::move(selected), false);
    }
    // Off for sub-selects in expressions, whose column names no one refers to; on for sub-selects
    // in FROM and for views.
    if (alias) {
      CheckAlias(written, offset);
      selected = ExprTranslator::Alias(std::move(selected), written);
    }
    query.SelectList.push_back(std::move(selected));
    columns.push_back(SourceColumn{name, Wide(name), item.type, item.ascii});
  };
  for (const ResultColumn& column : core.columns) {
    if (!column.isStar) {
      TypedItem item = translator.Translate(*column.expr);
      add(std::move(item), column.alias.empty() ? SpanName(column) : column.alias, column.offset);
      continue;
    }
    bool any = false;
    // Expands a star into one result column per source column, in the order of the sources. The
    // result columns may then outnumber core.columns, which the ORDER BY code below has to allow
    // for.
    for (const Entry& entry : scope.entries) {
      if (!column.star.empty() && !SameName(entry.name, column.star)) continue;
      any = true;
      for (const SourceColumn& source : entry.columns) {
        // "*" names a merged join column once, "t.*" with its own source.
        if (column.star.empty() && entry.merged.count(Lower8(source.name))) continue;
        add(context.EntryColumn(entry, source, column.offset), source.name, column.offset);
      }
    }
    // Reached both for a qualifier that names no source and for a bare star without FROM.
    if (!any) Refuse(column.offset, "no source for " + column.star + ".*");
  }
  if (names && columns.size() != names->size()) {
    Refuse(core.offset, "fewer columns than the view has");
  }

  if (core.where) {
    context.clause = Clause::kWhere;
    TypedItem where = translator.Translate(*core.where);
    // The four accepted types are NULL, integer, real and their mixture. A bare text, date, blob
    // or decimal column as the whole condition is refused.
    if (where.type != ValueType::kNull && where.type != ValueType::kInteger &&
        where.type != ValueType::kReal && where.type != ValueType::kNumeric) {
      Refuse(core.where->offset, "a WHERE condition that is no number is read by other rules");
    }
    query.Where->Children.push_back(std::move(where.item));
  }
  if (core.having) {
    context.clause = Clause::kHaving;
    TypedItem having = translator.Translate(*core.having);
    if (having.type != ValueType::kNull && having.type != ValueType::kInteger &&
        having.type != ValueType::kReal && having.type != ValueType::kNumeric) {
      Refuse(core.having->offset, "a HAVING condition that is no number is read by other rules");
    }
    // The description has no HAVING list: the condition follows the last
    // grouping term.
    ItemPtr last = std::move(groups.back());
    groups.back() =
        ExprTranslator::Infix(u"HAVING", std::move(last), std::move(having.item), false);
  }
  // Handed over only now, so that HAVING could still be joined to the last term.
  for (ItemPtr& group : groups) query.GroupByList.push_back(std::move(group));

  // ORDER BY and LIMIT of a plain SELECT.
  if (select.cores.size() != 1) return columns;
  context.clause = Clause::kOrderBy;
  // Folded names of the plain columns the result is ordered by, kept for the LIMIT check below.
  std::set<std::string> orderedColumns;
  for (const OrderTerm& term : select.orderBy) {
    // Both engines place NULLs first when ascending and last when descending. A NULLS clause that
    // asks for just that can be dropped without effect; the opposite one is refused.
    if ((term.nulls == 1 && term.descending) || (term.nulls == 2 && !term.descending)) {
      Refuse(term.expr->offset, "NULLS FIRST or LAST against MySQL's order of NULLs");
    }
    ItemPtr item;
    // Counts from 1; 0 means the term is not a reference to a result column.
    long long position = 0;
    // A name of the select list wins over a column of the same name here,
    // as in SQLite: it orders by that result column.
    if (term.expr->kind == NodeKind::kColumn) {
      const auto& column = static_cast<const struct Column&>(*term.expr);
      for (size_t i = 0; i < core.columns.size() && column.table.empty(); ++i) {
        if (!core.columns[i].isStar && !core.columns[i].alias.empty() &&
            SameName(core.columns[i].alias, column.name)) {
          position = static_cast<long long>(i) + 1;
          break;
        }
      }
      if (position > 0) {
        for (size_t i = 0; i + 1 < static_cast<size_t>(position); ++i) {
          // In SELECT *, a AS n the star stands for several columns, so n is not result column 2.
          // Without a star before it, the index in core.columns and the one in `columns` agree.
          if (core.columns[i].isStar) {
            Refuse(term.expr->offset, "ORDER BY a name after a * in the select list");
          }
        }
        if (!Orderable(columns[static_cast<size_t>(position) - 1].type)) {
          Refuse(term.expr->offset, "ordering mixed values: SQLite orders by storage class first");
        }
      }
    }
    if (position > 0) {
      item = ExprTranslator::Raw(Wide(std::to_string(position)));
    } else if (term.expr->kind == NodeKind::kLiteral &&
               static_cast<const struct Literal&>(*term.expr).type == Literal::Type::kInteger) {
      // A literal that cannot be read is set to 0, so the range check below refuses it together
      // with positions beyond the list.
      if (!IntegerLiteral(*term.expr, position)) position = 0;
      if (position < 1 || position > static_cast<long long>(columns.size())) {
        Refuse(term.expr->offset, "ORDER BY a position the select list lacks");
      }
      if (!Orderable(columns[static_cast<size_t>(position) - 1].type)) {
        Refuse(term.expr->offset, "ordering mixed values: SQLite orders by storage class first");
      }
      item = ExprTranslator::Raw(Wide(std::to_string(position)));
    } else {
      TypedItem typed = translator.Translate(*term.expr);
      if (!Orderable(typed.type)) {
        Refuse(term.expr->offset, "ordering mixed values: SQLite orders by storage class first");
      }
      item = std::move(typed.item);
      // A column ordered by through an alias or a position is not recorded, so it does not count
      // towards the key that LIMIT requires.
      if (term.expr->kind == NodeKind::kColumn) {
        orderedColumns.insert(
            zv::Utf16ToUtf8(zv::ToLower(Wide(static_cast<const struct Column&>(*term.expr).name))));
      }
    }
    if (term.descending) item->Suffix += u" DESC";
    query.OrderByList.push_back(std::move(item));
  }
  if (select.limit || select.offset) {
    // A limit of -1 stands for none, in keeping with SQLite, where a negative LIMIT means no
    // limit.
    long long limit = -1, offset = 0;
    auto literal = [&](const Expr& expr) {
      long long value = 0;
      // SetLimit takes 32-bit values, so the bounds are checked here, before the casts.
      if (!IntegerLiteral(expr, value) || value > INT32_MAX || value < INT32_MIN) {
        Refuse(expr.offset, "LIMIT and OFFSET must be integer literals of 32 bits");
      }
      return value;
    };
    if (select.limit) limit = literal(*select.limit);
    if (select.offset) offset = literal(*select.offset);
    // LIMIT -1 OFFSET 0 keeps every row, so it needs neither a LIMIT in MySQL nor an order without
    // ties.
    if (limit < 0 && offset <= 0) return columns;  // no limit at all
    if (limit < 0) Refuse(select.offset->offset, "OFFSET without LIMIT is not translated");
    // Which rows a limit keeps is the same only when the order leaves no ties.
    const bool oneTable =
        scope.entries.size() == 1 && scope.entries[0].source && !scope.entries[0].source->isView;
    // Rows of one table cannot tie once every primary key column is in the order. With the key id,
    // ORDER BY name, id LIMIT 10 passes and ORDER BY name LIMIT 10 is refused. Grouping or
    // DISTINCT makes other rows than the table's, so both rule it out.
    bool total = oneTable && !context.aggregate && !core.distinct &&
                 !scope.entries[0].source->primaryKey.empty();
    if (total) {
      for (const std::string& key : scope.entries[0].source->primaryKey) {
        total = total && orderedColumns.count(zv::Utf16ToUtf8(zv::ToLower(Wide(key))));
      }
    }
    if (!total) {
      Refuse(select.limit ? select.limit->offset : select.position,
             "LIMIT over an order that may tie: the engines may keep other rows");
    }
    // The offset comes first, then the limit. A negative OFFSET counts as 0.
    query.SetLimit(static_cast<int32_t>(std::max(0LL, offset)), static_cast<int32_t>(limit));
  }
  return columns;
}

// Renders a sub-select to text, part by part. `derived` marks one in FROM: its columns then carry
// aliases, because the outer query refers to them by name.
Built StatementTranslator::Sub(const Select& select, const Scope* outer, bool derived) {
  Built built;
  std::vector<std::vector<SourceColumn>> cores;
  for (size_t i = 0; i < select.cores.size(); ++i) {
    QueryPtr query = NewQuery();
    bool singleRow = false;
    cores.push_back(Core(select, i, outer, *query, nullptr, nullptr, derived, singleRow));
    // Two parts that give one row each may give two together, so a compound does not qualify.
    built.singleRow = select.cores.size() == 1 && singleRow;
    // The names must be resolved before BuildQuerySQL turns the description into text.
    query->ResolveNames();
    if (i) AppendCompound(built.text, select.compounds[i - 1], i);
    built.text += query->BuildQuerySQL();
    built.parts.push_back(std::move(query));
  }
  if (select.cores.size() > 1 && (!select.orderBy.empty() || select.limit)) {
    Refuse(select.position, "ORDER BY or LIMIT on a compound sub-select is not translated");
  }
  built.columns = cores[0];
  if (derived) {
    std::set<std::u16string> seen;
    for (const SourceColumn& column : built.columns) {
      // MySQL refuses a derived table with two columns of one name, whatever their case, so a.id
      // and b.id side by side need an alias.
      if (!seen.insert(zv::ToLower(Wide(column.name))).second) {
        Refuse(select.position, "a sub-select in FROM names two columns '" + column.name + "'");
      }
    }
  }
  return built;
}

// A single SELECT becomes the view's query directly. A compound is rendered part by part into the
// text of one derived table, from which an outer query then selects each column.
TranslatedView StatementTranslator::View(const Select& select,
                                         const std::vector<std::string>& names,
                                         const std::vector<std::string>& targetNames) {
  TranslatedView view;
  if (select.cores.size() == 1) {
    view.query = NewQuery();
    bool singleRow = false;
    view.columns = Core(select, 0, nullptr, *view.query, &names, &targetNames, true, singleRow);
    return view;
  }
  // A compound: its parts in a sub-select in FROM, whose columns the view
  // selects by the names of the first part.
  std::vector<QueryPtr> parts;
  std::u16string text;
  std::vector<SourceColumn> columns;
  for (size_t i = 0; i < select.cores.size(); ++i) {
    QueryPtr query = NewQuery();
    bool singleRow = false;
    // Each part is given the same names, so its columns carry the same aliases. Core also makes
    // sure that a part has exactly as many columns as the view, which keeps the indexes below in
    // range.
    std::vector<SourceColumn> core =
        Core(select, i, nullptr, *query, &names, &targetNames, true, singleRow);
    // compounds[i - 1] is the operator in front of part i. Any operator but UNION ALL removes
    // duplicates; the first part has none in front.
    const bool distinct = i && select.compounds[i - 1] != Compound::kUnionAll;
    for (size_t c = 0; c < core.size(); ++c) {
      // The first part sets the column types and each later one is merged in. An integer part
      // UNION ALL a text part leaves kAny.
      if (i == 0) {
        columns.push_back(core[c]);
      } else if (!UnifyParts(columns[c].type, core[c].type, distinct, columns[c].type)) {
        Refuse(select.cores[i].offset,
               "the parts give the column '" + names[c] + "' values of several types");
      }
      // One part with other texts is enough to end the promise that the column holds only ASCII.
      columns[c].ascii = columns[c].ascii && core[c].ascii;
      if (distinct && core[c].type == ValueType::kAny) {
        Refuse(select.cores[i].offset, "removing duplicates among mixed values");
      }
    }
    // Checks the types gathered so far: in a UNION ALL b UNION c the last operator also removes
    // duplicates among the rows of a and b, so a mixture that arose earlier is refused here.
    for (size_t c = 0; distinct && c < columns.size(); ++c) {
      if (columns[c].type == ValueType::kAny) {
        Refuse(select.cores[i].offset, "removing duplicates among mixed values");
      }
    }
    query->ResolveNames();
    if (i) AppendCompound(text, select.compounds[i - 1], i);
    text += query->BuildQuerySQL();
    parts.push_back(std::move(query));
  }
  if (select.limit || select.offset) {
    Refuse(select.position, "LIMIT on a compound select may keep other rows");
  }
  view.query = NewQuery();
  const std::string derived = "zv_compound";
  view.query->FromList.push_back(
      ExprTranslator::Alias(ExprTranslator::Raw(u"(" + text + u")"), derived));
  for (QueryPtr& part : parts) view.query->SubQueries.push_back(std::move(part));
  for (size_t c = 0; c < columns.size(); ++c) {
    // The reference matches because every part wrote targetNames as its aliases.
    std::u16string ref =
        zv::QuoteIdentifier(Wide(derived)) + u"." + zv::QuoteIdentifier(Wide(targetNames[c]));
    view.query->SelectList.push_back(
        ExprTranslator::Alias(ExprTranslator::Raw(ref), targetNames[c]));
  }
  for (const OrderTerm& term : select.orderBy) {
    if ((term.nulls == 1 && term.descending) || (term.nulls == 2 && !term.descending)) {
      Refuse(term.expr->offset, "NULLS FIRST or LAST against MySQL's order of NULLs");
    }
    size_t position = 0;
    long long literal = 0;
    if (IntegerLiteral(*term.expr, literal)) {
      // A position outside the columns becomes 0 and is refused below, together with terms that
      // are neither a position nor a plain name.
      position = literal > 0 && literal <= static_cast<long long>(columns.size())
                     ? static_cast<size_t>(literal)
                     : 0;
    } else if (term.expr->kind == NodeKind::kColumn) {
      // A name stands for the first part's result column of that name.
      const auto& column = static_cast<const struct Column&>(*term.expr);
      const std::vector<ResultColumn>& first = select.cores[0].columns;
      for (size_t c = 0; c < first.size() && column.table.empty() && !position; ++c) {
        // What lies behind a star has no known position here, so the search ends. Of several equal
        // names the first one wins.
        if (first[c].isStar) break;
        const std::string name = first[c].alias.empty() ? SpanName(first[c]) : first[c].alias;
        if (SameName(name, column.name)) position = c + 1;
      }
    }
    if (position < 1 || position > columns.size()) {
      Refuse(term.expr->offset, "ORDER BY of a compound select names no result column");
    }
    if (!Orderable(columns[position - 1].type)) {
      Refuse(term.expr->offset, "ordering mixed values: SQLite orders by storage class first");
    }
    // The number counts in the outer select list, which has the columns in the same order as the
    // parts.
    ItemPtr item = ExprTranslator::Raw(Wide(std::to_string(position)));
    if (term.descending) item->Suffix += u" DESC";
    view.query->OrderByList.push_back(std::move(item));
  }
  view.columns = std::move(columns);
  return view;
}

}  // namespace

// Starts a fresh translator for each view, so generated aliases count from 1 again. A Refusal from
// any depth leaves through here to the caller, and no partly built view is returned.
TranslatedView TranslateView(const Select& select, std::string_view sql,
                             const std::vector<std::string>& names,
                             const std::vector<std::string>& targetNames, Catalog& catalog) {
  StatementTranslator statements(sql, catalog);
  TranslatedView view = statements.View(select, names, targetNames);
  for (const std::string& name : names) view.query->DefinedNames[Wide(name)] = nullptr;
  return view;
}

}  // namespace zvdump::sql
