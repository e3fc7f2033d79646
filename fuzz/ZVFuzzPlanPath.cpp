// Fuzzes a saved plan's whole way into a conversion: the input is the plan
// file of `convert --plan`, loaded, checked against a fixed source and its
// data, applied to the plan made afresh (the library's Configure) and made
// into the library's descriptions and views, as a conversion prepares them.
// Whatever the input, the preparation ends in a result, never in a crash.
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

// Tables that refer to each other, keys of several kinds, a view, a trigger
// and a CHECK: the members a plan edits.
constexpr char kSourceSql[] = R"(
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE,
  email VARCHAR(80) UNIQUE, born DATE DEFAULT '2000-01-01', score REAL CHECK (score >= 0));
CREATE TABLE orders (id INTEGER PRIMARY KEY AUTOINCREMENT, customer INTEGER NOT NULL
  REFERENCES customers(id) ON DELETE CASCADE, total DECIMAL(10,2), note BLOB,
  CONSTRAINT fk_note FOREIGN KEY (note) REFERENCES notes(body));
CREATE TABLE notes (body BLOB PRIMARY KEY, at TEXT) WITHOUT ROWID;
CREATE INDEX orders_total ON orders(total DESC, customer);
CREATE VIEW big AS SELECT c.name, o.total FROM customers c JOIN orders o ON o.customer = c.id
  WHERE o.total > 10;
CREATE TRIGGER keep AFTER INSERT ON orders BEGIN
  UPDATE customers SET score = score + 1 WHERE id = NEW.customer; END;
INSERT INTO customers VALUES (1, 'Ann', 'ann@example.org', '1990-02-03', 1.5),
  (2, 'Bo', NULL, NULL, 0);
INSERT INTO notes VALUES (x'00ff', '12:00:00');
INSERT INTO orders VALUES (1, 1, 12.5, x'00ff'), (2, 2, 3, NULL);
)";

struct Source {
  zvfuzz::WorkFolder folder{"plan-path"};
  std::string path = folder.File("source.db");

  Source() {
    sqlite3* db = nullptr;
    zvfuzz::Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "the source opens");
    zvfuzz::Check(sqlite3_exec(db, kSourceSql, nullptr, nullptr, nullptr) == SQLITE_OK,
                  "the source is made");
    sqlite3_close(db);
    zvdump::InitDriverLibrary();  // its texts make the descriptions' messages
  }
};

}  // namespace

ZV_FUZZ_TARGET(plan_path) {
  static const Source source;
  const std::string plan = source.folder.File("plan.json");
  zvfuzz::WriteFile(plan, data, size);

  zvdump::ConvertOptions options;
  options.source = source.path;
  options.sources = {source.path};
  options.planFile = plan;
  options.quiet = true;
  std::FILE* sink = std::fopen("/dev/null", "w");
  zvdump::Progress progress(sink, false);
  bool written = false;
  const zvdump::ConversionResult result =
      zvdump::ConvertThrough(options, progress,
                             [&](const zvdump::DirectoryInput&, zvdump::RunTotals&,
                                 std::vector<zvdump::Notice>&) { written = true; });
  std::fclose(sink);
  // Prepared to the end, or stopped with a reason, never both.
  zvfuzz::Check(result.ok == written, "a prepared plan is written");
  zvfuzz::Check(result.ok || !result.error.empty(), "a refused plan says why");
  return 0;
}
