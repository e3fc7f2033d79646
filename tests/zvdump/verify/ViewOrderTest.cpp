// The runs of a view's rows: the two sides agree when their order columns
// follow each other alike, whatever the order of the rows that tie on them.
#include "zvdump/verify/ViewOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zvdump {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(OrderRunsTest, TiesMayComeInAnyOrderButRunsMayNot) {
  // Rows of (key, value), ordered by the key; forms as the verifier makes
  // them, a tag and the bytes.
  static const struct {
    const char* label;
    Rows source;
    Rows server;
    std::optional<int64_t> misorder;
  } kCases[] = {
      {"the same rows", {{"i1", "ta"}, {"i2", "tb"}}, {{"i1", "ta"}, {"i2", "tb"}}, std::nullopt},
      {"ties the other way round",
       {{"i1", "ta"}, {"i1", "tb"}, {"i2", "tc"}},
       {{"i1", "tb"}, {"i1", "ta"}, {"i2", "tc"}},
       std::nullopt},
      {"keys a collation ties, by case and trailing blanks",
       {{"tAb", "x"}, {"tab ", "y"}, {"tz", "z"}},
       {{"tab", "y"}, {"tAb", "x"}, {"tz", "z"}},
       std::nullopt},
      {"reversed", {{"i1", "ta"}, {"i2", "tb"}}, {{"i2", "tb"}, {"i1", "ta"}}, 0},
      {"a run cut short",
       {{"i1", "ta"}, {"i1", "tb"}, {"i2", "tc"}},
       {{"i1", "ta"}, {"i2", "tc"}, {"i1", "tb"}},
       1},
      {"a row more at the end", {{"i1", "ta"}}, {{"i1", "ta"}, {"i2", "tb"}}, 1},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.label);
    OrderRuns source({0});
    OrderRuns server({0});
    for (const auto& cells : row.source) source.Add(cells);
    for (const auto& cells : row.server) server.Add(cells);
    EXPECT_EQ(source.FirstMisorder(server), row.misorder);
    EXPECT_EQ(server.FirstMisorder(source), row.misorder);
  }
}

}  // namespace
}  // namespace zvdump
