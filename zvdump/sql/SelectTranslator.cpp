// SELECT statements into query descriptions: a view of one core or of a
// compound, sub-selects, and the names the expressions of a core see. The
// clauses of one core are translated in SelectClauses.cpp.
#include "zvdump/sql/SelectTranslator.h"

#include <set>
#include <utility>

#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "platform/ZVString.h"
#include "zvdump/sql/StatementTranslator.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump::sql {
namespace {

// The type of a column whose values come from the parts of a compound.
// Parts may mix integers, texts and mixed values when every row is kept
// (UNION ALL): MySQL holds them all as texts, integers in their decimal
// form, as it holds a column of mixed values. Removing duplicates needs
// values that are equal alike on both sides.
bool UnifyParts(ValueType a, ValueType b, bool distinct, ValueType& out) {
  // Both types come in by value, so the caller may pass the same field as a and as out. The pairs
  // Unify accepts are settled here for every operator; the steps below only widen what it turns
  // down.
  if (Unify(a, b, out)) return true;
  if (distinct) {
    // Integers among integers-and-texts stay apart from every text.
    if ((a == ValueType::kIntegerOrText && b == ValueType::kInteger) ||
        (b == ValueType::kIntegerOrText && a == ValueType::kInteger)) {
      out = ValueType::kIntegerOrText;
      return true;
    }
    return false;
  }
  // Reached only when every row is kept, since the distinct branch has returned by now.
  return UnifyPassed(a, b, out);
}

// Appends the operator before part `index` (1 or more). SQLite takes the
// operators left to right alike; MySQL binds INTERSECT tighter, so the parts
// before an INTERSECT are put in parentheses.
void AppendCompound(std::u16string& text, Compound op, size_t index) {
  // Indexed by the numeric value of Compound, so the order here must follow the order of its
  // enumerators.
  static const char16_t* const kCompounds[] = {u" UNION ", u" UNION ALL ", u" INTERSECT ",
                                               u" EXCEPT "};
  // The text so far already holds every earlier part, so A UNION B INTERSECT C becomes (A UNION B)
  // INTERSECT C. At index 1 only one part stands before the operator and there is nothing to
  // group.
  if (op == Compound::kIntersect && index > 1) text = u"(" + text + u")";
  text += kCompounds[static_cast<int>(op)];
}

// The column types of a compound view: each part's columns unified with
// those of the parts before it.
void UnifyPartColumns(const Select& select, size_t index, const std::vector<std::string>& names,
                      const std::vector<SourceColumn>& core, std::vector<SourceColumn>& columns) {
  // compounds[i] joins part i to part i + 1, so the operator before part 2 is compounds[1]. Part 0
  // has none, and the test of index keeps it from reading before the start.
  const bool distinct = index && select.compounds[index - 1] != Compound::kUnionAll;
  for (size_t c = 0; c < core.size(); ++c) {
    if (index == 0) {
      // The first part seeds the columns. The merging of flags further down then joins the column
      // with itself, and the checks guarded by index > 0 are skipped.
      columns.push_back(core[c]);
    } else if (IsNumber(columns[c].type) && IsNumber(core[c].type)) {
      // Nothing reads mix afterwards; what counts is the calls to Add. They have to come before
      // UnifyParts, which overwrites columns[c].type with the unified type.
      NumberMix mix;
      mix.Add(columns[c].type, columns[c].exactInDouble, select.cores[index].offset);
      mix.Add(core[c].type, core[c].exactInDouble, select.cores[index].offset);
    }
    // The result goes back into columns[c].type, so a third part is unified with what the first
    // two gave together and not with the second alone.
    if (index > 0 && !UnifyParts(columns[c].type, core[c].type, distinct, columns[c].type)) {
      Refuse(select.cores[index].offset,
             "the parts give the column '" + names[c] + "' values of several types");
    }
    // MySQL refuses to put a collated text and a text of another column's
    // collation in one column ("Illegal mix of collations").
    if (index > 0 && !distinct && columns[c].collated != core[c].collated) {
      // Exactly one side is collated here, so other is the side that is not.
      const SourceColumn& other = columns[c].collated ? core[c] : columns[c];
      if (!other.explicitCollation && other.type != ValueType::kNull && !IsNumber(other.type) &&
          other.type != ValueType::kBlob) {
        Refuse(select.cores[index].offset,
               "the parts give the column '" + names[c] +
                   "' texts of a NOCASE or RTRIM column and of another, whose collations MySQL "
                   "refuses to mix; give both parts the same collation");
      }
    }
    // Both sides are collated here: NOCASE beside NOCASE passes, NOCASE beside RTRIM is refused.
    if (index > 0 && !distinct && columns[c].collated && core[c].collated &&
        columns[c].collation != core[c].collation) {
      Refuse(select.cores[index].offset,
             "the parts give the column '" + names[c] +
                 "' texts of columns of two collations, which MySQL refuses to mix; give both "
                 "parts the same collation");
    }
    // A promise about the values (ascii, exactInDouble, explicitCollation) survives only if each
    // part makes it, hence "and"; a trait that needs care (collated, bytes) sticks once one part
    // has it, hence "or". Each flag is merged only after the checks that compare its old value
    // with the new part's.
    columns[c].ascii = columns[c].ascii && core[c].ascii;
    columns[c].collated = columns[c].collated || core[c].collated;
    columns[c].explicitCollation = columns[c].explicitCollation && core[c].explicitCollation;
    columns[c].exactInDouble = columns[c].exactInDouble && core[c].exactInDouble;
    columns[c].bounds = columns[c].bounds.Either(core[c].bounds);
    // Once there are two parts, the affinity stays kNone only if neither side has one. Two parts
    // with the same affinity still end as kUnknown.
    if (index > 0 && (columns[c].affinity != OperandAffinity::kNone ||
                      core[c].affinity != OperandAffinity::kNone)) {
      columns[c].affinity = OperandAffinity::kUnknown;
    }
    // Blobs among the mixed values of a binary column beside texts: MySQL
    // makes a text column of the two, which changes the blobs.
    if (index > 0 && columns[c].bytes != core[c].bytes) {
      const SourceColumn& other = columns[c].bytes ? core[c] : columns[c];
      if (other.type != ValueType::kNull && !IsNumber(other.type) &&
          other.type != ValueType::kBlob) {
        Refuse(select.cores[index].offset,
               "the parts give the column '" + names[c] +
                   "' the mixed values of a binary column and texts, which MySQL would make "
                   "one text column of, changing the blobs");
      }
    }
    columns[c].bytes = columns[c].bytes || core[c].bytes;
    if (distinct && core[c].type == ValueType::kAny) {
      Refuse(select.cores[index].offset, "removing duplicates among mixed values");
    }
  }
  // This looks at the accumulated columns, not just the new part: in A UNION ALL B UNION C the
  // last operator removes duplicates among the rows of A and B too, so a type or collation they
  // brought in matters now.
  for (size_t c = 0; distinct && c < columns.size(); ++c) {
    if (columns[c].type == ValueType::kAny) {
      Refuse(select.cores[index].offset, "removing duplicates among mixed values");
    }
    ExprTranslator::RequireBinaryTexts(columns[c].collated, false, select.cores[index].offset);
  }
}

}  // namespace

// The first match wins. The pointer leads into entry.columns, so it holds only while that vector
// is left alone; null means the entry has no such column.
const SourceColumn* FindColumn(const Entry& entry, const std::string& name) {
  for (const SourceColumn& column : entry.columns) {
    if (SameName(column.name, name)) return &column;
  }
  return nullptr;
}

// The fault is a phrase that completes the sentence: "the name 'x' is longer than 64 characters;
// MySQL refuses it".
void StatementTranslator::CheckAlias(const std::string& name, size_t offset) const {
  const std::string fault = m_catalog.NameFault(name);
  if (!fault.empty()) Refuse(offset, "the name '" + name + "' " + fault + "; MySQL refuses it");
}

// Each core gets a query of its own, as does the outer query of a compound view, and all of them
// point to the one database description, which the catalog does not hand over.
QueryPtr StatementTranslator::NewQuery() {
  auto query = std::make_unique<CZVMySQLDumpQueryInfo>();
  query->SetDatabaseInfo(m_catalog.Database());
  return query;
}

// Names a result column from its source: t.qty gives "qty", while any other expression gives its
// own SQL text, so "a + 1 " gives "a + 1".
std::string StatementTranslator::SpanName(const ResultColumn& column) const {
  if (column.expr && column.expr->kind == NodeKind::kColumn) {
    return static_cast<const struct Column&>(*column.expr).name;
  }
  // The offsets count from the start of m_sql, so the tree must have been parsed from that same
  // text.
  std::string_view span = m_sql.substr(column.offset, column.endOffset - column.offset);
  while (!span.empty() && (span.back() == ' ' || span.back() == '\n' || span.back() == '\t' ||
                           span.back() == '\r')) {
    span.remove_suffix(1);
  }
  return std::string(span);
}

// Must be called for the parts in ascending order, because the operator, and any parentheses, are
// applied to the text gathered so far. Names are resolved before the SQL is built, since the text
// is fixed at that point; the query itself then moves into built.parts.
void StatementTranslator::AppendPart(const Select& select, size_t index, QueryPtr query,
                                     Built& built) {
  query->ResolveNames();
  if (index) AppendCompound(built.text, select.compounds[index - 1], index);
  built.text += query->BuildQuerySQL();
  built.parts.push_back(std::move(query));
}

// Passing outer lets the cores read columns of the enclosing query. Without derived, repeated
// column names are accepted.
Built StatementTranslator::Sub(const Select& select, const Scope* outer, bool derived) {
  Built built;
  std::vector<std::vector<SourceColumn>> cores;
  for (size_t i = 0; i < select.cores.size(); ++i) {
    QueryPtr query = NewQuery();
    bool singleRow = false;
    cores.push_back(
        Core(select, i, outer, *query, ColumnNames{nullptr, nullptr, derived}, singleRow));
    // Only a select of one core can count as single-row: SELECT 1 UNION ALL SELECT 2 gives two
    // rows although each part gives one.
    built.singleRow = select.cores.size() == 1 && singleRow;
    AppendPart(select, i, std::move(query), built);
  }
  if (select.cores.size() > 1 && (!select.orderBy.empty() || select.limit)) {
    Refuse(select.position, "ORDER BY or LIMIT on a compound sub-select is not translated");
  }
  built.columns = cores[0];
  if (derived) {
    std::set<std::string> seen;
    for (const SourceColumn& column : built.columns) {
      // Names are compared in lower case, so "Id" and "id" clash. Outer references reach these
      // columns by name alone, so a repeated name could not be told apart.
      if (!seen.insert(LowerUtf8(column.name)).second) {
        Refuse(select.position, "a sub-select in FROM names two columns '" + column.name + "'");
      }
    }
  }
  return built;
}

TranslatedView StatementTranslator::View(const Select& select,
                                         const std::vector<std::string>& names,
                                         const std::vector<std::string>& targetNames) {
  const ColumnNames viewNames{&names, &targetNames, true};
  TranslatedView view;
  // With one core the view's own query takes the clauses directly, and no sub-select is needed.
  if (select.cores.size() == 1) {
    view.query = NewQuery();
    bool singleRow = false;
    view.columns = Core(select, 0, nullptr, *view.query, viewNames, singleRow);
    return view;
  }
  // A compound: its parts in a sub-select in FROM, whose columns the view
  // selects by the names of the first part.
  Built parts;
  for (size_t i = 0; i < select.cores.size(); ++i) {
    QueryPtr query = NewQuery();
    bool singleRow = false;
    const std::vector<SourceColumn> core = Core(select, i, nullptr, *query, viewNames, singleRow);
    UnifyPartColumns(select, i, names, core, parts.columns);
    AppendPart(select, i, std::move(query), parts);
  }
  if (select.limit || select.offset) {
    Refuse(select.position, "LIMIT on a compound select may keep other rows");
  }
  view.query = NewQuery();
  const std::string derived = "zv_compound";
  // The parts are finished SQL text by now, so they enter FROM as a raw item in parentheses under
  // the alias zv_compound.
  view.query->FromList.push_back(
      ExprTranslator::Alias(ExprTranslator::Raw(u"(" + parts.text + u")"), derived));
  // The outer query takes over the descriptions of the parts whose text it embeds.
  for (QueryPtr& part : parts.parts) view.query->SubQueries.push_back(std::move(part));
  for (size_t c = 0; c < parts.columns.size(); ++c) {
    // Core was given targetNames for each part, so the sub-select writes its columns under those
    // names: a target name qty is read as zv_compound.qty, both halves quoted.
    std::u16string ref = zv::QuoteIdentifier(zv::Utf8ToUtf16(derived)) + u"." +
                         zv::QuoteIdentifier(zv::Utf8ToUtf16(targetNames[c]));
    view.query->SelectList.push_back(
        ExprTranslator::Alias(ExprTranslator::Raw(ref), targetNames[c]));
  }
  // Has to run before the next line, which moves parts.columns away.
  CompoundOrderBy(select, parts.columns, *view.query);
  view.columns = std::move(parts.columns);
  return view;
}

TypedItem CoreContext::EntryColumn(const Entry& entry, const SourceColumn& column, size_t offset) {
  struct Column node(offset);
  node.name = column.name;
  return Reference(m_scope, entry, column, node, false);
}

TypedItem CoreContext::Reference(const Scope& where, const Entry& entry, const SourceColumn& column,
                                 const Column& node, bool insideAggregate) {
  // Clauses outside these three, such as WHERE, may read a plain column even in an aggregate
  // query.
  const bool grouping =
      clause == Clause::kSelect || clause == Clause::kHaving || clause == Clause::kOrderBy;
  // A column of an outer scope is exempt, as it keeps one value while this core runs. With GROUP
  // BY city, a bare qty is refused and sum(qty) passes. The key holds the address of the entry, so
  // grouped must have been filled from the same Entry objects, not from copies.
  if (&where == &m_scope && aggregate && !insideAggregate && grouping &&
      !grouped.count({&entry, LowerUtf8(column.name)})) {
    Refuse(node.offset, "the column '" + column.name +
                            "' is neither grouped nor aggregated: SQLite takes it from an "
                            "arbitrary (or the min/max) row, MySQL from another");
  }
  TypedItem typed;
  typed.type = column.type;
  typed.ascii = column.ascii;
  typed.collated = column.collated;
  typed.collation = column.collation.value_or(TextRule::kBinary);
  typed.bytes = column.bytes;
  typed.exactInDouble = column.exactInDouble;
  typed.affinity = column.affinity;
  typed.column = column.name;
  typed.holds = column.holds;
  typed.Bound(column.bounds);
  // An empty key marks a source that is not in the catalog, so this branch returns before anything
  // is recorded in Sources or UsedFields.
  if (entry.key.empty()) {
    // A column of a sub-select in FROM: the names the sub-select writes.
    std::u16string text = zv::QuoteIdentifier(zv::Utf8ToUtf16(entry.derived));
    text += u".";
    text += zv::QuoteIdentifier(zv::Utf8ToUtf16(column.name));
    typed.item = ExprTranslator::Raw(text);
    return typed;
  }
  typed.item = std::make_unique<SelectItem>();
  // These are source names; the converted ones are filled in when the query's names are resolved.
  typed.item->TableRef = entry.key;
  typed.item->FieldRef = column.fieldRef;
  typed.item->QuoteOpen = typed.item->QuoteClose = u"`";
  if (column.asDouble) typed.item = CastAs(std::move(typed.item), u"DOUBLE");
  // Comes after the cast so that the collation applies to the finished item. The flag matters
  // later: UnifyPartColumns consults it before it refuses a text beside a collated one.
  if (column.padded) {
    typed.item = ExprTranslator::Recollate(std::move(typed.item), Dialect());
    typed.explicitCollation = true;
  }
  // The query that holds the item reads the source (an outer one too).
  CZVQueryInfo* query = m_scope.query;
  query->Sources[entry.key] = entry.source->id;
  // The keys are running numbers, "1", "2" and so on, so a column read twice is recorded twice.
  const std::u16string usedKey = zv::Utf8ToUtf16(std::to_string(query->UsedFields.size() + 1));
  query->UsedFields[usedKey] = std::make_unique<CFieldObject>(entry.key, column.fieldRef);
  return typed;
}

TypedItem CoreContext::ColumnItem(const Column& column, bool insideAggregate) {
  if (!column.schema.empty() && !SameName(column.schema, "main")) {
    Refuse(column.offset, "the schema '" + column.schema + "' is not converted");
  }
  // Scopes are searched from the innermost outwards and the first one that knows the name wins, so
  // an inner column hides an outer one of the same name.
  for (const Scope* scope = &m_scope; scope; scope = scope->outer) {
    if (!column.table.empty()) {
      for (const Entry& entry : scope->entries) {
        if (!SameName(entry.name, column.table)) continue;
        const SourceColumn* found = FindColumn(entry, column.name);
        // Once the table name matches, the search ends here: a missing column is refused even if
        // an outer scope has a source of that name with the column.
        if (!found) Refuse(column.offset, "no column '" + column.table + "." + column.name + "'");
        return Reference(*scope, entry, *found, column, insideAggregate);
      }
      continue;
    }
    const Entry* match = nullptr;
    const SourceColumn* matchColumn = nullptr;
    for (const Entry& entry : scope->entries) {
      // An unqualified name passes over entries that list it as merged, which keeps it from being
      // ambiguous; a qualified name still reaches the column there.
      if (entry.merged.count(LowerUtf8(column.name))) continue;
      if (const SourceColumn* found = FindColumn(entry, column.name)) {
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
        // While an alias is being expanded, no other alias is looked up. With x + 1 AS x and no
        // column x, a WHERE on x expands once, and the inner x is then reported as missing instead
        // of recursing without end.
        ++m_aliasDepth;
        try {
          TypedItem item = translator->Translate(*result.expr);
          --m_aliasDepth;
          return item;
        } catch (...) {
          // The depth must be restored on a Refusal as well, or this context would ignore aliases
          // from then on.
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

// The sub-select is translated with this core's scope as its outer one. IN may give many rows but
// needs one column, a scalar needs one of each, and EXISTS accepts any shape. The text is returned
// without parentheses around the whole.
std::u16string CoreContext::SubSelect(const Select& select, size_t offset, SubSelectUse use,
                                      ValueType& type, bool& collated) {
  Built built = m_statements.Sub(select, &m_scope, false);
  const bool oneColumn = use != SubSelectUse::kExists;
  if (use == SubSelectUse::kScalar && !built.singleRow) {
    Refuse(offset,
           "a sub-select that may give several rows: SQLite takes the first, MySQL "
           "fails");
  }
  if (oneColumn && built.columns.size() != 1) {
    Refuse(offset, "the sub-select gives " + std::to_string(built.columns.size()) +
                       " columns where one is expected");
  }
  // EXISTS uses no column, so its type is just a filler.
  type = oneColumn ? built.columns[0].type : ValueType::kNull;
  collated = oneColumn && built.columns[0].collated;
  // The enclosing query takes ownership of the parts whose text is returned.
  for (QueryPtr& part : built.parts) m_scope.query->SubQueries.push_back(std::move(part));
  return built.text;
}

TranslatedView TranslateView(const Select& select, std::string_view sql,
                             const std::vector<std::string>& names,
                             const std::vector<std::string>& targetNames, Catalog& catalog) {
  StatementTranslator statements(sql, catalog);
  TranslatedView view = statements.View(select, names, targetNames);
  // The keys are the names as SQLite gives them, not the target names. The view's own query is
  // still unresolved on return.
  for (const std::string& name : names) view.query->DefinedNames[zv::Utf8ToUtf16(name)] = nullptr;
  return view;
}

}  // namespace zvdump::sql
