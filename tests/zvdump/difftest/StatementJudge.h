// The judge of objects that act when rows are written (triggers, defaults):
// a schema is read in SQLite, converted by zvdump for a server's target and
// loaded; then the same statements run in both engines, which must take the
// same ones and leave the same rows in the tables compared. An object is
// either reported as not converted or converted to act as in SQLite.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "difftest/ViewJudge.h"
#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"

namespace zvtest {

struct FiredCase {
  std::string sql;                      // the schema, its rows and the object
  std::vector<std::string> statements;  // run after the conversion
  std::vector<TableCheck> tables;       // compared after the statements
};

struct FiredFinding {
  std::string sql;
  std::string detail;
};

class StatementJudge {
 public:
  // Whether the script written converts the object, by the script and
  // zvdump's words.
  using Written = std::function<bool(const std::string& script, const std::string& said)>;
  // As ViewJudge's: the database is `database` + the server's target. A
  // refusal's reason follows `said` in zvdump's words.
  StatementJudge(const MariaDbClient& client, const ServerCase& server, std::string database,
                 Written written, std::string said)
      : m_client(client),
        m_server(server),
        m_database(std::move(database) + server.target),
        m_written(std::move(written)),
        m_said(std::move(said)) {}

  void Judge(const FiredCase& run);

  const Tally& Counts() const { return m_tally; }
  size_t Invalid() const { return m_invalid; }  // cases SQLite refuses
  const std::vector<FiredFinding>& Findings() const { return m_findings; }
  // The counts on one line and the most given reasons, for the run's log.
  void Print(const char* kind, const char* server, size_t generated) const;
  // A random run: `wanted` cases made by `make`, judged, printed as `kind`,
  // and every finding a test failure.
  void Run(const char* kind, size_t wanted, const std::function<FiredCase()>& make);

 private:
  void Find(size_t& count, const FiredCase& run, const std::string& detail);

  const MariaDbClient& m_client;
  const ServerCase& m_server;
  const std::string m_database;
  const Written m_written;
  const std::string m_said;
  Tally m_tally;
  size_t m_invalid = 0;
  std::vector<FiredFinding> m_findings;
};

}  // namespace zvtest
