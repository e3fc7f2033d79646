// A compressing stage in front of a file descriptor: what is written into its
// input comes out at the output compressed as gzip (zlib) or zstd (libzstd),
// read by a thread of its own in buffers of a fixed size and compressed on
// every core the process may use (StreamEncoder.h), so that the memory stays
// the same whatever the length of the stream. Its writes of the output go
// through the file layer (CZVFile) like every other write of a script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zvdump/run/Options.h"

namespace zvdump {

class CompressingPipe {
 public:
  // Starts compressing into `output` (owned by the caller, written from
  // where it stands); `compression` is kGzip or kZstd. Throws ConversionError when the pipe or the
  // compressor cannot be had.
  CompressingPipe(int output, Compression compression);
  CompressingPipe(const CompressingPipe&) = delete;
  CompressingPipe& operator=(const CompressingPipe&) = delete;
  // Without Finish: stops the thread; what reached the output stays there.
  ~CompressingPipe();

  // The descriptor to write into; owned by the pipe, valid until Finish.
  int Input() const { return m_input; }
  // Ends the input, waits until the compressed stream is complete at the
  // output. Throws ConversionError naming `name` and the cause when the
  // compression or a write of the output failed.
  void Finish(const std::string& name);
  // Why the output could not be written (as strerror says it), empty while
  // it could. Once it fails, writes into the input fail too (EPIPE where the
  // process ignores SIGPIPE; otherwise they are taken and dropped), so the
  // writer stops; this is the cause to report.
  std::string Failure() const;
  // The compressed bytes written to the output so far (all of them after
  // Finish).
  int64_t BytesOut() const;

 private:
  struct Worker;
  int m_input = -1;
  std::unique_ptr<Worker> m_worker;
};

}  // namespace zvdump
