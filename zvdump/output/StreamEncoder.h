// The compressors of the compressing stage: each takes the script in pieces
// and hands the compressed stream on as it grows, on as many cores as it is
// given, in memory of a size fixed by the number of threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "zvdump/run/Options.h"

namespace zvdump {

// Takes compressed bytes on; false when they could not be written, which
// stops the encoder.
using EmitBytes = std::function<bool(const char*, size_t)>;

class StreamEncoder {
 public:
  virtual ~StreamEncoder() = default;
  // Compresses `size` bytes; `last`: the input ends here and the stream is
  // completed. Output may be held back until later calls (at the latest the
  // last). False when the compressor or an `emit` failed; the encoder is
  // then spent.
  virtual bool Compress(const char* data, size_t size, bool last, const EmitBytes& emit) = 0;
};

// A gzip (one gzip member) or zstd (one frame) encoder on `threads`
// threads besides the caller's (at least 1). Throws ConversionError when the
// compressor cannot be had.
std::unique_ptr<StreamEncoder> MakeStreamEncoder(Compression compression, unsigned threads);

}  // namespace zvdump
