/*
 * Starts a program in the background, waits for it, and supplies what surrounds such a run: SQL
 * for source databases and checks on the folder and script left behind. StartProgram returns a
 * process id that the caller hands to WaitProgram, which also reaps the process. Both answer -1 on
 * failure, so check the id before waiting: waitpid takes -1 to mean any child.
 */
#include "support/ZvdumpRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "support/ProgramRun.h"

extern char** environ;

namespace zvtest {

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outputFile,
                   const std::vector<std::string>& environment) {
  FixScriptTime();
  // These arrays hold pointers into argv, environ and environment, not copies, so the strings must
  // stay unchanged until posix_spawn returns. Both arrays need the closing null.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Standard error shares the open file of standard output and thus its offset. Opening the file a
  // second time would let the two streams overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv must not be empty and its first entry must be a path
  // to the program.
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

int WaitProgram(pid_t pid) {
  int status = 0;
  // A signal caught by the test process can interrupt the wait while the child still runs, so
  // EINTR means wait again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool EndsCompleted(const std::string& script) {
  // The search starts before the final newline to find the one that ends the line above. For
  // "a\nb\n" (4 bytes) it starts at 2, finds 1 and leaves "b\n". A script without an earlier
  // newline is taken whole.
  const size_t last = script.rfind('\n', script.size() < 2 ? 0 : script.size() - 2);
  const std::string line = script.substr(last == std::string::npos ? 0 : last + 1);
  return line.starts_with("-- Conversion completed on ") && line.ends_with(" UTC\n");
}

bool IsWholeScript(const std::string& script) {
  return script.starts_with("-- File name: ") && EndsCompleted(script);
}

void MakeSandwichSource(SqliteFixture& db, int rows) {
  db.Execute(
      "CREATE TABLE a (id INTEGER PRIMARY KEY, v INTEGER);"
      "CREATE TABLE big (id INTEGER PRIMARY KEY, x TEXT);"
      "CREATE TABLE b (id INTEGER PRIMARY KEY, v INTEGER);"
      "INSERT INTO a VALUES (1, 0); INSERT INTO b VALUES (1, 0);"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
      std::to_string(rows) + ") INSERT INTO big SELECT i, printf('row %d', i) FROM c;");
  db.Close();
}

std::string ManySmallTablesSql(const std::vector<std::string>& names,
                               const std::function<int(int)>& rowsOf) {
  std::string sql;
  for (size_t t = 0; t < names.size(); ++t) {
    std::string name = "\"";
    // Doubling the quotes keeps a name such as a"b one identifier: "a""b".
    for (const char c : names[t]) name += c == '"' ? std::string("\"\"") : std::string(1, c);
    name += "\"";
    switch (t % 4) {
      case 0:
        sql += "CREATE TABLE " + name + " (id INTEGER PRIMARY KEY, v, w TEXT);";
        break;
      case 1:
        sql += "CREATE TABLE " + name + " (k TEXT PRIMARY KEY, v, w) WITHOUT ROWID;";
        break;
      case 2:
        sql += "CREATE TABLE " + name + " (a, v REAL, w BLOB);";
        break;
      default:
        sql += "CREATE TABLE " + name + " (id INT PRIMARY KEY, v REAL, w);";
        break;
    }
    // With t = 3, row i = 5 holds v = 5 * 3 = 15 and a random BLOB of 5 bytes, row 6 holds v = 2.0
    // and the lone byte C3, which is incomplete UTF-8. Tables with t % 4 == 1 get text keys with a
    // quote in them, such as k'5.
    sql += "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
           std::to_string(rowsOf(static_cast<int>(t))) + ") INSERT INTO " + name + " SELECT " +
           (t % 4 == 1 ? "'k''' || i" : "i") + ", CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN i * " +
           std::to_string(t) + " WHEN 2 THEN i / 3.0 ELSE 'v\\' || i END, " +
           "CASE WHEN i % 5 = 0 THEN randomblob(i % 9) WHEN i % 5 = 1 THEN CAST(X'C3' AS TEXT) " +
           "ELSE 'w' || i END FROM k;";
  }
  return sql;
}

}  // namespace zvtest
