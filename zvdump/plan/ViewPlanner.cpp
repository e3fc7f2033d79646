// The views of a conversion: a catalog of the planned tables and the
// translated views, the views in the order they read each other.
#include "zvdump/plan/ViewPlanner.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "core/ZVCheckScope.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"
#include "platform/ZVString.h"
#include "zvdump/plan/CheckPlanner.h"
#include "zvdump/plan/NameCheck.h"
#include "zvdump/plan/Renamer.h"
#include "zvdump/source/DeclaredType.h"
#include "zvdump/sql/SelectTranslator.h"
#include "zvdump/sql/SqlParser.h"
#include "zvdump/sql/SqlToken.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

using sql::CatalogSource;
using sql::Refusal;
using sql::SourceColumn;
using sql::ValueType;

// What a planned column yields, as the translation's type model sees it.
SourceColumn ColumnOf(const SqliteColumn& sqlite, const ColumnPlan& column,
                      const CZVFieldInfo& field, const CharsetInfo& tableCharset) {
  SourceColumn out;
  out.name = sqlite.name;
  out.fieldRef = field.GetSrcName();
  const ColumnStats& stats = column.stats;
  const Affinity affinity = AffinityOf(column.declaredType);
  out.ascii = stats.maxCodePoint < 0x80;
  out.affinity = affinity == Affinity::kText   ? sql::OperandAffinity::kText
                 : affinity == Affinity::kBlob ? sql::OperandAffinity::kNone
                                               : sql::OperandAffinity::kNumeric;
  switch (column.type.kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean:
      out.type = stats.OnlyIntegers() ? ValueType::kInteger : ValueType::kAny;
      break;
    case MySqlKind::kDouble:
      out.type = !stats.OnlyNumbers() ? ValueType::kAny
                 : stats.integers > 0 ? ValueType::kNumeric
                                      : ValueType::kReal;
      // NaN and infinities are NULL in MySQL: the values differ already.
      if (stats.nonFiniteReals > 0) out.type = ValueType::kAny;
      break;
    case MySqlKind::kDecimal:
      // SQLite holds reals (and integers) there: read as doubles, the column
      // gives SQLite's values back, since its digits are their shortest form.
      out.type = !stats.OnlyNumbers() ? ValueType::kAny
                 : stats.integers > 0 ? ValueType::kNumeric
                                      : ValueType::kReal;
      out.asDouble = true;
      break;
    case MySqlKind::kDate:
      out.type = ValueType::kDate;
      break;
    case MySqlKind::kDateTime:
      out.type = ValueType::kDateTime;
      break;
    case MySqlKind::kTime:
      out.type = ValueType::kTime;
      break;
    case MySqlKind::kText: {
      // Texts compare and order as SQLite's (by code point) only in a UTF-8
      // set: another set's byte order is its own.
      const std::string charset =
          column.type.charset.empty() ? tableCharset.name : column.type.charset;
      const bool utf8 = charset == "utf8mb4" || charset == "utf8mb3" || charset == "utf8";
      const bool clean = stats.invalidTexts == 0 && stats.nulTexts == 0 && utf8;
      out.type = ValueType::kAny;
      if (clean && stats.integers + stats.reals + stats.blobs == 0) {
        out.type = ValueType::kText;
      } else if (clean && stats.reals + stats.blobs == 0 && stats.integerTexts == 0 &&
                 (affinity == Affinity::kInteger || affinity == Affinity::kNumeric)) {
        // The integers are held as their decimal texts, which no text of
        // the column is; and a numeric affinity has made every text that
        // reads as a number a number, so comparing two such columns
        // converts nothing: equal values stay equal.
        out.type = ValueType::kIntegerOrText;
      }
      out.padded = out.type != ValueType::kAny && PadsTrailingBlanks(column, tableCharset);
      // SQLite compares the column by its declared collation, MySQL by its own.
      out.collated = !EqualsNoCaseUtf8(sqlite.collation, "BINARY") ||
                     column.type.collation != TextCollation::kBinary;
      out.collation = EqualsNoCaseUtf8(sqlite.collation, "BINARY")   ? sql::TextRule::kBinary
                      : EqualsNoCaseUtf8(sqlite.collation, "NOCASE") ? sql::TextRule::kNoCase
                      : EqualsNoCaseUtf8(sqlite.collation, "RTRIM")  ? sql::TextRule::kRTrim
                                                                     : sql::TextRule::kOther;
      break;
    }
    case MySqlKind::kBinary:
      out.type =
          stats.integers + stats.reals + stats.texts == 0 ? ValueType::kBlob : ValueType::kAny;
      out.bytes = out.type == ValueType::kAny;
      break;
  }
  out.bounds = StoredBounds(stats, out.type);
  out.exactInDouble = out.bounds.ExactInDouble();
  if (out.type == ValueType::kAny || out.type == ValueType::kIntegerOrText) {
    // What the column holds, in words, for a refusal to name.
    const std::pair<int64_t, const char*> kinds[] = {{stats.integers, "integers"},
                                                     {stats.reals, "reals"},
                                                     {stats.texts, "texts"},
                                                     {stats.blobs, "blobs"}};
    std::vector<std::string> held;
    for (const auto& [count, name] : kinds) {
      if (count > 0) held.push_back(name);
    }
    for (size_t h = 0; h < held.size(); ++h) {
      out.holds += (h == 0 ? "" : h + 1 == held.size() ? " and " : ", ") + held[h];
    }
  }
  // Dates held as text in SQLite but as temporal values in MySQL compare as
  // texts only when every value is one, and only without fraction digits:
  // MySQL takes 10:00:00.000 for 10:00:00, SQLite's texts differ.
  if ((out.type == ValueType::kDate || out.type == ValueType::kDateTime ||
       out.type == ValueType::kTime) &&
      (stats.integers + stats.reals + stats.blobs > 0 || column.type.length > 0)) {
    out.type = ValueType::kAny;
  }
  return out;
}

class ViewCatalog : public sql::Catalog {
 public:
  ViewCatalog(const std::vector<const SqliteView*>& views, const DatabasePlan& plan,
              CZVMySQLDumpDatabaseInfo& descriptions, const ViewPlanOptions& options)
      : m_views(views),
        m_plan(plan),
        m_descriptions(descriptions),
        m_options(options),
        m_dialect(TranslationDialect(plan.target)) {}

  const CatalogSource& Find(const std::string& name, size_t offset) override;
  CZVDatabaseInfo* Database() override { return &m_descriptions; }
  const sql::SqlDialect& Dialect() const override { return m_dialect; }
  bool FitsScript(const std::string& text) const override {
    return !m_options.fits || m_options.fits(text);
  }
  std::string NameFault(const std::string& name) const override {
    const zvdump::NameFault fault = CheckName(name, m_options.fits);
    return fault == zvdump::NameFault::kNone ? std::string() : DescribeNameFault(fault);
  }
  // SQLite sums reals with compensation from 3.43 on, no longer as MySQL.
  bool AddsRealsInRowOrder() const override { return sqlite3_libversion_number() < 3043000; }

  // Plans every view; the result in dependency order.
  PlannedViews Run();

 private:
  enum class State { kPending, kBusy, kDone, kRefused };
  struct ViewState {
    State state = State::kPending;
    std::string reason;
    CatalogSource source;
    std::string name;        // the MySQL name planned for it, before lower case
    std::string renamedWhy;  // the rename warning's text, empty when it keeps its name
  };

  // Translates view `v` (and, through Find, the views it reads).
  void Plan(size_t v);
  // Marks view `v` not converted and reports why.
  void Refuse(size_t v, const Refusal& refusal);
  void Translate(size_t v);
  // The names of the views: as the tables' are made, apart from theirs.
  void PlanViewNames();
  // A warning about view `view` (its MySQL name), or a column of it.
  void Warn(const std::string& view, const std::string& column, std::string text);
  NameRules Rules() const;

  const std::vector<const SqliteView*>& m_views;
  const DatabasePlan& m_plan;
  CZVMySQLDumpDatabaseInfo& m_descriptions;
  const ViewPlanOptions& m_options;
  const sql::SqlDialect m_dialect;
  std::vector<ViewState> m_states;
  std::map<size_t, CatalogSource> m_tables;                     // by plan index
  std::unordered_map<std::string, size_t> m_tableAt, m_viewAt;  // by lower-cased name
  PlannedViews m_result;
};

const CatalogSource& ViewCatalog::Find(const std::string& name, size_t offset) {
  const std::string key = AsciiLower(name);
  if (auto found = m_tableAt.find(key); found != m_tableAt.end()) {
    const size_t t = found->second;
    const TablePlan& table = m_plan.tables[t];
    auto it = m_tables.find(t);
    if (it != m_tables.end()) return it->second;
    const CZVTableInfo& description = *m_descriptions.Tables[t];
    // An added key column stands last and is no column of the source.
    const size_t added = table.addedKey.empty() ? 0 : 1;
    if (table.columns.size() != table.source->columns.size() ||
        description.Fields.size() != table.columns.size() + added) {
      throw Refusal{offset, "reads '" + name + "', whose columns are planned otherwise"};
    }
    CatalogSource source;
    source.srcName = description.GetSrcName();
    source.id = description.GetID();
    for (size_t c = 0; c < table.columns.size() && c < description.Fields.size(); ++c) {
      source.columns.push_back(ColumnOf(table.source->columns[c], table.columns[c],
                                        *description.Fields[c], m_plan.charset));
    }
    for (int position : table.source->primaryKey) {
      source.primaryKey.push_back(table.source->columns[static_cast<size_t>(position)].name);
    }
    return m_tables.emplace(t, std::move(source)).first->second;
  }
  if (auto found = m_viewAt.find(key); found != m_viewAt.end()) {
    const size_t v = found->second;
    if (m_states[v].state == State::kBusy) {
      throw Refusal{offset, "the views '" + name + "' and this one read each other"};
    }
    Plan(v);
    if (m_states[v].state == State::kRefused) {
      throw Refusal{offset, "reads the view '" + name + "', which is not converted"};
    }
    return m_states[v].source;
  }
  throw Refusal{offset, "reads '" + name + "', which is not converted"};
}

void ViewCatalog::Plan(size_t v) {
  ViewState& state = m_states[v];
  if (state.state != State::kPending) return;
  state.state = State::kBusy;
  try {
    Translate(v);
    m_states[v].state = State::kDone;
  } catch (const std::exception& error) {
    // Nothing in a view may stop the conversion: it is reported instead.
    Refuse(v, Refusal{std::string::npos, std::string("it cannot be translated: ") + error.what()});
  } catch (const Refusal& refusal) {
    Refuse(v, refusal);
  }
}

void ViewCatalog::Refuse(size_t v, const Refusal& refusal) {
  const SqliteView& view = *m_views[v];
  m_states[v].state = State::kRefused;
  std::string text = "is a view, which is not converted: ";
  if (refusal.offset != std::string::npos) {
    text += sql::PositionText(view.sql, refusal.offset) + ": ";
  }
  text += refusal.reason;
  Warn(view.name, "", std::move(text));
}

void ViewCatalog::Warn(const std::string& view, const std::string& column, std::string text) {
  m_result.notices.push_back(
      MakeNotice(Notice::Level::kWarning, view, column, std::move(text), Notice::Object::kView));
}

NameRules ViewCatalog::Rules() const {
  NameRules rules;
  rules.refusedChars = m_options.refusedChars;
  rules.fitsScript = m_options.fits;
  return rules;
}

void ViewCatalog::PlanViewNames() {
  NameSpace space;
  // A table's name is taken before any view's.
  for (const auto& table : m_descriptions.Tables) space.Take(zv::Utf16ToUtf8(table->GetName()));
  std::vector<std::string> names;
  for (const SqliteView* view : m_views) names.push_back(view->name);
  std::vector<std::string> whys;
  NameRules rules = Rules();
  rules.fileName = true;  // a view has a file of its own on MariaDB
  const std::vector<std::string> planned =
      PlanNames(names, "view_", rules, m_options.strictNames, space, whys);
  for (size_t v = 0; v < m_views.size(); ++v) {
    m_states[v].name = planned[v];
    m_states[v].renamedWhy = whys[v];
  }
}

void ViewCatalog::Translate(size_t v) {
  constexpr size_t kNowhere = std::string::npos;
  const SqliteView& view = *m_views[v];
  if (!view.error.empty()) throw Refusal{kNowhere, "SQLite cannot read it: " + view.error};
  sql::Parsed<sql::CreateView> parsed = sql::ParseCreateView(view.sql);
  if (!parsed.error.empty()) {
    // The parser's message names its own position already.
    throw Refusal{kNowhere, "its statement is not read: " + parsed.error};
  }
  const std::string name = m_options.lowerCase ? LowerUtf8(m_states[v].name) : m_states[v].name;
  if (const zvdump::NameFault fault = CheckName(name, m_options.fits, true);
      fault != zvdump::NameFault::kNone) {
    throw Refusal{kNowhere, "its name " + DescribeNameFault(fault)};
  }
  for (const auto& table : m_descriptions.Tables) {
    if (zv::EqualsNoCase(table->GetName(), zv::Utf8ToUtf16(name))) {
      throw Refusal{kNowhere, "its name is the name of a converted table"};
    }
  }
  NameSpace columnSpace;
  std::vector<std::string> columnWhys;
  const std::vector<std::string> columnNames =
      PlanNames(view.columns, "column_", Rules(), m_options.strictNames, columnSpace, columnWhys);
  std::vector<std::string> targets;
  std::set<std::u16string> seen;
  for (size_t c = 0; c < view.columns.size(); ++c) {
    const std::string& column = view.columns[c];
    targets.push_back(m_options.lowerCase ? LowerUtf8(columnNames[c]) : columnNames[c]);
    if (const zvdump::NameFault fault = CheckName(targets.back(), m_options.fits);
        fault != zvdump::NameFault::kNone) {
      throw Refusal{kNowhere, "the column name '" + column + "' " + DescribeNameFault(fault)};
    }
    if (!seen.insert(zv::ToLower(zv::Utf8ToUtf16(targets.back()))).second) {
      throw Refusal{kNowhere, "two columns are named '" + targets.back() + "' in MySQL"};
    }
  }
  sql::TranslatedView translated =
      sql::TranslateView(*parsed.value.select, view.sql, view.columns, targets, *this);
  CZVMySQLDumpQueryInfo& query = *translated.query;
  query.SetName(zv::Utf8ToUtf16(name));
  query.SetSrcName(zv::Utf8ToUtf16(view.name));
  query.SetSQL(zv::Utf8ToUtf16(view.sql));
  query.ResolveNames();
  if (const ZVTypeErrors error = query.GetCorrect(); zv::IsTypeError(error)) {
    throw Refusal{kNowhere,
                  "the driver finds the view incorrect (error " + std::to_string(error) + ")"};
  }
  ViewState& state = m_states[v];
  state.source.srcName = query.GetSrcName();
  state.source.id = query.GetID();
  state.source.isView = true;
  state.source.columns = std::move(translated.columns);
  for (SourceColumn& column : state.source.columns) column.fieldRef = zv::Utf8ToUtf16(column.name);
  m_result.views.push_back(translated.query.get());
  m_descriptions.Querys.push_back(std::move(translated.query));
  if (!state.renamedWhy.empty()) Warn(name, "", state.renamedWhy);
  for (size_t c = 0; c < targets.size(); ++c) {
    if (!columnWhys[c].empty()) Warn(name, targets[c], columnWhys[c]);
  }
}

PlannedViews ViewCatalog::Run() {
  m_states.assign(m_views.size(), ViewState());
  // The first table or view of each name (ignoring ASCII case), as SQLite finds it.
  for (size_t t = 0; t < m_plan.tables.size(); ++t) {
    if (m_plan.tables[t].source) m_tableAt.emplace(AsciiLower(m_plan.tables[t].source->name), t);
  }
  for (size_t v = 0; v < m_views.size(); ++v) m_viewAt.emplace(AsciiLower(m_views[v]->name), v);
  PlanViewNames();
  // Views are only added meanwhile: each source's check and lookups are made once.
  const CZVCheckScope checks(&m_descriptions);
  for (size_t v = 0; v < m_views.size(); ++v) Plan(v);
  return std::move(m_result);
}

}  // namespace

PlannedViews PlanViews(const std::vector<const SqliteView*>& views, const DatabasePlan& plan,
                       CZVMySQLDumpDatabaseInfo& descriptions, const ViewPlanOptions& options) {
  return ViewCatalog(views, plan, descriptions, options).Run();
}

}  // namespace zvdump
