// One session with a MariaDB or MySQL server, through MariaDB Connector/C:
// connected as the load's options say, it runs one statement at a time and
// tells every failure by the server's (or the client library's) number,
// SQLSTATE and text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zvdump/load/LoadOptions.h"

struct st_mysql;

namespace zvdump {

class ServerError : public std::runtime_error {
 public:
  enum class Kind {
    kConnect,    // the server could not be reached, or TLS failed
    kLogin,      // it refused the user, the password or the way to log in
    kStatement,  // it refused a statement
    kLost,       // the connection went while a statement ran
    kWarning,    // it ran a statement but changed what it was given; the
                 // text is the warning's level, code and message
  };
  ServerError(Kind kind, unsigned number, std::string sqlState, std::string text);

  Kind GetKind() const { return m_kind; }
  unsigned Number() const { return m_number; }
  const std::string& Text() const { return m_text; }

 private:
  Kind m_kind;
  unsigned m_number;
  std::string m_text;
};

// One row of SHOW WARNINGS.
struct ServerWarning {
  std::string level;  // "Note", "Warning" or "Error"
  unsigned code = 0;
  std::string message;
};

class ServerSession {
 public:
  // Connects as `options` say (the option files read unless --no-defaults),
  // with `database` as the current one when it is not empty. Throws
  // ServerError of kind kConnect or kLogin, whose what() is one line:
  // "cannot connect to the server: error 2002 (HY000): ..." or "the server
  // refused the login: error 1045 (28000): ...".
  ServerSession(const LoadOptions& options, const std::string& database);
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;
  ~ServerSession();

  // Runs one statement (a trailing ";" is taken) and drops any result.
  // Throws ServerError of kind kStatement or kLost: "server error 1062
  // (23000): Duplicate entry ...".
  void Execute(std::string_view statement);
  // How many warnings and notes the last statement left: the server sends
  // the count with every reply, so asking costs nothing.
  unsigned WarningCount() const;
  // The rows the last statement changed (an INSERT's: the rows it added).
  uint64_t AffectedRows() const;
  // What SHOW WARNINGS lists for the last statement. Throws as Execute.
  std::vector<ServerWarning> Warnings();
  // The first column of each row `query` gives (NULL as empty). Throws as
  // Execute.
  std::vector<std::string> Column(std::string_view query);

  // How a column of a result is to be compared: an exact integer, a binary
  // floating-point number, an exact decimal, or bytes.
  enum class FieldKind { kInteger, kReal, kDecimal, kBytes };
  // One row of a streamed result: each cell's bytes, or nothing for NULL.
  using StreamedRow = std::vector<std::optional<std::string_view>>;
  // Runs `query` and hands its rows to `row` one at a time as the server
  // sends them (nothing is held but the current row), after `fields` has
  // its columns' kinds. A false from `row` reads the rest and drops it. The
  // cells stay valid until `row` returns. Throws as Execute.
  void Stream(std::string_view query, std::vector<FieldKind>& fields,
              const std::function<bool(const StreamedRow&)>& row);

  // The server's version, as it names itself: "10.11.6-MariaDB-0+deb12u1",
  // "9.7.0".
  std::string Version() const;
  // The same as a number: 10.11.6 is 101106.
  unsigned long VersionNumber() const;
  // The server's number for this session, for KILL.
  uint64_t Id() const { return m_id; }
  // Whether the session runs over TLS.
  bool Encrypted() const;

  // From any thread: the statement running now, and every later one, fail
  // at once (kLost), as the connection is shut down under them.
  void Cancel();

 private:
  [[noreturn]] void Fail() const;
  // The failure the library holds now.
  ServerError LastError() const;

  st_mysql* m_mysql = nullptr;
  uint64_t m_id = 0;
};

// `name` quoted as an identifier, for the statements the load makes itself.
std::string QuotedName(const std::string& name);
// `text` as a string literal that no SQL mode reads otherwise (X'...').
std::string BytesLiteral(std::string_view text);

}  // namespace zvdump
