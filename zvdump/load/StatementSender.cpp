// The pipe from a writing connection to a server session, and the thread
// that sends what comes through it statement by statement.
#include "zvdump/load/StatementSender.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <system_error>

namespace zvdump {
namespace {

// The pipe holds up to this much ahead of the server, where the system
// allows it.
constexpr int kPipeBytes = 1 << 20;
// Read from the pipe in pieces of this size.
constexpr size_t kReadBytes = 1 << 20;
// The buffer is moved back to its start once this much of it has been sent.
constexpr size_t kCompactBytes = 4 << 20;

constexpr char kEnd = '\0';

// The notes a DROP ... IF EXISTS leaves when there was nothing to drop:
// unknown database, table, view (MariaDB's own number too) or trigger.
constexpr unsigned kNothingToDrop[] = {1008, 1051, 1305, 1360, 4092};

bool NothingToDrop(std::string_view statement, const ServerWarning& warning) {
  return warning.level == "Note" && statement.starts_with("DROP ") &&
         std::find(std::begin(kNothingToDrop), std::end(kNothingToDrop), warning.code) !=
             std::end(kNothingToDrop);
}

std::string WarningText(const ServerWarning& warning) {
  return warning.level + " " + std::to_string(warning.code) + ": " + warning.message;
}

[[noreturn]] void SystemFailed(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void CloseQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

const std::u16string& StatementSender::StatementEnd() {
  static const std::u16string end(1, u'\0');
  return end;
}

StatementSender::StatementSender(ServerSession& session) : m_session(session) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) SystemFailed("cannot make a pipe for the load");
  m_readEnd = ends[0];
  m_writeEnd = ends[1];
  fcntl(m_writeEnd, F_SETPIPE_SZ, kPipeBytes);
  m_wake = eventfd(0, EFD_CLOEXEC);
  if (m_wake < 0) {
    const int err = errno;
    CloseQuietly(m_readEnd);
    CloseQuietly(m_writeEnd);
    errno = err;
    SystemFailed("cannot make an event for the load");
  }
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (...) {
    CloseQuietly(m_readEnd);
    CloseQuietly(m_writeEnd);
    CloseQuietly(m_wake);
    throw;
  }
}

StatementSender::~StatementSender() {
  if (m_thread.joinable()) {
    Cancel();
    m_thread.join();
  }
  CloseQuietly(m_writeEnd);
  CloseQuietly(m_readEnd);
  CloseQuietly(m_wake);
}

void StatementSender::MarkFrom(int64_t offset, StatementPlace place) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_marks.emplace_back(offset, std::move(place));
}

std::optional<SendFailure> StatementSender::Finish() {
  CloseQuietly(m_writeEnd);
  if (m_thread.joinable()) m_thread.join();
  return Failure();
}

void StatementSender::Cancel() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled) return;
    m_cancelled = true;
  }
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t rung = write(m_wake, &one, sizeof one);
  m_session.Cancel();
}

std::optional<SendFailure> StatementSender::Failure() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_failure;
}

int64_t StatementSender::BytesSent() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bytesSent;
}

void StatementSender::CloseReadEnd() {
  // The writer's next write then fails (EPIPE) instead of waiting for room.
  std::lock_guard<std::mutex> lock(m_mutex);
  CloseQuietly(m_readEnd);
}

void StatementSender::Run() {
  std::string buffer;
  size_t start = 0;      // where the next statement begins in `buffer`
  size_t scanned = 0;    // the search for its end has gone this far
  int64_t bufferAt = 0;  // the stream offset of buffer[0]
  pollfd waits[2] = {{m_readEnd, POLLIN, 0}, {m_wake, POLLIN, 0}};
  for (;;) {
    waits[0].revents = waits[1].revents = 0;
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[1].revents != 0) break;  // cancelled
    if (start >= kCompactBytes) {
      buffer.erase(0, start);
      scanned -= start;
      bufferAt += static_cast<int64_t>(start);
      start = 0;
    }
    const size_t had = buffer.size();
    buffer.resize(had + kReadBytes);
    const ssize_t got = read(m_readEnd, buffer.data() + had, kReadBytes);
    if (got < 0) {
      buffer.resize(had);
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    buffer.resize(had + static_cast<size_t>(got));
    // The end of the stream: what is left is no whole statement (the writer
    // stopped in the middle of one, and the load fails anyway).
    if (got == 0) break;
    if (!SendComplete(buffer, start, scanned, bufferAt)) break;
  }
  CloseReadEnd();
}

bool StatementSender::SendComplete(std::string& buffer, size_t& start, size_t& scanned,
                                   int64_t bufferAt) {
  while (scanned < buffer.size()) {
    const void* found = std::memchr(buffer.data() + scanned, kEnd, buffer.size() - scanned);
    if (!found) {
      scanned = buffer.size();
      return true;
    }
    const size_t end = static_cast<size_t>(static_cast<const char*>(found) - buffer.data());
    scanned = end + 1;
    if (end == start) {
      start = end + 1;  // an empty line
    } else if (buffer[end - 1] == ';') {
      const int64_t offset = bufferAt + static_cast<int64_t>(start);
      if (!Send(std::string_view(buffer).substr(start, end - start), offset)) return false;
      start = end + 1;
    } else {
      buffer[end] = '\n';  // a line break inside the statement
    }
  }
  return true;
}

bool StatementSender::Send(std::string_view statement, int64_t offset) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled) return false;
    while (!m_marks.empty() && m_marks.front().first <= offset) {
      m_place = std::move(m_marks.front().second);
      m_placeRows = 0;
      m_marks.pop_front();
    }
  }
  const bool insert = statement.starts_with("INSERT INTO ");
  // A statement's rows are counted from its text only for a failure's
  // message: the server counts those it took.
  const auto rows = [&] { return insert ? InsertRows(statement) : 0; };
  try {
    m_session.Execute(statement);
  } catch (const ServerError& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A cancelled session's error is the cancel's, not the statement's.
    if (!m_cancelled) m_failure = SendFailure{error, m_place, m_placeRows, rows()};
    return false;
  }
  // Before SHOW WARNINGS, which has counts of its own.
  const auto added = static_cast<int64_t>(insert ? m_session.AffectedRows() : 0);
  if (m_session.WarningCount() > 0 && !Checked(statement, insert, rows)) return false;
  m_placeRows += added;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bytesSent += static_cast<int64_t>(statement.size());
  return true;
}

bool StatementSender::Checked(std::string_view statement, bool insert,
                              const std::function<int64_t()>& rows) {
  std::vector<ServerWarning> warnings;
  try {
    warnings = m_session.Warnings();
  } catch (const ServerError& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_cancelled) m_failure = SendFailure{error, m_place, m_placeRows, 0};
    return false;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const ServerWarning& warning : warnings) {
    if (NothingToDrop(statement, warning)) continue;
    // A row is loaded as the source holds it or not at all: a value the
    // server truncated, rounded or replaced fails the load, notes included.
    if (insert) {
      if (!m_cancelled) {
        m_failure = SendFailure{
            ServerError(ServerError::Kind::kWarning, warning.code, "", WarningText(warning)),
            m_place, m_placeRows, rows()};
      }
      return false;
    }
    m_notices.push_back(Notice{.level = Notice::Level::kWarning,
                               .table = m_place.name.empty() ? m_place.what : m_place.name,
                               .column = "",
                               .text = "the server warned: " + WarningText(warning),
                               .object = m_place.object});
  }
  return true;
}

std::vector<Notice> StatementSender::Notices() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_notices;
}

int64_t InsertRows(std::string_view statement) {
  // Names stand in backquotes and values in single quotes, each with its
  // quote doubled (a value's also escaped by a backslash); depth counts the
  // parentheses outside them, and every group that opens at depth 0 after
  // the column list is a row.
  int64_t groups = 0;
  int depth = 0;
  for (size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    if (c == '`' || c == '\'' || c == '"') {
      for (++i; i < statement.size(); ++i) {
        if (c != '`' && statement[i] == '\\') {
          ++i;
        } else if (statement[i] == c) {
          if (i + 1 < statement.size() && statement[i + 1] == c) {
            ++i;
          } else {
            break;
          }
        }
      }
    } else if (c == '(') {
      if (depth++ == 0) ++groups;
    } else if (c == ')') {
      --depth;
    }
  }
  return groups > 0 ? groups - 1 : 0;
}

int64_t RowInMessage(const std::string& text) {
  static constexpr std::string_view kAtRow = " at row ";
  const size_t at = text.rfind(kAtRow);
  if (at == std::string::npos) return 0;
  // The number ends the message, as the server writes it.
  int64_t row = 0;
  size_t i = at + kAtRow.size();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) row = row * 10 + (text[i] - '0');
  return i == text.size() ? row : 0;
}

}  // namespace zvdump
