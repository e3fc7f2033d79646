// The writing connection over a statement sender, and the failures told.
#include "zvdump/load/ServerScript.h"

#include "platform/ZVString.h"
#include "zvdump/write/DriverMessage.h"
#include "zvdump/write/ScriptFrame.h"

namespace zvdump {
namespace {

// The connection names its script; nothing reads the name but its messages.
constexpr char16_t kScriptName[] = u"(server)";

}  // namespace

ServerScript::ServerScript(ServerSession& session, const ConvertOptions& options)
    : m_sender(session) {
  // Unbuffered: each statement reaches the pipe when it is complete, so that
  // the server runs it while the next one is made.
  m_connection.SetKeepBackslashEscapes(0);
  m_connection.SetOutputDescriptor(m_sender.Descriptor());
  m_command.Create(&m_connection);
  try {
    // The sender splits the stream at this NUL: after a semicolon it ends a statement, elsewhere
    // it becomes a newline again, so a semicolon before a plain newline splits nothing.
    m_connection.Create(u"", kScriptName, StatementSender::StatementEnd(),
                        options.noQuoteNames ? 0 : 1, 0);
  } catch (CZVMySQLDumpException& error) {
    Failed(error, "the connection");
  }
  Mark({"the session's settings", std::nullopt, "", Notice::Object::kTable});
  for (const std::string& statement :
       HeaderStatements(options.encoding, options.target, options.cluster)) {
    Execute(statement);
  }
}

ServerScript::~ServerScript() {
  // After Finish the sender's thread is joined, and a cancel would only shut down the session,
  // which outlives this object.
  if (!m_finished) m_sender.Cancel();
}

void ServerScript::Mark(StatementPlace place) {
  // Matched against the offset where a statement starts: with a mark at 500, one starting at 480
  // keeps the old place, one at 500 takes the new.
  m_sender.MarkFrom(m_connection.GetFile()->GetPosition(), std::move(place));
}

void ServerScript::Execute(const std::u16string& statement) {
  try {
    // Returning means written, not run: the server's refusal may surface only in a later call or
    // in Finish.
    m_command.ExecuteSQL(statement);
  } catch (CZVMySQLDumpException& error) {
    Failed(error, "a statement");
  }
}

void ServerScript::Execute(const std::string& statement) {
  Execute(zv::Utf8ToUtf16(statement));
}

void ServerScript::Finish() {
  try {
    m_connection.Close();
  } catch (CZVMySQLDumpException& error) {
    Failed(error, "the end of the script");
  }
  m_finished = true;
  if (const std::optional<SendFailure> failure = m_sender.Finish()) {
    throw LoadError(DescribeFailure(*failure, 0));
  }
}

void ServerScript::Failed(CZVMySQLDumpException& error, const std::string& what) {
  // The sender stores its failure before it closes the read end, so a write that broke on the
  // closed pipe finds it here.
  if (const std::optional<SendFailure> failure = m_sender.Failure()) {
    throw LoadError(DescribeFailure(*failure, 0));
  }
  throw LoadError(what + ": " + DriverMessage(error));
}

std::string DescribeFailure(const SendFailure& failure, int64_t rowsBeforeChunk) {
  std::string where = failure.place.what;
  const ServerError::Kind kind = failure.error.GetKind();
  if (failure.rows > 0 &&
      (kind == ServerError::Kind::kStatement || kind == ServerError::Kind::kWarning)) {
    // Rows count from 1: with 1000 before the chunk and 200 before the statement, first is 1201,
    // and "at row 3" gives row 1203. Without a usable number, 50 rows give 1201 to 1250.
    const int64_t first = rowsBeforeChunk + failure.rowsBefore + 1;
    const int64_t within = RowInMessage(failure.error.Text());
    if (within > 0 && within <= failure.rows) {
      where += ", row " + std::to_string(first + within - 1);
    } else if (failure.rows == 1) {
      where += ", row " + std::to_string(first);
    } else {
      where +=
          ", rows " + std::to_string(first) + " to " + std::to_string(first + failure.rows - 1);
    }
  }
  return where + ": " + failure.error.what();
}

}  // namespace zvdump
