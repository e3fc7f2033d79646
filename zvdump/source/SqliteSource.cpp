// The source's core: the checks before the open, the connection and its one
// read transaction (with the waits for a writer and for a passing journal),
// the header check, the connection's settings, and the close.
#include "zvdump/source/SqliteSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "zvdump/source/SiblingConnections.h"
#include "zvdump/source/SourceInternals.h"

namespace zvdump {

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

void ConfigureSqlite() {
  static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  static_cast<void>(uncounted);
}

namespace {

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

}  // namespace

SqliteSource::SqliteSource(const std::string& path, WaitNotice onWait)
    : m_path(path), m_onWait(std::move(onWait)) {
  CheckSourceFile(path);
  ConfigureSqlite();  // before any other thread starts SQLite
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

void SqliteSource::LimitCache(int kibibytes) {
  const std::string pragma = "PRAGMA cache_size = -" + std::to_string(kibibytes);
  sqlite3_exec(m_db, pragma.c_str(), nullptr, nullptr, nullptr);
}

bool SqliteSource::InWalMode() {
  Statement mode(m_db, "PRAGMA journal_mode", m_path);
  return mode.Step() && sqlite3_stricmp(mode.Text(0).c_str(), "wal") == 0;
}

}  // namespace zvdump
