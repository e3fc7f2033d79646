// Notice lines, the summary and the progress line.
#include "zvdump/app/Report.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "zvdump/app/Summary.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {

// Walks the text one UTF-8 character at a time. A byte that starts no valid character is written
// as \xNN and the scan resumes at the very next byte, so damaged text stays visible. Newlines and
// tabs are escaped too, which keeps the result on one line.
std::string Printable(std::string_view text) {
  std::string shown;
  char code[8];
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length; a stray continuation byte also gets 2 here and is left to
    // the check below.
    const size_t length = byte < 0x80 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : 2;
    const std::string_view one = text.substr(i, length);
    const Utf8Scan scan = ScanUtf8(one);
    // substr stops at the end of the text, so a character cut off there comes out shorter than its
    // length.
    if (one.size() != length || !scan.valid) {
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      shown += code;
      ++i;
      continue;
    }
    const char32_t c = scan.maxCodePoint;
    if (c < 0x20 || c == 0x7f) {
      std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(c));
      shown += code;
    } else if (c >= 0x80 && c < 0xa0) {
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      shown += code;
    } else {
      shown += one;
    }
    i += length;
  }
  return shown;
}

std::string NoticeLine(const Notice& notice) {
  static const char* const kLevels[] = {"note", "warning", "error"};
  static const char* const kObjects[] = {"table", "view", "trigger", "virtual table"};
  // The enum values index these arrays, so their order must follow the enumerators.
  std::string line = kLevels[static_cast<int>(notice.level)];
  line += std::string(": ") + kObjects[static_cast<int>(notice.object)] + " '" + notice.table + "'";
  if (!notice.column.empty()) line += ", column '" + notice.column + "'";
  // Escaping again in PrintError changes nothing, since backslashes pass through Printable as they
  // are.
  return Printable(line + ": " + notice.text);
}

std::string ByteText(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // The value is already in KiB, so 1536 bytes give "1.5 KiB"; the bound on unit keeps larger
  // sizes in TiB.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string SummaryText(const RunTotals& totals, const std::vector<Notice>& notices, bool verbose) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", totals.seconds);
  std::string text = "Converted " + std::to_string(totals.tables) +
                     (totals.tables == 1 ? " table, " : " tables, ") +
                     (totals.views > 0 ? std::to_string(totals.views) +
                                             (totals.views == 1 ? " view, " : " views, ")
                                       : std::string()) +
                     std::to_string(totals.rows) + (totals.rows == 1 ? " row, " : " rows, ") +
                     ByteText(totals.bytes) + " in " + seconds + " s.\n";
  if (totals.nulledValues > 0) {
    text += std::to_string(totals.nulledValues) + " NaN or infinite values were written as NULL.\n";
  }
  return text + NoticeLines(notices, verbose);
}

bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

void Progress::Update(const std::string& table, int64_t rows, int64_t totalRows) {
  const int64_t last = m_lastRows;
  m_lastRows = rows;
  // Redraws only when the count enters another block of 4096 rows or reaches the total: 4000 to
  // 5000 draws, 5000 to 8000 does not.
  if (!m_enabled || (rows != totalRows && rows / 4096 == last / 4096)) return;
  const int percent = totalRows > 0 ? static_cast<int>(rows * 100 / totalRows) : 100;
  char counts[96];
  std::snprintf(counts, sizeof counts, ": %lld of %lld rows (%d%%)", static_cast<long long>(rows),
                static_cast<long long>(totalRows), percent);
  int width = m_width;
  struct winsize size {};
  // A positive m_width overrides the terminal's; if neither gives a width, the name is not
  // shortened.
  if (width <= 0 && ioctl(fileno(m_stream), TIOCGWINSZ, &size) == 0) width = size.ws_col;
  std::string name = Printable(table);
  // One column stays free: a line that fills the last one wraps on some terminals.
  const int64_t room = static_cast<int64_t>(width) - 1 - static_cast<int64_t>(std::strlen(counts));
  if (width > 0 && ScanUtf8(name).chars > room) {
    // With 80 columns and 30 characters of counts, room is 49, so a longer name keeps 46
    // characters plus the dots.
    name = room > 3 ? std::string(PrefixChars(name, room - 3)) + "..." : "";
  }
  // Back to the start of the line, then clear what a longer line left.
  std::fprintf(m_stream, "\r%s%s\x1b[K", name.c_str(), counts);
  std::fflush(m_stream);
  m_shown = true;
}

void Progress::Note(const std::string& text) {
  // Clears the progress line first, so the message doesn't run into it; the next drawn update
  // brings it back.
  Finish();
  std::fprintf(m_stream, "zvdump: %s\n", Printable(text).c_str());
  std::fflush(m_stream);
}

void Progress::Finish() {
  // Without a drawn line, no escape codes reach the stream, and repeated calls do nothing.
  if (!m_shown) return;
  std::fputs("\r\x1b[K", m_stream);
  std::fflush(m_stream);
  m_shown = false;
}

}  // namespace zvdump
