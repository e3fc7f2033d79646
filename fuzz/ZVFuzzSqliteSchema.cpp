// Fuzzes the SQLite source on damaged database files: the input is a
// database file (the kept inputs are small sound ones, which the fuzzer
// mutates), opened as a conversion opens its source, its schema read,
// scanned and planned, and made into the library's descriptions and views.
// A damaged file is refused with a reason; nothing crashes, and a file SQLite
// finds corrupt is never prepared as sound.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/ZVFuzzFiles.h"
#include "fuzz/ZVFuzzTarget.h"
#include "zvdump/app/Program.h"
#include "zvdump/run/Progress.h"
#include "zvdump/write/Converter.h"

namespace {

// Whether SQLite's own check of the file at `path` finds it sound.
bool SqliteFindsSound(const std::string& path) {
  sqlite3* db = nullptr;
  bool sound = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK) {
      sound = sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok" &&
              sqlite3_step(check) == SQLITE_DONE;
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return sound;
}

}  // namespace

ZV_FUZZ_TARGET(sqlite_schema) {
  // Its texts make the descriptions' messages.
  [[maybe_unused]] static const int initialised = zvdump::InitDriverLibrary();
  static const zvfuzz::WorkFolder folder("sqlite-schema");
  const std::string path = folder.File("source.db");
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
  zvfuzz::WriteFile(path, data, size);

  zvdump::ConvertOptions options;
  options.source = path;
  options.sources = {path};
  options.quiet = true;
  std::FILE* sink = std::fopen("/dev/null", "w");
  zvdump::Progress progress(sink, false);
  const zvdump::ConversionResult result = zvdump::ConvertThrough(
      options, progress,
      [](const zvdump::DirectoryInput&, zvdump::RunTotals&, std::vector<zvdump::Notice>&) {});
  std::fclose(sink);
  zvfuzz::Check(result.ok || !result.error.empty(), "a refused source says why");
  // The source is small: it is always checked (SqliteSource::RefuseCorruption).
  if (result.ok) zvfuzz::Check(SqliteFindsSound(path), "a corrupt file is not prepared as sound");
  return 0;
}
