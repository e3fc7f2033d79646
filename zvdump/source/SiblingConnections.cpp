// The sibling connections: SqliteSource's members that tell how many
// siblings the work pays for, open them, and tell by the probe of a WAL file
// whether a sibling would read the source's state.
#include "zvdump/source/SqliteSource.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "zvdump/source/SourceInternals.h"

namespace zvdump {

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

}  // namespace zvdump
