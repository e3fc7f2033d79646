// The sibling connections' own machinery: the early siblings that open beside
// a source on threads of their own, and how many a file gets.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zvdump/source/SqliteSource.h"

namespace zvdump {

// Siblings opened on threads of their own once the source has read its list
// of tables, each reading the whole schema as it opens; each then
// waits to be given work, round after round (the work of ReadTables first,
// or none), and closes on its thread once the source lets them go.
class SqliteSource::EarlySiblings {
 public:
  using Work = std::function<void(SqliteSource&, size_t)>;

  // Starts a thread for each of `count` siblings of `path` (fewer when no
  // more threads are to be had); each opens its sibling, which reads the
  // schema, and lets the sibling's read lock go until its first work.
  EarlySiblings(const std::string& path, size_t count);
  EarlySiblings(const EarlySiblings&) = delete;
  EarlySiblings& operator=(const EarlySiblings&) = delete;
  // Lets the siblings go and waits for their threads, each closing its own.
  ~EarlySiblings();

  size_t Count() const { return m_threads.size(); }
  // Gives `work` to the first `most` siblings that opened, numbered from 0 in
  // that order (the others skip the round), and returns how many take it.
  // Once the round before is over, their openings are known.
  size_t Start(const Work& work, size_t most);
  // Waits for every sibling to end the round; from then on which siblings
  // opened is known.
  void Wait();

 private:
  static constexpr size_t kSkips = static_cast<size_t>(-1);

  // Sibling `index` on its own thread: it opens, then takes each round's work.
  void Help(const std::string& path, size_t index);

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  size_t m_round = 0;
  size_t m_finished = 0;
  bool m_closing = false;
  bool m_opened = false;                  // a round has ended: m_siblings tells who opened
  const Work* m_work = nullptr;           // of the current round
  std::vector<size_t> m_takers;           // each sibling's number in the round, or kSkips
  std::vector<SqliteSource*> m_siblings;  // set by each thread once open
  std::vector<std::thread> m_threads;
};

// How many early siblings open, at most `most`: one for each usable core but one.
size_t EarlySiblingCount(size_t most);

}  // namespace zvdump
