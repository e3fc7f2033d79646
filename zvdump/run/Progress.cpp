// The progress line.
#include "zvdump/run/Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "zvdump/text/Utf8Text.h"

namespace zvdump {

bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

void Progress::Update(const std::string& table, int64_t rows, int64_t totalRows) {
  const int64_t last = m_lastRows;
  m_lastRows = rows;
  if (!m_enabled || (rows != totalRows && rows / 4096 == last / 4096)) return;
  const int percent = totalRows > 0 ? static_cast<int>(rows * 100 / totalRows) : 100;
  char counts[96];
  std::snprintf(counts, sizeof counts, ": %lld of %lld rows (%d%%)", static_cast<long long>(rows),
                static_cast<long long>(totalRows), percent);
  int width = m_width;
  struct winsize size {};
  if (width <= 0 && ioctl(fileno(m_stream), TIOCGWINSZ, &size) == 0) width = size.ws_col;
  std::string name = Printable(table);
  // One column stays free: a line that fills the last one wraps on some terminals.
  const int64_t room = static_cast<int64_t>(width) - 1 - static_cast<int64_t>(std::strlen(counts));
  if (width > 0 && ScanUtf8(name).chars > room) {
    name = room > 3 ? std::string(PrefixChars(name, room - 3)) + "..." : "";
  }
  // Back to the start of the line, then clear what a longer line left.
  std::fprintf(m_stream, "\r%s%s\x1b[K", name.c_str(), counts);
  std::fflush(m_stream);
  m_shown = true;
}

void Progress::Note(const std::string& text) {
  Finish();
  std::fprintf(m_stream, "zvdump: %s\n", Printable(text).c_str());
  std::fflush(m_stream);
}

void Progress::Finish() {
  if (!m_shown) return;
  std::fputs("\r\x1b[K", m_stream);
  std::fflush(m_stream);
  m_shown = false;
}

}  // namespace zvdump
