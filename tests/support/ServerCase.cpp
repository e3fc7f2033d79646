// The servers of the round trips and the command-line words that choose them.
#include "support/ServerCase.h"

namespace zvtest {

std::string ServerCaseName(const testing::TestParamInfo<ServerCase>& info) {
  return info.param.name;
}

std::vector<std::string> TargetOptions(const ServerCase& server) {
  return {"--target", server.target};
}

std::vector<std::string> WithTarget(std::vector<std::string> options, const ServerCase& server) {
  for (std::string& option : TargetOptions(server)) options.push_back(std::move(option));
  return options;
}

const ServerCase& OtherServer(const ServerCase& server) {
  return server.mysql ? kMariaDbServer : kMySqlServer;
}

std::ostream& operator<<(std::ostream& out, const ServerCase& server) {
  return out << server.name;
}

}  // namespace zvtest
