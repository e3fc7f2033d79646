// What a script says of itself: the header names the program's version, the
// output, the sources, the target and the time it was begun, and the last
// line the time it completed; run through the built executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "support/ZvdumpRun.h"
#include "zvdump/write/ScriptFrame.h"

namespace zvdump {
namespace {

// The first lines of `script`, up to the blank line that ends the header.
std::string HeaderOf(const std::string& script) {
  const size_t blank = script.find("\n\n");
  return blank == std::string::npos ? script : script.substr(0, blank + 1);
}

std::string LastLine(const std::string& script) {
  const size_t from = script.rfind('\n', script.size() < 2 ? 0 : script.size() - 2);
  return script.substr(from == std::string::npos ? 0 : from + 1);
}

#ifdef ZV_ZVDUMP_PATH
TEST(ScriptHeaderTest, TheHeaderSaysWhatWroteTheScriptFromWhatForWhatAndWhen) {
  zvtest::SqliteFixture db;
  ASSERT_TRUE(db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY); INSERT INTO t VALUES (1);"));
  db.Close();
  zvtest::SqliteFixture other;
  ASSERT_TRUE(other.Execute("CREATE TABLE u (id INTEGER PRIMARY KEY);"));
  other.Close();
  // A line feed in a source's name must not end its comment line.
  const std::string odd = db.Dir().File("odd\nname.db");
  ASSERT_TRUE(zvtest::WriteFileBytes(odd, zvtest::ReadFileBytes(db.Path())));
  const std::string out = db.Dir().File("out.sql");
  const std::string fixed =
      "-- Created by Velmora https://zorvane.example/mysqldump\n"
      "-- Written by zvdump " ZV_ZVDUMP_VERSION "\n";
  const std::string date = std::string("-- Date: ") + zvtest::kScriptTime + "\n";
  static const std::string kMariaDb = "-- Target: MariaDB 10.6 or later\n";
  const struct {
    const char* label;
    std::vector<std::string> arguments;  // after zvdump convert
    bool toStdout;
    std::string header;
  } rows[] = {
      {"a file",
       {db.Path(), "-o", out},
       false,
       "-- File name: " + out + "\n" + fixed + "-- Source: " + db.Path() + "\n" + kMariaDb + date},
      {"the standard output",
       {db.Path(), "-o", "-", "--target", "mysql"},
       true,
       "-- File name: - (standard output)\n" + fixed + "-- Source: " + db.Path() +
           "\n-- Target: MySQL 8.0.16 or later\n" + date},
      {"several sources",
       {db.Path(), other.Path(), "-o", out, "--database", "both"},
       false,
       "-- File name: " + out + "\n" + fixed + "-- Source: " + db.Path() + ", " + other.Path() +
           "\n" + kMariaDb + date},
      {"a line feed in a name",
       {odd, "-o", out},
       false,
       "-- File name: " + out + "\n" + fixed + "-- Source: " + db.Dir().File("odd name.db") + "\n" +
           kMariaDb + date},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<std::string> argv = {ZV_ZVDUMP_PATH, "convert", "--quiet"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    const zvtest::ProgramResult ran = zvtest::RunProgram(argv);
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    const std::string script = row.toStdout ? ran.output : zvtest::ReadFileBytes(out);
    EXPECT_EQ(HeaderOf(script), row.header);
    EXPECT_EQ(LastLine(script),
              std::string("-- Conversion completed on ") + zvtest::kScriptTime + "\n");
  }
}

TEST(ScriptHeaderTest, WithoutCommentsOnlyTheLastLineTellsTheTime) {
  zvtest::SqliteFixture db;
  ASSERT_TRUE(db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY);"));
  db.Close();
  const std::string out = db.Dir().File("out.sql");
  const zvtest::ProgramResult ran =
      zvtest::RunProgram({ZV_ZVDUMP_PATH, "convert", db.Path(), "-o", out, "-q", "--no-comments"});
  ASSERT_EQ(ran.exitCode, 0) << ran.output;
  const std::string script = zvtest::ReadFileBytes(out);
  EXPECT_TRUE(script.starts_with("SET SQL_MODE=")) << script.substr(0, 200);
  EXPECT_EQ(script.find("-- Date"), std::string::npos);
  EXPECT_TRUE(zvtest::EndsCompleted(script));
}
#endif

// Without SOURCE_DATE_EPOCH, or with one that is no count of seconds, the
// time is the clock's.
TEST(ScriptHeaderTest, TheTimeIsTheClocksUnlessSourceDateEpochFixesIt) {
  const char* const saved = std::getenv("SOURCE_DATE_EPOCH");
  const std::string kept = saved ? saved : "";
  static const struct {
    const char* value;  // null: unset
    const char* time;   // null: the clock's
  } kRows[] = {{nullptr, nullptr},
               {"", nullptr},
               {"12x", nullptr},
               {"-5", nullptr},
               {"0", "1970-01-01 00:00:00 UTC"},
               {"1767225600", "2026-01-01 00:00:00 UTC"},
               {"951782400", "2000-02-29 00:00:00 UTC"}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.value ? row.value : "(unset)");
    if (row.value) {
      setenv("SOURCE_DATE_EPOCH", row.value, 1);
    } else {
      unsetenv("SOURCE_DATE_EPOCH");
    }
    const std::time_t before = std::time(nullptr);
    const std::string time = ScriptTime();
    const std::time_t after = std::time(nullptr);
    if (row.time) {
      EXPECT_EQ(time, row.time);
      continue;
    }
    // Between the two readings of the clock, in the same form.
    const auto format = [](std::time_t at) {
      std::tm utc{};
      gmtime_r(&at, &utc);
      char text[32];
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
      return std::string(text);
    };
    EXPECT_TRUE(time == format(before) || time == format(after)) << time;
  }
  if (saved) {
    setenv("SOURCE_DATE_EPOCH", kept.c_str(), 1);
  } else {
    unsetenv("SOURCE_DATE_EPOCH");
  }
}

}  // namespace
}  // namespace zvdump
