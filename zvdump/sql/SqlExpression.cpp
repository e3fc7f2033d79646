// One expression over the columns of one table.
#include "zvdump/sql/SqlExpression.h"

#include "platform/ZVString.h"
#include "zvdump/sql/SqlParser.h"
#include "zvdump/sql/SqlToken.h"
#include "zvdump/sql/TranslationParts.h"

namespace zvdump::sql {
namespace {

class TableColumns : public ExprContext {
 public:
  TableColumns(const std::vector<ExpressionColumn>& columns, const ScriptFits& fits)
      : m_columns(columns), m_fits(fits) {}

  TypedItem ColumnItem(const Column& column, bool) override {
    if (!column.schema.empty() || !column.table.empty()) {
      Refuse(column.offset, "a qualified column name is not translated here");
    }
    for (const ExpressionColumn& entry : m_columns) {
      if (!SameName(entry.sqliteName, column.name)) continue;
      auto item = std::make_unique<SelectItem>();
      // Resolved here already: the item writes the converted name.
      item->FieldRef = zv::Utf8ToUtf16(entry.sqliteName);
      item->FieldText = zv::Utf8ToUtf16(entry.mysqlName);
      item->QuoteOpen = item->QuoteClose = u"`";
      return Typed(std::move(item), entry.type, entry.ascii);
    }
    Refuse(column.offset, "no column '" + column.name + "'" +
                              (column.quoted ? " (SQLite may read it as a string)" : ""));
  }

  bool FitsScript(const std::string& text) const override { return !m_fits || m_fits(text); }

 private:
  const std::vector<ExpressionColumn>& m_columns;
  const ScriptFits& m_fits;
};

}  // namespace

ExpressionTranslation TranslateExpression(std::string_view sqlite,
                                          const std::vector<ExpressionColumn>& columns,
                                          const ScriptFits& fitsScript) {
  ExpressionTranslation result;
  Parsed<ExprPtr> parsed = ParseExpression(sqlite);
  if (!parsed.error.empty()) {
    result.reason = parsed.error;
    return result;
  }
  TableColumns context(columns, fitsScript);
  ExprTranslator translator(context);
  try {
    TypedItem item = translator.Translate(*parsed.value);
    result.mysql = zv::Utf16ToUtf8(item.item->GetText());
    result.type = item.type;
    result.ok = true;
  } catch (const Refusal& refusal) {
    result.reason = PositionText(sqlite, refusal.offset) + ": " + refusal.reason;
  }
  return result;
}

}  // namespace zvdump::sql
