// The judge of translated views against SQLite: a schema and its views are
// read in SQLite, converted by zvdump for a server's target, loaded into that
// server, and each converted view's rows compared with SQLite's cell by cell.
// A view is either refused by name or converted to give SQLite's rows; the
// server must take every view written, and zvdump must never fail.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "difftest/ViewGenerator.h"
#include "support/MariaDbClient.h"
#include "support/ServerCase.h"

namespace zvtest {

enum class Outcome { kRefused, kEqual, kDifferent, kRefusedAtLoad, kCrash };

struct Tally {
  size_t converted = 0;
  size_t refused = 0;
  size_t equal = 0;
  size_t different = 0;
  size_t refusedAtLoad = 0;
  size_t crashes = 0;
  std::map<std::string, size_t> reasons;  // refusals by reason
};

// What went wrong with a view: the outcome, the schema and data it was
// judged over, and the servers' or zvdump's words.
struct Finding {
  Outcome outcome;
  std::string schema;
  GeneratedView view;
  std::string detail;
};

class ViewJudge {
 public:
  // Judges on the server `client` reaches, which `server` describes, in the
  // database `database` + the server's target (each test a name of its own,
  // as tests run side by side); client and server outlive the judge.
  ViewJudge(const MariaDbClient& client, const ServerCase& server, std::string database)
      : m_client(client), m_server(server), m_database(std::move(database) + server.target) {}

  // Converts `schema` with `views` and judges each; a failing conversion or
  // load of several is judged again one view at a time, to name the culprit.
  // A view SQLite itself cannot read is left out.
  void Judge(const std::string& schema, const std::vector<GeneratedView>& views);

  const Tally& Counts() const { return m_tally; }
  // Every outcome but kRefused and kEqual.
  const std::vector<Finding>& Findings() const { return m_findings; }
  // The outcome of each view judged, by name.
  const std::map<std::string, Outcome>& Verdicts() const { return m_verdicts; }

 private:
  void Split(const std::string& schema, const std::vector<GeneratedView>& views) {
    for (const GeneratedView& view : views) Judge(schema, {view});
  }
  void Note(Outcome outcome, const std::string& schema, const GeneratedView& view,
            const std::string& detail);

  const MariaDbClient& m_client;
  const ServerCase& m_server;
  const std::string m_database;
  Tally m_tally;
  std::vector<Finding> m_findings;
  std::map<std::string, Outcome> m_verdicts;
};

const char* OutcomeName(Outcome outcome);

// The number the environment variable `name` gives (a longer run), or
// `fallback`.
size_t CountFromEnvironment(const char* name, size_t fallback);

// The schema of `finding` with each INSERT left out that the view fails
// without just as well.
std::string Minimised(const MariaDbClient& client, const ServerCase& server,
                      const Finding& finding);

}  // namespace zvtest
