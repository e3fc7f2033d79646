// The progress of a conversion on a terminal: one line per table, replaced in
// place. The row path reports to it without knowing about the summary.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zvdump {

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
