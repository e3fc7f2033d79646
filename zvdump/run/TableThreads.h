// Work done table by table, for many tables on a few threads at once.
#pragma once

#include <cstddef>
#include <functional>

namespace zvdump {

// The processors this process may run on (its affinity, which a container's
// CPU set narrows), at least 1.
unsigned UsableCores();

// Calls `each` once for every position below `count`: on this thread and,
// for many positions, on up to three more besides (one for each 128
// positions), taking positions in turn. `each` must touch nothing that the
// other positions touch. Rethrows the first error of this thread's calls,
// else that of a helper's (the others' positions may then be left undone).
void ForEachTable(size_t count, const std::function<void(size_t)>& each);

}  // namespace zvdump
