// A hand-over of reusable batches from one producer thread to one consumer
// thread, with a fixed number of batches in flight: reading the source and
// writing the script overlap, and memory stays as it was at the start.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace zvdump {

template <typename Batch>
class BatchPipe {
 public:
  // `count` batches, owned by the pipe, all empty at first.
  explicit BatchPipe(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      m_batches.push_back(std::make_unique<Batch>());
      m_empty.push_back(m_batches.back().get());
    }
  }
  BatchPipe(const BatchPipe&) = delete;
  BatchPipe& operator=(const BatchPipe&) = delete;

  // Producer: an empty batch to fill, waiting for one; null once the consumer
  // has stopped.
  Batch* TakeEmpty() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopped || !m_empty.empty(); });
    if (m_stopped) return nullptr;
    Batch* batch = m_empty.front();
    m_empty.pop_front();
    return batch;
  }
  void PutFilled(Batch* batch) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_filled.push_back(batch);
    }
    m_changed.notify_all();
  }
  // Producer: no more batches; `error` (if any) is what ended the filling.
  void Finish(std::exception_ptr error = nullptr) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_finished = true;
      m_error = std::move(error);
    }
    m_changed.notify_all();
  }

  // Consumer: the next filled batch in the order they were filled, waiting
  // for one; null after the last one once the producer has finished.
  Batch* TakeFilled() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_finished || !m_filled.empty(); });
    if (m_filled.empty()) return nullptr;
    Batch* batch = m_filled.front();
    m_filled.pop_front();
    return batch;
  }
  void PutEmpty(Batch* batch) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_empty.push_back(batch);
    }
    m_changed.notify_all();
  }
  // Consumer: gives up; the producer gets no more empty batches.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopped = true;
    }
    m_changed.notify_all();
  }

  // What ended the producer's filling, once it has finished; null when it
  // ran to the end.
  std::exception_ptr Error() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
  }

 private:
  std::vector<std::unique_ptr<Batch>> m_batches;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Batch*> m_empty;   // not owned; from m_batches
  std::deque<Batch*> m_filled;  // not owned; from m_batches
  bool m_finished = false;
  bool m_stopped = false;
  std::exception_ptr m_error;
};

}  // namespace zvdump
