// Spawning a program with its output sent to a temporary file.
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/ZVTempDir.h"

// Passed to the child as its environment, which is how the SOURCE_DATE_EPOCH set by FixScriptTime
// reaches it.
extern char** environ;

namespace zvtest {

void FixScriptTime() {
  // The final 0 means do not overwrite, so a time the test chose beforehand stays.
  setenv("SOURCE_DATE_EPOCH", kScriptEpoch, 0);
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& inputFile) {
  FixScriptTime();
  ProgramResult result;
  if (argv.empty()) return result;
  ZVTempDir dir;
  const std::string output = dir.File("output.txt");
  std::vector<char*> args;
  // These pointers borrow the strings of argv, which outlive the spawn; the list must end in a
  // null pointer.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputFile.empty() ? "/dev/null" : inputFile.c_str(),
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in order: descriptor 1 must be the output file before 2 becomes its copy.
  // Sharing one file offset keeps both streams interleaved.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.output = "cannot start " + argv[0];
    return result;
  }
  int status = 0;
  // A signal can interrupt the wait, so EINTR means try again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = ReadFileBytes(output);
  return result;
}

}  // namespace zvtest
