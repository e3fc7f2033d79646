// One SELECT core into one query description, a clause at a time: FROM and
// its joins, GROUP BY, the select list, WHERE, HAVING, ORDER BY and LIMIT,
// each checked for an equal MySQL form; and the ORDER BY of a compound.
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "platform/ZVString.h"
#include "zvdump/sql/StatementTranslator.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump::sql {
namespace {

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
      return false;
  }
}

// The terms of a condition joined by AND.
void Conjuncts(const Expr* expr, std::vector<const Expr*>& out) {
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
  if (scope.entries.size() != 1 || !scope.entries[0].source || scope.entries[0].source->isView ||
      scope.entries[0].source->primaryKey.empty() || !core.groupBy.empty()) {
    return false;
  }
  const Entry& entry = scope.entries[0];
  auto keyColumn = [&](const Expr& expr) -> std::string {
    if (expr.kind != NodeKind::kColumn) return std::string();
    const auto& column = static_cast<const Column&>(expr);
    if (!column.table.empty() && !SameName(column.table, entry.name)) return std::string();
    for (const std::string& key : entry.source->primaryKey) {
      if (SameName(key, column.name)) return key;
    }
    return std::string();
  };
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
    std::string key = keyColumn(*equal.left);
    if (!key.empty() && fixed(*equal.right)) bound.insert(LowerUtf8(key));
    key = keyColumn(*equal.right);
    if (!key.empty() && fixed(*equal.left)) bound.insert(LowerUtf8(key));
  }
  for (const std::string& key : entry.source->primaryKey) {
    if (!bound.count(LowerUtf8(key))) return false;
  }
  return true;
}

// Whether values of the type order alike in both engines.
bool Orderable(ValueType type) {
  return type != ValueType::kAny && type != ValueType::kIntegerOrText;
}

void RequireOrderable(ValueType type, size_t offset) {
  if (!Orderable(type))
    Refuse(offset, "ordering mixed values: SQLite orders by storage class first");
}

// MySQL puts NULLs first in ascending order and last in descending order,
// as SQLite does by default.
void RequireNullsOrder(const OrderTerm& term) {
  if ((term.nulls == 1 && term.descending) || (term.nulls == 2 && !term.descending)) {
    Refuse(term.expr->offset, "NULLS FIRST or LAST against MySQL's order of NULLs");
  }
}

// ORDER BY a position of the select list.
ItemPtr Position(long long position) {
  return ExprTranslator::Raw(zv::Utf8ToUtf16(std::to_string(position)));
}

// One SELECT core into one query, a clause at a time, in the order in which
// they may see each other's work: FROM (the sources every other clause
// names), GROUP BY (the select list may use only what it groups), the
// select list, WHERE, HAVING, and the statement's ORDER BY and LIMIT when
// the core is the whole statement.
class CoreTranslator {
 public:
  CoreTranslator(StatementTranslator& statements, const Select& select, size_t index,
                 const Scope* outer, CZVMySQLDumpQueryInfo& query, const ColumnNames& names)
      : m_statements(statements),
        m_select(select),
        m_core(select.cores[index]),
        m_query(query),
        m_names(names),
        m_context(statements, m_scope),
        m_translator(m_context) {
    m_scope.outer = outer;
    m_scope.query = &query;
    m_context.translator = &m_translator;
    m_context.results = &m_core.columns;
  }

  std::vector<SourceColumn> Run(bool& singleRow) {
    From();
    singleRow = Aggregation();
    GroupBy();
    ResultColumns();
    Where();
    Having();
    if (m_select.cores.size() == 1) {
      OrderBy();
      Limit();
    }
    return std::move(m_columns);
  }

 private:
  // FROM: each source joined to those before it, into one item.
  void From();
  // The source `source` names, as an entry of the scope and its item.
  ItemPtr SourceItem(const Source& source, Entry& entry);
  // The condition of a USING or NATURAL join: the merged columns equal.
  ItemPtr MergedColumns(const Source& source, Entry& entry, CoreContext& context,
                        ExprTranslator& translator);
  // `from` joined with `item` by the join of `source`.
  ItemPtr Join(ItemPtr from, ItemPtr item, const Source& source, ItemPtr merged,
               ExprTranslator& translator);
  // Whether the core aggregates, and over rows in key order; returns whether
  // it gives at most one row.
  bool Aggregation();
  void GroupBy();
  void ResultColumns();
  // One column of the select list, named `sqliteName` unless the view names it.
  void AddColumn(TypedItem item, const std::string& sqliteName, size_t offset);
  void Where();
  // HAVING, and the grouping terms into the query.
  void Having();
  void OrderBy();
  // One term of ORDER BY.
  ItemPtr OrderItem(const OrderTerm& term);
  void Limit();

  StatementTranslator& m_statements;
  const Select& m_select;
  const SelectCore& m_core;
  CZVMySQLDumpQueryInfo& m_query;
  const ColumnNames m_names;
  Scope m_scope;
  CoreContext m_context;
  ExprTranslator m_translator;
  std::vector<ItemPtr> m_groups;
  std::vector<SourceColumn> m_columns;
  // The columns ORDER BY names by themselves (lower case).
  std::set<std::string> m_orderedColumns;
};

void CoreTranslator::From() {
  // The conditions of the joins see the sources only.
  CoreContext context(m_statements, m_scope);
  context.clause = Clause::kFrom;
  ExprTranslator translator(context);
  context.translator = &translator;
  ItemPtr from;
  for (const Source& source : m_core.from) {
    Entry entry;
    ItemPtr item = SourceItem(source, entry);
    ItemPtr merged = MergedColumns(source, entry, context, translator);
    m_scope.entries.push_back(std::move(entry));
    from = from ? Join(std::move(from), std::move(item), source, std::move(merged), translator)
                : std::move(item);
  }
  if (from) m_query.FromList.push_back(std::move(from));
}

ItemPtr CoreTranslator::SourceItem(const Source& source, Entry& entry) {
  if (source.tableFunction) Refuse(source.offset, "a table-valued function is not translated");
  if (!source.schema.empty() && !SameName(source.schema, "main")) {
    Refuse(source.offset, "the schema '" + source.schema + "' is not converted");
  }
  if (source.join == JoinKind::kRight || source.join == JoinKind::kFull) {
    Refuse(source.offset, "RIGHT and FULL JOIN are not translated");
  }
  if (!source.alias.empty()) m_statements.CheckAlias(source.alias, source.offset);
  ItemPtr item;
  if (source.select) {
    Built built = m_statements.Sub(*source.select, m_scope.outer, true);
    entry.derived = source.alias.empty() ? m_statements.NextDerivedName() : source.alias;
    entry.name = source.alias;
    entry.columns = built.columns;
    for (QueryPtr& part : built.parts) m_query.SubQueries.push_back(std::move(part));
    item = ExprTranslator::Alias(ExprTranslator::Raw(u"(" + built.text + u")"), entry.derived);
  } else {
    const CatalogSource& found = m_statements.GetCatalog().Find(source.table, source.offset);
    entry.source = &found;
    entry.name = source.alias.empty() ? source.table : source.alias;
    entry.columns = found.columns;
    entry.key = source.alias.empty() ? found.srcName : zv::Utf8ToUtf16(source.alias);
    // A key names one source: an alias that is another source's name
    // would resolve to the wrong one.
    for (const auto& [key, id] : m_query.Sources) {
      if (zv::EqualsNoCase(key, entry.key) && id != found.id) {
        Refuse(source.offset, "the alias '" + source.alias + "' is the name of another source");
      }
    }
    m_query.Sources[found.srcName] = found.id;
    m_query.Sources[entry.key] = found.id;
    item = std::make_unique<SelectItem>();
    item->TableRef = found.srcName;
    item->QuoteOpen = item->QuoteClose = u"`";
    if (!source.alias.empty()) item = ExprTranslator::Alias(std::move(item), source.alias);
  }
  for (const Entry& other : m_scope.entries) {
    if (!entry.name.empty() && SameName(other.name, entry.name)) {
      Refuse(source.offset, "the name '" + entry.name + "' stands for two sources");
    }
  }
  return item;
}

ItemPtr CoreTranslator::MergedColumns(const Source& source, Entry& entry, CoreContext& context,
                                      ExprTranslator& translator) {
  // USING (a) and NATURAL join on a = a with the one earlier source that
  // has the column; the merged column then means the earlier one.
  std::vector<std::string> merged = source.usingColumns;
  if (source.natural) {
    for (const SourceColumn& column : entry.columns) {
      for (const Entry& other : m_scope.entries) {
        if (FindColumn(other, column.name) && !other.merged.count(LowerUtf8(column.name))) {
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
    for (const Entry& other : m_scope.entries) {
      const SourceColumn* found = FindColumn(other, name);
      if (!found || other.merged.count(LowerUtf8(name))) continue;
      if (left) Refuse(source.offset, "the join column '" + name + "' is in several sources");
      left = &other;
      leftColumn = found;
    }
    const SourceColumn* rightColumn = FindColumn(entry, name);
    if (!left || !rightColumn) {
      Refuse(source.offset, "the join column '" + name + "' is not on both sides");
    }
    TypedItem equal =
        translator.Compare("=", context.EntryColumn(*left, *leftColumn, source.offset),
                           context.EntryColumn(entry, *rightColumn, source.offset), source.offset);
    joined = joined ? ExprTranslator::Infix(u"AND", std::move(joined), std::move(equal.item))
                    : std::move(equal.item);
    entry.merged.insert(LowerUtf8(name));
  }
  return joined;
}

ItemPtr CoreTranslator::Join(ItemPtr from, ItemPtr item, const Source& source, ItemPtr merged,
                             ExprTranslator& translator) {
  const bool left = source.join == JoinKind::kLeft;
  const auto joinOn = [&](ItemPtr condition) {
    return ExprTranslator::Infix(u"ON",
                                 ExprTranslator::Infix(left ? u"LEFT JOIN" : u"JOIN",
                                                       std::move(from), std::move(item), false),
                                 std::move(condition), false);
  };
  if (merged) {
    if (source.on) Refuse(source.offset, "ON together with USING or NATURAL");
    return joinOn(std::move(merged));
  }
  if (!source.on) {
    // A LEFT JOIN without ON keeps every pair, as ON 1 does.
    return left ? joinOn(ExprTranslator::Raw(u"1"))
                : ExprTranslator::Infix(u"CROSS JOIN", std::move(from), std::move(item), false);
  }
  return joinOn(translator.Condition(*source.on, "an ON condition").item);
}

bool CoreTranslator::Aggregation() {
  m_context.aggregate = !m_core.groupBy.empty() || HasAggregate(m_core.having.get());
  for (const ResultColumn& column : m_core.columns) {
    m_context.aggregate = m_context.aggregate || HasAggregate(column.expr.get());
  }
  if (m_select.cores.size() == 1) {
    for (const OrderTerm& term : m_select.orderBy) {
      m_context.aggregate = m_context.aggregate || HasAggregate(term.expr.get());
    }
  }
  const bool singleRow =
      (m_context.aggregate && m_core.groupBy.empty()) || KeyLookup(m_core, m_scope);
  if (m_core.having && m_core.groupBy.empty()) {
    Refuse(m_core.having->offset, "HAVING without GROUP BY is not translated");
  }
  // Without a condition, which could make an engine read the rows through
  // another index.
  const std::vector<Entry>& entries = m_scope.entries;
  if (entries.size() == 1 && entries[0].source && !entries[0].source->isView && !m_core.where &&
      !m_core.groupBy.empty() && m_statements.GetCatalog().AddsRealsInRowOrder() &&
      m_core.groupBy.size() <= entries[0].source->primaryKey.size()) {
    m_context.keyOrdered = true;
    for (size_t g = 0; g < m_core.groupBy.size(); ++g) {
      const Expr& term = *m_core.groupBy[g];
      m_context.keyOrdered =
          m_context.keyOrdered && term.kind == NodeKind::kColumn &&
          SameName(static_cast<const struct Column&>(term).name, entries[0].source->primaryKey[g]);
    }
  }
  return singleRow;
}

void CoreTranslator::GroupBy() {
  m_context.clause = Clause::kGroupBy;
  for (const ExprPtr& term : m_core.groupBy) {
    if (term->kind == NodeKind::kLiteral) Refuse(term->offset, "GROUP BY a constant or position");
    TypedItem item = m_translator.Translate(*term);
    if (item.type == ValueType::kAny) {
      // Values of several kinds, or texts MySQL holds otherwise (in another
      // character set, or not valid UTF-8).
      const bool kinds = item.holds.empty() || item.holds.find(" and ") != std::string::npos;
      Refuse(term->offset,
             "grouping " + Described(item) +
                 (kinds ? ": MySQL's column holds them all as texts, so that values SQLite tells "
                          "apart by storage class fall in one group; CAST the column to one "
                          "type in the view"
                        : ": MySQL's column holds its values otherwise than SQLite, so that "
                          "they may group otherwise"));
    }
    if (term->kind == NodeKind::kColumn) {
      const auto& column = static_cast<const struct Column&>(*term);
      for (const Entry& entry : m_scope.entries) {
        if ((!column.table.empty() && !SameName(entry.name, column.table)) ||
            !FindColumn(entry, column.name)) {
          continue;
        }
        m_context.grouped.insert({&entry, LowerUtf8(FindColumn(entry, column.name)->name)});
      }
    }
    m_groups.push_back(std::move(item.item));
  }
}

void CoreTranslator::AddColumn(TypedItem item, const std::string& sqliteName, size_t offset) {
  const size_t position = m_columns.size();
  std::string name = sqliteName;
  std::string written = sqliteName;
  if (m_names.names) {
    if (position >= m_names.names->size()) Refuse(offset, "more columns than the view has");
    name = (*m_names.names)[position];
    written = (*m_names.targetNames)[position];
  }
  if (m_core.distinct && item.type == ValueType::kAny) {
    Refuse(offset, "DISTINCT over mixed values: MySQL's column holds them as one type");
  }
  ItemPtr selected = std::move(item.item);
  if (m_core.distinct && position == 0) {
    selected =
        ExprTranslator::Infix(u"DISTINCT", ExprTranslator::Raw(u""), std::move(selected), false);
  }
  if (m_names.alias) {
    m_statements.CheckAlias(written, offset);
    selected = ExprTranslator::Alias(std::move(selected), written);
  }
  m_query.SelectList.push_back(std::move(selected));
  SourceColumn column;
  column.name = name;
  column.fieldRef = zv::Utf8ToUtf16(name);
  column.type = item.type;
  column.ascii = item.ascii;
  column.collated = item.collated;
  column.explicitCollation = item.explicitCollation;
  column.exactInDouble = item.exactInDouble;
  column.bounds = item.bounds;
  column.affinity = item.affinity;
  column.bytes = item.bytes;
  column.collation = item.collation;
  m_columns.push_back(std::move(column));
}

void CoreTranslator::ResultColumns() {
  m_context.clause = Clause::kSelect;
  for (const ResultColumn& column : m_core.columns) {
    if (!column.isStar) {
      TypedItem item = m_translator.Translate(*column.expr);
      AddColumn(std::move(item),
                column.alias.empty() ? m_statements.SpanName(column) : column.alias, column.offset);
      continue;
    }
    bool any = false;
    for (const Entry& entry : m_scope.entries) {
      if (!column.star.empty() && !SameName(entry.name, column.star)) continue;
      any = true;
      for (const SourceColumn& source : entry.columns) {
        // "*" names a merged join column once, "t.*" with its own source.
        if (column.star.empty() && entry.merged.count(LowerUtf8(source.name))) continue;
        AddColumn(m_context.EntryColumn(entry, source, column.offset), source.name, column.offset);
      }
    }
    if (!any) Refuse(column.offset, "no source for " + column.star + ".*");
  }
  if (m_names.names && m_columns.size() != m_names.names->size()) {
    Refuse(m_core.offset, "fewer columns than the view has");
  }
}

void CoreTranslator::Where() {
  if (!m_core.where) return;
  m_context.clause = Clause::kWhere;
  m_query.Where->Children.push_back(
      m_translator.Condition(*m_core.where, "a WHERE condition").item);
}

void CoreTranslator::Having() {
  if (m_core.having) {
    m_context.clause = Clause::kHaving;
    TypedItem having = m_translator.Condition(*m_core.having, "a HAVING condition");
    // The description has no HAVING list: the condition follows the last
    // grouping term.
    ItemPtr last = std::move(m_groups.back());
    m_groups.back() =
        ExprTranslator::Infix(u"HAVING", std::move(last), std::move(having.item), false);
  }
  for (ItemPtr& group : m_groups) m_query.GroupByList.push_back(std::move(group));
}

void CoreTranslator::OrderBy() {
  m_context.clause = Clause::kOrderBy;
  for (const OrderTerm& term : m_select.orderBy) {
    RequireNullsOrder(term);
    ItemPtr item = OrderItem(term);
    if (term.descending) item->Suffix += u" DESC";
    m_query.OrderByList.push_back(std::move(item));
  }
}

ItemPtr CoreTranslator::OrderItem(const OrderTerm& term) {
  const Expr& expr = *term.expr;
  long long position = 0;
  // A name of the select list wins over a column of the same name here,
  // as in SQLite: it orders by that result column.
  if (expr.kind == NodeKind::kColumn) {
    const auto& column = static_cast<const struct Column&>(expr);
    for (size_t i = 0; i < m_core.columns.size() && column.table.empty(); ++i) {
      if (!m_core.columns[i].isStar && !m_core.columns[i].alias.empty() &&
          SameName(m_core.columns[i].alias, column.name)) {
        position = static_cast<long long>(i) + 1;
        break;
      }
    }
    if (position > 0) {
      for (size_t i = 0; i + 1 < static_cast<size_t>(position); ++i) {
        if (m_core.columns[i].isStar) {
          Refuse(expr.offset, "ORDER BY a name after a * in the select list");
        }
      }
      RequireOrderable(m_columns[static_cast<size_t>(position) - 1].type, expr.offset);
      return Position(position);
    }
  }
  if (expr.kind == NodeKind::kLiteral &&
      static_cast<const struct Literal&>(expr).type == Literal::Type::kInteger) {
    if (!IntegerLiteral(expr, position)) position = 0;
    if (position < 1 || position > static_cast<long long>(m_columns.size())) {
      Refuse(expr.offset, "ORDER BY a position the select list lacks");
    }
    RequireOrderable(m_columns[static_cast<size_t>(position) - 1].type, expr.offset);
    return Position(position);
  }
  TypedItem typed = m_translator.Translate(expr);
  RequireOrderable(typed.type, expr.offset);
  if (expr.kind == NodeKind::kColumn) {
    m_orderedColumns.insert(LowerUtf8(static_cast<const struct Column&>(expr).name));
  }
  return std::move(typed.item);
}

void CoreTranslator::Limit() {
  if (!m_select.limit && !m_select.offset) return;
  long long limit = -1, offset = 0;
  auto literal = [&](const Expr& expr) {
    long long value = 0;
    if (!IntegerLiteral(expr, value) || value > INT32_MAX || value < INT32_MIN) {
      Refuse(expr.offset, "LIMIT and OFFSET must be integer literals of 32 bits");
    }
    return value;
  };
  if (m_select.limit) limit = literal(*m_select.limit);
  if (m_select.offset) offset = literal(*m_select.offset);
  if (limit < 0 && offset <= 0) return;  // no limit at all
  if (limit < 0) Refuse(m_select.offset->offset, "OFFSET without LIMIT is not translated");
  // Which rows a limit keeps is the same only when the order leaves no ties.
  const std::vector<Entry>& entries = m_scope.entries;
  const bool oneTable = entries.size() == 1 && entries[0].source && !entries[0].source->isView;
  bool total = oneTable && !m_context.aggregate && !m_core.distinct &&
               !entries[0].source->primaryKey.empty();
  if (total) {
    for (const std::string& key : entries[0].source->primaryKey) {
      total = total && m_orderedColumns.count(LowerUtf8(key));
    }
  }
  if (!total) {
    Refuse(m_select.limit ? m_select.limit->offset : m_select.position,
           "LIMIT over an order that may tie: the engines may keep other rows");
  }
  m_query.SetLimit(static_cast<int32_t>(std::max(0LL, offset)), static_cast<int32_t>(limit));
}

}  // namespace

std::vector<SourceColumn> StatementTranslator::Core(const Select& select, size_t index,
                                                    const Scope* outer,
                                                    CZVMySQLDumpQueryInfo& query,
                                                    const ColumnNames& names, bool& singleRow) {
  return CoreTranslator(*this, select, index, outer, query, names).Run(singleRow);
}

void StatementTranslator::CompoundOrderBy(const Select& select,
                                          const std::vector<SourceColumn>& columns,
                                          CZVMySQLDumpQueryInfo& query) const {
  for (const OrderTerm& term : select.orderBy) {
    RequireNullsOrder(term);
    size_t position = 0;
    long long literal = 0;
    if (IntegerLiteral(*term.expr, literal)) {
      position = literal > 0 && literal <= static_cast<long long>(columns.size())
                     ? static_cast<size_t>(literal)
                     : 0;
    } else if (term.expr->kind == NodeKind::kColumn) {
      // A name stands for the first part's result column of that name.
      const auto& column = static_cast<const struct Column&>(*term.expr);
      const std::vector<ResultColumn>& first = select.cores[0].columns;
      for (size_t c = 0; c < first.size() && column.table.empty() && !position; ++c) {
        if (first[c].isStar) break;
        const std::string name = first[c].alias.empty() ? SpanName(first[c]) : first[c].alias;
        if (SameName(name, column.name)) position = c + 1;
      }
    }
    if (position < 1 || position > columns.size()) {
      Refuse(term.expr->offset, "ORDER BY of a compound select names no result column");
    }
    RequireOrderable(columns[position - 1].type, term.expr->offset);
    ItemPtr item = Position(static_cast<long long>(position));
    if (term.descending) item->Suffix += u" DESC";
    query.OrderByList.push_back(std::move(item));
  }
}

}  // namespace zvdump::sql
