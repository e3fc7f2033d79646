// The dump directory when a run goes wrong: every write failing in turn, a
// signal in the middle, and outputs that must not be replaced. Each leaves the
// earlier dump at OUT as it was and nothing beside it.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "support/ZvdumpRun.h"
#include "zvdump/output/DumpFileNames.h"

namespace {

using zvtest::FolderNames;
using zvtest::ReadFileBytes;
using zvtest::WriteFileBytes;

// An escaped character becomes "@" and four hex digits: "." (0x2e) turns into "@002e". "@" is
// escaped too, which keeps names apart: "a.b" gives "a@002eb", while a table really named
// "a@002eb" gives "a@0040002eb". Spaces, semicolons and non-ASCII letters stay as they are.
TEST(DumpFileNamesTest, NamesReadBackAsMyloaderSplitsThemAndNeverCollide) {
  static const struct {
    const char* name;
    const char* escaped;
  } kRows[] = {
      {"orders", "orders"},       {"Zoë straße", "Zoë straße"},
      {"a.b", "a@002eb"},         {"my-schema-x", "my@002dschema@002dx"},
      {"a/b", "a@002fb"},         {"x`; DROP", "x@0060; DROP"},
      {"a@002eb", "a@0040002eb"}, {"line\nfeed", "line@000afeed"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(zvdump::EscapeDumpName(row.name), row.escaped);
  }
  const zvdump::DumpFileNames names("shop");
  EXPECT_TRUE(names.DatabaseKept());
  EXPECT_EQ(names.SchemaCreate(), "shop-schema-create.sql");
  // The index (3 here) leaves no trace in a name that is short enough.
  EXPECT_EQ(names.TableSchema("a.b", 3), "shop.a@002eb-schema.sql");
  EXPECT_EQ(names.ViewSchema("v", 4), "shop.v-schema-view.sql");
  // Chunk numbers are padded to five digits, and a longer one such as 123456 is written whole.
  EXPECT_EQ(names.Chunk("t", 0, 12), "shop.t.00012.sql");
  EXPECT_EQ(names.Chunk("t", 0, 123456), "shop.t.123456.sql");
  EXPECT_FALSE(zvdump::DumpFileNames("my.db").DatabaseKept());
  // 64 dots escape to 320 bytes: cut short, told apart by their index.
  const std::string dots(64, '.');
  const std::string first = names.ViewSchema(dots, 1);
  // Adding "" changes nothing: both calls pass the same 64 dots, so only the index, 1 against 2,
  // can make the results differ.
  const std::string second = names.ViewSchema(dots + "", 2);
  EXPECT_LE(first.size(), 255u);
  EXPECT_NE(first, second);
  // The 255 bytes that common file systems allow a name must cover the suffix too, here with a
  // ten-digit chunk number.
  EXPECT_LE(names.Chunk(dots, 1, 1234567890).size(), 255u);
}

#ifdef ZV_ZVDUMP_PATH

// Files in the dump start with the database's name, so runs given "old" and "new" leave different
// listings, and a test can tell from the names alone which run made the folder.
std::vector<std::string> Command(const zvtest::SqliteFixture& db, const std::string& out,
                                 const std::string& database) {
  return {ZV_ZVDUMP_PATH, "convert", db.Path(),      "--dir", out,
          "--database",   database,  "--chunk-rows", "500",   "-q"};
}

// Table w has four times the 500 rows of --chunk-rows, each with 400 digits of text, so its rows
// spread over several files and give the fault test more writes to fail.
void MakeSource(zvtest::SqliteFixture& db) {
  db.Execute(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, b BLOB);"
      "INSERT INTO t VALUES (1, 'one', x'00ff'), (2, 'two', NULL), (3, 'three', x'');"
      "CREATE TABLE w (id INTEGER PRIMARY KEY, s TEXT);"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
      "INSERT INTO w SELECT i, printf('%0400d', i) FROM c;"
      "CREATE VIEW v AS SELECT id FROM w;");
}

// The nth write or flush to the disk failing, for every n of a small dump:
// each run exits 1 and leaves the earlier dump and nothing else.
TEST(DumpDirectoryTest, EveryFailedWriteLeavesTheEarlierDump) {
  zvtest::SqliteFixture db;
  MakeSource(db);
  db.Close();
  const std::string out = db.Dir().File("out.dump");
  // The log lives in a folder of its own, since the listings of the database's folder must show
  // nothing but what the runs leave there.
  const zvtest::ZVTempDir logs;
  const std::string log = logs.File("run.log");
  ASSERT_EQ(zvtest::WaitProgram(zvtest::StartProgram(Command(db, out, "old"), log)), 0)
      << ReadFileBytes(log);
  const std::vector<std::string> oldDump = FolderNames(out);
  // Equal file names would not show a file rewritten in place, so the bytes of one chunk are kept
  // as well.
  const std::string oldRows = ReadFileBytes(out + "/old.w.00000.sql");
  const std::vector<std::string> names = FolderNames(db.Dir().Path());
  for (const char* fault : {"enospc", "short", "fsync"}) {
    SCOPED_TRACE(fault);
    // Declared outside the loop because the value it stops at is checked afterwards.
    int n = 1;
    for (; n < 1000; ++n) {
      SCOPED_TRACE(n);
      // For example, "fsync:2" asks for the second flush to fail.
      const std::string setting = "ZV_WRITE_FAULT=" + std::string(fault) + ":" + std::to_string(n);
      const int code =
          zvtest::WaitProgram(zvtest::StartProgram(Command(db, out, "new"), log, {setting}));
      // Success means that n lies past the last write, so the fault never struck and the "new"
      // dump now stands at OUT.
      if (code == 0) break;
      EXPECT_EQ(code, 1) << ReadFileBytes(log);
      EXPECT_EQ(FolderNames(out), oldDump);
      EXPECT_EQ(ReadFileBytes(out + "/old.w.00000.sql"), oldRows);
      EXPECT_EQ(FolderNames(db.Dir().Path()), names);
      // One broken n is enough to report; going on could repeat the same failure for hundreds of
      // runs.
      if (testing::Test::HasFailure()) return;
    }
    EXPECT_GT(n, 4);                       // one failure for each file at least
    // This also catches a loop that ran to 1000 without a good run, which the check on n alone
    // would let pass.
    EXPECT_NE(FolderNames(out), oldDump);  // the good run replaced it
    // Puts the "old" dump back, as the next kind of fault compares with oldDump again.
    ASSERT_EQ(zvtest::WaitProgram(zvtest::StartProgram(Command(db, out, "old"), log)), 0);
    EXPECT_EQ(FolderNames(db.Dir().Path()), names);
  }
}

TEST(DumpDirectoryTest, ASignalLeavesTheEarlierDumpAndExitsWithItsCode) {
  zvtest::SqliteFixture db;
  // The source is large so that the run is still writing when the signal comes.
  zvtest::MakeSandwichSource(db, 300000);
  const std::string out = db.Dir().File("out.dump");
  const zvtest::ZVTempDir logs;
  const std::string log = logs.File("run.log");
  ASSERT_EQ(zvtest::WaitProgram(zvtest::StartProgram(Command(db, out, "old"), log)), 0);
  const std::vector<std::string> oldDump = FolderNames(out);
  const std::vector<std::string> names = FolderNames(db.Dir().Path());
  static const struct {
    int signal;
    // The shell's convention of 128 plus the signal's number: SIGINT is 2, giving 130, SIGTERM 15
    // gives 143 and SIGHUP 1 gives 129.
    int code;
  } kSignals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& row : kSignals) {
    SCOPED_TRACE(row.signal);
    const pid_t pid = zvtest::StartProgram(Command(db, out, "new"), log);
    // Must stop the test here: kill() with 0 or a negative pid would signal a whole group of
    // processes, the test's own among them.
    ASSERT_GT(pid, 0);
    // Until the partial folder holds a chunk.
    const auto writing = [&] {
      for (const std::string& name : FolderNames(db.Dir().Path())) {
        if (name.ends_with(".partial") && FolderNames(db.Dir().File(name)).size() > 4) {
          return true;
        }
      }
      return false;
    };
    // Polls for at least ten seconds (20000 times 500 microseconds) before giving up.
    for (int i = 0; i < 20000 && !writing(); ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Fails if the run never got that far or has already ended, when the signal would prove
    // nothing. It does not stop the test, so the child is still signalled and waited for.
    EXPECT_TRUE(writing());
    kill(pid, row.signal);
    EXPECT_EQ(zvtest::WaitProgram(pid), row.code) << ReadFileBytes(log);
    // The next signal relies on this as well: the "old" dump is not made again between rows.
    EXPECT_EQ(FolderNames(out), oldDump);
    EXPECT_EQ(FolderNames(db.Dir().Path()), names);
  }
}

TEST(DumpDirectoryTest, WhatIsNoDumpIsNeverReplaced) {
  zvtest::SqliteFixture db;
  MakeSource(db);
  db.Close();
  const zvtest::ZVTempDir logs;
  const std::string log = logs.File("run.log");
  const std::string file = db.Dir().File("a-file");
  ASSERT_TRUE(WriteFileBytes(file, "keep me\n"));
  const std::string folder = db.Dir().File("notes");
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_TRUE(WriteFileBytes(folder + "/todo.txt", "keep me\n"));
  static const struct {
    const char* out;
    const char* message;
  } kRows[] = {
      {"a-file", "exists and is not a folder"},
      {"notes", "is not a dump directory to replace (it holds 'todo.txt'"},
      {".", "holds the source database"},
  };
  const std::vector<std::string> names = FolderNames(db.Dir().Path());
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.out);
    const int code =
        zvtest::WaitProgram(zvtest::StartProgram(Command(db, db.Dir().File(row.out), "d"), log));
    EXPECT_EQ(code, 1);
    EXPECT_NE(ReadFileBytes(log).find(row.message), std::string::npos) << ReadFileBytes(log);
    EXPECT_EQ(FolderNames(db.Dir().Path()), names);
  }
  // The listings compare names only, so the contents are read back separately.
  EXPECT_EQ(ReadFileBytes(file), "keep me\n");
  EXPECT_EQ(ReadFileBytes(folder + "/todo.txt"), "keep me\n");
}

// myloader cuts a statement at each line that ends in ";": a name with a line
// feed (a table's, a column's, a view column's) stops the run before any
// folder appears.
TEST(DumpDirectoryTest, ANameWithALineFeedIsRefused) {
  static const char* const kSources[] = {
      "CREATE TABLE \"a;\nb\" (id INTEGER PRIMARY KEY); INSERT INTO \"a;\nb\" VALUES (1);",
      "CREATE TABLE t (id INTEGER PRIMARY KEY, \"c;\nd\" TEXT);",
      "CREATE TABLE t (id INTEGER PRIMARY KEY); CREATE VIEW v AS SELECT id AS \"e;\nf\" FROM t;",
  };
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    // A new database for each source, as two of them create a table t.
    zvtest::SqliteFixture db;
    ASSERT_TRUE(db.Execute(source));
    db.Close();
    const zvtest::ZVTempDir logs;
    const std::string log = logs.File("run.log");
    const std::vector<std::string> names = FolderNames(db.Dir().Path());
    const int code =
        zvtest::WaitProgram(zvtest::StartProgram(Command(db, db.Dir().File("out.dump"), "d"), log));
    EXPECT_EQ(code, 1);
    EXPECT_NE(ReadFileBytes(log).find("holds a line feed"), std::string::npos)
        << ReadFileBytes(log);
    // Equal listings mean that neither OUT nor a partial folder was left behind.
    EXPECT_EQ(FolderNames(db.Dir().Path()), names);
  }
}

#endif  // ZV_ZVDUMP_PATH

}  // namespace
