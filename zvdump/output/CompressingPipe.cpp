// The compressor thread: reads the pipe in fixed buffers, hands them to the
// encoder, writes what it gives through the file layer.
#include "zvdump/output/CompressingPipe.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "platform/ZVFile.h"
#include "platform/ZVString.h"
#include "zvdump/output/StreamEncoder.h"
#include "zvdump/run/ConversionError.h"
#include "zvdump/run/TableThreads.h"

namespace zvdump {
namespace {

// Large pieces: fewer switches between the writer and this thread.
constexpr size_t kChunkBytes = 1024 * 1024;
constexpr int kPipeBytes = 1024 * 1024;

bool SigpipeIgnored() {
  struct sigaction current {};
  return sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The cause of a failed write of the output: the system's words for its
// error (as "File too large"), else the file layer's for its cause.
std::string WriteFailure(CZVFileException* error) {
  const int osError = error ? error->GetOsError() : 0;
  if (osError != 0) {
    delete error;
    return std::strerror(osError);
  }
  CZVMySQLDumpException wrapped(error);  // takes the error over
  const std::u16string cause = wrapped.GetErrString();
  return zv::Utf16ToUtf8(cause.empty() ? wrapped.GetErrMessage() : cause);
}

}  // namespace

struct CompressingPipe::Worker {
  CZVFile output;    // a duplicate of the caller's descriptor
  int reading = -1;  // the pipe's read end, owned by the thread once it runs
  std::unique_ptr<StreamEncoder> encoder;
  std::thread thread;
  mutable std::mutex mutex;
  std::string failure;  // guarded by mutex
  std::atomic<int64_t> written{0};

  void Fail(std::string why) {
    std::lock_guard<std::mutex> lock(mutex);
    if (failure.empty()) failure = std::move(why);
  }

  // Through the file layer, so that its write faults reach this output too.
  bool Emit(const char* data, size_t size) {
    try {
      output.Write(data, size);
      written.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
      return true;
    } catch (CZVFileException* error) {
      Fail(WriteFailure(error));
      return false;
    }
  }

  void Run() {
    std::vector<char> in(kChunkBytes);
    const EmitBytes emit = [this](const char* data, size_t size) { return Emit(data, size); };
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
      if (!encoder->Compress(in.data(), static_cast<size_t>(n), last, emit)) {
        Fail("the compressor failed");  // a failed write has told its own cause first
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
  // Best effort: a larger pipe lets the writer run further ahead.
  static_cast<void>(::fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes));
  m_worker->reading = ends[0];
  m_input = ends[1];
  try {
    try {
      m_worker->output.Attach(output);
    } catch (CZVFileException* error) {
      throw ConversionError("cannot write the compressed output: " + WriteFailure(error));
    }
    m_worker->encoder = MakeStreamEncoder(compression, UsableCores());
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
