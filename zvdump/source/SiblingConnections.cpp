// The sibling connections: the early siblings' threads, and SqliteSource's
// members that open siblings, lend the early ones, and tell by the probe of a
// WAL file whether a sibling would read the source's state.
#include "zvdump/source/SiblingConnections.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>

#include "zvdump/run/TableThreads.h"
#include "zvdump/source/SourceInternals.h"

namespace zvdump {

SqliteSource::EarlySiblings::EarlySiblings(const std::string& path, size_t count)
    : m_siblings(count) {
  try {
    for (size_t i = 0; i < count; ++i) {
      m_threads.emplace_back([this, path, i] { Help(path, i); });
    }
  } catch (const std::system_error&) {
    // Fewer threads to be had: fewer siblings.
  }
  m_siblings.resize(m_threads.size());
}

SqliteSource::EarlySiblings::~EarlySiblings() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
}

size_t SqliteSource::EarlySiblings::Start(const Work& work, size_t most) {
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

void SqliteSource::EarlySiblings::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_done.wait(lock, [this] { return m_finished == m_threads.size(); });
  m_opened = true;
}

void SqliteSource::EarlySiblings::Help(const std::string& path, size_t index) {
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
      // Its read could not begin or its statements could not be made: the
      // others do its share.
    }
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      ++m_finished;
    }
    m_done.notify_all();
  }
}

size_t EarlySiblingCount(size_t most) {
  const unsigned cores = UsableCores();
  return cores > 1 ? std::min<size_t>(cores - 1, most) : 0;
}

size_t SqliteSource::SiblingsWorth(int64_t bytes, size_t most) const {
  const int64_t perSibling = kBytesPerObject * static_cast<int64_t>(std::max<size_t>(1, m_objects));
  return static_cast<size_t>(
      std::clamp<int64_t>(bytes / perSibling, 0, static_cast<int64_t>(most)));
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

}  // namespace zvdump
