/*
 * Checks the texts a run shows to its user: notice lines, the closing summary, byte counts and the
 * progress line. The plain text functions are compared with whole expected strings. Progress
 * writes to a stream, so its tests pass a lambda to Captured, which runs it against a stream in
 * memory and returns the exact bytes, terminal sequences included.
 */
#include "zvdump/app/Report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zvdump {
namespace {

TEST(ReportTest, NoticeLinesNameTableAndColumn) {
  EXPECT_EQ(NoticeLine({Notice::Level::kWarning, "orders", "total", "default dropped"}),
            "warning: table 'orders', column 'total': default dropped");
  // An empty column name drops the column part altogether.
  EXPECT_EQ(NoticeLine({Notice::Level::kError, "t", "", "is empty"}), "error: table 't': is empty");
  EXPECT_EQ(NoticeLine({Notice::Level::kNote, "t", "c", "made BIGINT"}),
            "note: table 't', column 'c': made BIGINT");
}

TEST(ReportTest, SummaryGivesTotalsAndEveryChange) {
  RunTotals totals;
  totals.tables = 4;
  totals.rows = 1;
  // 12,588 bytes divided by 1024 is 12.29, shown as 12.3 KiB.
  totals.bytes = 12 * 1024 + 300;
  totals.seconds = 0.256;
  totals.nulledValues = 2;
  const std::vector<Notice> notices = {
      {Notice::Level::kNote, "a", "x", "made BIGINT"},
      {Notice::Level::kError, "b", "", "not shown: errors stop before the summary"},
      {Notice::Level::kWarning, "v", "", "is a view, which is not converted yet"},
  };
  EXPECT_EQ(SummaryText(totals, notices),
            "Converted 4 tables, 1 row, 12.3 KiB in 0.26 s.\n"
            "2 NaN or infinite values were written as NULL.\n"
            "note: table 'a', column 'x': made BIGINT\n"
            "warning: table 'v': is a view, which is not converted yet\n");
}

// Below 1024 the count is whole; from there on it has one decimal. The last value is shifted as
// int64_t because 3 << 40 does not fit an int.
TEST(ReportTest, ByteTexts) {
  EXPECT_EQ(ByteText(0), "0 B");
  EXPECT_EQ(ByteText(1023), "1023 B");
  EXPECT_EQ(ByteText(1024), "1.0 KiB");
  EXPECT_EQ(ByteText(5 * 1024 * 1024), "5.0 MiB");
  EXPECT_EQ(ByteText(int64_t{3} << 40), "3.0 TiB");
}

// The inner block destroys Progress while its stream is still open. Only after fclose are buffer
// and size final, and the buffer is then the caller's to free.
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

// Of 8192 updates only rows 4096 and 8192 draw.
TEST(ReportTest, ProgressRedrawsOneLineAndClearsIt) {
  const auto run = [](Progress& progress) {
    for (int64_t row = 1; row <= 8192; ++row) progress.Update("orders", row, 8192);
    progress.Finish();
  };
  EXPECT_EQ(Captured(run, true),
            "\rorders: 4096 of 8192 rows (50%)\x1b[K"
            "\rorders: 8192 of 8192 rows (100%)\x1b[K"
            "\r\x1b[K");
  EXPECT_EQ(Captured(run, false), "");
}

TEST(ReportTest, ProgressFitsTheTerminalsWidth) {
  // At width 36 the name gets 36 - 20 - 1 = 15 columns: twelve characters and three dots.
  const auto run = [](Progress& progress) { progress.Update("a_rather_long_table_name", 1, 1); };
  // ": 1 of 1 rows (100%)" takes 20 columns; one stays free.
  EXPECT_EQ(Captured(run, true, 36), "\ra_rather_lon...: 1 of 1 rows (100%)\x1b[K");
  EXPECT_EQ(Captured(run, true, 80), "\ra_rather_long_table_name: 1 of 1 rows (100%)\x1b[K");
  // One column is left for the name, too few for the dots, so it is dropped whole.
  EXPECT_EQ(Captured(run, true, 22), "\r: 1 of 1 rows (100%)\x1b[K");
}

TEST(ReportTest, ControlCharactersAreShownEscaped) {
  static const struct {
    std::string text;
    std::string shown;
  } kRows[] = {
      {"plain 'name' \\ x", "plain 'name' \\ x"},
      {"red\x1b[31m", "red\\x1b[31m"},
      {"two\nlines\r\t", "two\\x0alines\\x0d\\x09"},
      {"del\x7f", "del\\x7f"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"c1 \xc2\x9b", "c1 \\u009b"},       // CSI as a character
      {"raw \x9b\xff", "raw \\x9b\\xff"},  // bytes that are not UTF-8
      {"cut \xe2\x82", "cut \\xe2\\x82"},  // a sequence cut short
      {"\xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x98", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x98"},  // kept
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(Printable(row.text), row.shown);
    EXPECT_EQ(Printable(row.shown), row.shown);  // shown once, stays shown
  }
  EXPECT_EQ(NoticeLine({Notice::Level::kWarning, "x\x1b]0;t\x07", "c\n", "dropped"}),
            "warning: table 'x\\x1b]0;t\\x07', column 'c\\x0a': dropped");
  // Note clears the progress line before writing its own. Only the text passed in is escaped, not
  // the sequences Progress itself sends.
  const auto run = [](Progress& progress) {
    progress.Update("\x1b[2J", 1, 1);
    progress.Note("'\x1b[5m' is locked");
  };
  EXPECT_EQ(Captured(run, true),
            "\r\\x1b[2J: 1 of 1 rows (100%)\x1b[K\r\x1b[Kzvdump: '\\x1b[5m' is locked\n");
}

}  // namespace
}  // namespace zvdump
