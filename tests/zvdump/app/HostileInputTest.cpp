// The built program against input made to break it: a report that names
// another file of the run, plans edited into nonsense, names and values the
// server refuses, corrupt sources, one source named twice and a reader that
// goes away. Every case ends in a clear message and exit code, and nothing
// is lost or left half-written.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "support/ZvdumpRun.h"

#ifdef ZV_ZVDUMP_PATH
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using zvtest::ReadFileBytes;
using zvtest::WriteFileBytes;

// Two tables joined by a foreign key, and a row in each.
constexpr char kShop[] =
    "CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT);"
    "CREATE TABLE c (id INTEGER PRIMARY KEY, pid INTEGER, total REAL,"
    " CONSTRAINT owner FOREIGN KEY (pid) REFERENCES p(id));"
    "INSERT INTO p VALUES (1, 'a'); INSERT INTO c VALUES (1, 1, 2.5);";

// One case's folder: the source, and the files a case names in it.
class Case {
 public:
  // Builds the source and closes it, so the program, and a case that edits the file's bytes, find
  // it without an open connection.
  explicit Case(const std::string& sql) {
    EXPECT_TRUE(m_db.Execute(sql));
    m_db.Close();
  }
  const std::string& Source() const { return m_db.Path(); }
  std::string File(const std::string& name) const { return m_db.Dir().File(name); }
  std::string Folder() const { return m_db.Dir().Path(); }

  // The plan zvdump saves of the source, edited by `edit`, in plan.json.
  std::string Plan(const std::function<void(Json& tables)>& edit) const {
    const std::string path = File("plan.json");
    // The program makes the plan itself, so it is valid before the edit and a refusal can be put
    // down to the edit alone.
    const zvtest::ProgramResult made =
        zvtest::RunProgram({ZV_ZVDUMP_PATH, "plan", Source(), "-o", path, "-q"});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    Json plan = Json::parse(ReadFileBytes(path));
    // The edit sees only the map of tables. On a missing key operator[] adds an empty value
    // instead of failing, so a change in the plan's layout shows up later, as a failure in Member.
    edit(plan["settings"]["sections"]["Database"]["sections"]["Tables"]["sections"]);
    EXPECT_TRUE(WriteFileBytes(path, plan.dump(1)));
    return path;
  }

 private:
  // The paths a Case hands out lie in this fixture's folder, so files made by one case stay apart
  // from those of another.
  zvtest::SqliteFixture m_db;
};

// The saved section of table or column `srcName` among `members`.
Json& Member(Json& members, const std::string& srcName) {
  // Sections have keys of their own, such as Field3, so the search goes by SrcName, which stays
  // the same when an edit changes Name.
  for (auto& [key, member] : members.items()) {
    if (member["sections"]["Common"]["values"]["SrcName"] == srcName) return member;
  }
  // ADD_FAILURE, because a fatal assertion returns void and this function must return a reference.
  // The static value gives the caller something to write to that is not part of the plan.
  ADD_FAILURE() << "no member " << srcName;
  static Json none;
  return none;
}
// The reference points into the plan, so writes through it reach the saved file. ordered_json
// keeps its members in a vector: adding or erasing a neighbour can invalidate a reference held
// from before.
Json& Fields(Json& tables, const std::string& table) {
  return Member(tables, table)["sections"]["Fields"]["sections"];
}
// operator[] adds the section or its values where the member has none, so an edit can also set
// what the saved plan did not contain.
Json& Values(Json& member, const char* section) {
  return member["sections"][section]["values"];
}

// The names in the case's folder that a failed run must not leave.
bool LeftPartial(const Case& c) {
  // directory_iterator reads this one folder and does not descend into others.
  for (const auto& entry : fs::directory_iterator(c.Folder())) {
    if (entry.path().string().ends_with(".partial")) return true;
  }
  return false;
}

// One run of the program. `arguments` is a function because the paths exist only once RunRows has
// made the Case; it may also prepare files that the run is to meet. The exit code, the output and
// then `check` judge the result.
struct Row {
  // Only the pointer is kept, so a label must be a literal or outlive its row.
  const char* label;
  std::string sql;  // the source
  std::function<std::vector<std::string>(const Case&)> arguments;
  int code;
  std::string said;  // in the output
  // Empty when the files are as the case wants them, else what is wrong.
  std::function<std::string(const Case&)> check;
};

// Gives a text rather than a bool, so the failure names the file and two checks can be joined with
// +, as the row for a read-only file does.
std::string Unchanged(const std::string& path, const std::string& before) {
  return ReadFileBytes(path) == before ? "" : path + " changed";
}

std::string Missing(const std::string& path) {
  // symlink_status looks at the entry itself. Plain fs::exists would follow a dangling link and
  // report that nothing is there.
  return fs::exists(fs::symlink_status(path)) ? path + " was written" : "";
}

void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A new Case for each row, so no files are carried over from the one before.
    const Case c(row.sql);
    std::vector<std::string> argv = {ZV_ZVDUMP_PATH};
    // Also runs whatever setup the row has, so this must come before RunProgram.
    for (std::string& argument : row.arguments(c)) argv.push_back(std::move(argument));
    const zvtest::ProgramResult ran = zvtest::RunProgram(argv);
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    EXPECT_EQ(ran.exitCode, row.code) << ran.output;
    EXPECT_NE(ran.output.find(row.said), std::string::npos) << ran.output;
    // Asked of runs that succeed as well as of those that fail.
    EXPECT_FALSE(LeftPartial(c));
    // A row may pass nullptr when it asks nothing of the files; calling an empty std::function
    // would throw.
    if (row.check) {
      EXPECT_EQ(row.check(c), "");
    }
  }
}

// The report is checked before the run and goes through a partial file: it
// never replaces the source, its journals, the script, a file behind a link
// or a read-only one, and a report that cannot be written stops the run
// before the script is written.
TEST(HostileInputTest, TheReportNeverTakesAnotherFile) {
  // Makes the `arguments` of a row. The inner function keeps its own copy of `more`, because this
  // call has long returned when RunRows uses it.
  const auto convert = [](std::vector<std::string> more) {
    return [more](const Case& c) {
      std::vector<std::string> argv = {"convert", c.Source(), "-o", c.File("out.sql"), "-q"};
      // Options as they are, file names in the case's folder.
      for (const std::string& m : more) argv.push_back(m.starts_with("--") ? m : c.File(m));
      return argv;
    };
  };
  const std::string shop = std::string(kShop);
  // The WAL file and the script do not exist when the report's name is checked, so for those rows
  // there is no file to compare and the name has to decide.
  const std::vector<Row> rows = {
      {"the source", shop,
       [](const Case& c) {
         return std::vector<std::string>{"convert",         c.Source(), "-o",
                                         c.File("out.sql"), "--report", c.Source()};
       },
       1, "is the source database itself",
       [](const Case& c) {
         // A SQLite file begins with this text. It would be gone if the report had replaced the
         // source.
         return ReadFileBytes(c.Source()).starts_with("SQLite format 3")
                    ? Missing(c.File("out.sql"))
                    : "the source changed";
       }},
      {"the source by another spelling", shop,
       [](const Case& c) {
         // Differs from the usual path only by "/./", so comparing the two as plain texts would
         // miss it.
         return std::vector<std::string>{"convert",  c.Source(),
                                         "-o",       c.File("out.sql"),
                                         "--report", c.Folder() + "/./source.db"};
       },
       1, "is the source database itself",
       [](const Case& c) { return Missing(c.File("out.sql")); }},
      {"a hard link to the source", shop,
       [](const Case& c) {
         // No rewriting of the path leads back to the source here: the two names share nothing but
         // the file they point to.
         fs::create_hard_link(c.Source(), c.File("linked.json"));
         return std::vector<std::string>{"convert",         c.Source(), "-o",
                                         c.File("out.sql"), "--report", c.File("linked.json")};
       },
       1, "is the source database itself",
       [](const Case& c) { return Missing(c.File("out.sql")); }},
      {"the source's WAL file", shop, convert({"--report", "source.db-wal"}), 1,
       "the source database's WAL file",
       [](const Case& c) { return Missing(c.File("source.db-wal")); }},
      {"the script", shop, convert({"--report", "./out.sql"}), 1, "is the script",
       [](const Case& c) { return Missing(c.File("out.sql")); }},
      {"a read-only file", shop,
       [&](const Case& c) {
         WriteFileBytes(c.File("ro.json"), "kept\n");
         // The file's mode alone would not protect it. Renaming a partial file over it needs write
         // permission on the folder, not on the file, so the program has to look at the mode
         // itself.
         chmod(c.File("ro.json").c_str(), 0444);
         // convert only returns a function, which is called at once with this row's Case.
         return convert({"--report", "ro.json"})(c);
       },
       1, "is read-only",
       [](const Case& c) {
         return Unchanged(c.File("ro.json"), "kept\n") + Missing(c.File("out.sql"));
       }},
      {"a symbolic link", shop,
       [&](const Case& c) {
         WriteFileBytes(c.File("target.txt"), "kept\n");
         // Writing through the link would change target.txt, which the check below compares with
         // its first content.
         fs::create_symlink(c.File("target.txt"), c.File("link.json"));
         return convert({"--report", "link.json"})(c);
       },
       1, "is a symbolic link",
       [](const Case& c) { return Unchanged(c.File("target.txt"), "kept\n"); }},
      {"inside the dump directory", shop,
       [](const Case& c) {
         // The dump directory does not exist yet, and the check wants it still missing: the
         // refusal has to come before the directory is made.
         return std::vector<std::string>{"convert",  c.Source(),
                                         "--dir",    c.File("shop.dump"),
                                         "--report", c.File("shop.dump/report.json")};
       },
       1, "is inside the dump directory",
       [](const Case& c) { return Missing(c.File("shop.dump")); }},
      {"the plan it reads", shop,
       [](const Case& c) {
         // An empty edit leaves the plan valid, so the run can fail only because the report would
         // overwrite it.
         const std::string plan = c.Plan([](Json&) {});
         return std::vector<std::string>{"convert", c.Source(), "-o",       c.File("out.sql"),
                                         "--plan",  plan,       "--report", plan};
       },
       1, "read by the run", [](const Case& c) { return Missing(c.File("out.sql")); }},
      {"in a folder that is missing", shop, convert({"--report", "none/report.json"}), 1,
       "cannot write the report", [](const Case& c) { return Missing(c.File("out.sql")); }},
      {"a new file", shop, convert({"--report", "report.json"}), 0, "",
       [](const Case& c) {
         // The counterpart to the refusals above: an ordinary new file is accepted and holds a
         // report of success.
         return ReadFileBytes(c.File("report.json")).find("\"ok\": true") != std::string::npos
                    ? ""
                    : "no report";
       }},
  };
  RunRows(rows);
}

// A link to a FIFO (as /dev/stdout is to a pipe) replaces no file: the report
// is written through it.
TEST(HostileInputTest, TheReportGoesThroughALinkToAPipe) {
  const Case c(kShop);
  // ASSERT, since the link and the open below depend on the FIFO.
  ASSERT_EQ(mkfifo(c.File("pipe").c_str(), 0600), 0);
  fs::create_symlink(c.File("pipe"), c.File("report.json"));
  // Open for reading first, so that the program's open does not wait; the
  // report fits the pipe's buffer.
  const int fd = open(c.File("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const zvtest::ProgramResult ran =
      zvtest::RunProgram({ZV_ZVDUMP_PATH, "convert", c.Source(), "-o", c.File("out.sql"),
                          "--report", c.File("report.json")});
  std::string read;
  char buffer[4096];
  // The program has ended by now, so read gives what the pipe still holds and then 0. The :: is
  // needed because the local string is also called `read`.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    read.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  EXPECT_EQ(ran.exitCode, 0) << ran.output;
  EXPECT_NE(read.find("\"ok\": true"), std::string::npos) << read;
  // A partial file renamed into place would have left a regular file where the link was.
  EXPECT_TRUE(fs::is_symlink(c.File("report.json")));
}

// A plan edited into nonsense is refused with the member it names, before
// anything is written.
TEST(HostileInputTest, APlanEditedIntoNonsenseIsRefusedByName) {
  // The edit waits until its row runs: Plan first has the program write plan.json in that row's
  // folder, then applies the edit to it.
  const auto withPlan = [](std::function<void(Json&)> edit) {
    return [edit](const Case& c) {
      return std::vector<std::string>{"convert",    c.Source(), "--plan",
                                      c.Plan(edit), "-o",       c.File("out.sql")};
    };
  };
  // Keeps the JSON type of the value, which is what the rows are about: the number 0 is accepted,
  // the text "0" is not.
  const auto selected = [](Json value) {
    return [value](Json& tables) {
      Values(Member(Fields(tables, "c"), "total"), "Options")["Selected"] = value;
    };
  };
  const auto noScript = [](const Case& c) { return Missing(c.File("out.sql")); };
  const std::string shop = kShop;
  const std::vector<Row> rows = {
      {"the parent column of a kept foreign key left out", shop, withPlan([](Json& tables) {
         // c keeps its foreign key to p.id, so leaving out the parent column would give a key that
         // refers to nothing.
         Values(Member(Fields(tables, "p"), "id"), "Options")["Selected"] = 0;
       }),
       1, "foreign key 'owner' refers to column 'id' of 'p', which the plan leaves out", noScript},
      {"every column of the parent left out", shop, withPlan([](Json& tables) {
         // The foreign key loses its parent column here too, but the message expected is the one
         // about a table without columns.
         for (auto& [key, field] : Fields(tables, "p").items()) {
           Values(field, "Options")["Selected"] = 0;
         }
       }),
       1, "keeps none of its columns", noScript},
      {"the parent's Fields section dropped", shop,
       withPlan([](Json& tables) { Member(tables, "p")["sections"].erase("Fields"); }), 1,
       "foreign key 'owner' refers to column 'id'", noScript},
      {"a scale above the precision", shop, withPlan([](Json& tables) {
         // In DECIMAL(M,D) the scale D may not exceed the precision M, so 20 against 10 has to be
         // refused before a script is written.
         Values(Member(Fields(tables, "c"), "total"), "ZVDump")["Type"] = "DECIMAL(10,20)";
       }),
       1, "its scale 20 is above its precision 10", noScript},
      {"Selected as the text \"0\"", shop, withPlan(selected("0")), 1,
       "Fields/Field3/Options/Selected is \"0\", a text; it takes 0 or 1", noScript},
      {"Selected as \"yes\"", shop, withPlan(selected("yes")), 1,
       "Options/Selected is \"yes\", a text; it takes 0 or 1", noScript},
      {"Selected 2", shop, withPlan(selected(2)), 1, "Options/Selected is 2; it takes 0 or 1",
       noScript},
      {"Selected -1", shop, withPlan(selected(-1)), 1, "Options/Selected is -1; it takes 0 or 1",
       noScript},
      {"a name as a number", shop,
       withPlan([](Json& tables) { Values(Member(tables, "c"), "Common")["Name"] = 7; }), 1,
       "Common/Name is 7; it takes a text", noScript},
      {"a foreign key renamed PRIMARY", shop, withPlan([](Json& tables) {
         // c has a single foreign key, so renaming whatever the section holds reaches it without
         // knowing its key.
         for (auto& [key, fk] :
              Member(tables, "c")["sections"]["ForeignKeys"]["sections"].items()) {
           Values(fk, "Common")["Name"] = "PRIMARY";
         }
       }),
       1, "foreign key 'PRIMARY' takes the name of the primary key", noScript},
      {"a table renamed with a trailing tab", shop,
       withPlan([](Json& tables) { Values(Member(tables, "c"), "Common")["Name"] = "c\t"; }), 1,
       "ends in a tab, line feed, vertical tab, form feed or carriage return", noScript},
  };
  RunRows(rows);
}

// Names the server refuses are mended (or refused with --strict-names), and
// a key's name that changes is reported.
TEST(HostileInputTest, NamesTheServerRefusesAreMendedOrRefused) {
  // Takes options exactly as given, unlike the helper of the report test. It passes -v instead of
  // -q because the rows look for the renames in the output.
  const auto convert = [](std::vector<std::string> more) {
    return [more](const Case& c) {
      std::vector<std::string> argv = {"convert", c.Source(), "-o", c.File("out.sql"), "-v"};
      argv.insert(argv.end(), more.begin(), more.end());
      return argv;
    };
  };
  // Makes a check that wants `piece` in the script or, with `present` false, wants it absent.
  const auto script = [](const std::string& piece, bool present) {
    return [piece, present](const Case& c) {
      const bool found = ReadFileBytes(c.File("out.sql")).find(piece) != std::string::npos;
      return found == present ? ""
                              : "the script " + std::string(present ? "lacks " : "has ") + piece;
    };
  };
  std::vector<Row> rows;
  // The five characters that the message lists. Each ends both a table name and a column name, and
  // is run twice: mended with exit code 0, then refused under --strict-names with exit code 1.
  for (const char* end : {"\t", "\n", "\v", "\f", "\r"}) {
    const std::string name = std::string("t") + end;
    const std::string sql = "CREATE TABLE \"" + name + "\" (\"c" + end + "\" INTEGER);";
    rows.push_back({"a name ending in a control character", sql, convert({}), 0,
                    "ends in a tab, line feed, vertical tab, form feed or carriage return",
                    script("CREATE TABLE `t` (\n  `c` ", true)});
    rows.push_back({"the same with --strict-names", sql, convert({"--strict-names"}), 1,
                    "the table name ends in a tab",
                    [](const Case& c) { return Missing(c.File("out.sql")); }});
  }
  // Two rows share this source. MySQL compares key names without regard to case, so the index
  // "primary" clashes as much as the foreign key "PRIMARY". The index is renamed after its column
  // v, the foreign key gets a number at its end.
  const std::string keys =
      "CREATE TABLE p (id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX \"primary\" ON p(v);"
      "CREATE TABLE c (id INTEGER, CONSTRAINT \"PRIMARY\" FOREIGN KEY (id) REFERENCES p(id));";
  rows.push_back({"a source index named primary", keys, convert({}), 0,
                  "index 'v' renamed from 'primary': MySQL keeps the name PRIMARY",
                  script("KEY `v` (`v`", true)});
  rows.push_back({"a source foreign key named PRIMARY", keys, convert({}), 0,
                  "foreign key 'PRIMARY_2' renamed from 'PRIMARY'",
                  script("CONSTRAINT `PRIMARY_2`", true)});
  std::string cjk;
  // 64 characters are just within MySQL's limit for a name, so the count is not the trouble. In
  // the table's file name the server writes such a character as @ and four hexadecimal digits: 64
  // times 5 is 320 bytes, above 255.
  for (int i = 0; i < 64; ++i) cjk += "\xe5\xad\x97";  // 64 times U+5B57
  const std::string wide = "CREATE TABLE \"" + cjk + "\" (id INTEGER PRIMARY KEY);";
  rows.push_back({"a table whose file name would be too long", wide, convert({}), 0,
                  "makes a file name longer than the server's 255 bytes",
                  script("CREATE TABLE `" + cjk + "`", false)});
  rows.push_back({"the same with --strict-names", wide, convert({"--strict-names"}), 1,
                  "makes a file name longer than the server's 255 bytes",
                  [](const Case& c) { return Missing(c.File("out.sql")); }});
  RunRows(rows);
}

// What the server would refuse at load is found before writing: a default
// or CHECK text beyond what it keeps.
TEST(HostileInputTest, TextsBeyondTheServersLimitsAreLeftOutWithTheReason) {
  // Above 64 KiB, which is 65536 bytes.
  const std::string longText(70000, 'x');
  std::string values;
  for (int i = 0; i < 12000; ++i) values += (i ? "," : "") + std::to_string(i);
  const std::string sql = "CREATE TABLE a (id INTEGER PRIMARY KEY, v TEXT DEFAULT '" + longText +
                          "', w INT, CONSTRAINT ck CHECK (w IN (" + values + ")));";
  // Captures longText by reference, which holds because RunRows is called before this test
  // returns.
  const auto script = [&](const Case& c) {
    // The row expects exit code 0 as well: a default that the server cannot keep costs the column
    // its default, not the user the script.
    return ReadFileBytes(c.File("out.sql")).find(longText) == std::string::npos
               ? ""
               : "the long default is written";
  };
  std::vector<Row> rows;
  for (const char* target : {"mariadb", "mysql"}) {
    rows.push_back({"a default above 64 KiB", sql,
                    [target](const Case& c) {
                      // `target` is captured by value, as the loop variable is gone when the row
                      // runs.
                      return std::vector<std::string>{"convert",         c.Source(), "-o",
                                                      c.File("out.sql"), "--target", target};
                    },
                    0, "default of 70000 bytes dropped", script});
  }
  rows.push_back({"a CHECK above 64 KiB on MariaDB", sql,
                  [](const Case& c) {
                    return std::vector<std::string>{"convert", c.Source(), "-o", c.File("out.sql")};
                  },
                  0, "CHECK 'ck' (w IN (0,1,2", nullptr});
  RunRows(rows);
}

// The rows of `db` with the rowid 50 written over by 120, out of the tree's
// order, as one flipped byte in a page does.
std::string RowidsOutOfOrder() {
  // Only the SQL for 100 sound rows, row001 to row100. The byte is changed later, by the row of
  // the test that uses this source. 120 is above the last rowid, so it repeats none of them.
  return "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT NOT NULL);"
         "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 100) "
         "INSERT INTO t SELECT i, printf('row%03d', i) FROM c;";
}

// A corrupt source is refused, never written as a good script; the same
// source named twice is refused as any name two sources share is.
TEST(HostileInputTest, CorruptAndRepeatedSourcesAreRefused) {
  const auto convert = [](const Case& c) {
    return std::vector<std::string>{"convert", c.Source(), "-o", c.File("out.sql")};
  };
  const auto noScript = [](const Case& c) { return Missing(c.File("out.sql")); };
  const std::vector<Row> rows = {
      {"NULL in a NOT NULL column",
       "CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER); INSERT INTO t VALUES (1, 1), (2, NULL);"
       "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
       "'CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER NOT NULL)' WHERE name = 't';",
       convert, 1, "is corrupt: NULL value in t.a", noScript},
      {"rowids out of order", RowidsOutOfOrder(),
       [&](const Case& c) {
         std::string bytes = ReadFileBytes(c.Source());
         // The cell of rowid 50: its payload's length, the rowid, the record.
         const std::string cell = std::string("\x32\x03\x00\x19", 4) + "row050";
         // The searched bytes begin at the rowid itself, 0x32 being 50, so `at` is the byte to
         // change. In SQLite's record format the 0x19 before the text is 25, a text of (25 - 13) /
         // 2 = 6 bytes, which is the length of "row050".
         const size_t at = bytes.find(cell);
         EXPECT_NE(at, std::string::npos);
         // 120 is below 128, so it still fits a one-byte varint and the cell keeps its length. The
         // test for npos is needed because EXPECT goes on after a failure.
         if (at != std::string::npos) bytes[at] = 120;
         WriteFileBytes(c.Source(), bytes);
         return convert(c);
       },
       1, "Rowid 120 out of order", noScript},
      {"one source twice", kShop,
       [](const Case& c) {
         return std::vector<std::string>{"convert",         c.Source(),   c.Source(), "-o",
                                         c.File("out.sql"), "--database", "d"};
       },
       1, "again; name each source once", noScript},
      {"one source by two spellings", kShop,
       [](const Case& c) {
         // The second name is the same file with "/./" in its path, so comparing the texts of the
         // two paths would let it through.
         return std::vector<std::string>{"convert", c.Source(),        c.Folder() + "/./source.db",
                                         "-o",      c.File("out.sql"), "--database",
                                         "d"};
       },
       1, "again; name each source once", noScript},
  };
  RunRows(rows);
}

// The script into a pipe whose reader stops early: the one line the
// compressed scripts give, and exit 1.
TEST(HostileInputTest, AReaderThatGoesAwayIsABrokenPipe) {
  // 100000 rows of 100 characters make about 10 MB of plain script, far more than a pipe buffers,
  // so the program cannot finish before the reader leaves.
  const Case c(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
      "INSERT INTO t SELECT i, printf('%0100d', i) FROM n;");
  for (const char* compress : {"none", "gzip"}) {
    SCOPED_TRACE(compress);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // Errors go to a file of their own, since standard output carries the script.
    const std::string errors = c.File("errors.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes to the pipe as its standard output and gives up the read end. If it kept
    // that end, the pipe would still have a reader and a write would block instead of failing.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string source = c.Source();
    std::vector<std::string> args = {ZV_ZVDUMP_PATH, "convert", source, "-o", "-",
                                     "--compress",   compress};
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so `args` must stay unchanged until the
    // program is started. The list has to end with a null pointer.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, ZV_ZVDUMP_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its copy of the write end. Otherwise read would wait forever if the
    // program ended early, because the pipe would still have a writer.
    close(out[1]);
    char head[1000];
    size_t got = 0;
    // One read may return fewer bytes than asked for, so this goes on until the buffer is full,
    // the pipe ends or an error comes.
    while (got < sizeof head) {
      const ssize_t n = read(out[0], head + got, sizeof head - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Shows that the script was on its way before the reader left.
    EXPECT_EQ(got, sizeof head);
    // Closes the last read end, which makes the program's further writes fail. It must come before
    // waitpid: with the end open and nobody reading, the program would block on a full pipe and
    // never exit.
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A program killed by SIGPIPE, the default for writing to a pipe without a reader, has not
    // exited in this sense and would fail here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Compares everything written to standard error, so a second line, or a different message with
    // gzip, fails the test.
    EXPECT_EQ(ReadFileBytes(errors), "zvdump: cannot write '-': Broken pipe\n");
  }
}

}  // namespace
#endif
