// One expression over the columns of one table.
#include "zvdump/sql/SqlExpression.h"

#include <algorithm>

#include "platform/ZVString.h"
#include "zvdump/sql/SqlParser.h"
#include "zvdump/sql/SqlToken.h"
#include "zvdump/sql/TranslationParts.h"

namespace zvdump::sql {
namespace {

// Resolves names against a plain list of columns, with no scopes or query behind it. It holds
// references only, so the arguments and the vector of used positions must outlive it;
// TranslateExpression keeps it as a local for that reason.
class TableColumns : public ExprContext {
 public:
  TableColumns(const std::vector<ExpressionColumn>& columns, const SqlDialect& dialect,
               const ScriptFits& fits, const std::vector<NumberBounds>& bounds,
               std::vector<size_t>& used)
      : m_columns(columns), m_dialect(dialect), m_fits(fits), m_bounds(bounds), m_used(used) {}

  const SqlDialect& Dialect() const override { return m_dialect; }

  TypedItem ColumnItem(const Column& column, bool) override {
    if (!column.schema.empty() || !column.table.empty()) {
      Refuse(column.offset, "a qualified column name is not translated here");
    }
    for (size_t c = 0; c < m_columns.size(); ++c) {
      const ExpressionColumn& entry = m_columns[c];
      if (!SameName(entry.sqliteName, column.name)) continue;
      // Records each position once, in the order of first reading: with columns a and b, the
      // expression b > a AND b < 9 gives 1, 0.
      if (std::find(m_used.begin(), m_used.end(), c) == m_used.end()) m_used.push_back(c);
      auto item = std::make_unique<SelectItem>();
      // Resolved here already: the item writes the converted name.
      item->FieldRef = zv::Utf8ToUtf16(entry.sqliteName);
      item->FieldText = zv::Utf8ToUtf16(entry.mysqlName);
      item->QuoteOpen = item->QuoteClose = u"`";
      if (entry.padded) item = ExprTranslator::Recollate(std::move(item), m_dialect);
      TypedItem typed = Typed(std::move(item), entry.type, entry.ascii);
      // The bounds may be fewer than the columns, or none at all; a column beyond their end, or
      // with unknown ones, goes without.
      if (c < m_bounds.size() && m_bounds[c].Known()) typed.Bound(m_bounds[c]);
      return typed;
    }
    Refuse(column.offset, "no column '" + column.name + "'" +
                              (column.quoted ? " (SQLite may read it as a string)" : ""));
  }

  // An empty function stands for a UTF-8 script, which every text fits.
  bool FitsScript(const std::string& text) const override { return !m_fits || m_fits(text); }

 private:
  const std::vector<ExpressionColumn>& m_columns;
  const SqlDialect& m_dialect;
  const ScriptFits& m_fits;
  const std::vector<NumberBounds>& m_bounds;
  std::vector<size_t>& m_used;
};

}  // namespace

ExpressionTranslation TranslateExpression(std::string_view sqlite,
                                          const std::vector<ExpressionColumn>& columns,
                                          const SqlDialect& dialect, const ScriptFits& fitsScript,
                                          const std::vector<NumberBounds>& bounds) {
  ExpressionTranslation result;
  Parsed<ExprPtr> parsed = ParseExpression(sqlite);
  if (!parsed.error.empty()) {
    // A parse error already carries its place in the text, unlike a Refusal, whose offset is
    // turned into line and column below.
    result.reason = parsed.error;
    return result;
  }
  TableColumns context(columns, dialect, fitsScript, bounds, result.used);
  ExprTranslator translator(context);
  // Only a Refusal becomes a reason; other exceptions pass through to the caller.
  try {
    TypedItem item = translator.Translate(*parsed.value);
    result.mysql = zv::Utf16ToUtf8(item.item->GetText());
    result.type = item.type;
    result.ok = true;
  } catch (const Refusal& refusal) {
    // The context has been filling result.used through its reference, so columns read before the
    // refusal are dropped here.
    result.used.clear();
    result.reason = PositionText(sqlite, refusal.offset) + ": " + refusal.reason;
  }
  return result;
}

}  // namespace zvdump::sql
