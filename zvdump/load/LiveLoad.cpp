// The phases of a live load, its workers, and the undo.
#include "zvdump/load/LiveLoad.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <thread>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "core/query/ZVQueryInfo.h"
#include "platform/ZVString.h"
#include "zvdump/load/ServerScript.h"
#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/run/ConversionError.h"
#include "zvdump/run/TableThreads.h"
#include "zvdump/source/SqliteSource.h"
#include "zvdump/write/DirectoryWriter.h"
#include "zvdump/write/DriverMessage.h"
#include "zvdump/write/TableRows.h"
#include "zvdump/write/TableStatements.h"
#include "zvdump/write/ViewWriter.h"

namespace zvdump {
namespace {

constexpr unsigned kMostDefaultThreads = 8;
// Unless --chunk-rows or --chunk-bytes says otherwise, the biggest table is
// cut into this many chunks for each connection, so that all of them work on
// it to its end (with one chunk each, the slowest one holds up the load), in
// chunks of no fewer rows than the first bound (a chunk is a transaction
// with statements around it) and no more than the second (its undo grows
// with it).
constexpr int64_t kChunksPerConnection = 4;
constexpr int64_t kFewestChunkRows = 10000;
constexpr int64_t kMostChunkRows = 100000;
// With unique and foreign-key checks both off, MariaDB fills an empty table
// in bulk under a lock of the whole table, and chunks of one table loaded
// side by side then deadlock: for such a table the unique checks are on
// while its chunks load.
constexpr char16_t kUniqueChecksOn[] = u"SET UNIQUE_CHECKS=1;";
constexpr char16_t kUniqueChecksOff[] = u"SET UNIQUE_CHECKS=0;";

// The oldest versions of each kind the scripts are written for, as the
// client library numbers them.
struct ServerKind {
  Target target;
  unsigned long oldest;
};
constexpr ServerKind kKinds[] = {{Target::kMariaDb, 100600}, {Target::kMySql, 80016}};
constexpr unsigned long kInvisibleColumnsSince = 80023;

Target KindOf(const std::string& version) {
  return version.find("MariaDB") != std::string::npos ? Target::kMariaDb : Target::kMySql;
}

std::string Quoted(const std::string& name) {
  return "'" + name + "'";
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
  }
  return "signal " + std::to_string(signal);
}

CZVMySQLDumpTableInfo& TableAt(const DirectoryInput& input, size_t t) {
  return *static_cast<CZVMySQLDumpTableInfo*>(input.descriptions.Tables[t].get());
}

std::string TablePlace(const TablePlan& plan) {
  return "table " + Quoted(plan.name);
}

// Whether the table's non-unique keys are off while its rows load, as a
// script turns them off.
bool KeysWait(const ConvertOptions& options, const TablePlan& plan,
              const CZVMySQLDumpTableInfo& table) {
  return !options.noData && plan.rows > 0 && DefersKeys(table);
}

StatementPlace TableMark(const TablePlan& plan, std::optional<size_t> chunk = std::nullopt) {
  return {TablePlace(plan), chunk, plan.name, Notice::Object::kTable};
}

// The rows of the chunk's table before its rowid range, for a failure's row
// number: only asked for once a chunk failed.
int64_t RowsBefore(SqliteSource& source, const TablePlan& plan, const DumpChunk& chunk) {
  if (!chunk.rowids || chunk.number == 0) return 0;
  const auto bounds = source.RowidBounds(*plan.source);
  if (!bounds || bounds->first >= chunk.rowids->first) return 0;
  auto cursor =
      source.OpenRows(*plan.source, bounds->first, chunk.rowids->first - 1, BlobRead::kLength);
  int64_t rows = 0;
  while (cursor->Next()) ++rows;
  return rows;
}

// The message of the exception being handled.
std::string CurrentError() {
  try {
    throw;
  } catch (CZVMySQLDumpException& error) {
    return DriverMessage(error);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown failure";
  }
}

// The tables and views of database `name`, as the server counts them.
std::string ObjectsIn(ServerSession& session, const std::string& name) {
  const std::vector<std::string> count = session.Column(
      "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
      "CAST(TABLE_SCHEMA AS BINARY) = " +
      BytesLiteral(name));
  return count.empty() ? std::string("0") : count[0];
}

// The cluster the server is a member of, by its own variables; none when it
// is a single server, or when what tells is not readable. A secondary of a
// single-primary group takes no writes, so a load into it is refused with
// the primary's address.
Cluster ClusterOf(ServerSession& session, Target target) {
  std::vector<std::string> role;
  try {
    if (target == Target::kMariaDb) {
      const std::vector<std::string> on = session.Column("SELECT @@GLOBAL.wsrep_on");
      return !on.empty() && on[0] == "1" ? Cluster::kGalera : Cluster::kNone;
    }
    role = session.Column(
        "SELECT MEMBER_ROLE FROM performance_schema.replication_group_members "
        "WHERE MEMBER_ID = @@GLOBAL.server_uuid AND MEMBER_STATE = 'ONLINE'");
    if (role.empty()) return Cluster::kNone;
  } catch (const ServerError&) {
    return Cluster::kNone;
  }
  if (role[0] == "SECONDARY") {
    std::vector<std::string> primary;
    try {
      primary = session.Column(
          "SELECT CONCAT(MEMBER_HOST, ':', MEMBER_PORT) FROM "
          "performance_schema.replication_group_members WHERE MEMBER_ROLE = 'PRIMARY'");
    } catch (const ServerError&) {
    }
    throw LoadError(
        "the server is a secondary member of a Group Replication cluster, which "
        "takes no writes; load into its primary" +
        (primary.empty() ? std::string() : " (" + primary[0] + ")"));
  }
  return Cluster::kGroupReplication;
}

}  // namespace

Target ServerTarget(const ServerSession& session, const ConvertOptions& options,
                    const LoadOptions& connect, const std::string& doing) {
  if (connect.targetGiven) return options.target;
  const std::string version = session.Version();
  const Target kind = KindOf(version);
  for (const ServerKind& row : kKinds) {
    if (row.target == kind && session.VersionNumber() < row.oldest) {
      throw LoadError("the server is " + version + ", older than " +
                      std::string(InfoOf(kind).server) + "; give --target to " + doing +
                      " it all the same");
    }
  }
  return kind;
}

unsigned DefaultLoadThreads() {
  return std::min(UsableCores(), kMostDefaultThreads);
}

// A session or script a stop must cancel, for its lifetime; one enlisted
// after a stop is cancelled at once.
class LiveLoad::Enlisted {
 public:
  Enlisted(LiveLoad& load, ServerSession& session) : m_load(load), m_session(&session) {
    std::lock_guard<std::mutex> lock(load.m_mutex);
    load.m_sessionIds.push_back(session.Id());
    load.m_sessions.push_back(m_session);
    if (load.m_stopped) session.Cancel();
  }
  Enlisted(LiveLoad& load, ServerScript& script) : m_load(load), m_script(&script) {
    std::lock_guard<std::mutex> lock(load.m_mutex);
    load.m_scripts.push_back(m_script);
    if (load.m_stopped) script.Cancel();
  }
  Enlisted(const Enlisted&) = delete;
  Enlisted& operator=(const Enlisted&) = delete;
  ~Enlisted() {
    std::lock_guard<std::mutex> lock(m_load.m_mutex);
    if (m_session) std::erase(m_load.m_sessions, m_session);
    if (m_script) {
      m_load.m_bytes += m_script->BytesSent();
      std::erase(m_load.m_scripts, m_script);
      try {
        for (Notice& notice : m_script->Notices()) m_load.m_notices.push_back(std::move(notice));
      } catch (const std::bad_alloc&) {
        // The summary goes without them rather than the load failing here.
      }
    }
  }

 private:
  LiveLoad& m_load;
  ServerSession* m_session = nullptr;
  ServerScript* m_script = nullptr;
};

LiveLoad::LiveLoad(const ConvertOptions& options, const LoadOptions& connect, Progress& progress)
    : m_options(options), m_connect(connect), m_progress(progress) {}

LiveLoad::~LiveLoad() = default;

ServerFound LiveLoad::Connect() {
  m_control = std::make_unique<ServerSession>(m_connect, "");
  const std::string version = m_control->Version();
  ServerFound found{ServerTarget(*m_control, m_options, m_connect, "load into"), ""};
  // MySQL has invisible columns from 8.0.23 on.
  if (m_options.addPrimaryKey && found.target == Target::kMySql &&
      m_control->VersionNumber() < kInvisibleColumnsSince) {
    throw LoadError("the server is " + version +
                    ", which has no invisible columns (MySQL 8.0.23 and later have them): "
                    "--add-primary-key cannot key its tables");
  }
  const std::string& name = m_options.database;
  m_exists = !m_control
                  ->Column(
                      "SELECT 1 FROM information_schema.SCHEMATA WHERE "
                      "CAST(SCHEMA_NAME AS BINARY) = " +
                      BytesLiteral(name))
                  .empty();
  if (m_exists && !m_connect.replace) {
    const std::string count = ObjectsIn(*m_control, name);
    if (count != "0") {
      throw LoadError("the database " + Quoted(name) + " exists and holds " + count +
                      (count == "1" ? " table or view" : " tables or views") +
                      "; load into a new or empty one, or give --replace to drop it first");
    }
  }
  // Read also when --cluster names one: a secondary is refused all the same.
  const Cluster member = ClusterOf(*m_control, found.target);
  found.cluster = m_options.cluster != Cluster::kNone ? m_options.cluster : member;
  found.description = "loading into the database " + Quoted(name) + " on " + version + " (" +
                      (m_connect.targetGiven ? "--target " : "target ") +
                      std::string(InfoOf(found.target).name) +
                      (found.cluster == Cluster::kNone
                           ? std::string()
                           : std::string(", ") + std::string(InfoOf(found.cluster).server)) +
                      ")";
  return found;
}

bool LiveLoad::Abandon() {
  int idle = kIdle;
  return m_state.compare_exchange_strong(idle, kAbandoned) || idle == kAbandoned;
}

void LiveLoad::Stop(int signal) {
  m_stopSignal = signal;
  m_stopped = true;
  CancelAll();
}

void LiveLoad::CancelAll() {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (ServerScript* script : m_scripts) script->Cancel();
  for (ServerSession* session : m_sessions) session->Cancel();
}

void LiveLoad::ThrowIfStopped() const {
  if (m_stopped) throw LoadError("stopped");
}

void LiveLoad::Write(const DirectoryInput& input, RunTotals& totals, std::vector<Notice>& notices) {
  int idle = kIdle;
  if (!m_state.compare_exchange_strong(idle, kClaimed)) throw LoadError("interrupted");
  try {
    ThrowIfStopped();
    {
      Enlisted control(*this, *m_control);
      MakeDatabase();
    }
    LoadSchema(input);
    LoadRows(input, totals);
    LoadRest(input, totals);
    totals.tables += static_cast<int>(input.plan.tables.size());
    totals.bytes += m_bytes;
    notices.insert(notices.end(), m_notices.begin(), m_notices.end());
  } catch (...) {
    std::string why = CurrentError();
    const int signal = m_stopSignal;
    if (signal != 0) why = "interrupted by " + SignalName(signal);
    // Whatever still runs stops before the undo, which would wait for it.
    m_stopped = true;
    CancelAll();
    const std::string undone = Undo(input);
    throw LoadError(undone.empty() ? why : why + "; " + undone);
  }
}

void LiveLoad::MakeDatabase() {
  const std::string& name = m_options.database;
  const std::string quoted = QuotedName(name);
  try {
    if (m_exists && m_connect.replace) m_control->Execute("DROP DATABASE " + quoted + ";");
    if (!m_exists || m_connect.replace) {
      // Fails when someone made the database since Connect looked.
      m_control->Execute("CREATE DATABASE " + quoted + ";");
      m_owned = kDatabase;
    }
    m_control->Execute("USE " + quoted + ";");
    if (m_owned == kNothing) {
      // Still empty since Connect looked: what it holds from now on is this run's.
      if (ObjectsIn(*m_control, name) != "0") {
        throw LoadError("the database " + Quoted(name) + " is no longer empty");
      }
      m_owned = kObjects;
    }
  } catch (const ServerError& error) {
    throw LoadError("the database " + Quoted(name) + ": " + error.what());
  }
}

void LiveLoad::LoadSchema(const DirectoryInput& input) {
  ServerScript script(*m_control, m_options);
  Enlisted enlisted(*this, script);
  CZVMySQLDumpTableSet tableSet;
  tableSet.Create(&script.Connection());
  for (size_t t = 0; t < input.plan.tables.size(); ++t) {
    ThrowIfStopped();
    const TablePlan& plan = input.plan.tables[t];
    CZVMySQLDumpTableInfo& table = TableAt(input, t);
    script.Mark(TableMark(plan));
    try {
      if (!m_options.noDropTable) tableSet.RemoveTable(table.GetName(), 0);
      tableSet.AddTableEx(&table, 0);
      for (const CheckPlan& check : plan.checks) {
        script.Command().ExecuteSQL(AddCheckStatement(table.GetName(), check));
      }
      if (KeysWait(m_options, plan, table)) {
        script.Command().ExecuteSQL(DisableKeysStatement(table.GetName()));
      }
    } catch (CZVMySQLDumpException& error) {
      script.Failed(error, TablePlace(plan));
    }
  }
  script.Finish();
}

namespace {

// The chunks of rowid ranges a dump directory has, of the sizes above
// unless the options give theirs.
std::vector<DumpChunk> LoadChunks(const DirectoryInput& input, unsigned connections) {
  if (input.options.chunkRows > 0 || input.options.chunkBytes > 0) return PlanDumpChunks(input);
  int64_t most = 0;
  for (const TablePlan& plan : input.plan.tables) most = std::max(most, plan.rows);
  const int64_t wanted = kChunksPerConnection * std::max<int64_t>(connections, 1);
  ConvertOptions options = input.options;
  options.chunkRows = static_cast<size_t>(
      std::clamp((most + wanted - 1) / wanted, kFewestChunkRows, kMostChunkRows));
  return PlanDumpChunks(
      {options, input.page, input.source, input.plan, input.descriptions, input.views});
}

// The chunks in the order several connections take them: a chunk of each table
// in turn, the biggest tables first, so that the connections work on
// several tables at once where there are several (inserts into one table
// wait for each other on the server) and a big table is not left to the end.
std::vector<DumpChunk> Interleaved(const std::vector<DumpChunk>& chunks, const DatabasePlan& plan) {
  std::vector<std::vector<DumpChunk>> byTable(plan.tables.size());
  for (const DumpChunk& chunk : chunks) byTable[chunk.table].push_back(chunk);
  std::vector<size_t> order;
  for (size_t t = 0; t < byTable.size(); ++t) {
    if (!byTable[t].empty()) order.push_back(t);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return plan.tables[a].rows > plan.tables[b].rows; });
  std::vector<DumpChunk> taken;
  taken.reserve(chunks.size());
  for (size_t round = 0; taken.size() < chunks.size(); ++round) {
    for (const size_t t : order) {
      if (round < byTable[t].size()) taken.push_back(byTable[t][round]);
    }
  }
  return taken;
}

}  // namespace

void LiveLoad::LoadRows(const DirectoryInput& input, RunTotals& totals) {
  const unsigned connections = m_connect.threads > 0 ? m_connect.threads : DefaultLoadThreads();
  // One connection loads in the script's order.
  std::vector<DumpChunk> chunks = LoadChunks(input, connections);
  if (connections > 1) chunks = Interleaved(chunks, input.plan);
  if (chunks.empty()) return;
  const size_t tables = input.plan.tables.size();
  std::vector<size_t> chunksOf(tables, 0);
  int64_t totalRows = 0;
  for (const DumpChunk& chunk : chunks) {
    if (chunksOf[chunk.table]++ == 0) totalRows += input.plan.tables[chunk.table].rows;
  }

  SqliteSource& source = input.source;
  unsigned workers = static_cast<unsigned>(std::min<size_t>(connections, chunks.size()));
  const std::vector<std::unique_ptr<SqliteSource>> siblings = OpenChunkReaders(source, workers);
  if (siblings.empty()) workers = 1;

  std::atomic<size_t> next{0};
  std::atomic<int64_t> rowsDone{0};
  std::unique_ptr<std::atomic<int64_t>[]> tableRows(new std::atomic<int64_t>[tables]);
  std::unique_ptr<std::atomic<size_t>[]> chunksLeft(new std::atomic<size_t>[tables]);
  for (size_t t = 0; t < tables; ++t) {
    tableRows[t] = 0;
    chunksLeft[t] = chunksOf[t];
  }
  std::mutex done;
  std::condition_variable finished;
  unsigned running = workers;
  std::exception_ptr firstError;
  std::atomic<bool> failed{false};
  std::mutex totalsMutex;

  auto work = [&](SqliteSource& reader) {
    try {
      ServerSession session(m_connect, m_options.database);
      Enlisted enlistedSession(*this, session);
      ServerScript script(session, m_options);
      Enlisted enlistedScript(*this, script);
      std::vector<char> recorded(tables, 0);
      const DumpChunk* current = nullptr;
      try {
        for (size_t i = next++; i < chunks.size() && !failed && !m_stopped; i = next++) {
          const DumpChunk& chunk = chunks[i];
          current = &chunk;
          const TablePlan& plan = input.plan.tables[chunk.table];
          CZVMySQLDumpTableInfo& table = TableAt(input, chunk.table);
          script.Mark(TableMark(plan, i));
          if (!recorded[chunk.table]) {
            RecordTable(script.Connection(), table);
            recorded[chunk.table] = 1;
          }
          CZVMySQLDumpTableSet tableSet;
          tableSet.Create(&script.Connection());
          Progress quiet(nullptr, false);
          const bool shared = workers > 1 && chunksOf[chunk.table] > 1;
          const RowsWritten written = WriteTableRows(
              {.tableSet = tableSet,
               .table = table,
               .plan = plan,
               .page = input.page,
               .options = m_options,
               .source = reader,
               .progress = quiet,
               .execute = [&script](const std::u16string& statement) { script.Execute(statement); },
               .rowids = chunk.rowids,
               .before = shared ? std::vector<std::u16string>{kUniqueChecksOn}
                                : std::vector<std::u16string>{},
               .after = shared ? std::vector<std::u16string>{kUniqueChecksOff}
                               : std::vector<std::u16string>{}});
          rowsDone += written.rows;
          tableRows[chunk.table] += written.rows;
          --chunksLeft[chunk.table];
          std::lock_guard<std::mutex> lock(totalsMutex);
          totals.rows += written.rows;
          totals.nulledValues += written.nulled;
        }
        current = nullptr;
        script.Finish();
      } catch (...) {
        // The server's refusal, when there is one, is the cause: the
        // writer's own failure to go on only follows from it.
        if (const std::optional<SendFailure> failure = script.SenderFailure()) {
          int64_t before = 0;
          if (failure->place.chunk) {
            const DumpChunk& failing = chunks[*failure->place.chunk];
            before = RowsBefore(reader, input.plan.tables[failing.table], failing);
          }
          throw LoadError(DescribeFailure(*failure, before));
        }
        if (current) {
          try {
            throw;
          } catch (CZVMySQLDumpException& error) {
            throw LoadError(TablePlace(input.plan.tables[current->table]) + ": " +
                            DriverMessage(error));
          }
        }
        throw;
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(done);
      if (!failed.exchange(true)) {
        firstError = std::current_exception();
        CancelAll();
      }
    }
    std::lock_guard<std::mutex> lock(done);
    --running;
    finished.notify_all();
  };

  std::vector<std::thread> threads;
  try {
    for (unsigned w = 0; w < workers; ++w) {
      SqliteSource& reader = siblings.empty() ? source : *siblings[w];
      threads.emplace_back([&work, &reader] { work(reader); });
    }
  } catch (...) {
    failed = true;
    CancelAll();
    std::lock_guard<std::mutex> lock(done);
    running -= workers - static_cast<unsigned>(threads.size());
  }
  {
    std::unique_lock<std::mutex> lock(done);
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(100));
      // The first table, in plan order, whose rows are still loading.
      for (size_t t = 0; t < tables; ++t) {
        if (chunksLeft[t] == 0) continue;
        m_progress.Update(input.plan.tables[t].name, tableRows[t], input.plan.tables[t].rows);
        break;
      }
    }
  }
  for (std::thread& thread : threads) thread.join();
  if (firstError) std::rethrow_exception(firstError);
  if (failed) throw LoadError("cannot start the load's threads");
  ThrowIfStopped();
  m_progress.Update("all tables", rowsDone, totalRows);
}

void LiveLoad::LoadRest(const DirectoryInput& input, RunTotals& totals) {
  ThrowIfStopped();
  ServerScript script(*m_control, m_options);
  Enlisted enlisted(*this, script);
  // Once every chunk of the table is in: the keys are built in one pass.
  for (size_t t = 0; t < input.plan.tables.size(); ++t) {
    const TablePlan& plan = input.plan.tables[t];
    if (!KeysWait(m_options, plan, TableAt(input, t))) continue;
    script.Mark(TableMark(plan));
    script.Execute(EnableKeysStatement(TableAt(input, t).GetName()));
  }
  for (CZVQueryInfo* view : input.views) {
    const std::string name = zv::Utf16ToUtf8(view->GetName());
    const std::string place = "view " + Quoted(name);
    script.Mark({place, std::nullopt, name, Notice::Object::kView});
    try {
      totals.views +=
          WriteViews({view}, script.Connection(), script.Command(), !m_options.noDropTable);
    } catch (CZVMySQLDumpException& error) {
      script.Failed(error, place);
    }
  }
  // After the rows, which SQLite's triggers did not see either.
  for (const TablePlan& plan : input.plan.tables) {
    if (plan.triggers.empty()) continue;
    script.Mark(
        {TablePlace(plan) + ", its triggers", std::nullopt, plan.name, Notice::Object::kTable});
    for (const std::u16string& statement :
         TriggerStatements(plan.triggers, m_options.noDropTable, TriggerEnds::kLine)) {
      script.Execute(statement);
    }
  }
  for (size_t t = 0; t < input.plan.tables.size(); ++t) {
    const TablePlan& plan = input.plan.tables[t];
    if (plan.autoIncrementStart <= 0) continue;
    script.Mark(TableMark(plan));
    script.Execute(AutoIncrementStatement(TableAt(input, t).GetName(), plan.autoIncrementStart));
  }
  script.Finish();
}

std::string LiveLoad::Undo(const DirectoryInput& input) {
  if (m_owned == kNothing) return {};
  const std::string& name = m_options.database;
  const std::string quoted = QuotedName(name);
  std::vector<uint64_t> ids;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ids = m_sessionIds;
  }
  try {
    ServerSession cleanup(m_connect, "");
    // The server ends what they still run, so that nothing holds the
    // tables the drop waits for.
    for (const uint64_t id : ids) {
      try {
        cleanup.Execute("KILL CONNECTION " + std::to_string(id) + ";");
      } catch (const ServerError&) {
        // Gone already.
      }
    }
    if (m_owned == kDatabase) {
      cleanup.Execute("DROP DATABASE IF EXISTS " + quoted + ";");
      return "the database " + Quoted(name) + " this run made is dropped";
    }
    cleanup.Execute("SET FOREIGN_KEY_CHECKS=0;");
    cleanup.Execute("USE " + quoted + ";");
    for (const CZVQueryInfo* view : input.views) {
      cleanup.Execute("DROP VIEW IF EXISTS " + QuotedName(zv::Utf16ToUtf8(view->GetName())) + ";");
    }
    for (size_t t = 0; t < input.plan.tables.size(); ++t) {
      cleanup.Execute("DROP TABLE IF EXISTS " +
                      QuotedName(zv::Utf16ToUtf8(TableAt(input, t).GetName())) + ";");
    }
    return "the tables and views this run made in " + Quoted(name) + " are dropped";
  } catch (const ServerError& error) {
    return std::string("what this run made in ") + Quoted(name) + " could not be dropped (" +
           error.what() + "): drop " + (m_owned == kDatabase ? "the database" : "them") +
           " yourself";
  }
}

}  // namespace zvdump
