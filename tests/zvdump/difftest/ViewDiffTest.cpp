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
#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

constexpr uint64_t kSeed = 20270104;
constexpr size_t kViewsPerDatabase = 40;
constexpr size_t kDefaultViews = 1000;

enum class Outcome { kRefused, kEqual, kDifferent, kRefusedAtLoad, kCrash };

struct Tally {
  size_t generated = 0;
  size_t invalid = 0;  // SQLite itself refuses to read it
  size_t converted = 0;
  size_t refused = 0;
  size_t equal = 0;
  size_t different = 0;
  size_t refusedAtLoad = 0;
  size_t crashes = 0;
  std::map<std::string, size_t> reasons;  // refusals by reason
};

// The reason zvdump gives for refusing `view`, without its position and with
// every quoted name and number left out, so that refusals of one rule count
// as one.
std::string RefusalReason(const std::string& output, const std::string& view) {
  const std::string said = "'" + view + "': is a view, which is not converted: ";
  size_t at = output.find(said);
  if (at == std::string::npos) return "(no reason given)";
  at += said.size();
  std::string reason = output.substr(at, output.find('\n', at) - at);
  if (reason.starts_with("line ")) reason = reason.substr(reason.find(": ") + 2);
  std::string shape;
  bool quoted = false;
  for (char c : reason) {
    if (c == '\'') {
      quoted = !quoted;
      shape += quoted ? "'.." : "'";
    } else if (!quoted) {
      shape += c;
    }
  }
  return shape;
}

struct Finding {
  Outcome outcome;
  std::string schema;
  GeneratedView view;
  std::string detail;
};

size_t ViewCount() {
  const char* text = std::getenv("ZV_DIFFTEST_VIEWS");
  if (!text || !*text) return kDefaultViews;
  return static_cast<size_t>(std::strtoul(text, nullptr, 10));
}

// Whether SQLite creates `view` over the database at `path` and reads all
// its rows; the view is left in place only then.
bool SqliteReads(const std::string& path, const GeneratedView& view) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
  ok = ok && sqlite3_exec(db, ("CREATE VIEW " + view.name + " AS " + view.select).c_str(), nullptr,
                          nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  if (ok) {
    ok = sqlite3_prepare_v2(db, ("SELECT * FROM " + view.name).c_str(), -1, &statement, nullptr) ==
         SQLITE_OK;
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(statement);
    if (!ok) sqlite3_exec(db, ("DROP VIEW " + view.name).c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return ok;
}

class ViewJudge {
 public:
  ViewJudge(const MariaDbClient& client, const ServerCase& server)
      : m_client(client), m_server(server) {}

  // Converts `schema` with `views` and judges each; a failing conversion or
  // load of several is judged again one view at a time, to name the culprit.
  void Judge(const std::string& schema, const std::vector<GeneratedView>& views) {
    SqliteFixture db;
    if (!db.Execute(schema)) return;
    db.Close();
    std::vector<GeneratedView> readable;
    for (const GeneratedView& view : views) {
      if (SqliteReads(db.Path(), view)) readable.push_back(view);
    }
    if (readable.empty()) return;
    const std::string database = std::string("zv_diff_") + m_server.target;
    const std::string path = db.Dir().File("out.sql");
    const ProgramResult run = RunZvdump(WithTarget(
        {"convert", db.Path(), "-o", path, "--database", database, "--drop-database", "--verbose"},
        m_server));
    if (run.exitCode != 0) {
      if (readable.size() > 1) return Split(schema, readable);
      return Note(Outcome::kCrash, schema, readable[0], run.output);
    }
    const std::string script = ReadFileBytes(path);
    if (const char* log = std::getenv("ZV_DIFFTEST_LOG")) {
      // The conversions' messages, to see what the translation refuses and why.
      if (FILE* out = std::fopen(log, "a")) {
        std::fputs(run.output.c_str(), out);
        std::fclose(out);
      }
    }
    std::vector<GeneratedView> written;
    for (const GeneratedView& view : readable) {
      const bool wrote = script.find("CREATE VIEW `" + view.name + "`") != std::string::npos;
      const bool said = run.output.find("'" + view.name + "': is a view, which is not converted") !=
                        std::string::npos;
      if (wrote == said) {
        Note(Outcome::kCrash, schema, view, "written and reported alike:\n" + run.output);
      } else if (wrote) {
        written.push_back(view);
      } else {
        ++m_tally.reasons[RefusalReason(run.output, view.name)];
        Note(Outcome::kRefused, schema, view, "");
      }
    }
    if (written.empty()) return;
    const testing::AssertionResult loaded = LoadsSilently(m_client, path);
    if (!loaded) {
      if (written.size() > 1) return Split(schema, written);
      return Note(Outcome::kRefusedAtLoad, schema, written[0], loaded.message());
    }
    for (const GeneratedView& view : written) {
      const std::vector<std::string> differences =
          CompareTable(m_client, db.Path(), database, TableCheck{view.name, "id"}, script);
      if (differences.empty()) {
        Note(Outcome::kEqual, schema, view, "");
      } else {
        Note(Outcome::kDifferent, schema, view, JoinLines(differences));
      }
    }
  }

  const Tally& Counts() const { return m_tally; }
  const std::vector<Finding>& Findings() const { return m_findings; }

 private:
  void Split(const std::string& schema, const std::vector<GeneratedView>& views) {
    for (const GeneratedView& view : views) Judge(schema, {view});
  }

  void Note(Outcome outcome, const std::string& schema, const GeneratedView& view,
            const std::string& detail) {
    switch (outcome) {
      case Outcome::kRefused:
        ++m_tally.refused;
        return;
      case Outcome::kEqual:
        ++m_tally.converted;
        ++m_tally.equal;
        return;
      case Outcome::kDifferent:
        ++m_tally.converted;
        ++m_tally.different;
        break;
      case Outcome::kRefusedAtLoad:
        ++m_tally.converted;
        ++m_tally.refusedAtLoad;
        break;
      case Outcome::kCrash:
        ++m_tally.crashes;
        break;
    }
    m_findings.push_back({outcome, schema, view, detail});
  }

  const MariaDbClient& m_client;
  const ServerCase& m_server;
  Tally m_tally;
  std::vector<Finding> m_findings;
};

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDifferent:
      return "different";
    case Outcome::kRefusedAtLoad:
      return "refused at load";
    case Outcome::kCrash:
      return "crash";
    default:
      return "fine";
  }
}

// The schema of `finding` with each INSERT left out that the view fails
// without just as well.
std::string Minimised(const MariaDbClient& client, const ServerCase& server,
                      const Finding& finding) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < finding.schema.size()) {
    const size_t end = finding.schema.find('\n', from);
    lines.push_back(finding.schema.substr(from, end - from + 1));
    from = end + 1;
  }
  const auto joined = [&](size_t skip) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i != skip) text += lines[i];
    }
    return text;
  };
  for (size_t i = lines.size(); i-- > 0;) {
    if (!lines[i].starts_with("INSERT")) continue;
    ViewJudge judge(client, server);
    judge.Judge(joined(i), {finding.view});
    if (!judge.Findings().empty() && judge.Findings()[0].outcome == finding.outcome) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return joined(lines.size());
}

class ViewDiffTest : public testing::TestWithParam<ServerCase> {};

TEST_P(ViewDiffTest, RandomViewsGiveSQLitesRowsOrAreRefused) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  ViewGenerator generator(kSeed);
  ViewJudge judge(*client, GetParam());
  size_t generated = 0;
  size_t invalid = 0;
  const size_t wanted = ViewCount();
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
