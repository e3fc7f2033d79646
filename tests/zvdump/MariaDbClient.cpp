// Running scripts through the mariadb client against the fixture's server.
#include "MariaDbClient.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/ZVTempDir.h"

namespace zvtest {
namespace {

// Quotes a text for the shell that std::system starts. Within single quotes only the quote itself
// is special, so each one closes the text, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

std::optional<MariaDbClient> MariaDbClient::FromFixture() {
  const char* state = std::getenv("ZV_MARIADB_STATE");
  if (!state || !*state) return std::nullopt;
  std::ifstream file(std::string(state) + "/socket");
  std::string socket;
  // A missing folder, a missing file and a blank first line all count as no server.
  if (!std::getline(file, socket) || socket.empty()) return std::nullopt;
  return MariaDbClient(socket);
}

MariaDbClient::Result MariaDbClient::Run(const std::string& script,
                                         const std::string& database) const {
  ZVTempDir dir;
  const std::string input = dir.File("script.sql");
  const std::string output = dir.File("output.txt");
  Result result;
  if (!WriteFileBytes(input, script)) return result;
  // The client takes --no-defaults only as its first option. 2>&1 has to follow the output
  // redirection, or errors would miss the file.
  const std::string command = "mariadb --no-defaults --user=root --socket=" + ShellQuote(m_socket) +
                              " --batch --skip-column-names --show-warnings " +
                              (database.empty() ? "" : ShellQuote(database) + " ") + "< " +
                              ShellQuote(input) + " > " + ShellQuote(output) + " 2>&1";
  const int status = std::system(command.c_str());
  // std::system gives a wait status, not an exit code. -1 stands for a shell that did not exit
  // normally, and for a script that could not be written.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = ReadFileBytes(output);
  return result;
}

}  // namespace zvtest
