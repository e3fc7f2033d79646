// The members of the test clusters, reached as the single servers are.
#include "support/ClusterCase.h"

#include <cstdlib>

namespace zvtest {

std::string MemberStateVariable(const ClusterCase& cluster, int member) {
  const std::string name = std::string(cluster.stateVariable) + "_MEMBER" + std::to_string(member);
  const char* state = std::getenv(cluster.stateVariable);
  // Without the cluster's folder the member's variable stays unset, and the
  // test skips (or fails in CI) as without a server.
  if (state && *state) {
    setenv(name.c_str(), (std::string(state) + "/node" + std::to_string(member)).c_str(), 1);
  }
  return name;
}

}  // namespace zvtest
