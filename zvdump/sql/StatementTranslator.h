// The pieces of the translation of whole statements, shared by its two
// files: SelectTranslator.cpp (statements, compounds, sub-selects and the
// names their expressions see) and SelectClauses.cpp (one SELECT core, a
// clause at a time). Internal to zvdump/sql/.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "zvdump/sql/ExprTranslator.h"
#include "zvdump/sql/SelectTranslator.h"
#include "zvdump/sql/SqlTree.h"
#include "zvdump/sql/TranslationParts.h"

namespace zvdump::sql {

using QueryPtr = std::unique_ptr<CZVMySQLDumpQueryInfo>;

// One source of FROM as the statement names it.
struct Entry {
  std::string name;     // the alias, or the table's name
  std::u16string key;   // TableRef of its columns; empty for a sub-select
  std::string derived;  // a sub-select's alias as written
  const CatalogSource* source = nullptr;
  std::vector<SourceColumn> columns;
  // Columns a USING or NATURAL join merged into a source before this one
  // (lower case): an unqualified name and "*" mean the earlier one.
  std::set<std::string> merged;
};

// The sources one SELECT sees, with the scope around it (a sub-select
// sees the sources of the statements it stands in).
struct Scope {
  std::vector<Entry> entries;
  const Scope* outer = nullptr;
  CZVQueryInfo* query = nullptr;
};

// A statement made of queries: a sub-select, or the parts of a compound.
struct Built {
  std::vector<QueryPtr> parts;  // the queries that make it, to be owned by the caller
  std::u16string text;          // the statement (without parentheses)
  std::vector<SourceColumn> columns;
  // Gives at most one row: an aggregate without GROUP BY, or a lookup of one
  // table by every column of its primary key.
  bool singleRow = false;
};

// The names a core's columns take: SQLite's (`names`, null for its own
// names of the select list) and MySQL's (`targetNames`); `alias` whether
// the select list writes them.
struct ColumnNames {
  const std::vector<std::string>* names = nullptr;
  const std::vector<std::string>* targetNames = nullptr;
  bool alias = false;
};

enum class Clause { kSelect, kFrom, kWhere, kGroupBy, kHaving, kOrderBy };

class StatementTranslator {
 public:
  StatementTranslator(std::string_view sql, Catalog& catalog) : m_sql(sql), m_catalog(catalog) {}

  TranslatedView View(const Select& select, const std::vector<std::string>& names,
                      const std::vector<std::string>& targetNames);
  // A sub-select of an expression or of FROM, seen from `outer`.
  Built Sub(const Select& select, const Scope* outer, bool derived);

  Catalog& GetCatalog() { return m_catalog; }
  bool FitsScript(const std::string& text) const { return m_catalog.FitsScript(text); }
  const SqlDialect& Dialect() const { return m_catalog.Dialect(); }
  // Throws when MySQL would refuse `name` as an alias.
  void CheckAlias(const std::string& name, size_t offset) const;
  // The name SQLite gives a result column without an alias.
  std::string SpanName(const ResultColumn& column) const;
  // The alias of a sub-select in FROM that has none: zv_derived_1, ...
  std::string NextDerivedName() { return "zv_derived_" + std::to_string(++m_derivedCount); }

 private:
  // Core `index` of `select` into `query` (SelectClauses.cpp).
  std::vector<SourceColumn> Core(const Select& select, size_t index, const Scope* outer,
                                 CZVMySQLDumpQueryInfo& query, const ColumnNames& names,
                                 bool& singleRow);
  // Appends core `index` of `select`, translated into `query`, to the
  // compound `built`.
  void AppendPart(const Select& select, size_t index, QueryPtr query, Built& built);
  // ORDER BY of a compound view, over the derived table of its parts
  // (SelectClauses.cpp).
  void CompoundOrderBy(const Select& select, const std::vector<SourceColumn>& columns,
                       CZVMySQLDumpQueryInfo& query) const;
  QueryPtr NewQuery();

  std::string_view m_sql;
  Catalog& m_catalog;
  int m_derivedCount = 0;
};

// What the expressions of one core see.
class CoreContext : public ExprContext {
 public:
  CoreContext(StatementTranslator& statements, Scope& scope)
      : m_statements(statements), m_scope(scope) {}

  Clause clause = Clause::kSelect;
  bool aggregate = false;
  std::set<std::pair<const Entry*, std::string>> grouped;
  // The select list, for names that stand for its expressions.
  const std::vector<ResultColumn>* results = nullptr;
  ExprTranslator* translator = nullptr;
  // The query reads one whole table and groups by a leading part of its
  // primary key, which both engines walk in key order.
  bool keyOrdered = false;

  TypedItem ColumnItem(const Column& column, bool insideAggregate) override;
  // A column of a source of this scope, as "*" or a join names it.
  TypedItem EntryColumn(const Entry& entry, const SourceColumn& column, size_t offset);
  std::u16string SubSelect(const Select& select, size_t offset, SubSelectUse use, ValueType& type,
                           bool& collated) override;
  bool RowsInKeyOrder() const override { return keyOrdered; }
  bool KnowsAffinities() const override { return true; }
  bool AggregatesAllowed() const override {
    return clause == Clause::kSelect || clause == Clause::kHaving || clause == Clause::kOrderBy;
  }
  bool FitsScript(const std::string& text) const override { return m_statements.FitsScript(text); }
  const SqlDialect& Dialect() const override { return m_statements.Dialect(); }

 private:
  TypedItem Reference(const Scope& where, const Entry& entry, const SourceColumn& column,
                      const Column& node, bool insideAggregate);

  StatementTranslator& m_statements;
  Scope& m_scope;
  int m_aliasDepth = 0;
};

// The column of `entry` named `name` (ignoring ASCII case), or null.
const SourceColumn* FindColumn(const Entry& entry, const std::string& name);

}  // namespace zvdump::sql
