// The built program against hostile and unlucky outputs and sources: each case
// arranges a folder, runs zvdump, and checks its exit code, its message and
// what it left. Character devices are tried on a pty the test opens itself,
// and a full device through the file layer's write-fault hook: no case writes
// to a device node of the machine.
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "support/ZvdumpRun.h"

#ifdef ZV_ZVDUMP_PATH
namespace {

using zvtest::ReadFileBytes;
using zvtest::WriteFileBytes;

const char kOld[] = "-- the old script\n";
// An owner other than the test's, for a test run as root.
constexpr uid_t kOtherId = 65534;

// What a case sets up and looks at: the source's folder, helpers running
// beside the program, and what they read.
struct Scene {
  // Fixture whose folder also takes the program's outputs, so a listing of it shows a leftover
  // partial file as an extra name beside `source.db`.
  zvtest::SqliteFixture db;
  std::string File(const std::string& name) const { return db.Dir().File(name); }
  // They must be joined before the scene is destroyed: some hold a reference to it, and a
  // std::thread that is still joinable ends the process in its destructor.
  std::vector<std::thread> helpers;
  // A helper appends here while the program runs, so it may be looked at only after JoinHelpers.
  // Cases without a reader use it to keep a file's bytes from before the run, to compare with
  // those after it.
  std::string read;  // what a reader of a FIFO or pty got
  // A second source that stays open through the run, for the WAL case: closing its last connection
  // would make SQLite checkpoint the WAL and delete it.
  std::unique_ptr<zvtest::SqliteFixture> other;
  sqlite3* holder = nullptr;  // a connection holding the source

  void JoinHelpers() {
    for (std::thread& helper : helpers) helper.join();
    helpers.clear();
  }
};

// Looks at the name itself unless `follow` is set, so that a symbolic link shows as a link and not
// as its target. If the call fails, the zeroed struct gives mode 0, which is neither FIFO nor
// link, so the caller's expectation fails.
mode_t ModeOf(const std::string& path, bool follow = false) {
  struct stat info = {};
  (follow ? stat : lstat)(path.c_str(), &info);
  return info.st_mode;
}

// Appends what `fd` gives to `read` until its end, until a line that starts
// with `last` arrives whole, or until ten quiet seconds pass (so that a failed
// case does not hang).
void Drain(int fd, std::string& read, const std::string& last) {
  char buffer[4096];
  pollfd wait = {fd, POLLIN, 0};
  // Searches all the text so far, because a line may arrive in pieces and `last` can be there
  // before its line feed. An empty `last` never counts as arrived, so the reading goes on to the
  // end of the stream.
  const auto arrived = [&] {
    const size_t at = last.empty() ? std::string::npos : read.find(last);
    return at != std::string::npos && read.find('\n', at) != std::string::npos;
  };
  // The ten seconds start anew with each poll, so a slow but steady writer is not cut off. A
  // timeout gives 0 and an error gives -1, and both end the loop.
  while (!arrived() && poll(&wait, 1, 10000) > 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) break;
    read.append(buffer, static_cast<size_t>(n));
  }
}

// Makes a FIFO and reads it to its end on a thread of the scene.
void ReadFifo(Scene& scene, const std::string& path) {
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opened at once, so that the program's open for writing finds a reader.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  // `fd` is copied because the thread outlives this function; the scene can be taken by reference
  // because Run joins the thread before the scene goes away.
  scene.helpers.emplace_back([&scene, fd] {
    Drain(fd, scene.read, "");
    close(fd);
  });
}

// Opens a pty in raw mode and reads its master side on a thread of the scene
// until the script's last line arrives; returns the slave's path.
std::string OpenPty(Scene& scene) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  const std::string slave = ptsname(master);
  // Held open, so that the master does not see a hang-up between writers.
  const int held = open(slave.c_str(), O_RDWR | O_NOCTTY);
  // By default a terminal turns a line feed written to it into a carriage return and a line feed.
  // Raw mode switches this off, so the master reads the bytes as the program wrote them.
  termios raw = {};
  tcgetattr(held, &raw);
  cfmakeraw(&raw);
  tcsetattr(held, TCSANOW, &raw);
  scene.helpers.emplace_back([&scene, master, held] {
    // As `held` keeps the slave open, the master sees no end of file, so the script's last line
    // has to tell the thread to stop.
    Drain(master, scene.read, "-- Conversion completed");
    close(held);
    close(master);
  });
  return slave;
}

// A copy of `db` with a hot journal: a writer's transaction spilled to the
// file and never ended.
std::string MakeHotJournal(Scene& scene) {
  scene.db.Execute("CREATE TABLE k (x); INSERT INTO k VALUES (1);");
  // With a cache of one page, the 200 rows of 2000 bytes added below, about 400 KB, cannot stay in
  // memory: SQLite writes changed pages to the file before any commit, and keeps the old ones in
  // the journal.
  scene.db.Execute("PRAGMA cache_size = 1; BEGIN; UPDATE k SET x = 2;");
  for (int i = 0; i < 200; ++i) scene.db.Execute("INSERT INTO k VALUES (randomblob(2000));");
  const std::string copy = scene.File("hot.db");
  // Copied while the transaction is open. No connection holds a lock on the copy, so the journal
  // beside it looks like that of a writer that died, which is what makes it hot.
  std::filesystem::copy_file(scene.db.Path(), copy);
  std::filesystem::copy_file(scene.db.Path() + "-journal", copy + "-journal");
  scene.db.Execute("ROLLBACK;");
  return copy;
}

struct Case {
  const char* label;
  // Sets the scene up; returns the arguments after "convert".
  std::function<std::vector<std::string>(Scene&)> arrange;
  int code;
  // An empty text is found in every output, so such a row checks nothing here.
  std::string message;  // a part of what the program prints
  std::function<void(Scene&, const std::string& output)> check;
  std::vector<std::string> environment = {};
};

class OutputSafetyTest : public testing::Test {
 protected:
  // Each row gets a scene of its own, so no file or thread of one case reaches the next. Helpers
  // are started by `arrange`, before the program, because a FIFO's reader must be there when the
  // program opens it.
  static void Run(const Case& row) {
    SCOPED_TRACE(row.label);
    Scene scene;
    scene.db.Execute(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT); INSERT INTO t VALUES (1, 'one');");
    const std::vector<std::string> arguments = row.arrange(scene);
    // Closed only after `arrange`, which may still run SQL on it, and before the program starts,
    // so that the fixture's connection holds no lock on the source. Some cases have closed it by
    // then, so Close must bear a second call.
    scene.db.Close();
    std::vector<std::string> argv = {"env"};
    argv.insert(argv.end(), row.environment.begin(), row.environment.end());
    argv.push_back(ZV_ZVDUMP_PATH);
    argv.push_back("convert");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const zvtest::ProgramResult result = zvtest::RunProgram(argv);
    // Joined after the program's exit and before the checks: `read` is then complete, and no
    // thread is left using the scene when it is destroyed.
    scene.JoinHelpers();
    EXPECT_EQ(result.exitCode, row.code) << result.output;
    EXPECT_NE(result.output.find(row.message), std::string::npos) << result.output;
    if (row.check) row.check(scene, result.output);
    if (scene.holder) sqlite3_close(scene.holder);
  }
};

TEST_F(OutputSafetyTest, EveryCaseEndsAsStated) {
  const std::vector<Case> cases = {
      {"a FIFO is written straight",
       [](Scene& s) {
         ReadFifo(s, s.File("out.fifo"));
         return std::vector<std::string>{s.db.Path(), "-o", s.File("out.fifo"), "-q"};
       },
       0, "",
       [](Scene& s, const std::string&) {
         EXPECT_TRUE(S_ISFIFO(ModeOf(s.File("out.fifo"))));
         EXPECT_TRUE(zvtest::IsWholeScript(s.read));
         EXPECT_EQ(zvtest::FolderNames(s.db.Dir().Path()),
                   (std::vector<std::string>{"out.fifo", "source.db"}));
       }},
      {"a full device fails, and stays a device (the fault stands for /dev/full)",
       [](Scene& s) {
         ReadFifo(s, s.File("full"));
         return std::vector<std::string>{s.db.Path(), "-o", s.File("full"), "-q"};
       },
       1,
       "cannot write '",
       [](Scene& s, const std::string& output) {
         EXPECT_NE(output.find("The disk is full"), std::string::npos) << output;
         EXPECT_TRUE(S_ISFIFO(ModeOf(s.File("full"))));
         EXPECT_EQ(s.read, "");
       },
       {"ZV_WRITE_FAULT=enospc:1"}},
      {"a terminal is written straight",
       [](Scene& s) {
         const std::string pty = OpenPty(s);
         return std::vector<std::string>{s.db.Path(), "-o", pty, "-q"};
       },
       0, "",
       [](Scene& s, const std::string&) {
         EXPECT_NE(s.read.find("INSERT INTO `t`"), std::string::npos) << s.read;
         EXPECT_TRUE(zvtest::EndsCompleted(s.read)) << s.read;
       }},
      {"- is the standard output",
       [](Scene& s) {
         return std::vector<std::string>{s.db.Path(), "-o", "-", "-q"};
       },
       0, "-- File name: - (standard output)\n",
       [](Scene& s, const std::string& output) {
         EXPECT_TRUE(zvtest::IsWholeScript(output)) << output;
         EXPECT_EQ(zvtest::FolderNames(s.db.Dir().Path()), std::vector<std::string>{"source.db"});
       }},
      {"a failed script on a standard output file is cut back off",
       [](Scene& s) {
         return std::vector<std::string>{s.db.Path(), "-o", "-", "-q"};
       },
       1,
       "The disk is full",
       [](Scene&, const std::string& output) {
         // The message has to be the first text in the output: the half of the first write that
         // arrived would stand before it if it were not cut off.
         EXPECT_TRUE(output.starts_with("zvdump: cannot write '-': ")) << output;
         EXPECT_EQ(output.find("-- File name"), std::string::npos) << output;
       },
       {"ZV_WRITE_FAULT=short:1"}},  // half of the first write arrives
      {"a symbolic link's file is replaced and the link stays",
       [](Scene& s) {
         WriteFileBytes(s.File("real.sql"), kOld);
         // The link's target is relative, so it has to be resolved in the link's own folder, not
         // in the program's working folder.
         EXPECT_EQ(symlink("real.sql", s.File("link.sql").c_str()), 0);
         return std::vector<std::string>{s.db.Path(), "-o", s.File("link.sql"), "-q"};
       },
       0, "",
       [](Scene& s, const std::string&) {
         EXPECT_TRUE(S_ISLNK(ModeOf(s.File("link.sql"))));
         EXPECT_TRUE(zvtest::IsWholeScript(ReadFileBytes(s.File("real.sql"))));
       }},
      {"a partial-file link placed beforehand is not followed",
       [](Scene& s) {
         WriteFileBytes(s.File("victim"), "victim\n");
         // The link sits at the output's name with `.partial` added. Written through, it would
         // change `victim`; the checks want that file's bytes unchanged and the link's name still
         // in the folder, with no further partial file.
         EXPECT_EQ(symlink("victim", s.File("out.sql.partial").c_str()), 0);
         return std::vector<std::string>{s.db.Path(), "-o", s.File("out.sql"), "-q"};
       },
       0, "",
       [](Scene& s, const std::string&) {
         EXPECT_EQ(ReadFileBytes(s.File("victim")), "victim\n");
         EXPECT_TRUE(zvtest::IsWholeScript(ReadFileBytes(s.File("out.sql"))));
         EXPECT_EQ(zvtest::FolderNames(s.db.Dir().Path()),
                   (std::vector<std::string>{"out.sql", "out.sql.partial", "source.db", "victim"}));
       }},
      {"a 250-byte file name",
       [](Scene& s) {
         // 246 letters and the four characters of `.sql` make 250 bytes. Common file systems allow
         // 255 for a name, so adding the eight bytes of `.partial` would give 258, too long to
         // create.
         return std::vector<std::string>{s.db.Path(), "-o", s.File(std::string(246, 'n') + ".sql"),
                                         "-q"};
       },
       0, "",
       [](Scene& s, const std::string&) {
         EXPECT_TRUE(zvtest::IsWholeScript(ReadFileBytes(s.File(std::string(246, 'n') + ".sql"))));
         EXPECT_EQ(zvtest::FolderNames(s.db.Dir().Path()).size(), 2u);
       }},
      {"the source's WAL file, committed rows only there",
       [](Scene& s) {
         s.other = std::make_unique<zvtest::SqliteFixture>("wal.db");
         // With automatic checkpoints off and the connection left open, the committed row stays in
         // the WAL, so overwriting that file would lose it.
         s.other->Execute(
             "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
             "CREATE TABLE k (x); INSERT INTO k VALUES (42);");
         s.read = ReadFileBytes(s.other->Path() + "-wal");
         return std::vector<std::string>{s.other->Path(), "-o", s.other->Path() + "-wal", "-q"};
       },
       1, "is the source database's WAL file",
       [](Scene& s, const std::string&) {
         EXPECT_FALSE(s.read.empty());
         EXPECT_EQ(ReadFileBytes(s.other->Path() + "-wal"), s.read);
       }},
      {"the source under another name (a hard link)",
       [](Scene& s) {
         s.db.Close();
         // A hard link has another path but the same device and inode, so comparing paths cannot
         // tell that this is the source.
         EXPECT_EQ(link(s.db.Path().c_str(), s.File("other.sql").c_str()), 0);
         s.read = ReadFileBytes(s.db.Path());
         return std::vector<std::string>{s.db.Path(), "-o", s.File("other.sql"), "-q"};
       },
       1, "is the source database itself",
       [](Scene& s, const std::string&) { EXPECT_EQ(ReadFileBytes(s.db.Path()), s.read); }},
      {"the source's journal, by name before it exists",
       [](Scene& s) {
         // No such file exists yet, so there is no inode to compare, and the name alone must give
         // it away.
         return std::vector<std::string>{s.db.Path(), "-o", s.db.Path() + "-journal", "-q"};
       },
       1, "is the source database's rollback journal",
       [](Scene& s, const std::string&) {
         EXPECT_EQ(zvtest::FolderNames(s.db.Dir().Path()), std::vector<std::string>{"source.db"});
       }},
      {"an empty file is no database, and the old script stays",
       [](Scene& s) {
         WriteFileBytes(s.File("empty.db"), "");
         WriteFileBytes(s.File("out.sql"), kOld);
         return std::vector<std::string>{s.File("empty.db"), "-o", s.File("out.sql"), "-q"};
       },
       1, "is empty, not a SQLite database",
       [](Scene& s, const std::string&) {
         EXPECT_EQ(ReadFileBytes(s.File("out.sql")), kOld);
         EXPECT_EQ(zvtest::FolderNames(s.db.Dir().Path()).size(), 3u);
       }},
      {"a FIFO source is refused, not waited on",
       [](Scene& s) {
         EXPECT_EQ(mkfifo(s.File("source.fifo").c_str(), 0600), 0);
         // A reader that waits on it is let go after a while, so that the case
         // fails rather than hangs.
         s.helpers.emplace_back([path = s.File("source.fifo")] {
           // 200 rounds of 10 ms make about two seconds. A non-blocking open for writing fails
           // while nobody reads the FIFO; once a reader waits, it succeeds, and the close gives
           // that reader its end of file.
           for (int i = 0; i < 200; ++i) {
             const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
             if (fd >= 0) close(fd);
             std::this_thread::sleep_for(std::chrono::milliseconds(10));
           }
         });
         return std::vector<std::string>{s.File("source.fifo"), "-o", s.File("out.sql"), "-q"};
       },
       1, "is not a regular file",
       [](Scene& s, const std::string&) {
         EXPECT_FALSE(std::filesystem::exists(s.File("out.sql")));
       }},
      {"an empty database made by SQLite converts",
       [](Scene& s) {
         zvtest::SqliteFixture empty("empty.db");
         // Setting user_version makes SQLite write the first page, so the file has a header though
         // it holds no table, unlike the zero-byte file refused above.
         empty.Execute("PRAGMA user_version = 7;");
         empty.Close();
         std::filesystem::copy_file(empty.Path(), s.File("empty.db"));
         return std::vector<std::string>{s.File("empty.db"), "-o", s.File("out.sql"), "-q"};
       },
       0, "",
       [](Scene& s, const std::string&) {
         EXPECT_TRUE(zvtest::IsWholeScript(ReadFileBytes(s.File("out.sql"))));
       }},
      {"append onto a file without a final line feed",
       [](Scene& s) {
         WriteFileBytes(s.File("out.sql"), "-- a note");
         return std::vector<std::string>{s.db.Path(), "-o",         s.File("out.sql"),
                                         "--append",  "--database", "d"};
       },
       1, "does not end with a line feed",
       [](Scene& s, const std::string&) {
         EXPECT_EQ(ReadFileBytes(s.File("out.sql")), "-- a note");
       }},
      {"append onto binary data",
       [](Scene& s) {
         // The length is given because a plain C string would end at the NUL: three letters, the
         // NUL, three letters and a line feed make 8 bytes.
         WriteFileBytes(s.File("out.sql"), std::string("abc\0def\n", 8));
         return std::vector<std::string>{s.db.Path(), "-o",         s.File("out.sql"),
                                         "--append",  "--database", "d"};
       },
       1, "holds binary data",
       [](Scene& s, const std::string&) {
         EXPECT_EQ(ReadFileBytes(s.File("out.sql")), std::string("abc\0def\n", 8));
       }},
      {"append onto a SQLite database",
       [](Scene& s) {
         s.db.Close();
         std::filesystem::copy_file(s.db.Path(), s.File("copy.db"));
         s.read = ReadFileBytes(s.File("copy.db"));
         return std::vector<std::string>{s.db.Path(), "-o",         s.File("copy.db"),
                                         "--append",  "--database", "d"};
       },
       1, "is a SQLite database",
       [](Scene& s, const std::string&) { EXPECT_EQ(ReadFileBytes(s.File("copy.db")), s.read); }},
      {"append onto a finished script",
       [](Scene& s) {
         WriteFileBytes(s.File("out.sql"), kOld);
         return std::vector<std::string>{
             s.db.Path(), "-o", s.File("out.sql"), "--append", "--database", "d", "-q"};
       },
       0, "",
       [](Scene& s, const std::string&) {
         const std::string script = ReadFileBytes(s.File("out.sql"));
         EXPECT_TRUE(script.starts_with(kOld));
         EXPECT_TRUE(zvtest::EndsCompleted(script)) << script;
       }},
      {"the replaced file keeps its mode, and its owner where the user may give it",
       [](Scene& s) {
         WriteFileBytes(s.File("out.sql"), kOld);
         EXPECT_EQ(chmod(s.File("out.sql").c_str(), 0640), 0);
         // Giving a file to another user takes root's rights; without them the owner stays the
         // test's own, and the check expects that.
         if (geteuid() == 0) {
           EXPECT_EQ(chown(s.File("out.sql").c_str(), kOtherId, kOtherId), 0);
         }
         return std::vector<std::string>{s.db.Path(), "-o", s.File("out.sql"), "-q"};
       },
       0, "",
       [](Scene& s, const std::string&) {
         EXPECT_EQ(ModeOf(s.File("out.sql")) & 07777, 0640u);
         struct stat info = {};
         EXPECT_EQ(stat(s.File("out.sql").c_str(), &info), 0);
         EXPECT_EQ(info.st_uid, geteuid() == 0 ? kOtherId : geteuid());
         EXPECT_TRUE(zvtest::IsWholeScript(ReadFileBytes(s.File("out.sql"))));
       }},
      {"a read-only file is refused",
       [](Scene& s) {
         WriteFileBytes(s.File("out.sql"), kOld);
         // Root may open a 0444 file for writing, so in a run as root the refusal has to come from
         // looking at the mode, not from a failed open.
         EXPECT_EQ(chmod(s.File("out.sql").c_str(), 0444), 0);
         return std::vector<std::string>{s.db.Path(), "-o", s.File("out.sql"), "-q"};
       },
       1, "is read-only",
       [](Scene& s, const std::string&) {
         EXPECT_EQ(ReadFileBytes(s.File("out.sql")), kOld);
         EXPECT_EQ(zvtest::FolderNames(s.db.Dir().Path()).size(), 2u);
       }},
      {"escape sequences in names are shown escaped",
       [](Scene& s) {
         // The default random() has no MySQL equal, which makes the program print a notice with
         // the table's and the column's name. 0x1b starts a terminal escape sequence, and 0x9b is
         // the one-byte form of ESC and `[`.
         s.db.Execute(
             "CREATE TABLE \"x\x1b[31mred\" (\"c\x1b]0;title\x07\" DEFAULT (random()));"
             "CREATE VIEW \"v\x9b\" AS SELECT 1;");
         return std::vector<std::string>{s.db.Path(), "-o", s.File("out.sql")};
       },
       0, "table 'x\\x1b[31mred', column 'c\\x1b]0;title\\x07'",
       [](Scene&, const std::string& output) {
         EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
         // The view is renamed; its old name is shown escaped.
         EXPECT_NE(output.find("view 'v_': renamed from 'v\\x9b'"), std::string::npos) << output;
       }},
      {"a hot journal asks for recovery first",
       [](Scene& s) {
         return std::vector<std::string>{MakeHotJournal(s), "-o", s.File("out.sql"), "-q"};
       },
       1, "needs recovery by SQLite first",
       [](Scene& s, const std::string&) {
         EXPECT_FALSE(std::filesystem::exists(s.File("out.sql")));
       }},
      {"a source locked by a writer is waited for, and said so",
       [](Scene& s) {
         s.db.Close();
         // A connection apart from the fixture's. In rollback-journal mode an exclusive
         // transaction keeps others from reading too, so the program cannot get at the rows before
         // the COMMIT.
         sqlite3_open(s.db.Path().c_str(), &s.holder);
         sqlite3_exec(s.holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
         s.helpers.emplace_back([&s] {
           // 1.5 seconds give the program time to start, meet the lock and print its message; the
           // COMMIT then lets it finish with exit code 0.
           std::this_thread::sleep_for(std::chrono::milliseconds(1500));
           sqlite3_exec(s.holder, "COMMIT", nullptr, nullptr, nullptr);
         });
         return std::vector<std::string>{s.db.Path(), "-o", s.File("out.sql"), "-q"};
       },
       0, "is locked by a writer; waiting",
       [](Scene& s, const std::string&) {
         EXPECT_TRUE(zvtest::IsWholeScript(ReadFileBytes(s.File("out.sql"))));
       }},
  };
  for (const Case& row : cases) Run(row);
}

}  // namespace
#endif
