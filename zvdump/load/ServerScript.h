// A script that runs as it is written: a connection of the driver library,
// with the session frame a script opens with, whose statements run one by
// one on a server session as each is complete (StatementSender.h). The
// writers of a script and of a dump directory write through it unchanged;
// only comments are left out, which a server has no use for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h"
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "zvdump/load/ServerSession.h"
#include "zvdump/load/StatementSender.h"
#include "zvdump/run/Options.h"

namespace zvdump {

// A failure of the load, told in one line that names where it happened.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ServerScript {
 public:
  // Starts the script on `session` (which must outlive it) and writes the
  // session frame (HeaderStatements) for `options`' encoding, target and cluster.
  // Throws LoadError.
  ServerScript(ServerSession& session, const ConvertOptions& options);
  ServerScript(const ServerScript&) = delete;
  ServerScript& operator=(const ServerScript&) = delete;
  // Without Finish: cancels what is not sent yet.
  ~ServerScript();

  CZVMySQLDumpDatabaseConnection& Connection() { return m_connection; }
  CZVMySQLDumpCommand& Command() { return m_command; }

  // The statements written from here on belong to `place`.
  void Mark(StatementPlace place);
  // A statement of the host's own. Throws LoadError.
  void Execute(const std::u16string& statement);
  void Execute(const std::string& statement);
  // Waits until every statement written has run. Throws LoadError.
  void Finish();
  // From any thread: stops the script at once (see StatementSender::Cancel).
  void Cancel() { m_sender.Cancel(); }
  // The bytes of the statements run.
  int64_t BytesSent() const { return m_sender.BytesSent(); }
  // What the server warned of, for the summary (see StatementSender).
  std::vector<Notice> Notices() const { return m_sender.Notices(); }

  // The failure the server gave, if the sender stopped on one.
  std::optional<SendFailure> SenderFailure() const { return m_sender.Failure(); }
  // Turns a failure of the driver into the server's when the sender stopped
  // on one (the driver's write then fails only because of it); otherwise
  // tells the driver's, after `what`, the place. Never returns.
  [[noreturn]] void Failed(CZVMySQLDumpException& error, const std::string& what);

 private:
  StatementSender m_sender;
  CZVMySQLDumpDatabaseConnection m_connection;
  CZVMySQLDumpCommand m_command;
  bool m_finished = false;
};

// The one line of a failure the sender stopped on, with `rowsBeforeChunk`
// the rows of the failing chunk's table that come before the chunk.
std::string DescribeFailure(const SendFailure& failure, int64_t rowsBeforeChunk);

}  // namespace zvdump
