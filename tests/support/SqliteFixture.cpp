// Making SQLite fixture databases through the C interface.
#include "support/SqliteFixture.h"

#include <gtest/gtest.h>

namespace zvtest {

// m_path is made from m_dir, so m_dir has to be declared before it in the class: members are
// initialized in that order.
SqliteFixture::SqliteFixture(const std::string& name) : m_path(m_dir.File(name)) {
  // SQLite normally sets the handle even when opening fails, so the message can be read from it
  // and Close still has to release it.
  if (sqlite3_open(m_path.c_str(), &m_db) != SQLITE_OK) {
    ADD_FAILURE() << "cannot create " << m_path << ": " << sqlite3_errmsg(m_db);
  }
}

SqliteFixture::~SqliteFixture() {
  Close();
}

void SqliteFixture::Close() {
  if (m_db) sqlite3_close(m_db);
  // Makes a second call harmless, as when the destructor follows an explicit Close.
  m_db = nullptr;
}

bool SqliteFixture::Execute(const std::string& sql) {
  char* error = nullptr;
  // Runs all statements in the string and stops at the first that fails; earlier ones keep their
  // effect.
  if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (error ? error : "?");
    sqlite3_free(error);
    return false;
  }
  return true;
}

bool SqliteFixture::Run(const std::string& sql, const std::vector<SqliteValue>& values) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
    return false;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1.
    const int at = static_cast<int>(i + 1);
    const SqliteValue& value = values[i];
    const int size = static_cast<int>(value.bytes.size());
    switch (value.kind) {
      case SqliteValue::Kind::kNull:
        sqlite3_bind_null(statement, at);
        break;
      case SqliteValue::Kind::kInteger:
        sqlite3_bind_int64(statement, at, value.integer);
        break;
      case SqliteValue::Kind::kReal:
        sqlite3_bind_double(statement, at, value.real);
        break;
      case SqliteValue::Kind::kText:
        sqlite3_bind_text(statement, at, value.bytes.data(), size, SQLITE_TRANSIENT);
        break;
      case SqliteValue::Kind::kBlob:
        // data() is not null even for an empty string, so an empty blob is stored as such; a null
        // pointer would bind NULL.
        sqlite3_bind_blob(statement, at, value.bytes.data(), size, SQLITE_TRANSIENT);
        break;
    }
  }
  const int rc = sqlite3_step(statement);
  // The message is read before sqlite3_finalize.
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

}  // namespace zvtest
