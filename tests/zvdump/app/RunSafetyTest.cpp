// The built program when a run goes wrong: every write failing in turn, a
// signal in the middle, and a writer changing the source throughout.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "support/ZvdumpRun.h"

#ifdef ZV_ZVDUMP_PATH
namespace {

using zvtest::FolderNames;
using zvtest::ReadFileBytes;
using zvtest::WriteFileBytes;

const char kOld[] = "-- the old script\n";

// The old output, a continued script or one to replace, for the runs to spare.
struct Mode {
  const char* label;
  std::vector<std::string> options;
};
const Mode kModes[] = {
    {"replace", {}},
    {"append", {"--append", "--database", "d"}},
};

std::vector<std::string> Command(const zvtest::SqliteFixture& db, const std::string& out,
                                 const Mode& mode) {
  std::vector<std::string> argv = {ZV_ZVDUMP_PATH, "convert", db.Path(), "-o", out, "-q"};
  argv.insert(argv.end(), mode.options.begin(), mode.options.end());
  return argv;
}

// The nth write (or flush to the disk) failing, for every n of a small
// conversion: each run exits 1 naming the cause, and leaves the old script
// and nothing else. The compressed outputs count the compressor's writes as
// well as the script's writes into it.
TEST(WriteFaultTest, EveryFailedWriteLeavesTheOldScript) {
  zvtest::SqliteFixture db;
  db.Execute(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, b BLOB);"
      "INSERT INTO t VALUES (1, 'one', x'00ff'), (2, 'two', NULL), (3, 'three', x'');"
      "CREATE TABLE u (k TEXT PRIMARY KEY, v REAL); INSERT INTO u VALUES ('a', 1.5);"
      // Several buffers of rows, and a statement larger than a buffer.
      "CREATE TABLE w (id INTEGER PRIMARY KEY, s TEXT);"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
      "INSERT INTO w SELECT i, printf('%0400d', i) FROM c;"
      "INSERT INTO t VALUES (4, 'big', zeroblob(300000));");
  db.Close();
  const zvtest::ZVTempDir logs;
  const std::string log = logs.File("run.log");
  // A failed flush to the disk (before the rename) counts as a failed write.
  // A failed write of the compressor's output names the system's cause.
  static const struct {
    const char* fault;
    const char* cause;
    const char* compressorCause;
    int fewestFailures;  // of a run of this script
  } kFaults[] = {
      {"enospc", "The disk is full", "No space left on device", 4},
      {"eio", "There was a hardware error", "Input/output error", 4},
      {"short", "The disk is full", "No space left on device", 4},
      {"fsync", "Input/output error", "Input/output error", 1},
  };
  static const struct {
    const char* file;
    const char* decompressor;  // null for a plain script
  } kOutputs[] = {{"out.sql", nullptr}, {"out.sql.gz", "zcat"}, {"out.sql.zst", "zstdcat"}};
  for (const auto& output : kOutputs) {
    const std::string out = db.Dir().File(output.file);
    const auto script = [&] {
      if (!output.decompressor) return ReadFileBytes(out);
      return zvtest::RunProgram({output.decompressor, out}).output;
    };
    for (const Mode& mode : kModes) {
      // A continued script is never compressed.
      if (output.decompressor && !mode.options.empty()) continue;
      for (const auto& fault : kFaults) {
        SCOPED_TRACE(std::string(output.file) + ", " + mode.label + ", " + fault.fault);
        ASSERT_TRUE(WriteFileBytes(out, kOld));
        const std::vector<std::string> names = FolderNames(db.Dir().Path());
        int n = 1;
        for (; n < 1000; ++n) {
          SCOPED_TRACE(n);
          const std::string setting =
              "ZV_WRITE_FAULT=" + std::string(fault.fault) + ":" + std::to_string(n);
          const int code =
              zvtest::WaitProgram(zvtest::StartProgram(Command(db, out, mode), log, {setting}));
          const std::string said = ReadFileBytes(log);
          if (code == 0) break;  // past the last write
          EXPECT_EQ(code, 1) << said;
          const bool named =
              said.find(fault.cause) != std::string::npos ||
              (output.decompressor && said.find(fault.compressorCause) != std::string::npos);
          EXPECT_TRUE(named) << said;
          EXPECT_EQ(ReadFileBytes(out), kOld);
          EXPECT_EQ(FolderNames(db.Dir().Path()), names);
          if (testing::Test::HasFailure()) return;
        }
        EXPECT_GT(n, fault.fewestFailures);  // each write or flush failed once
        EXPECT_TRUE(zvtest::EndsCompleted(script()));
      }
    }
  }
}

// SIGINT, SIGTERM and SIGHUP in the middle of a conversion.
TEST(InterruptTest, ASignalLeavesTheOldScriptAndExitsWithItsCode) {
  zvtest::SqliteFixture db;
  zvtest::MakeSandwichSource(db, 300000);
  const std::string out = db.Dir().File("out.sql");
  const zvtest::ZVTempDir logs;
  const std::string log = logs.File("run.log");
  static const struct {
    int signal;
    int code;
  } kSignals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const Mode& mode : kModes) {
    for (const auto& row : kSignals) {
      SCOPED_TRACE(std::string(mode.label) + ", signal " + std::to_string(row.signal));
      ASSERT_TRUE(WriteFileBytes(out, kOld));
      const std::vector<std::string> names = FolderNames(db.Dir().Path());
      const pid_t pid = zvtest::StartProgram(Command(db, out, mode), log);
      ASSERT_GT(pid, 0);
      // Until the run has written: a partial file beside the script, or the
      // continued script grown.
      const auto writing = [&] {
        if (mode.options.empty()) return FolderNames(db.Dir().Path()).size() > names.size();
        std::error_code error;
        return std::filesystem::file_size(out, error) > sizeof kOld - 1;
      };
      for (int i = 0; i < 20000 && !writing(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      EXPECT_TRUE(writing());
      kill(pid, row.signal);
      EXPECT_EQ(zvtest::WaitProgram(pid), row.code) << ReadFileBytes(log);
      EXPECT_TRUE(ReadFileBytes(out) == kOld);  // not shown: a whole script is long
      EXPECT_EQ(FolderNames(db.Dir().Path()), names);
    }
  }
  // The report's partial file, made before the script's, goes with it.
  SCOPED_TRACE("with a report");
  ASSERT_TRUE(WriteFileBytes(out, kOld));
  const std::vector<std::string> names = FolderNames(db.Dir().Path());
  std::vector<std::string> argv = Command(db, out, kModes[0]);
  argv.insert(argv.end(), {"--report", db.Dir().File("report.json")});
  const pid_t pid = zvtest::StartProgram(argv, log);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 20000 && FolderNames(db.Dir().Path()).size() < names.size() + 2; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_EQ(FolderNames(db.Dir().Path()).size(), names.size() + 2);
  kill(pid, SIGINT);
  EXPECT_EQ(zvtest::WaitProgram(pid), 130) << ReadFileBytes(log);
  EXPECT_TRUE(ReadFileBytes(out) == kOld);
  EXPECT_EQ(FolderNames(db.Dir().Path()), names);
}

// The value of `table`'s one row in `script`.
std::string ValueIn(const std::string& script, const std::string& table) {
  std::smatch match;
  const std::regex row("INSERT INTO `" + table + "` \\(`id`,`v`\\) VALUES \\(1,(\\d+)\\);");
  return std::regex_search(script, match, row) ? match[1].str() : "missing";
}

// A writer updates a and b in one transaction, again and again, while the
// source is converted (big stands between them): every script holds one state,
// in rollback mode (the writer waits for the run) and in WAL mode (it commits
// during the run, which every connection of the run must not see), committing
// without a pause or now and then (so that some connections of a run open
// before a commit and some after).
TEST(SnapshotTest, AWriterBesideTheConversionNeverSplitsATransaction) {
  static const struct {
    const char* mode;
    int pauseMs;
  } kWriters[] = {{"DELETE", 0}, {"WAL", 0}, {"WAL", 15}};
  for (const auto& row : kWriters) {
    SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(row.pauseMs));
    zvtest::SqliteFixture db;
    ASSERT_TRUE(db.Execute(std::string("PRAGMA journal_mode = ") + row.mode + ";"));
    zvtest::MakeSandwichSource(db, 300000);
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::thread writer([&] {
      sqlite3* connection = nullptr;
      sqlite3_open(db.Path().c_str(), &connection);
      sqlite3_busy_timeout(connection, 1);
      while (!stop) {
        if (sqlite3_exec(connection,
                         "BEGIN IMMEDIATE; UPDATE a SET v = v + 1; UPDATE b SET v = v + 1; COMMIT;",
                         nullptr, nullptr, nullptr) == SQLITE_OK) {
          ++commits;
          std::this_thread::sleep_for(std::chrono::milliseconds(row.pauseMs));
        } else {
          sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        }
      }
      sqlite3_close(connection);
    });
    const std::string out = db.Dir().File("out.sql");
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      const zvtest::ProgramResult result = zvtest::RunProgram(Command(db, out, kModes[0]));
      EXPECT_EQ(result.exitCode, 0) << result.output;
      const std::string script = ReadFileBytes(out);
      EXPECT_NE(ValueIn(script, "a"), "missing");
      EXPECT_EQ(ValueIn(script, "a"), ValueIn(script, "b"));
    }
    stop = true;
    writer.join();
    EXPECT_GT(commits.load(), 0);
  }
}

}  // namespace
#endif
