// What the user reads: one line per notice, the summary at the end, and the
// progress of a conversion on a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "zvdump/plan/Plan.h"

namespace zvdump {

// What a conversion did.
struct RunTotals {
  int tables = 0;
  int views = 0;
  int64_t rows = 0;
  int64_t bytes = 0;  // of the script
  double seconds = 0;
  int64_t nulledValues = 0;  // NaN and infinities written as NULL
};

// `text` safe to show on a terminal: C0 and C1 control characters (escape
// sequences among them, and line feeds) become \xNN or \u00NN, and so do
// bytes that are not UTF-8; everything else stays. Showing a shown text again
// changes nothing.
std::string Printable(std::string_view text);

// "warning: table 'orders', column 'total': the text", made printable (a
// view, trigger or virtual table is called so).
std::string NoticeLine(const Notice& notice);

// The totals, then the notes and warnings: notices of one kind share a line
// (Summary.h), or each has its own with `verbose`.
std::string SummaryText(const RunTotals& totals, const std::vector<Notice>& notices,
                        bool verbose = false);

// "512 B", "12.3 KiB", "4.0 MiB".
std::string ByteText(int64_t bytes);

// Whether `stream` is a terminal.
bool IsTerminal(std::FILE* stream);

// One line per table, replaced in place; nothing at all when not enabled
// (not a terminal, or --quiet).
class Progress {
 public:
  // `width`: the columns the line may take; 0 asks the terminal (no limit
  // when it cannot tell).
  Progress(std::FILE* stream, bool enabled, int width = 0)
      : m_stream(stream), m_enabled(enabled), m_width(width) {}
  // The rows of `table` written so far; redraws when they pass a multiple of
  // 4096 and at the end. A table name too long for the line is cut, so the line never wraps.
  void Update(const std::string& table, int64_t rows, int64_t totalRows);
  // Clears the line.
  void Finish();
  // "zvdump: `text`" on a line of its own, printable, even when not enabled.
  void Note(const std::string& text);

 private:
  std::FILE* m_stream;
  bool m_enabled;
  int m_width;
  bool m_shown = false;
  int64_t m_lastRows = 0;  // of the last Update
};

}  // namespace zvdump
