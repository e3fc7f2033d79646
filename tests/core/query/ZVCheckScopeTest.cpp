// The check scope: views reading views, in chains and diamonds, are checked
// with work linear in their number (counted: table checks and the reads of
// names that lookups make), and the results kept across checks while views
// are added are those each check gives alone.
#include "core/ZVCheckScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/query/ZVQueryInfo.h"
#include "platform/ZVString.h"
#include "support/ZVTestFlavours.h"

namespace {

// What the checks did: tables checked, and IDs and source names read.
struct Work {
  long tableChecks = 0;
  long nameReads = 0;
};

class CCountingTable : public zvtest::CTestTableInfo {
 public:
  explicit CCountingTable(Work& work) : m_work(work) {}
  ZVTypeErrors GetCorrect() const override {
    ++m_work.tableChecks;
    return CTestTableInfo::GetCorrect();
  }
  std::u16string GetID() const override {
    ++m_work.nameReads;
    return CTestTableInfo::GetID();
  }
  std::u16string GetSrcName() const override {
    ++m_work.nameReads;
    return CTestTableInfo::GetSrcName();
  }

 private:
  Work& m_work;
};

class CCountingQuery : public CZVQueryInfo {
 public:
  explicit CCountingQuery(Work& work) : m_work(work) {}
  std::u16string GetID() const override {
    ++m_work.nameReads;
    return CZVQueryInfo::GetID();
  }
  std::u16string GetSrcName() const override {
    ++m_work.nameReads;
    return CZVQueryInfo::GetSrcName();
  }

 private:
  Work& m_work;
};

std::u16string Number(const char16_t* prefix, size_t n) {
  return prefix + zv::Utf8ToUtf16(std::to_string(n));
}

// A database of one table "t" (column "a") and queries, each reading the
// sources `reads` gives it by position (0 is the table, q + 1 query q) and
// using their column "a".
struct Graph {
  Graph(size_t queries, const std::function<std::vector<size_t>(size_t)>& reads) {
    auto table = std::make_unique<CCountingTable>(work);
    table->SetID(u"T");
    table->SetName(u"t");
    table->SetSrcName(u"t");
    table->SetDatabaseInfo(&db);
    zvtest::AddField(*table, u"a");
    db.Tables.push_back(std::move(table));
    for (size_t q = 0; q < queries; ++q) {
      auto query = std::make_unique<CCountingQuery>(work);
      query->SetID(Number(u"Q", q));
      query->SetName(Number(u"v", q));
      query->SetSrcName(Number(u"v", q));
      query->SetDatabaseInfo(&db);
      for (size_t source : reads(q)) {
        const std::u16string name = source == 0 ? u"t" : Number(u"v", source - 1);
        query->Sources[name] = source == 0 ? u"T" : Number(u"Q", source - 1);
        query->UsedFields[name] = std::make_unique<CFieldObject>(name, u"a");
      }
      // Each view shows "a" of its sources.
      auto shown = std::make_unique<SelectItem>();
      shown->TableRef = query->Sources.begin()->first;
      shown->FieldRef = u"a";
      query->SelectList.push_back(std::move(shown));
      db.Querys.push_back(std::move(query));
    }
  }
  Work work;
  zvtest::CTestDatabaseInfo db;
};

TEST(CZVCheckScopeTest, ChainsAndDiamondsOfViewsAreCheckedInLinearWork) {
  const auto chain = [](size_t q) { return std::vector<size_t>{q}; };
  // Two views a level, each reading both of the level before.
  const auto diamond = [](size_t q) {
    if (q < 2) return std::vector<size_t>{0};
    const size_t first = (q / 2 - 1) * 2 + 1;
    return std::vector<size_t>{first, first + 1};
  };
  static const struct {
    const char* label;
    bool diamond;
    size_t views;
  } kShapes[] = {{"chain of 300", false, 300},
                 {"chain of 1200", false, 1200},
                 {"diamond of 16 levels", true, 32},
                 {"diamond of 18 levels", true, 36}};
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(shape.label);
    const auto reads = shape.diamond ? std::function<std::vector<size_t>(size_t)>(diamond)
                                     : std::function<std::vector<size_t>(size_t)>(chain);
    {
      // One check of the last view: each source once.
      Graph graph(shape.views, reads);
      EXPECT_EQ(graph.db.Querys.back()->GetCorrect(), 0);
      EXPECT_LE(graph.work.tableChecks, 1);
      EXPECT_LE(graph.work.nameReads, 12 * static_cast<long>(shape.views));
    }
    {
      // Every view checked in turn, as a host plans them, within one scope.
      Graph graph(shape.views, reads);
      const CZVCheckScope scope(&graph.db);
      for (const auto& query : graph.db.Querys) EXPECT_EQ(query->GetCorrect(), 0);
      EXPECT_LE(graph.work.tableChecks, 1);
      EXPECT_LE(graph.work.nameReads, 12 * static_cast<long>(shape.views));
    }
  }
}

// Random views reading each other (cycles, views not added yet, sources
// that never exist, columns nobody has) added one at a time: checked within
// one scope held throughout, each gives what a check of its own gives.
TEST(CZVCheckScopeTest, KeptResultsAreThoseOfChecksMadeAlone) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    constexpr size_t kViews = 24;
    std::mt19937 random(seed);
    std::vector<std::vector<size_t>> reads(kViews);
    for (size_t q = 0; q < kViews; ++q) {
      const size_t count = 1 + random() % 2;
      // Up to two past the last view: sources that never come.
      for (size_t i = 0; i < count; ++i) reads[q].push_back(random() % (kViews + 3));
    }
    const auto build = [&](size_t q) { return reads[q]; };
    Graph held(kViews, build);
    Graph alone(kViews, build);
    // A column nobody has in some views, the same in both.
    for (size_t q = 0; q < kViews; ++q) {
      if (random() % 6 != 0) continue;
      for (Graph* graph : {&held, &alone}) {
        graph->db.Querys[q]->UsedFields[u"zz"] = std::make_unique<CFieldObject>(u"", u"zz");
      }
    }
    // Both lists start empty and grow by one view at a time.
    std::vector<std::unique_ptr<CZVQueryInfo>> heldViews = std::move(held.db.Querys);
    std::vector<std::unique_ptr<CZVQueryInfo>> aloneViews = std::move(alone.db.Querys);
    held.db.Querys.clear();
    alone.db.Querys.clear();
    const CZVCheckScope scope(&held.db);
    for (size_t added = 0; added < kViews; ++added) {
      held.db.Querys.push_back(std::move(heldViews[added]));
      alone.db.Querys.push_back(std::move(aloneViews[added]));
      for (size_t q = 0; q <= added; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(held.db.Querys[q]->GetCorrect(), alone.db.Querys[q]->GetCorrect());
        const std::u16string column = q % 2 ? u"a" : u"zz";
        EXPECT_EQ(held.db.Querys[q]->GetFieldInfoBySrcName(column) != nullptr,
                  alone.db.Querys[q]->GetFieldInfoBySrcName(column) != nullptr);
      }
    }
  }
}

}  // namespace
