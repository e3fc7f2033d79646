// The command line that loads into one of the private servers the load's
// tests run against (support/ServerCase.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/ServerCase.h"

namespace zvtest {

// `zvdump load SOURCE --database DATABASE` into the server `client` reaches,
// as root on its socket and with no option files, then `extra`.
inline std::vector<std::string> LoadArguments(const MariaDbClient& client,
                                              const std::string& source,
                                              const std::string& database,
                                              const std::vector<std::string>& extra = {}) {
  std::vector<std::string> arguments = {"load",   source,     "--database",
                                        database, "--socket", client.Socket(),
                                        "--user", "root",     "--no-defaults"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

}  // namespace zvtest
