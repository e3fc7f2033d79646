#include "zvdump/run/TableThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include <sched.h>
#include <vector>

namespace zvdump {
namespace {

// One more thread for each this many positions, up to this many more: a
// thread costs about what a few dozen tables do.
constexpr size_t kManyTables = 128;
constexpr size_t kMostHelpers = 3;

}  // namespace

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void ForEachTable(size_t count, const std::function<void(size_t)>& each) {
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t t = next++; t < count; t = next++) each(t);
  };
  const unsigned cores = count >= 2 * kManyTables ? UsableCores() : 0;
  const size_t helpers =
      cores > 1 ? std::min<size_t>({cores - 1, kMostHelpers, count / kManyTables}) : 0;
  std::vector<std::exception_ptr> errors(helpers);
  std::vector<std::thread> threads;
  try {
    for (size_t h = 0; h < helpers; ++h) {
      threads.emplace_back([&, h] {
        try {
          run();
        } catch (...) {
          errors[h] = std::current_exception();
        }
      });
    }
  } catch (const std::system_error&) {
    // No more threads to be had: this one does the rest.
  }
  std::exception_ptr own;
  try {
    run();
  } catch (...) {
    own = std::current_exception();
  }
  for (std::thread& thread : threads) thread.join();
  if (own) std::rethrow_exception(own);
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace zvdump
