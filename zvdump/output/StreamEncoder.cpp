// The zstd encoder (zstd's own worker threads) and the choice of encoder.
#include "zvdump/output/StreamEncoder.h"

#include <zstd.h>

#include <vector>

#include "zvdump/output/ParallelGzip.h"
#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

constexpr int kZstdLevel = 3;
constexpr size_t kOutputBytes = 256 * 1024;
constexpr int kJobBytes = 1024 * 1024;

class ZstdEncoder : public StreamEncoder {
 public:
  explicit ZstdEncoder(unsigned threads) : m_context(ZSTD_createCCtx()), m_out(kOutputBytes) {
    if (!m_context ||
        ZSTD_isError(ZSTD_CCtx_setParameter(m_context, ZSTD_c_compressionLevel, kZstdLevel))) {
      ZSTD_freeCCtx(m_context);
      throw ConversionError("cannot start the zstd compressor");
    }
    // A libzstd built without threads refuses workers: it then compresses on
    // this thread, as it would with none asked for.
    // Small jobs keep what the workers hold (a job's input and output each)
    // to a few megabytes a thread.
    if (!ZSTD_isError(
            ZSTD_CCtx_setParameter(m_context, ZSTD_c_nbWorkers, static_cast<int>(threads)))) {
      static_cast<void>(ZSTD_CCtx_setParameter(m_context, ZSTD_c_jobSize, kJobBytes));
    }
  }
  ~ZstdEncoder() override { ZSTD_freeCCtx(m_context); }
  ZstdEncoder(const ZstdEncoder&) = delete;
  ZstdEncoder& operator=(const ZstdEncoder&) = delete;

  bool Compress(const char* data, size_t size, bool last, const EmitBytes& emit) override {
    ZSTD_inBuffer in{data, size, 0};
    const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
    while (true) {
      ZSTD_outBuffer target{m_out.data(), m_out.size(), 0};
      // With workers this waits for one of them only when it cannot go on.
      const size_t remaining = ZSTD_compressStream2(m_context, &target, &in, mode);
      if (ZSTD_isError(remaining)) return false;
      if (target.pos > 0 && !emit(m_out.data(), target.pos)) return false;
      if (last ? remaining == 0 : in.pos == in.size) return true;
    }
  }

 private:
  ZSTD_CCtx* m_context;
  std::vector<char> m_out;
};

}  // namespace

std::unique_ptr<StreamEncoder> MakeStreamEncoder(Compression compression, unsigned threads) {
  if (compression == Compression::kZstd) return std::make_unique<ZstdEncoder>(threads);
  return std::make_unique<ParallelGzip>(threads);
}

}  // namespace zvdump
