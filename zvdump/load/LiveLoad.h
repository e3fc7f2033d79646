// --- The load stage --------------------------------------------------------
// A conversion sent straight into a server instead of a script. It takes a
// prepared conversion (the plan, its descriptions and views, the source, as
// the write stage prepares them: Converter.h, ConvertThrough) and the way to
// reach the server (LoadOptions.h). It gives the database: made (or an
// empty one filled), then every table made on one connection, then the rows
// of all tables on several connections at once, in chunks of rowid ranges
// as a dump directory cuts them (small enough by default that every
// connection works to the end, taken a table of each in turn), then the
// keys a MyISAM or Aria table built after its rows, the views, the triggers
// and the AUTO_INCREMENT counters. Every statement is the one the script of
// the same target holds, written by the same writers through a connection of
// the driver library whose statements run on a server session as each is
// complete (ServerScript.h); only comments are left out. It never decides a
// type, a name or a value's form. A failure anywhere (a statement refused, a
// row value the server changed, a connection lost, a stop asked for) stops
// every connection, drops what this run made, and is told in one line naming
// the table and row and what was undone; the server's warnings on other
// statements reach the summary.
// ---------------------------------------------------------------------------
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zvdump/load/LoadOptions.h"
#include "zvdump/load/ServerSession.h"
#include "zvdump/plan/Plan.h"
#include "zvdump/run/Options.h"
#include "zvdump/run/Progress.h"
#include "zvdump/run/RunTotals.h"

namespace zvdump {

struct DirectoryInput;
class ServerScript;

// What Connect found on the server.
struct ServerFound {
  Target target;            // the server's kind, or --target's
  std::string description;  // which server, and what the load does there
  // --cluster's, or else the cluster the server is a member of (a node
  // with wsrep_on, a member ONLINE in its replication group: a secondary is
  // refused); none for a single server.
  Cluster cluster = Cluster::kNone;
};

class LiveLoad {
 public:
  // `options` (the database named) and `connect` must outlive the load.
  LiveLoad(const ConvertOptions& options, const LoadOptions& connect, Progress& progress);
  LiveLoad(const LiveLoad&) = delete;
  LiveLoad& operator=(const LiveLoad&) = delete;
  ~LiveLoad();

  // Connects, reads the server's version and cluster and checks the database: it must
  // be missing or hold no table or view, unless --replace. Throws
  // ServerError or LoadError with a one-line message.
  ServerFound Connect();

  // Loads the prepared conversion (a PreparedWriter for ConvertThrough),
  // adding to `totals`. Throws LoadError.
  void Write(const DirectoryInput& input, RunTotals& totals, std::vector<Notice>& notices);

  // From another thread, for a signal: true when nothing was made on the
  // server yet, and from now on nothing will be (the process may end at
  // once); false when the load has begun, and must be stopped instead.
  bool Abandon();
  // From another thread: stops every connection at once; Write then undoes
  // what it made and fails, naming `signal`.
  void Stop(int signal);

 private:
  class Enlisted;
  friend class Enlisted;

  void MakeDatabase();
  void LoadSchema(const DirectoryInput& input);
  void LoadRows(const DirectoryInput& input, RunTotals& totals);
  void LoadRest(const DirectoryInput& input, RunTotals& totals);
  // Drops what this run made, on a connection of its own; says what it did.
  std::string Undo(const DirectoryInput& input);
  // Throws when a stop was asked for.
  void ThrowIfStopped() const;
  void CancelAll();

  const ConvertOptions& m_options;
  const LoadOptions& m_connect;
  Progress& m_progress;
  std::unique_ptr<ServerSession> m_control;  // the checks, the schema, the views
  bool m_exists = false;                     // the database was there (empty) before
  // What the undo drops: nothing (the database is not this run's), the
  // database this run made, or the tables and views it made in an empty one.
  enum Owned { kNothing, kDatabase, kObjects };
  Owned m_owned = kNothing;

  // Idle: nothing made yet; claimed: the load has begun; abandoned: it
  // never will.
  enum State { kIdle, kClaimed, kAbandoned };
  std::atomic<int> m_state{kIdle};
  std::atomic<int> m_stopSignal{0};
  std::atomic<bool> m_stopped{false};

  // What a stop cancels, and the sessions' numbers for KILL.
  std::mutex m_mutex;
  std::vector<ServerScript*> m_scripts;
  std::vector<ServerSession*> m_sessions;
  std::vector<uint64_t> m_sessionIds;
  int64_t m_bytes = 0;            // of the scripts finished
  std::vector<Notice> m_notices;  // the server's warnings, of the scripts finished
};

// The target for `session`'s server: --target when given, else the kind the
// server's version names. Throws LoadError for a version older than the
// scripts are written for, saying that --target would `doing` it.
Target ServerTarget(const ServerSession& session, const ConvertOptions& options,
                    const LoadOptions& connect, const std::string& doing);

// The default of --threads: the usable processors, at most 8.
unsigned DefaultLoadThreads();

}  // namespace zvdump
