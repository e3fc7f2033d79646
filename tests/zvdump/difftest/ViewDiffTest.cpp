// Random views judged against SQLite: each generated view is read in SQLite,
// converted by zvdump for the server's target, loaded, and its rows compared
// with SQLite's cell by cell. A view is either refused by name or converted
// to give SQLite's rows; the server must take every view written, and zvdump
// must never fail. ZV_DIFFTEST_VIEWS raises the number of views (1000 per
// server by default, 40 to a database); the seed is fixed. ZV_DIFFTEST_LOG
// names a file that collects zvdump's messages (what it refused, and why).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "difftest/ViewGenerator.h"
#include "difftest/ViewJudge.h"
#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

constexpr uint64_t kSeed = 20270104;
constexpr size_t kViewsPerDatabase = 40;
constexpr size_t kDefaultViews = 1000;

class ViewDiffTest : public testing::TestWithParam<ServerCase> {};

TEST_P(ViewDiffTest, RandomViewsGiveSQLitesRowsOrAreRefused) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  ViewGenerator generator(kSeed);
  ViewJudge judge(*client, GetParam(), "zv_diff_");
  size_t generated = 0;
  size_t invalid = 0;
  const size_t wanted = CountFromEnvironment("ZV_DIFFTEST_VIEWS", kDefaultViews);
  while (generated < wanted) {
    const GeneratedDatabase database = generator.Database();
    std::vector<GeneratedView> views;
    for (size_t v = 0; v < kViewsPerDatabase && generated < wanted; ++v, ++generated) {
      views.push_back(generator.View(database, "v" + std::to_string(v)));
    }
    const size_t before =
        judge.Counts().refused + judge.Counts().converted + judge.Counts().crashes;
    judge.Judge(database.sql, views);
    const size_t judged =
        judge.Counts().refused + judge.Counts().converted + judge.Counts().crashes - before;
    invalid += views.size() - std::min(views.size(), judged);
  }
  const Tally& tally = judge.Counts();
  std::printf(
      "[ %s ] generated %zu (SQLite refused %zu), converted %zu, refused %zu, equal %zu, "
      "different %zu, refused at load %zu, crashes %zu\n",
      GetParam().name, generated, invalid, tally.converted, tally.refused, tally.equal,
      tally.different, tally.refusedAtLoad, tally.crashes);

  // What the translation refuses most: where converting more would pay.
  std::vector<std::pair<size_t, std::string>> reasons;
  for (const auto& [reason, count] : tally.reasons) reasons.emplace_back(count, reason);
  std::sort(reasons.rbegin(), reasons.rend());
  for (size_t r = 0; r < reasons.size() && r < 25; ++r) {
    std::printf("  refused %5zu: %s\n", reasons[r].first, reasons[r].second.c_str());
  }

  // Each failure in full, and the shortest view that fails with its data, to
  // start from when mending the rule it breaks.
  const Finding* shortest = nullptr;
  for (const Finding& finding : judge.Findings()) {
    ADD_FAILURE() << OutcomeName(finding.outcome) << ": " << finding.view.select << "\n"
                  << finding.detail;
    if (!shortest || finding.view.select.size() < shortest->view.select.size()) {
      shortest = &finding;
    }
  }
  if (shortest) {
    ADD_FAILURE() << "the shortest failing view (" << OutcomeName(shortest->outcome)
                  << "), with the rows it fails on:\n"
                  << Minimised(*client, GetParam(), *shortest) << "CREATE VIEW "
                  << shortest->view.name << " AS " << shortest->view.select << ";\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, ViewDiffTest, testing::ValuesIn(kServers), ServerCaseName);

}  // namespace
}  // namespace zvtest
