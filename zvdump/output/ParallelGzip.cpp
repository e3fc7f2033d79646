// The block pipeline of ParallelGzip: filled and written on the caller's
// thread, deflated on the workers.
#include "zvdump/output/ParallelGzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

constexpr size_t kBlockBytes = 256 * 1024;
constexpr size_t kWindowBytes = 32 * 1024;  // what deflate can refer back to
constexpr int kLevel = 6;
constexpr int kMemLevel = 8;
// Header: magic, deflate, no flags, no time, no extra flags, Unix.
constexpr unsigned char kHeader[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};

// A raw deflate stream (no wrapper: the header and trailer are written once).
class Deflater {
 public:
  Deflater() {
    if (deflateInit2(&m_stream, kLevel, Z_DEFLATED, -15, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw ConversionError("cannot start the gzip compressor");
    }
  }
  ~Deflater() { deflateEnd(&m_stream); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Deflates input[primed, size) into `out` (replaced), the first `primed`
  // bytes as dictionary; ends with a sync flush, or the final block when
  // `last`.
  bool Deflate(const std::vector<char>& input, size_t primed, bool last, std::vector<char>& out) {
    if (deflateReset(&m_stream) != Z_OK) return false;
    if (primed > 0 && deflateSetDictionary(&m_stream, reinterpret_cast<const Bytef*>(input.data()),
                                           static_cast<uInt>(primed)) != Z_OK) {
      return false;
    }
    const size_t size = input.size() - primed;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + primed));
    m_stream.avail_in = static_cast<uInt>(size);
    // The bound plus room for the sync flush's empty stored block.
    out.resize(deflateBound(&m_stream, static_cast<uLong>(size)) + 16);
    size_t produced = 0;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    while (true) {
      if (produced == out.size()) out.resize(out.size() * 2);
      m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      m_stream.avail_out = static_cast<uInt>(out.size() - produced);
      const int result = deflate(&m_stream, flush);
      if (result == Z_STREAM_ERROR) return false;
      produced = out.size() - m_stream.avail_out;
      if (last ? result == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out > 0) break;
    }
    out.resize(produced);
    return true;
  }

 private:
  z_stream m_stream{};
};

void PutLittleEndian32(unsigned char* to, unsigned long value) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

struct ParallelGzip::Block {
  std::vector<char> input;  // the dictionary (`primed` bytes), then the block's own bytes
  size_t primed = 0;
  bool last = false;
  std::vector<char> output;
  unsigned long crc = 0;
  bool done = false;  // guarded by the encoder's mutex
  bool failed = false;
};

ParallelGzip::ParallelGzip(unsigned workers)
    : m_mostInFlight(2 * std::max(1u, workers)),
      m_filling(std::make_unique<Block>()),
      m_crc(crc32(0, nullptr, 0)) {
  try {
    for (unsigned i = 0; i < std::max(1u, workers); ++i) m_workers.emplace_back([this] { Work(); });
  } catch (...) {
    StopWorkers();
    throw ConversionError("cannot start the gzip compressor's threads");
  }
}

ParallelGzip::~ParallelGzip() {
  StopWorkers();
}

void ParallelGzip::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_todo.clear();
  }
  m_work.notify_all();
  for (std::thread& worker : m_workers) {
    if (worker.joinable()) worker.join();
  }
  m_workers.clear();
}

void ParallelGzip::Work() {
  // Each worker's stream is reset for every block: its state is made once.
  std::unique_ptr<Deflater> deflater;
  while (true) {
    Block* block = nullptr;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_work.wait(lock, [this] { return m_stopping || !m_todo.empty(); });
      if (m_stopping) return;
      block = m_todo.front();
      m_todo.pop_front();
    }
    bool ok = false;
    try {
      if (!deflater) deflater = std::make_unique<Deflater>();
      ok = deflater->Deflate(block->input, block->primed, block->last, block->output);
    } catch (...) {
      ok = false;
    }
    block->crc = crc32(0, reinterpret_cast<const Bytef*>(block->input.data() + block->primed),
                       static_cast<uInt>(block->input.size() - block->primed));
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      block->failed = !ok;
      block->done = true;
    }
    m_done.notify_all();
  }
}

void ParallelGzip::Submit(bool last) {
  std::unique_ptr<Block> next;
  if (!m_spare.empty()) {
    next = std::move(m_spare.back());
    m_spare.pop_back();
  } else {
    next = std::make_unique<Block>();
  }
  // The next block's dictionary: the end of everything before it, which may
  // reach into the dictionary of this block when this one is short.
  const std::vector<char>& before = m_filling->input;
  const size_t primed = std::min(kWindowBytes, before.size());
  next->input.assign(before.end() - static_cast<std::ptrdiff_t>(primed), before.end());
  next->primed = primed;
  next->last = false;
  next->done = false;
  next->failed = false;

  m_filling->last = last;
  Block* queued = m_filling.get();
  m_inFlight.push_back(std::move(m_filling));
  m_filling = std::move(next);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_todo.push_back(queued);
  }
  m_work.notify_one();
}

bool ParallelGzip::WriteReady(bool wait, const EmitBytes& emit) {
  while (!m_inFlight.empty()) {
    Block& front = *m_inFlight.front();
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (!front.done && !wait) return true;
      m_done.wait(lock, [&front] { return front.done; });
    }
    wait = false;
    if (front.failed) return false;
    const size_t own = front.input.size() - front.primed;
    m_crc = crc32_combine(m_crc, front.crc, static_cast<z_off_t>(own));
    m_length += static_cast<unsigned long>(own);
    if (!front.output.empty() && !emit(front.output.data(), front.output.size())) return false;
    m_spare.push_back(std::move(m_inFlight.front()));
    m_inFlight.pop_front();
  }
  return true;
}

bool ParallelGzip::Compress(const char* data, size_t size, bool last, const EmitBytes& emit) {
  if (m_spent) return false;
  m_spent = true;  // until this call succeeds
  if (!m_started) {
    if (!emit(reinterpret_cast<const char*>(kHeader), sizeof kHeader)) return false;
    m_started = true;
  }
  while (size > 0) {
    std::vector<char>& input = m_filling->input;
    const size_t room = kBlockBytes - (input.size() - m_filling->primed);
    const size_t take = std::min(room, size);
    input.insert(input.end(), data, data + take);
    data += take;
    size -= take;
    if (take == room) {
      Submit(false);
      if (!WriteReady(m_inFlight.size() >= m_mostInFlight, emit)) return false;
    }
  }
  if (!last) {
    m_spent = false;
    return true;
  }
  Submit(true);
  while (!m_inFlight.empty()) {
    if (!WriteReady(true, emit)) return false;
  }
  unsigned char trailer[8];
  PutLittleEndian32(trailer, m_crc);
  PutLittleEndian32(trailer + 4, m_length & 0xffffffffUL);
  return emit(reinterpret_cast<const char*>(trailer), sizeof trailer);
}

}  // namespace zvdump
