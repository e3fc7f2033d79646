// The compressor thread: reads the pipe in fixed buffers, compresses, writes.
#include "zvdump/output/CompressingPipe.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>
#include <atomic>

#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

constexpr size_t kChunkBytes = 128 * 1024;
constexpr int kGzipLevel = 6;
constexpr int kZstdLevel = 3;
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr int kGzipMemLevel = 8;

// A stream compressor: Compress takes input and hands output to `emit`.
class Encoder {
 public:
  virtual ~Encoder() = default;
  // `last`: the input ends here. False when the compressor fails.
  virtual bool Compress(const char* data, size_t size, bool last, std::vector<char>& out,
                        const std::function<bool(const char*, size_t)>& emit) = 0;
};

class GzipEncoder : public Encoder {
 public:
  GzipEncoder() {
    if (deflateInit2(&m_stream, kGzipLevel, Z_DEFLATED, kGzipWindowBits, kGzipMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      throw ConversionError("cannot start the gzip compressor");
    }
  }
  ~GzipEncoder() override { deflateEnd(&m_stream); }

  bool Compress(const char* data, size_t size, bool last, std::vector<char>& out,
                const std::function<bool(const char*, size_t)>& emit) override {
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    while (true) {
      m_stream.next_out = reinterpret_cast<Bytef*>(out.data());
      m_stream.avail_out = static_cast<uInt>(out.size());
      const int result = deflate(&m_stream, flush);
      if (result == Z_STREAM_ERROR) return false;
      const size_t produced = out.size() - m_stream.avail_out;
      if (produced > 0 && !emit(out.data(), produced)) return false;
      if (last ? result == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out > 0) {
        return true;
      }
    }
  }

 private:
  z_stream m_stream{};
};

class ZstdEncoder : public Encoder {
 public:
  ZstdEncoder() : m_context(ZSTD_createCCtx()) {
    if (!m_context ||
        ZSTD_isError(ZSTD_CCtx_setParameter(m_context, ZSTD_c_compressionLevel, kZstdLevel))) {
      ZSTD_freeCCtx(m_context);
      throw ConversionError("cannot start the zstd compressor");
    }
  }
  ~ZstdEncoder() override { ZSTD_freeCCtx(m_context); }

  bool Compress(const char* data, size_t size, bool last, std::vector<char>& out,
                const std::function<bool(const char*, size_t)>& emit) override {
    ZSTD_inBuffer in{data, size, 0};
    const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
    while (true) {
      ZSTD_outBuffer target{out.data(), out.size(), 0};
      const size_t remaining = ZSTD_compressStream2(m_context, &target, &in, mode);
      if (ZSTD_isError(remaining)) return false;
      if (target.pos > 0 && !emit(out.data(), target.pos)) return false;
      if (last ? remaining == 0 : in.pos == in.size) return true;
    }
  }

 private:
  ZSTD_CCtx* m_context;
};

std::unique_ptr<Encoder> MakeEncoder(Compression compression) {
  if (compression == Compression::kZstd) return std::make_unique<ZstdEncoder>();
  return std::make_unique<GzipEncoder>();
}

bool SigpipeIgnored() {
  struct sigaction current {};
  return sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

struct CompressingPipe::Worker {
  int output = -1;
  int reading = -1;  // the pipe's read end, owned by the thread once it runs
  std::unique_ptr<Encoder> encoder;
  std::thread thread;
  mutable std::mutex mutex;
  std::string failure;  // guarded by mutex
  std::atomic<int64_t> written{0};

  void Fail(std::string why) {
    std::lock_guard<std::mutex> lock(mutex);
    if (failure.empty()) failure = std::move(why);
  }

  bool Emit(const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(output, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Fail(n < 0 ? std::strerror(errno) : "the output takes no more bytes");
        return false;
      }
      data += n;
      size -= static_cast<size_t>(n);
      written.fetch_add(n, std::memory_order_relaxed);
    }
    return true;
  }

  void Run() {
    std::vector<char> in(kChunkBytes);
    std::vector<char> out(kChunkBytes);
    const auto emit = [this](const char* data, size_t size) { return Emit(data, size); };
    bool failed = false;
    while (true) {
      const ssize_t n = ::read(reading, in.data(), in.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Fail(std::string("cannot read the script to compress: ") + std::strerror(errno));
        break;
      }
      if (failed) {
        if (n == 0) break;
        continue;  // dropped: the writer goes on until it stops or ends
      }
      const bool last = n == 0;
      if (!encoder->Compress(in.data(), static_cast<size_t>(n), last, out, emit)) {
        Fail("the compressor failed");
        failed = true;
        // The writer's next write fails (EPIPE), so the conversion stops.
        if (SigpipeIgnored()) break;
      }
      if (last) break;
    }
    ::close(reading);
    reading = -1;
  }
};

CompressingPipe::CompressingPipe(int output, Compression compression)
    : m_worker(std::make_unique<Worker>()) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw ConversionError(std::string("cannot make the compressor's pipe: ") +
                          std::strerror(errno));
  }
  m_worker->output = output;
  m_worker->reading = ends[0];
  m_input = ends[1];
  try {
    m_worker->encoder = MakeEncoder(compression);
    m_worker->thread = std::thread([worker = m_worker.get()] { worker->Run(); });
  } catch (...) {
    ::close(ends[0]);
    ::close(ends[1]);
    m_input = -1;
    throw;
  }
}

CompressingPipe::~CompressingPipe() {
  if (m_input >= 0) ::close(m_input);
  if (m_worker->thread.joinable()) m_worker->thread.join();
}

void CompressingPipe::Finish(const std::string& name) {
  if (m_input >= 0) {
    ::close(m_input);
    m_input = -1;
  }
  if (m_worker->thread.joinable()) m_worker->thread.join();
  const std::string failure = Failure();
  if (!failure.empty()) throw ConversionError("cannot write '" + name + "': " + failure);
}

std::string CompressingPipe::Failure() const {
  std::lock_guard<std::mutex> lock(m_worker->mutex);
  return m_worker->failure;
}

}  // namespace zvdump

namespace zvdump {

int64_t CompressingPipe::BytesOut() const {
  return m_worker->written.load(std::memory_order_relaxed);
}

}  // namespace zvdump
