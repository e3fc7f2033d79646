// The compressing stage: its output decompresses to exactly what was written
// into it, and an output that cannot be written fails the conversion with the
// cause, leaving neither the output nor a partial file.
#include "zvdump/output/CompressingPipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ZVFile.h"
#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "support/ZVFileSizeLimit.h"
#include "support/ZVTempDir.h"
#include "zvdump/app/Program.h"
#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

// Bytes that compress somewhat, in a length no buffer size divides.
std::string Sample(size_t bytes) {
  std::string text;
  uint32_t state = 12345;
  while (text.size() < bytes) {
    state = state * 1103515245u + 12345u;
    text += "INSERT INTO t VALUES (" + std::to_string(state % 100000) + ",'" +
            std::string(state % 37, static_cast<char>('a' + state % 26)) + "');\n";
  }
  text.resize(bytes);
  return text;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 7777));
    ASSERT_GT(n, 0);
    done += static_cast<size_t>(n);
  }
}

TEST(CompressingPipeTest, TheOutputDecompressesToWhatWasWritten) {
  static const struct {
    const char* label;
    Compression compression;
    const char* decompressor;
  } kRows[] = {
      {"gzip", Compression::kGzip, "zcat"},
      {"zstd", Compression::kZstd, "zstdcat"},
  };
  // Many blocks of the parallel compressors; an input that ends on a block's
  // edge; bytes that do not compress, so a block's output outgrows its input.
  std::string noise(700 * 1024, '\0');
  uint64_t state = 88172645463325252ull;
  for (char& c : noise) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    c = static_cast<char>(state);
  }
  const std::vector<std::string> streams = {Sample(3 * 1024 * 1024 + 17), "", Sample(1000),
                                            Sample(1024 * 1024), noise};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    zvtest::ZVTempDir dir;
    const std::string path = dir.File("out");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Streams one after another, as the parts of a script: the tools read them as one.
    std::string all;
    for (const std::string& stream : streams) {
      CompressingPipe pipe(fd, row.compression);
      WriteAll(pipe.Input(), stream);
      pipe.Finish(path);
      EXPECT_EQ(pipe.Failure(), "");
      all += stream;
    }
    ::close(fd);
    const zvtest::ProgramResult unpacked = zvtest::RunProgram({row.decompressor, path});
    ASSERT_EQ(unpacked.exitCode, 0);
    EXPECT_TRUE(unpacked.output == all)
        << "decompressed " << unpacked.output.size() << " bytes of " << all.size();
    EXPECT_LT(std::filesystem::file_size(path), all.size() / 2);
  }
}

// The compressor's own writes go through the file layer: its write faults
// fail them, whichever write it is, and the cause is reported.
TEST(CompressingPipeTest, TheFileLayersWriteFaultsReachTheCompressorsWrites) {
  static const struct {
    const char* label;
    Compression compression;
  } kRows[] = {{"gzip", Compression::kGzip}, {"zstd", Compression::kZstd}};
  static const struct {
    zv::WriteFault::Kind kind;
    const char* cause;
  } kFaults[] = {{zv::WriteFault::kNoSpace, "No space left on device"},
                 {zv::WriteFault::kIoError, "Input/output error"},
                 {zv::WriteFault::kShortWrite, "No space left on device"}};
  const std::string stream = Sample(2 * 1024 * 1024);
  for (const auto& row : kRows) {
    for (const auto& fault : kFaults) {
      // Every write of the output in turn, until a run gets past the last.
      std::uint64_t nth = 1;
      for (; nth < 1000; ++nth) {
        SCOPED_TRACE(std::string(row.label) + ", fault " + std::to_string(fault.kind) +
                     " at write " + std::to_string(nth));
        zvtest::ZVTempDir dir;
        const std::string path = dir.File("out");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        zv::SetWriteFault({fault.kind, nth});
        std::string error;
        {
          CompressingPipe pipe(fd, row.compression);
          // The input's writes are the test's own, uncounted; a failed
          // output makes them fail (EPIPE) or vanish, so they stop early.
          size_t done = 0;
          while (done < stream.size()) {
            const ssize_t n = ::write(pipe.Input(), stream.data() + done,
                                      std::min<size_t>(stream.size() - done, 65536));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
          }
          try {
            pipe.Finish(path);
          } catch (const ConversionError& e) {
            error = e.what();
          }
        }
        const std::uint64_t calls = zv::WriteCallCount();
        zv::SetWriteFault({});
        ::close(fd);
        if (calls < nth) {
          EXPECT_EQ(error, "");
          break;
        }
        EXPECT_NE(error.find("cannot write '" + path + "': " + fault.cause), std::string::npos)
            << error;
      }
      EXPECT_GT(nth, 2u);  // the header's write and later ones failed in turn
    }
  }
}

TEST(CompressingPipeTest, AFailedWriteOfTheOutputIsReportedWithItsCause) {
  zvtest::SqliteFixture db;
  ASSERT_TRUE(
      db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB);"
                 "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 400)"
                 " INSERT INTO t SELECT x, randomblob(2000) FROM s;"));
  db.Close();
  for (const char* name : {"out.sql.gz", "out.sql.zst"}) {
    SCOPED_TRACE(name);
    const std::string out = db.Dir().File(name);
    std::FILE* stdoutFile = std::tmpfile();
    std::FILE* stderrFile = std::tmpfile();
    int code = 0;
    {
      const zvtest::FileSizeLimit limit(64 * 1024);
      code = RunProgram({"convert", db.Path(), "-o", out, "-q"}, stdoutFile, stderrFile);
    }
    std::string err(4096, '\0');
    std::rewind(stderrFile);
    err.resize(std::fread(err.data(), 1, err.size(), stderrFile));
    std::fclose(stdoutFile);
    std::fclose(stderrFile);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("cannot write '" + out + "': File too large"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(out));
    for (const auto& entry : std::filesystem::directory_iterator(db.Dir().Path())) {
      EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace zvdump
