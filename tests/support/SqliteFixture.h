// A SQLite database file made by a test, in its own temporary folder.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/ZVTempDir.h"

namespace zvtest {

// One value to bind, with its storage class.
struct SqliteValue {
  enum class Kind { kNull, kInteger, kReal, kText, kBlob };
  Kind kind = Kind::kNull;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text (any bytes, valid UTF-8 or not) or blob

  static SqliteValue Null() { return {}; }
  static SqliteValue Int(int64_t v) { return {Kind::kInteger, v, 0, {}}; }
  static SqliteValue Real(double v) { return {Kind::kReal, 0, v, {}}; }
  static SqliteValue Text(std::string v) { return {Kind::kText, 0, 0, std::move(v)}; }
  static SqliteValue Blob(std::string v) { return {Kind::kBlob, 0, 0, std::move(v)}; }
};

class SqliteFixture {
 public:
  // Creates `name` in a fresh temporary folder; fails the test on error.
  explicit SqliteFixture(const std::string& name = "source.db");
  SqliteFixture(const SqliteFixture&) = delete;
  SqliteFixture& operator=(const SqliteFixture&) = delete;
  ~SqliteFixture();

  const std::string& Path() const { return m_path; }
  const ZVTempDir& Dir() const { return m_dir; }

  // Runs statements; false (with a test failure) on error.
  bool Execute(const std::string& sql);
  // Runs one statement with `values` bound to ?1, ?2, ...
  bool Run(const std::string& sql, const std::vector<SqliteValue>& values);
  // Closes the connection so the file can be read or damaged on its own.
  void Close();

 private:
  ZVTempDir m_dir;
  std::string m_path;
  sqlite3* m_db = nullptr;
};

}  // namespace zvtest
