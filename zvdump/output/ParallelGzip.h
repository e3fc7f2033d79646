// gzip on several cores: the input is cut into blocks that worker threads
// deflate side by side, each block primed with the 32 KiB before it as its
// dictionary (so the ratio stays close to one stream's) and ended on a byte
// boundary by a sync flush, the last one by the final block. Written in
// order behind one header and one trailer (the blocks' CRCs combined), they
// form a single gzip member that any gzip reader takes.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "zvdump/output/StreamEncoder.h"

namespace zvdump {

class ParallelGzip : public StreamEncoder {
 public:
  // `workers` threads (at least 1) deflate; at most twice as many blocks are
  // held at once, which bounds the memory.
  explicit ParallelGzip(unsigned workers);
  ParallelGzip(const ParallelGzip&) = delete;
  ParallelGzip& operator=(const ParallelGzip&) = delete;
  // Stops the workers; blocks not yet written are dropped.
  ~ParallelGzip() override;

  bool Compress(const char* data, size_t size, bool last, const EmitBytes& emit) override;

 private:
  struct Block;
  // Hands the block being filled to the workers and starts the next one.
  void Submit(bool last);
  // Writes the finished blocks at the front, in order; with `wait`, waits
  // for the front block first. False on a failed block or write.
  bool WriteReady(bool wait, const EmitBytes& emit);
  void Work();
  void StopWorkers();

  std::vector<std::thread> m_workers;
  const size_t m_mostInFlight;
  std::unique_ptr<Block> m_filling;
  std::vector<std::unique_ptr<Block>> m_spare;  // written blocks, their buffers kept
  bool m_started = false;                       // the header was written
  bool m_spent = false;                         // a failure or the end was reached
  unsigned long m_crc;
  unsigned long m_length = 0;  // of the input, modulo 2^32 as the trailer keeps it

  std::mutex m_mutex;
  std::condition_variable m_work;                 // a block to deflate, or the end
  std::condition_variable m_done;                 // a block was deflated
  std::deque<Block*> m_todo;                      // guarded; blocks of m_inFlight not yet taken
  std::deque<std::unique_ptr<Block>> m_inFlight;  // in input order; only this thread
  bool m_stopping = false;                        // guarded
};

}  // namespace zvdump
