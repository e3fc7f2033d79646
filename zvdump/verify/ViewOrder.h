// The order a view's ORDER BY gives its rows, as far as both engines can be
// held to it: the rows sort by the view's result columns that its ORDER BY
// names (by name or position), and rows that tie on them may come in any
// order. A run is a stretch of rows whose order columns hold the same
// values, compared without ASCII case and trailing blanks so that a
// collation that ties more values than the other engine's cuts no run
// apart; two sides agree in order when their runs follow each other alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CZVQueryInfo;

namespace zvdump {

// The positions (from 0) of the result columns the ORDER BY of `query`
// sorts by, from its first term up to the first that is no result column
// (an expression, or a column of a view with * in its select list); empty
// when it has no ORDER BY.
std::vector<size_t> OrderColumns(const CZVQueryInfo& query);

// The runs of rows in the order they came, by the cells of `columns`; each
// row is given as its cells.
class OrderRuns {
 public:
  explicit OrderRuns(std::vector<size_t> columns) : m_columns(std::move(columns)) {}
  void Add(const std::vector<std::string>& cells);
  // The first row (from 0) where the runs of `other` part from these, or
  // none when the two follow the same runs.
  std::optional<int64_t> FirstMisorder(const OrderRuns& other) const;

 private:
  struct Run {
    std::string key;
    int64_t rows;
  };
  std::vector<size_t> m_columns;
  std::vector<Run> m_runs;
};

}  // namespace zvdump
