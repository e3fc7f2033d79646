// A view's order columns and the runs of its rows.
#include "zvdump/verify/ViewOrder.h"

#include <algorithm>
#include <charconv>

#include "core/query/ZVQueryInfo.h"
#include "platform/ZVString.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

bool IsOperand(const SelectItem& item) {
  return item.Operator.empty() && item.Children.empty();
}

// An ORDER BY by position: an operand of no names whose text is the number
// (the translator writes a result column's alias so too).
std::optional<size_t> PositionOf(const SelectItem& term) {
  if (!IsOperand(term) || !term.FieldRef.empty() || !term.TableRef.empty()) return std::nullopt;
  const std::string text = zv::Utf16ToUtf8(term.Suffix);
  size_t position = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), position);
  if (error != std::errc() || position == 0 || (end != text.data() + text.size() && *end != ' ')) {
    return std::nullopt;
  }
  return position - 1;
}

// The column a select item reads as it is, under an alias or not.
const SelectItem* ColumnRead(const SelectItem& item) {
  const SelectItem* read = &item;
  if (zv::EqualsNoCase(item.Operator, u"as") && !item.Children.empty()) {
    read = item.Children[0].get();
  }
  return IsOperand(*read) && !read->FieldRef.empty() ? read : nullptr;
}

// The first result column that reads the column `term` names: any of them
// holds its values (SQLite refuses a name that two of the sources have).
std::optional<size_t> ColumnOf(const CZVQueryInfo& query, const SelectItem& term) {
  if (!IsOperand(term) || term.FieldRef.empty()) return std::nullopt;
  for (size_t i = 0; i < query.SelectList.size(); ++i) {
    const SelectItem& item = *query.SelectList[i];
    const SelectItem* read = ColumnRead(item);
    // Past a *, the positions of the items are not those of the columns.
    if (item.FieldRef == u"*" || (read && read->FieldRef == u"*")) return std::nullopt;
    if (!read || !zv::EqualsNoCase(read->FieldRef, term.FieldRef)) continue;
    if (!term.TableRef.empty() && !read->TableRef.empty() &&
        !zv::EqualsNoCase(read->TableRef, term.TableRef)) {
      continue;
    }
    return i;
  }
  return std::nullopt;
}

std::string Folded(std::string_view cell) {
  while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
  return AsciiLower(cell);
}

}  // namespace

std::vector<size_t> OrderColumns(const CZVQueryInfo& query) {
  std::vector<size_t> columns;
  for (const auto& term : query.OrderByList) {
    std::optional<size_t> column = PositionOf(*term);
    if (!column) column = ColumnOf(query, *term);
    if (!column) break;
    columns.push_back(*column);
  }
  return columns;
}

void OrderRuns::Add(const std::vector<std::string>& cells) {
  std::string key;
  for (const size_t column : m_columns) {
    const std::string cell = column < cells.size() ? Folded(cells[column]) : std::string();
    key += std::to_string(cell.size()) + ":" + cell;
  }
  if (!m_runs.empty() && m_runs.back().key == key) {
    ++m_runs.back().rows;
  } else {
    m_runs.push_back({std::move(key), 1});
  }
}

std::optional<int64_t> OrderRuns::FirstMisorder(const OrderRuns& other) const {
  int64_t row = 0;
  const size_t both = std::min(m_runs.size(), other.m_runs.size());
  for (size_t r = 0; r < both; ++r) {
    const Run& mine = m_runs[r];
    const Run& theirs = other.m_runs[r];
    if (mine.key != theirs.key) return row;
    if (mine.rows != theirs.rows) return row + std::min(mine.rows, theirs.rows);
    row += mine.rows;
  }
  if (m_runs.size() != other.m_runs.size()) return row;
  return std::nullopt;
}

}  // namespace zvdump
