// Reading the source: schema pragmas, row counts and the row cursor.
#include "zvdump/source/SqliteSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "zvdump/run/TableThreads.h"
#include "zvdump/source/ConstraintNames.h"
#include "zvdump/source/DeclaredType.h"

namespace zvdump {
namespace {

// SQLite compares names ignoring ASCII case only.
bool SameSqliteName(const std::string& a, const std::string& b) {
  return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

std::string QuoteSqliteName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Describe(sqlite3* db, const std::string& path) {
  const int extended = sqlite3_extended_errcode(db);
  const int code = extended & 0xff;
  if (code == SQLITE_NOTADB) return "'" + path + "' is not a SQLite database";
  // A read-only connection may not roll back what an interrupted writer left.
  if (extended == SQLITE_READONLY_ROLLBACK || extended == SQLITE_READONLY_RECOVERY ||
      extended == SQLITE_READONLY_CANTINIT || extended == SQLITE_READONLY_CANTLOCK) {
    return "'" + path +
           "' needs recovery by SQLite first: an interrupted write left its journal; open it "
           "once with SQLite (for instance sqlite3 FILE 'PRAGMA quick_check') with write access";
  }
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    return "'" + path + "' stayed locked by a writer for " +
           std::to_string(SqliteSource::kLockWaitSeconds) + " s; try again when it is done";
  }
  if (code == SQLITE_CORRUPT) return "'" + path + "' is corrupt: " + sqlite3_errmsg(db);
  return "'" + path + "': " + sqlite3_errmsg(db);
}

// A prepared statement that finalizes itself; failures become SqliteError.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql, const std::string& path) : m_db(db), m_path(path) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr) != SQLITE_OK) {
      throw SqliteError(Describe(db, path));
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(m_statement); }

  // Back to before the first step, for a new run with new bindings.
  void Reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
  void Bind(int index, const std::string& text) {
    sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  bool Step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(Describe(m_db, m_path));
  }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(m_statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(m_statement, column)))
                : std::string();
  }
  bool IsNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
  int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }

 private:
  sqlite3* m_db;
  const std::string& m_path;
  sqlite3_stmt* m_statement = nullptr;
};

// Fails early, with the system's words, for files SQLite would only call
// "unable to open" or would take for an empty database. Opens no descriptor:
// closing one would drop the process's locks on a file already read.
void CheckSourceFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || access(path.c_str(), R_OK) != 0) {
    throw SqliteError("cannot open '" + path + "': " + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) throw SqliteError("'" + path + "' is a folder, not a database");
  if (!S_ISREG(info.st_mode)) {
    throw SqliteError("'" + path + "' is not a regular file (a device, FIFO or socket), not a " +
                      "SQLite database");
  }
  if (info.st_size == 0) throw SqliteError("'" + path + "' is empty, not a SQLite database");
}

// Whether a SELECT with `blobs` reads only the length of a BLOB in `column`:
// in columns declared for BLOBs (elsewhere the test would cost every cell
// more than the rare BLOB saves, and a column without a type keeps the rows
// of its small table whole, to be given again).
bool LengthOnly(const SqliteColumn& column, BlobRead blobs) {
  return blobs == BlobRead::kLength && !column.declaredType.empty() &&
         AffinityOf(column.declaredType) == Affinity::kBlob;
}

// SELECT of every column of `table`, in table order.
std::string SelectColumns(const SqliteTable& table, BlobRead blobs = BlobRead::kBytes) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (i) sql += ", ";
    const std::string name = QuoteSqliteName(table.columns[i].name);
    // typeof() and length() of a column leave a BLOB's pages unread, and a
    // zeroblob of its length has its type and size without its bytes.
    sql += LengthOnly(table.columns[i], blobs)
               ? "CASE WHEN typeof(" + name + ") = 'blob' THEN zeroblob(length(" + name +
                     ")) ELSE " + name + " END"
               : name;
  }
  return sql + " FROM main." + QuoteSqliteName(table.name);
}

// A name of the rowid that no column of `table` takes; empty when all do.
std::string RowidName(const SqliteTable& table) {
  for (const char* name : {"rowid", "_rowid_", "oid"}) {
    if (table.FindColumn(name) < 0) return name;
  }
  return {};
}

// `name` in ASCII lower case: one spelling for names SQLite takes as the same.
std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Whether `sql` has `word` (lower case) anywhere, in any ASCII case, as
// SQLite reads keywords: a table without "references" has no foreign key.
bool Mentions(const std::string& sql, std::string_view word) {
  // `word` is lower-case letters: OR-ing in 0x20 folds only the letter's
  // upper case onto it, so the first letter sifts out the places to compare.
  const char first = word.empty() ? '\0' : word[0];
  for (size_t i = 0; i + word.size() <= sql.size(); ++i) {
    if (!word.empty() && static_cast<char>(sql[i] | 0x20) != first) continue;
    if (sqlite3_strnicmp(sql.c_str() + i, word.data(), static_cast<int>(word.size())) == 0) {
      return true;
    }
  }
  return false;
}

// Before the first connection of the process, once: SQLite's count of its
// memory takes one lock of the whole process at every allocation, which
// connections read on several threads would wait on; nothing here reads the
// count. Too late (SQLite started elsewhere), it changes nothing.
void ConfigureSqlite() {
  static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  static_cast<void>(uncounted);
}

bool IsInternalName(const std::string& name) {
  return sqlite3_strnicmp(name.c_str(), "sqlite_", 7) == 0;
}

}  // namespace

// The pragma statements ReadTable runs for every table, prepared once for all.
struct SqliteSource::TableQueries {
  TableQueries(sqlite3* db, const std::string& path)
      : columns(db,
                "SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                "FROM pragma_table_xinfo(?1)",
                path),
        indexes(db, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1)", path),
        parts(db,
              "SELECT cid, \"desc\", coll FROM pragma_index_xinfo(?1) "
              "WHERE key = 1 ORDER BY seqno",
              path),
        keys(db,
             "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete "
             "FROM pragma_foreign_key_list(?1) ORDER BY id DESC, seq",
             path) {}

  Statement columns;
  Statement indexes;
  Statement parts;
  Statement keys;
};

int SqliteTable::FindColumn(const std::string& columnName) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (SameSqliteName(columns[i].name, columnName)) return static_cast<int>(i);
  }
  return -1;
}

const SqliteTable* SqliteSchema::FindTable(const std::string& tableName) const {
  for (const auto& table : tables) {
    if (SameSqliteName(table.name, tableName)) return &table;
  }
  return nullptr;
}

const SqliteView* SqliteSchema::FindView(const std::string& viewName) const {
  for (const auto& view : viewDefinitions) {
    if (SameSqliteName(view.name, viewName)) return &view;
  }
  return nullptr;
}

// Siblings opened on threads of their own while the source reads
// its list of tables, each reading the whole schema as it opens; each then
// waits to be given work, round after round (the work of ReadTables first,
// or none), and closes on its thread once the source lets them go.
class SqliteSource::EarlySiblings {
 public:
  using Work = std::function<void(SqliteSource&, size_t)>;

  EarlySiblings(const std::string& path, size_t count) : m_siblings(count) {
    try {
      for (size_t i = 0; i < count; ++i) {
        m_threads.emplace_back([this, path, i] { Help(path, i); });
      }
    } catch (const std::system_error&) {
      // Fewer threads to be had: fewer siblings.
    }
    m_siblings.resize(m_threads.size());
  }
  EarlySiblings(const EarlySiblings&) = delete;
  EarlySiblings& operator=(const EarlySiblings&) = delete;
  ~EarlySiblings() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
      if (thread.joinable()) thread.join();
    }
  }

  size_t Count() const { return m_threads.size(); }
  // Gives `work` to the first `most` siblings that opened, numbered from 0 in
  // that order (the others skip the round), and returns how many take it.
  // Once the round before is over, their openings are known.
  size_t Start(const Work& work, size_t most) {
    size_t taken = 0;
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_work = &work;
      m_takers.assign(m_threads.size(), kSkips);
      for (size_t i = 0; i < m_threads.size() && taken < most; ++i) {
        if (!m_opened || m_siblings[i]) m_takers[i] = taken++;
      }
      m_finished = 0;
      ++m_round;
    }
    m_wake.notify_all();
    return m_opened ? taken : std::min(most, m_threads.size());
  }
  // Waits for every sibling to end the round; from then on which siblings
  // opened is known.
  void Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished == m_threads.size(); });
    m_opened = true;
  }

 private:
  static constexpr size_t kSkips = static_cast<size_t>(-1);

  void Help(const std::string& path, size_t index) {
    std::unique_ptr<SqliteSource> sibling;
    // A sibling holds a read transaction only from its first work on, when
    // the source holds its own: its lock then rides on the source's. One
    // held while waiting could hold a writer's commit back while the writer
    // holds the source back, and the source the work.
    bool reading = false;
    try {
      sibling.reset(new SqliteSource(path, SiblingTag{}));
      sibling->EndRead();  // the schema stays read
    } catch (const std::exception&) {
      sibling.reset();  // the others do its share
    }
    size_t round = 0;
    for (;;) {
      const Work* work = nullptr;
      size_t taker = kSkips;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (sibling) m_siblings[index] = sibling.get();
        m_wake.wait(lock, [&] { return m_round > round || m_closing; });
        if (m_round == round) break;
        round = m_round;
        work = m_work;
        taker = m_takers[index];
      }
      try {
        if (sibling && taker != kSkips) {
          if (!reading) {
            sibling->BeginRead();
            reading = true;
          }
          (*work)(*sibling, taker);
        }
      } catch (const std::exception&) {
        // Its statements could not be made: the others do its share.
      }
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_finished;
      }
      m_done.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  size_t m_round = 0;
  size_t m_finished = 0;
  bool m_closing = false;
  bool m_opened = false;                  // a round has ended: m_siblings tells who opened
  const Work* m_work = nullptr;           // of the current round
  std::vector<size_t> m_takers;           // each sibling's number in the round, or kSkips
  std::vector<SqliteSource*> m_siblings;  // set by each thread once open
  std::vector<std::thread> m_threads;
};

namespace {

// How many siblings open alongside a source of `path`: a file this large may
// hold many tables (a small one holds few, and they would go unused).
size_t EarlySiblingCount(const std::string& path, size_t most) {
  constexpr off_t kLargeFile = off_t{1} << 20;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || info.st_size < kLargeFile) return 0;
  const unsigned cores = UsableCores();
  return cores > 1 ? std::min<size_t>(cores - 1, most) : 0;
}

}  // namespace

SqliteSource::SqliteSource(const std::string& path, WaitNotice onWait)
    : m_path(path), m_onWait(std::move(onWait)) {
  CheckSourceFile(path);
  ConfigureSqlite();  // before any other thread starts SQLite
  // Beside this connection's open: each reads the schema and then lets its
  // read lock go, taking it again only once this one holds its own.
  m_early = std::make_unique<EarlySiblings>(path, EarlySiblingCount(path, kMostReadHelpers));
  OpenProbe();
  try {
    Open();
  } catch (...) {
    sqlite3_close_v2(m_probe);
    throw;
  }
  try {
    CheckHeader();
    ReadSchema();
  } catch (...) {
    m_early.reset();
    sqlite3_close_v2(m_db);
    sqlite3_close_v2(m_probe);
    throw;
  }
  // Kept for LendEarlySiblings only when they read the tables: then they
  // read this state (outside WAL mode) and there are many tables to share.
  if (!m_earlyRead) m_early.reset();
  // Only a WAL file lets a later connection read another state.
  if (m_probe && !InWalMode()) {
    sqlite3_close_v2(m_probe);
    m_probe = nullptr;
  }
}

SqliteSource::SqliteSource(const std::string& path, SiblingTag) : m_path(path) {
  Open();
}

void SqliteSource::EndRead() {
  sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
}

void SqliteSource::BeginRead() {
  if (sqlite3_exec(m_db, "BEGIN; SELECT 1 FROM sqlite_master LIMIT 1;", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    const std::string message = Describe(m_db, m_path);
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw SqliteError(message);
  }
}

std::unique_ptr<SqliteSource> SqliteSource::OpenSibling() {
  return SiblingOpener()();
}

std::function<std::unique_ptr<SqliteSource>()> SqliteSource::SiblingOpener() {
  const auto refuse = [this] {
    return SqliteError("'" + m_path +
                       "': in WAL mode a writer committed since the run began, so a second "
                       "connection would read a newer state");
  };
  if (!SiblingsReadThisState()) throw refuse();
  const bool wal = m_probe != nullptr;
  return [this, wal, refuse] {
    auto sibling = std::unique_ptr<SqliteSource>(new SqliteSource(m_path, SiblingTag{}));
    // Its read transaction has begun: unchanged now, unchanged then.
    if (wal && !Unchanged()) throw refuse();
    return sibling;
  };
}

bool SqliteSource::SiblingsReadThisState() {
  if (!InWalMode()) return true;
  return m_probe != nullptr && Unchanged();
}

namespace {

// The data version `db` reads now, or nothing when it cannot be read.
std::optional<int64_t> DataVersion(sqlite3* db) {
  sqlite3_stmt* version = nullptr;
  std::optional<int64_t> value;
  if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &version, nullptr) == SQLITE_OK &&
      sqlite3_step(version) == SQLITE_ROW) {
    value = sqlite3_column_int64(version, 0);
  }
  sqlite3_finalize(version);
  return value;
}

}  // namespace

void SqliteSource::OpenProbe() {
  ConfigureSqlite();
  if (sqlite3_open_v2(m_path.c_str(), &m_probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      nullptr) == SQLITE_OK) {
    if (const auto version = DataVersion(m_probe)) {
      m_probeVersion = *version;
      return;
    }
  }
  sqlite3_close_v2(m_probe);
  m_probe = nullptr;
}

bool SqliteSource::Unchanged() {
  std::lock_guard<std::mutex> lock(*m_probeMutex);
  return m_probe && DataVersion(m_probe) == m_probeVersion;
}

size_t SqliteSource::LendEarlySiblings(size_t most,
                                       const std::function<void(SqliteSource&, size_t)>& work) {
  if (!m_early || m_lent) return 0;
  m_lent = work;
  return m_early->Start(m_lent, most);
}

void SqliteSource::CloseEarlySiblings() {
  if (!m_early) return;
  m_early->Wait();
  m_early.reset();
  m_lent = nullptr;
}

void SqliteSource::TakeKeptRows(SqliteSource& sibling) {
  // Copied, not moved: the sibling's thread made them, and memory freed on
  // another thread than the one that took it costs more than a copy.
  for (const auto& [table, rows] : sibling.m_kept) {
    if (m_keptBytes + rows->data.size() > kKeptBytes || m_kept.count(table)) continue;
    Keep(*table, std::make_unique<KeptRows>(*rows));
  }
}

void SqliteSource::Open() {
  ConfigureSqlite();
  const int rc =
      sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = m_db ? Describe(m_db, m_path) : "cannot open '" + m_path + "'";
    sqlite3_close_v2(m_db);
    throw SqliteError(message);
  }
  sqlite3_busy_handler(m_db, &SqliteSource::OnBusy, this);
  // The first read takes the read lock that the transaction then keeps. A
  // read-only connection takes the journal of a writer that ends between two
  // of SQLite's checks for a hot one it may not roll back: a real hot journal
  // is still there on the next try, a passing one is gone.
  constexpr int kJournalTries = 40;
  constexpr int kJournalWaitMs = 25;
  for (int attempt = 1;; ++attempt) {
    if (sqlite3_exec(m_db, "BEGIN; SELECT 1 FROM sqlite_master LIMIT 1;", nullptr, nullptr,
                     nullptr) == SQLITE_OK) {
      return;
    }
    const bool passing = sqlite3_extended_errcode(m_db) == SQLITE_READONLY_ROLLBACK;
    const std::string message = Describe(m_db, m_path);
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!passing || attempt == kJournalTries) {
      sqlite3_close_v2(m_db);
      throw SqliteError(message);
    }
    sqlite3_sleep(kJournalWaitMs);
  }
}

void SqliteSource::CheckHeader() {
  static const char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  sqlite3_file* file = nullptr;
  char header[sizeof kMagic] = {};
  // Through SQLite's own descriptor; a short file reads as zeros.
  if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods) {
    return;  // SQLite's own reads will judge the file
  }
  file->pMethods->xRead(file, header, sizeof header, 0);
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    throw SqliteError("'" + m_path + "' is not a SQLite database");
  }
}

int SqliteSource::OnBusy(void* self, int count) {
  auto* source = static_cast<SqliteSource*>(self);
  constexpr int kStepMs = 50;
  if (count == 0 && source->m_onWait) {
    source->m_onWait("'" + source->m_path + "' is locked by a writer; waiting up to " +
                     std::to_string(kLockWaitSeconds) + " s for it to finish");
  }
  if (count >= kLockWaitSeconds * 1000 / kStepMs) return 0;
  sqlite3_sleep(kStepMs);
  return 1;
}

SqliteSource::~SqliteSource() {
  m_early.reset();
  sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(m_db);
  sqlite3_close_v2(m_probe);
}

void SqliteSource::ReadSchema() {
  // Kind, rowid and strictness from the table list where SQLite has it (3.37+).
  struct ListEntry {
    std::string type;
    bool withoutRowid = false;
    bool strict = false;
  };
  struct Object {
    std::string type, name, sql, table;
  };
  std::vector<Object> objects;
  // Without these words no table is virtual, a shadow table (of a virtual
  // one), WITHOUT ROWID or STRICT, and the table list tells nothing more.
  bool needList = false;
  {
    Statement rows(m_db, "SELECT type, name, sql, tbl_name FROM sqlite_master ORDER BY rowid",
                   m_path);
    while (rows.Step()) {
      objects.push_back(Object{rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3)});
      const std::string& sql = objects.back().sql;
      needList =
          needList ||
          (objects.back().type == "table" &&
           (Mentions(sql, "virtual") || Mentions(sql, "without") || Mentions(sql, "strict")));
    }
  }
  std::map<std::string, ListEntry> listed;
  static const char kTableList[] =
      "SELECT name, type, wr, strict FROM pragma_table_list WHERE schema = 'main'";
  sqlite3_stmt* probe = nullptr;
  const bool haveList =
      needList && sqlite3_prepare_v2(m_db, kTableList, -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  if (haveList) {
    Statement list(m_db, kTableList, m_path);
    while (list.Step()) {
      listed[list.Text(0)] = ListEntry{list.Text(1), list.Int(2) != 0, list.Int(3) != 0};
    }
  }

  // The tables that indexes name (SQLite records every index of a rowid table).
  std::set<std::string> indexed;
  for (const Object& object : objects) {
    const std::string& type = object.type;
    const std::string& name = object.name;
    const std::string& sql = object.sql;
    if (type == "index") {
      indexed.insert(FoldedName(object.table));
    } else if (type == "view") {
      m_schema.views.push_back(name);
      m_schema.viewDefinitions.push_back(SqliteView{name, sql, {}, {}});
    } else if (type == "trigger") {
      m_schema.triggers.push_back(SqliteTrigger{name, object.table, sql});
    } else if (type == "table" && !IsInternalName(name)) {
      ListEntry entry;
      if (auto it = listed.find(name); it != listed.end()) {
        entry = it->second;
      } else if (sqlite3_strnicmp(sql.c_str(), "CREATE VIRTUAL", 14) == 0) {
        entry.type = "virtual";
      } else {
        entry.type = "table";
      }
      if (entry.type == "virtual") {
        m_schema.virtualTables.push_back(name);
      } else if (entry.type == "table") {
        SqliteTable table;
        table.name = name;
        table.sql = sql;
        table.withoutRowid = entry.withoutRowid;
        table.strict = entry.strict;
        m_schema.tables.push_back(std::move(table));
      }
      // Shadow tables belong to a virtual table and go with it.
    }
  }
  if (!m_schema.tables.empty()) {
    std::vector<char> mayHaveIndexes;
    for (const auto& table : m_schema.tables) {
      // A table WITHOUT ROWID is its own primary key's index, which is not recorded.
      mayHaveIndexes.push_back(table.withoutRowid || indexed.count(FoldedName(table.name)) != 0);
    }
    ReadTables(mayHaveIndexes);
  }
  for (auto& view : m_schema.viewDefinitions) ReadViewColumns(view);
  ResolveForeignKeys();
  ReadSequences();
}

void SqliteSource::ReadTables(const std::vector<char>& mayHaveIndexes) {
  std::vector<SqliteTable>& tables = m_schema.tables;
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  // The failure of each table read, so that the first table's is the one told.
  std::vector<std::exception_ptr> errors(tables.size());
  auto read = [&](SqliteSource& connection) {
    TableQueries queries(connection.m_db, m_path);
    for (size_t t = next++; t < tables.size() && !failed; t = next++) {
      try {
        connection.ReadTable(tables[t], queries, mayHaveIndexes[t] != 0);
      } catch (const SqliteError&) {
        errors[t] = std::current_exception();
        failed = true;
      }
    }
  };
  // Siblings read the same state only outside WAL mode.
  const EarlySiblings::Work work = [&read](SqliteSource& sibling, size_t) { read(sibling); };
  const bool shared = m_early != nullptr && m_early->Count() > 0 &&
                      tables.size() >= 2 * kManyTables && !InWalMode();
  if (shared) m_early->Start(work, m_early->Count());
  std::exception_ptr own;
  try {
    read(*this);
  } catch (...) {
    failed = true;
    own = std::current_exception();
  }
  if (shared) {
    m_early->Wait();
    m_earlyRead = true;
  }
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  if (own) std::rethrow_exception(own);
}

void SqliteSource::ReadViewColumns(SqliteView& view) {
  // The names SQLite gives a view's columns come from compiling it; a view
  // over something missing does not compile, and says why.
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_table_info(?1)", -1, &statement, nullptr) !=
      SQLITE_OK) {
    view.error = sqlite3_errmsg(m_db);
    return;
  }
  sqlite3_bind_text(statement, 1, view.name.data(), static_cast<int>(view.name.size()),
                    SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    view.columns.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (rc != SQLITE_DONE) {
    view.error = sqlite3_errmsg(m_db);
    view.columns.clear();
  } else if (view.columns.empty()) {
    view.error = "SQLite cannot read the view's columns";
  }
  sqlite3_finalize(statement);
}

void SqliteSource::ReadTable(SqliteTable& table, TableQueries& queries, bool mayHaveIndexes) {
  Statement& columns = queries.columns;
  columns.Reset();
  columns.Bind(1, table.name);
  std::vector<std::pair<int64_t, int>> keyParts;
  while (columns.Step()) {
    const int64_t hidden = columns.Int(5);
    if (hidden == 1) continue;  // hidden columns of virtual tables
    SqliteColumn column;
    column.name = columns.Text(0);
    column.declaredType = columns.Text(1);
    column.notNull = columns.Int(2) != 0;
    if (!columns.IsNull(3)) column.defaultSql = columns.Text(3);
    column.primaryKeyPosition = static_cast<int>(columns.Int(4));
    column.generated = hidden == 2 || hidden == 3;
    if (column.primaryKeyPosition > 0) {
      keyParts.emplace_back(column.primaryKeyPosition, static_cast<int>(table.columns.size()));
    }
    table.columns.push_back(std::move(column));
  }
  std::sort(keyParts.begin(), keyParts.end());
  for (const auto& part : keyParts) table.primaryKey.push_back(part.second);
  // Without COLLATE in its statement every column compares as BINARY, the default.
  const bool collates = Mentions(table.sql, "collate");
  for (auto& column : table.columns) {
    const char* collation = nullptr;
    if (collates &&
        sqlite3_table_column_metadata(m_db, "main", table.name.c_str(), column.name.c_str(),
                                      nullptr, &collation, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
        collation) {
      column.collation = collation;
    }
  }

  // Indexes, oldest first (the list gives the newest first).
  bool keyHasOwnIndex = false;
  Statement& list = queries.indexes;
  list.Reset();
  list.Bind(1, table.name);
  while (mayHaveIndexes && list.Step()) {
    const std::string origin = list.Text(2);
    if (origin == "pk") {
      keyHasOwnIndex = true;
      continue;
    }
    SqliteIndex index;
    index.name = list.Text(0);
    index.unique = list.Int(1) != 0;
    index.origin = origin == "u" ? IndexOrigin::kUniqueConstraint : IndexOrigin::kCreateIndex;
    index.partial = list.Int(3) != 0;
    Statement& parts = queries.parts;
    parts.Reset();
    parts.Bind(1, index.name);
    while (parts.Step()) {
      SqliteIndexPart part;
      part.column = parts.Int(0) < 0 ? -1 : static_cast<int>(parts.Int(0));
      part.descending = parts.Int(1) != 0;
      part.collation = parts.Text(2);
      index.parts.push_back(std::move(part));
    }
    table.indexes.push_back(std::move(index));
  }
  std::reverse(table.indexes.begin(), table.indexes.end());
  // An INTEGER PRIMARY KEY is the rowid itself and has no index of its own;
  // every other primary key of a rowid table does.
  if (!table.withoutRowid && table.primaryKey.size() == 1 && !keyHasOwnIndex) {
    table.rowidAlias = table.primaryKey[0];
  }

  // Foreign keys, in the order they were declared (the list gives the last first).
  Statement& keys = queries.keys;
  keys.Reset();
  keys.Bind(1, table.name);
  int64_t currentId = -1;
  const bool mayHaveKeys = Mentions(table.sql, "references");
  while (mayHaveKeys && keys.Step()) {
    if (table.foreignKeys.empty() || keys.Int(0) != currentId) {
      currentId = keys.Int(0);
      SqliteForeignKey key;
      key.parentTable = keys.Text(1);
      key.onUpdate = keys.Text(4);
      key.onDelete = keys.Text(5);
      table.foreignKeys.push_back(std::move(key));
    }
    auto& key = table.foreignKeys.back();
    key.columns.push_back(table.FindColumn(keys.Text(2)));
    key.parentColumns.push_back(keys.IsNull(3) ? std::string() : keys.Text(3));
  }
  NameConstraints(table);
}

void SqliteSource::NameConstraints(SqliteTable& table) {
  // Without these words the statement has no constraint to name or check.
  if (!Mentions(table.sql, "references") && !Mentions(table.sql, "check") &&
      !Mentions(table.sql, "unique")) {
    return;
  }
  const ConstraintNames names = ReadConstraintNames(table.sql);
  // The clauses are numbered as written; a count that differs means the
  // statement was not read as SQLite reads it, and the names are left out.
  if (names.foreignKeys.size() == table.foreignKeys.size()) {
    for (size_t k = 0; k < names.foreignKeys.size(); ++k) {
      table.foreignKeys[k].name = names.foreignKeys[k];
    }
  }
  for (const auto& check : names.checks) table.checks.push_back({check.name, check.expression});
  for (auto& index : table.indexes) {
    if (index.origin != IndexOrigin::kUniqueConstraint) continue;
    for (const auto& unique : names.uniques) {
      if (unique.name.empty() || unique.columns.size() != index.parts.size()) continue;
      bool same = true;
      for (size_t i = 0; i < unique.columns.size() && same; ++i) {
        same = index.parts[i].column >= 0 &&
               SameSqliteName(table.columns[index.parts[i].column].name, unique.columns[i]);
      }
      if (same) {
        index.constraintName = unique.name;
        break;
      }
    }
  }
}

void SqliteSource::ReadSequences() {
  Statement exists(m_db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'", m_path);
  if (!exists.Step()) return;
  Statement counters(m_db, "SELECT name, seq FROM sqlite_sequence", m_path);
  while (counters.Step()) {
    if (counters.IsNull(1)) continue;
    const std::string name = counters.Text(0);
    for (auto& table : m_schema.tables) {
      if (table.name == name) table.sequence = counters.Int(1);
    }
  }
}

void SqliteSource::ResolveForeignKeys() {
  // "REFERENCES parent" without columns means the parent's primary key.
  for (auto& table : m_schema.tables) {
    for (auto& key : table.foreignKeys) {
      if (std::none_of(key.parentColumns.begin(), key.parentColumns.end(),
                       [](const std::string& c) { return c.empty(); })) {
        continue;
      }
      const SqliteTable* parent = m_schema.FindTable(key.parentTable);
      if (!parent || parent->primaryKey.size() != key.parentColumns.size()) continue;
      for (size_t i = 0; i < key.parentColumns.size(); ++i) {
        key.parentColumns[i] = parent->columns[parent->primaryKey[i]].name;
      }
    }
  }
}

std::vector<std::string> SqliteSource::QuickCheck() {
  std::vector<std::string> findings;
  try {
    Statement check(m_db, "PRAGMA quick_check(10)", m_path);
    while (check.Step()) {
      std::string line = check.Text(0);
      if (line != "ok") findings.push_back(std::move(line));
    }
  } catch (const SqliteError& error) {
    // Damage bad enough to stop the check is its finding.
    findings.push_back(error.what());
  }
  return findings;
}

namespace {

// While a CHECK expression of the source is evaluated: reading the one table
// and calling functions are all it may do.
int OnlyReadTheTable(void* table, int action, const char* first, const char*, const char* schema,
                     const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
      return SQLITE_OK;
    case SQLITE_READ:
      return schema && std::strcmp(schema, "main") == 0 && first &&
                     sqlite3_stricmp(first, static_cast<const std::string*>(table)->c_str()) == 0
                 ? SQLITE_OK
                 : SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

}  // namespace

bool SqliteSource::RowsPassChecks(const SqliteTable& table) {
  // A read-only connection's quick check skips CHECK constraints, so each is
  // evaluated: a row where it is false breaks it (NULL passes, as in SQLite).
  std::string name = table.name;
  bool pass = true;
  sqlite3_set_authorizer(m_db, OnlyReadTheTable, &name);
  for (const auto& check : table.checks) {
    const std::string sql = "SELECT 1 FROM main." + QuoteSqliteName(table.name) + " WHERE NOT (" +
                            check.expression + ") LIMIT 1";
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
    // One statement that only reads, or the rows cannot be shown to pass.
    const bool sound = rc == SQLITE_OK && statement && sqlite3_stmt_readonly(statement) && tail &&
                       std::all_of(tail, sql.c_str() + sql.size(), [](char c) {
                         return std::isspace(static_cast<unsigned char>(c));
                       });
    const int step = sound ? sqlite3_step(statement) : SQLITE_ERROR;
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
      pass = false;
      break;
    }
  }
  sqlite3_set_authorizer(m_db, nullptr, nullptr);
  return pass;
}

int64_t SqliteSource::CountRows(const SqliteTable& table) {
  Statement count(m_db, "SELECT count(*) FROM main." + QuoteSqliteName(table.name), m_path);
  if (!count.Step()) return 0;
  return count.Int(0);
}

std::unique_ptr<SqliteRowCursor> SqliteSource::OpenRows(const SqliteTable& table, BlobRead blobs) {
  if (const auto kept = m_kept.find(&table); kept != m_kept.end()) {
    std::unique_ptr<KeptRows> rows = std::move(kept->second);
    m_kept.erase(kept);
    m_keptBytes -= rows->data.size();
    return std::make_unique<SqliteRowCursor>(std::move(rows), table.name);
  }
  return std::make_unique<SqliteRowCursor>(m_db, PrepareRows(table, SelectColumns(table, blobs)),
                                           table.name);
}

std::unique_ptr<SqliteRowCursor> SqliteSource::OpenFirstRows(const SqliteTable& table,
                                                             int64_t count, BlobRead blobs) {
  sqlite3_stmt* statement = PrepareRows(table, SelectColumns(table, blobs) + " LIMIT ?1");
  sqlite3_bind_int64(statement, 1, count);
  auto cursor = std::make_unique<SqliteRowCursor>(m_db, statement, table.name);
  // Rows whose BLOBs were read for their lengths cannot be given again.
  const bool whole =
      std::none_of(table.columns.begin(), table.columns.end(),
                   [&](const SqliteColumn& column) { return LengthOnly(column, blobs); });
  if (whole && m_keptBytes < kKeptBytes && !m_kept.count(&table)) {
    cursor->m_record = std::make_unique<KeptRows>();
    cursor->m_record->columns = cursor->m_columns;
    cursor->m_keeper = this;
    cursor->m_keptTable = &table;
    cursor->m_limit = count;
  }
  return cursor;
}

void SqliteSource::Keep(const SqliteTable& table, std::unique_ptr<KeptRows> rows) {
  m_keptBytes += rows->data.size();
  m_kept[&table] = std::move(rows);
}

bool SqliteSource::KeysRepeat(const SqliteTable& table, const std::vector<int>& columns,
                              const std::vector<int>& folds) {
  std::string where;
  std::string groups;
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string name = QuoteSqliteName(table.columns.at(columns[i]).name);
    where += (i ? " AND " : "") + name + " IS NOT NULL";
    const int fold = i < folds.size() ? folds[i] : 0;
    groups += (i ? ", " : "") + (fold == 1   ? "lower(" + name + ")"
                                 : fold == 2 ? "rtrim(" + name + ", ' ')"
                                             : name + " COLLATE BINARY");
  }
  Statement repeat(m_db,
                   "SELECT 1 FROM main." + QuoteSqliteName(table.name) + " WHERE " + where +
                       " GROUP BY " + groups + " HAVING count(*) > 1 LIMIT 1",
                   m_path);
  return repeat.Step();
}

std::unique_ptr<SqliteRowCursor> SqliteSource::OpenColumns(const SqliteTable& table,
                                                           const std::vector<int>& columns) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? ", " : "") + QuoteSqliteName(table.columns.at(columns[i]).name);
  }
  sql += " FROM main." + QuoteSqliteName(table.name);
  return std::make_unique<SqliteRowCursor>(m_db, PrepareRows(table, sql), table.name);
}

std::unique_ptr<SqliteRowCursor> SqliteSource::OpenRows(const SqliteTable& table, int64_t from,
                                                        int64_t to, BlobRead blobs) {
  const std::string rowid = RowidName(table);
  sqlite3_stmt* statement = PrepareRows(table, SelectColumns(table, blobs) + " WHERE " + rowid +
                                                   " BETWEEN ?1 AND ?2 ORDER BY " + rowid);
  sqlite3_bind_int64(statement, 1, from);
  sqlite3_bind_int64(statement, 2, to);
  return std::make_unique<SqliteRowCursor>(m_db, statement, table.name);
}

sqlite3_stmt* SqliteSource::PrepareRows(const SqliteTable& table, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    throw SqliteError("table '" + table.name + "': " + Describe(m_db, m_path));
  }
  return statement;
}

void SqliteSource::LimitCache(int kibibytes) {
  const std::string pragma = "PRAGMA cache_size = -" + std::to_string(kibibytes);
  sqlite3_exec(m_db, pragma.c_str(), nullptr, nullptr, nullptr);
}

bool SqliteSource::InWalMode() {
  Statement mode(m_db, "PRAGMA journal_mode", m_path);
  return mode.Step() && sqlite3_stricmp(mode.Text(0).c_str(), "wal") == 0;
}

std::optional<std::pair<int64_t, int64_t>> SqliteSource::RowidBounds(const SqliteTable& table) {
  const std::string rowid = RowidName(table);
  if (table.withoutRowid || rowid.empty()) return std::nullopt;
  // Apart, each is one step down the table's tree; together they scan it.
  const std::string from = ") FROM main." + QuoteSqliteName(table.name);
  Statement lowest(m_db, "SELECT min(" + rowid + from, m_path);
  if (!lowest.Step() || lowest.IsNull(0)) return std::nullopt;
  Statement highest(m_db, "SELECT max(" + rowid + from, m_path);
  if (!highest.Step() || highest.IsNull(0)) return std::nullopt;
  return std::make_pair(lowest.Int(0), highest.Int(0));
}

SqliteRowCursor::SqliteRowCursor(sqlite3* db, sqlite3_stmt* statement, std::string table)
    : m_db(db),
      m_statement(statement),
      m_table(std::move(table)),
      m_columns(sqlite3_column_count(statement)) {}

SqliteRowCursor::SqliteRowCursor(std::unique_ptr<KeptRows> rows, std::string table)
    : m_table(std::move(table)),
      m_columns(rows->columns),
      m_kept(std::move(rows)),
      m_current(static_cast<size_t>(m_columns)) {}

SqliteRowCursor::~SqliteRowCursor() {
  sqlite3_finalize(m_statement);
}

bool SqliteRowCursor::Next() {
  if (m_kept) {
    if (m_row == m_kept->rows) return false;
    const char* data = m_kept->data.data();
    for (KeptRows::Cell& cell : m_current) {
      cell.type = static_cast<StorageClass>(data[m_keptAt++]);
      if (cell.type == StorageClass::kInteger || cell.type == StorageClass::kReal) {
        std::memcpy(&cell.value, data + m_keptAt, sizeof cell.value);
        m_keptAt += sizeof cell.value;
      } else if (cell.type != StorageClass::kNull) {
        std::memcpy(&cell.size, data + m_keptAt, sizeof cell.size);
        m_keptAt += sizeof cell.size;
        cell.value = static_cast<int64_t>(m_keptAt);
        m_keptAt += cell.size;
      }
    }
    m_cells = m_current.data();
    ++m_row;
    return true;
  }
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) {
    ++m_row;
    if (m_record) Record();
    return true;
  }
  if (rc == SQLITE_DONE) {
    // Fewer rows than the limit: the whole table was read.
    if (m_record && m_row < m_limit) m_keeper->Keep(*m_keptTable, std::move(m_record));
    m_record.reset();
    return false;
  }
  throw SqliteError("table '" + m_table + "', row " + std::to_string(m_row + 1) + ": " +
                    sqlite3_errmsg(m_db));
}

void SqliteRowCursor::Restart(int64_t from, int64_t to) {
  sqlite3_reset(m_statement);
  sqlite3_bind_int64(m_statement, 1, from);
  sqlite3_bind_int64(m_statement, 2, to);
  m_row = 0;
}

void SqliteRowCursor::Record() {
  std::string& data = m_record->data;
  for (int c = 0; c < m_columns; ++c) {
    const StorageClass type = Type(c);
    data += static_cast<char>(type);
    if (type == StorageClass::kInteger || type == StorageClass::kReal) {
      const int64_t value = type == StorageClass::kInteger
                                ? sqlite3_column_int64(m_statement, c)
                                : std::bit_cast<int64_t>(sqlite3_column_double(m_statement, c));
      data.append(reinterpret_cast<const char*>(&value), sizeof value);
    } else if (type != StorageClass::kNull) {
      const std::string_view bytes = Bytes(c);
      const auto size = static_cast<uint32_t>(bytes.size());
      data.append(reinterpret_cast<const char*>(&size), sizeof size);
      data += bytes;
    }
  }
  ++m_record->rows;
  if (m_keeper->m_keptBytes + data.size() > SqliteSource::kKeptBytes) m_record.reset();
}

StorageClass SqliteRowCursor::Type(int column) const {
  if (m_cells) return m_cells[column].type;
  switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
      return StorageClass::kInteger;
    case SQLITE_FLOAT:
      return StorageClass::kReal;
    case SQLITE_TEXT:
      return StorageClass::kText;
    case SQLITE_BLOB:
      return StorageClass::kBlob;
    default:
      return StorageClass::kNull;
  }
}

int64_t SqliteRowCursor::Integer(int column) const {
  if (m_cells) {
    const KeptRows::Cell& cell = m_cells[column];
    if (cell.type == StorageClass::kReal) {
      return static_cast<int64_t>(std::bit_cast<double>(cell.value));
    }
    return cell.type == StorageClass::kInteger ? cell.value : 0;
  }
  return sqlite3_column_int64(m_statement, column);
}

double SqliteRowCursor::Real(int column) const {
  if (m_cells) {
    const KeptRows::Cell& cell = m_cells[column];
    if (cell.type == StorageClass::kReal) return std::bit_cast<double>(cell.value);
    return cell.type == StorageClass::kInteger ? static_cast<double>(cell.value) : 0.0;
  }
  return sqlite3_column_double(m_statement, column);
}

int64_t SqliteRowCursor::Length(int column) const {
  if (m_cells) return m_cells[column].size;
  return sqlite3_column_bytes(m_statement, column);
}

namespace {

// The pointer first, then the length: that is the order SQLite documents.
std::string_view ViewOf(const void* data, int length) {
  if (!data || length <= 0) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(length)};
}

}  // namespace

std::string_view SqliteRowCursor::Kept(int column) const {
  const KeptRows::Cell& cell = m_cells[column];
  if (cell.size == 0) return {};
  return std::string_view(m_kept->data).substr(static_cast<size_t>(cell.value), cell.size);
}

std::string_view SqliteRowCursor::Bytes(int column) const {
  if (m_cells) return Kept(column);
  return sqlite3_column_type(m_statement, column) == SQLITE_BLOB ? Blob(column) : Text(column);
}

std::string_view SqliteRowCursor::Text(int column) const {
  if (m_cells) return Kept(column);
  const unsigned char* data = sqlite3_column_text(m_statement, column);
  return ViewOf(data, sqlite3_column_bytes(m_statement, column));
}

std::string_view SqliteRowCursor::Blob(int column) const {
  if (m_cells) return Kept(column);
  const void* data = sqlite3_column_blob(m_statement, column);
  return ViewOf(data, sqlite3_column_bytes(m_statement, column));
}

}  // namespace zvdump
