// The seam where a script becomes a live load: a connection of the driver
// library writes its statements into a pipe, as it writes them into a file,
// and a thread of this sender takes each complete statement out of the pipe
// and runs it on a server session, while the writer goes on with the next.
//
// How a statement is told whole: the connection ends every statement with
// its line feed, and the writer's connection is given StatementEnd (a NUL
// byte) for one. No statement holds a NUL of its own (bytes, and a text that
// holds one, are written in hexadecimal, and names cannot hold it), and no
// statement of the library or the host ends without ";", so ";" and NUL end a
// statement wherever they meet. The one writer that uses the line feed inside a
// statement, CREATE TABLE between its members, never puts a ";" before it:
// there the NUL is a line break, and becomes one. Comments are not written
// (the connection has them off), and an empty line is no statement.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "zvdump/load/ServerSession.h"
#include "zvdump/plan/Plan.h"

namespace zvdump {

// What the statements sent from a point of the stream on belong to, for a
// failure's message.
struct StatementPlace {
  std::string what;  // "table 'orders'", "view 'totals'"
  // The chunk of rows, for a failure in one: its position in the load's
  // chunks.
  std::optional<size_t> chunk;
  // The table or view, for a notice of the summary; empty for none.
  std::string name;
  Notice::Object object = Notice::Object::kTable;
};

// The statement the server refused, or the connection that went.
struct SendFailure {
  ServerError error;
  StatementPlace place;
  // For an INSERT: the rows of its place sent before it, and its own rows.
  int64_t rowsBefore = 0;
  int64_t rows = 0;
};

class StatementSender {
 public:
  // The line feed for the writing connection's Create.
  static const std::u16string& StatementEnd();

  // Starts the thread that runs what comes through the pipe on `session`,
  // which must outlive the sender. Throws std::system_error when no pipe or
  // thread can be had.
  explicit StatementSender(ServerSession& session);
  StatementSender(const StatementSender&) = delete;
  StatementSender& operator=(const StatementSender&) = delete;
  // Cancels what is left and waits for the thread.
  ~StatementSender();

  // The pipe's write end, for the connection's SetOutputDescriptor (which
  // writes to a duplicate of it); owned here.
  int Descriptor() const { return m_writeEnd; }
  // The statements from byte `offset` of the stream on (the writing
  // connection's file position) belong to `place`.
  void MarkFrom(int64_t offset, StatementPlace place);
  // Ends the stream (the writer's own duplicate must be closed first) and
  // waits until every statement in it has run. Returns the failure that
  // stopped the sending, if any.
  std::optional<SendFailure> Finish();
  // From any thread: stops at once. The statement running is cut off (the
  // session is cancelled), the rest is dropped, and the pipe is closed, so
  // that the writer's next write fails.
  void Cancel();
  // Whether the thread stopped on a failure, and which. Safe from any thread.
  std::optional<SendFailure> Failure() const;
  // The bytes of the statements run.
  int64_t BytesSent() const;
  // What the server warned of on statements that are no rows (a row
  // statement's warning stops the sending as a failure), for the summary.
  std::vector<Notice> Notices() const;

 private:
  void Run();
  // Takes the statements out of `buffer` from `start` on; false once one
  // failed. `scanned` is where the search for their ends goes on.
  bool SendComplete(std::string& buffer, size_t& start, size_t& scanned, int64_t bufferOffset);
  bool Send(std::string_view statement, int64_t offset);
  // After `statement` ran with warnings: false (and the failure set) when
  // one of them changed a row's value.
  // `rows` counts the statement's rows.
  bool Checked(std::string_view statement, bool insert, const std::function<int64_t()>& rows);
  void CloseReadEnd();

  ServerSession& m_session;
  int m_readEnd = -1;
  int m_writeEnd = -1;
  int m_wake = -1;  // an eventfd that Cancel rings

  mutable std::mutex m_mutex;
  std::deque<std::pair<int64_t, StatementPlace>> m_marks;
  std::optional<SendFailure> m_failure;
  bool m_cancelled = false;
  int64_t m_bytesSent = 0;
  std::vector<Notice> m_notices;

  // The sending thread's own.
  StatementPlace m_place;
  int64_t m_placeRows = 0;

  std::thread m_thread;  // last: it uses everything above
};

// The rows of an INSERT ... VALUES (...),(...); statement: the parenthesized
// groups after its column list, quoted text skipped.
int64_t InsertRows(std::string_view statement);

// The row that a server's message ending in "at row N" names within its
// statement, or 0 when it names none.
int64_t RowInMessage(const std::string& text);

}  // namespace zvdump
