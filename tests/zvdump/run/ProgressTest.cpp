// The progress line as a terminal receives it.
#include "zvdump/run/Progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace zvdump {
namespace {

// Returns what a Progress wrote while use ran. open_memstream() sets buffer and size when the
// stream is flushed or closed, so both are read after fclose(), and the inner block ends the
// Progress while its stream is still open. The buffer is the caller's to free.
std::string Captured(const std::function<void(Progress&)>& use, bool enabled, int width = 0) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  {
    Progress progress(stream, enabled, width);
    use(progress);
  }
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(ProgressTest, ProgressRedrawsOneLineAndClearsIt) {
  const auto run = [](Progress& progress) {
    // Of 8192 updates two are drawn: row 4096 and the last row.
    for (int64_t row = 1; row <= 8192; ++row) progress.Update("orders", row, 8192);
    progress.Finish();
  };
  EXPECT_EQ(Captured(run, true),
            "\rorders: 4096 of 8192 rows (50%)\x1b[K"
            "\rorders: 8192 of 8192 rows (100%)\x1b[K"
            "\r\x1b[K");
  EXPECT_EQ(Captured(run, false), "");
}

TEST(ProgressTest, ProgressFitsTheTerminalsWidth) {
  const auto run = [](Progress& progress) { progress.Update("a_rather_long_table_name", 1, 1); };
  // ": 1 of 1 rows (100%)" takes 20 columns; one stays free.
  EXPECT_EQ(Captured(run, true, 36), "\ra_rather_lon...: 1 of 1 rows (100%)\x1b[K");
  // At 36 columns the name got 36 - 1 - 20 = 15, twelve characters and three dots; at 80 all 24
  // characters fit.
  EXPECT_EQ(Captured(run, true, 80), "\ra_rather_long_table_name: 1 of 1 rows (100%)\x1b[K");
  // One column is left for the name, too few for the dots, so it goes entirely.
  EXPECT_EQ(Captured(run, true, 22), "\r: 1 of 1 rows (100%)\x1b[K");
}

TEST(ProgressTest, ControlCharactersAreShownEscaped) {
  const auto run = [](Progress& progress) {
    progress.Update("\x1b[2J", 1, 1);
    progress.Note("'\x1b[5m' is locked");
  };
  EXPECT_EQ(Captured(run, true),
            "\r\\x1b[2J: 1 of 1 rows (100%)\x1b[K\r\x1b[Kzvdump: '\\x1b[5m' is locked\n");
}

}  // namespace
}  // namespace zvdump
