// Running scripts through the mariadb client against a fixture's server.
#include "support/MariaDbClient.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/ZVTempDir.h"

namespace zvtest {

// Only the exact text "true" counts; "1" or "TRUE" do not. The null check must come first, since a
// std::string cannot be made from a null pointer.
bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Gives nothing when the variable is unset or empty, or when the socket file is missing or its
// first line is empty. No connection is tried, so a client here does not prove that the server
// answers.
std::optional<MariaDbClient> MariaDbClient::FromFixture(const char* stateVariable) {
  const char* state = std::getenv(stateVariable);
  if (!state || !*state) return std::nullopt;
  std::ifstream file(std::string(state) + "/socket");
  std::string socket;
  if (!std::getline(file, socket) || socket.empty()) return std::nullopt;
  return MariaDbClient(socket);
}

MariaDbClient::Result MariaDbClient::Run(const std::string& script,
                                         const std::string& database) const {
  // The folder must outlive the call to Load, which reads the script from it.
  ZVTempDir dir;
  const std::string input = dir.File("script.sql");
  if (!WriteFileBytes(input, script)) return Result{-1, "cannot write " + input};
  return Load(input, database);
}

MariaDbClient::Result MariaDbClient::Load(const std::string& path,
                                          const std::string& database) const {
  // The client accepts --no-defaults only as its first option.
  std::vector<std::string> argv = {
      "mariadb", "--no-defaults",       "--user=root",    "--socket=" + m_socket,
      "--batch", "--skip-column-names", "--show-warnings"};
  if (!database.empty()) argv.push_back(database);
  return RunProgram(argv, path);
}

std::vector<std::string> LoadComplaints(const std::string& output) {
  std::vector<std::string> complaints;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    // 1008 a database, 1051 a table, 4092 a view (MariaDB) that did not exist.
    if (line.starts_with("Note (Code 1008)") || line.starts_with("Note (Code 1051)") ||
        line.starts_with("Note (Code 4092)")) {
      continue;
    }
    if (line.starts_with("Warning") || line.starts_with("Note") || line.starts_with("Error") ||
        line.starts_with("ERROR")) {
      complaints.push_back(line);
    }
  }
  return complaints;
}

std::string QuoteName(std::string_view name) {
  // A name a`b becomes `a``b`.
  std::string quoted = "`";
  for (char c : name) {
    quoted += c;
    if (c == '`') quoted += '`';
  }
  return quoted + "`";
}

std::string HexLiteral(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "X'";
  // The bytes are read as unsigned: a negative char would give an index outside the digits. 0xAF
  // gives 10 and 15, hence "AF".
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out + "'";
}

}  // namespace zvtest
