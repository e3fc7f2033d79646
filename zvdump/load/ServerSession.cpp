// The client library's connection, its options and its errors.
#include "zvdump/load/ServerSession.h"

#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <mutex>
#include <utility>

#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "platform/ZVString.h"

namespace zvdump {
namespace {

// Besides the [client] groups the library always reads.
constexpr char kOptionGroup[] = "zvdump";

// The errors that mean the server turned the user away, rather than that it
// could not be reached.
constexpr unsigned kLoginErrors[] = {
    1044,  // access denied to the database
    1045,  // access denied (user or password)
    1130,  // host not allowed
    1251,  // the client's authentication is not supported
    1524,  // the account's plugin is not loaded
    1698,  // access denied without a password
    1820,  // the password must be reset first
    1862,  // the password has expired
    2049,  // the old password scheme is refused
    2059,  // the authentication plugin cannot be loaded
    2061,  // the plugin needs a secure connection
    3118,  // the account is locked
};

// The errors of a connection that went away under a statement.
constexpr unsigned kLostErrors[] = {
    1053,  // the server shuts down
    1927,  // the connection was killed
    2006,  // the server has gone away
    2013,  // lost during the query
    2055,  // lost, with the system's error
    4031,  // the server closed an idle connection
};

bool IsIn(unsigned number, const unsigned* first, const unsigned* last) {
  return std::find(first, last, number) != last;
}

// Once per process, before threads make connections: the library's own
// set-up is not safe to race.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

const char* OrNull(const std::string& text) {
  return text.empty() ? nullptr : text.c_str();
}

void SetTls(MYSQL* mysql, const LoadOptions& options) {
  my_bool yes = 1;
  switch (options.tlsMode) {
    case TlsMode::kDefault:
    case TlsMode::kDisabled:
      // Files without a mode ask for TLS where the server offers it, as the
      // client library reads them.
      if (!options.tlsCa.empty()) mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, options.tlsCa.c_str());
      if (!options.tlsCaPath.empty()) {
        mysql_optionsv(mysql, MYSQL_OPT_SSL_CAPATH, options.tlsCaPath.c_str());
      }
      if (!options.tlsCert.empty()) {
        mysql_optionsv(mysql, MYSQL_OPT_SSL_CERT, options.tlsCert.c_str());
      }
      if (!options.tlsKey.empty()) mysql_optionsv(mysql, MYSQL_OPT_SSL_KEY, options.tlsKey.c_str());
      return;
    case TlsMode::kVerifyIdentity:
      mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
      [[fallthrough]];
    case TlsMode::kVerifyCa:  // a CA given checks the chain (the parser asks for one)
    case TlsMode::kRequired:
      mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &yes);
      [[fallthrough]];
    case TlsMode::kPreferred:
      // Sets all five at once: what is not given is none.
      mysql_ssl_set(mysql, OrNull(options.tlsKey), OrNull(options.tlsCert), OrNull(options.tlsCa),
                    OrNull(options.tlsCaPath), nullptr);
      break;
  }
}

std::string Described(unsigned number, const std::string& sqlState, const std::string& text) {
  return "error " + std::to_string(number) + (sqlState.empty() ? "" : " (" + sqlState + ")") +
         ": " + text;
}

std::string Lead(ServerError::Kind kind) {
  switch (kind) {
    case ServerError::Kind::kConnect:
      return "cannot connect to the server: ";
    case ServerError::Kind::kLogin:
      return "the server refused the login: ";
    case ServerError::Kind::kLost:
      return "the connection to the server was lost: ";
    case ServerError::Kind::kWarning:
      return "the server warned: ";
    case ServerError::Kind::kStatement:
      break;
  }
  return "server ";
}

}  // namespace

ServerError::ServerError(Kind kind, unsigned number, std::string sqlState, std::string text)
    : std::runtime_error(Lead(kind) +
                         (kind == Kind::kWarning ? text : Described(number, sqlState, text))),
      m_kind(kind),
      m_number(number),
      m_text(std::move(text)) {}

ServerSession::ServerSession(const LoadOptions& options, const std::string& database) {
  InitLibrary();
  m_mysql = mysql_init(nullptr);
  if (!m_mysql) throw ServerError(ServerError::Kind::kConnect, 2008, "HY000", "out of memory");
  mysql_optionsv(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  unsigned infile = 0;
  mysql_optionsv(m_mysql, MYSQL_OPT_LOCAL_INFILE, &infile);
  if (!options.noDefaults) {
    if (!options.defaultsFile.empty()) {
      mysql_optionsv(m_mysql, MYSQL_READ_DEFAULT_FILE, options.defaultsFile.c_str());
    }
    mysql_optionsv(m_mysql, MYSQL_READ_DEFAULT_GROUP, kOptionGroup);
  }
  if (!options.socket.empty()) {
    unsigned protocol = MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(m_mysql, MYSQL_OPT_PROTOCOL, &protocol);
  } else if (!options.host.empty() || options.port != 0) {
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m_mysql, MYSQL_OPT_PROTOCOL, &protocol);
  }
  SetTls(m_mysql, options);
  // Without a password of the command line, the library takes MYSQL_PWD or
  // the option files' own.
  const char* password = options.passwordGiven ? options.password.c_str() : nullptr;
  if (!mysql_real_connect(m_mysql, OrNull(options.host), OrNull(options.user), password,
                          OrNull(database), options.port, OrNull(options.socket), 0)) {
    const unsigned number = mysql_errno(m_mysql);
    const ServerError error(IsIn(number, std::begin(kLoginErrors), std::end(kLoginErrors))
                                ? ServerError::Kind::kLogin
                                : ServerError::Kind::kConnect,
                            number, mysql_sqlstate(m_mysql), mysql_error(m_mysql));
    mysql_close(m_mysql);
    m_mysql = nullptr;
    throw error;
  }
  // The library falls back to plain text when the server offers no TLS.
  const bool required = options.tlsMode == TlsMode::kRequired ||
                        options.tlsMode == TlsMode::kVerifyCa ||
                        options.tlsMode == TlsMode::kVerifyIdentity;
  if (required && !Encrypted()) {
    mysql_close(m_mysql);
    m_mysql = nullptr;
    throw ServerError(ServerError::Kind::kConnect, 2026, "HY000",
                      "the server offers no TLS, which --ssl-mode requires");
  }
  m_id = mysql_thread_id(m_mysql);
}

ServerSession::~ServerSession() {
  if (m_mysql) mysql_close(m_mysql);
}

ServerError ServerSession::LastError() const {
  const unsigned number = mysql_errno(m_mysql);
  const bool lost = IsIn(number, std::begin(kLostErrors), std::end(kLostErrors));
  return ServerError(lost ? ServerError::Kind::kLost : ServerError::Kind::kStatement, number,
                     mysql_sqlstate(m_mysql), mysql_error(m_mysql));
}

void ServerSession::Fail() const {
  throw LastError();
}

void ServerSession::Execute(std::string_view statement) {
  if (mysql_real_query(m_mysql, statement.data(), statement.size()) != 0) Fail();
  if (mysql_field_count(m_mysql) == 0) return;
  MYSQL_RES* result = mysql_store_result(m_mysql);
  if (!result) Fail();
  mysql_free_result(result);
}

unsigned ServerSession::WarningCount() const {
  return mysql_warning_count(m_mysql);
}

uint64_t ServerSession::AffectedRows() const {
  return mysql_affected_rows(m_mysql);
}

std::vector<ServerWarning> ServerSession::Warnings() {
  static constexpr std::string_view kShow = "SHOW WARNINGS";
  if (mysql_real_query(m_mysql, kShow.data(), kShow.size()) != 0) Fail();
  MYSQL_RES* result = mysql_store_result(m_mysql);
  if (!result) Fail();
  std::vector<ServerWarning> warnings;
  const auto text = [](const char* cell, unsigned long length) {
    return cell ? std::string(cell, length) : std::string();
  };
  // Level, Code, Message.
  while (MYSQL_ROW row = mysql_num_fields(result) >= 3 ? mysql_fetch_row(result) : nullptr) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    ServerWarning warning{text(row[0], lengths[0]), 0, text(row[2], lengths[2])};
    const std::string code = text(row[1], lengths[1]);
    std::from_chars(code.data(), code.data() + code.size(), warning.code);
    warnings.push_back(std::move(warning));
  }
  mysql_free_result(result);
  return warnings;
}

std::vector<std::string> ServerSession::Column(std::string_view query) {
  if (mysql_real_query(m_mysql, query.data(), query.size()) != 0) Fail();
  MYSQL_RES* result = mysql_store_result(m_mysql);
  std::vector<std::string> values;
  if (!result) {
    if (mysql_field_count(m_mysql) != 0) Fail();
    return values;
  }
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    values.emplace_back(row[0] ? std::string(row[0], lengths[0]) : std::string());
  }
  mysql_free_result(result);
  return values;
}

namespace {

ServerSession::FieldKind KindOf(const MYSQL_FIELD& field) {
  switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
      return ServerSession::FieldKind::kInteger;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return ServerSession::FieldKind::kReal;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return ServerSession::FieldKind::kDecimal;
    default:
      return ServerSession::FieldKind::kBytes;
  }
}

}  // namespace

void ServerSession::Stream(std::string_view query, std::vector<FieldKind>& fields,
                           const std::function<bool(const StreamedRow&)>& row) {
  if (mysql_real_query(m_mysql, query.data(), query.size()) != 0) Fail();
  MYSQL_RES* result = mysql_use_result(m_mysql);
  if (!result) {
    if (mysql_field_count(m_mysql) != 0) Fail();
    fields.clear();
    return;
  }
  const unsigned count = mysql_num_fields(result);
  const MYSQL_FIELD* described = mysql_fetch_fields(result);
  fields.clear();
  for (unsigned i = 0; i < count; ++i) fields.push_back(KindOf(described[i]));
  StreamedRow cells(count);
  bool wanted = true;
  while (MYSQL_ROW values = mysql_fetch_row(result)) {
    if (!wanted) continue;
    const unsigned long* lengths = mysql_fetch_lengths(result);
    for (unsigned i = 0; i < count; ++i) {
      cells[i] = values[i] ? std::optional<std::string_view>(std::in_place, values[i], lengths[i])
                           : std::nullopt;
    }
    try {
      wanted = row(cells);
    } catch (...) {
      mysql_free_result(result);
      throw;
    }
  }
  // A row that could not be fetched ends the loop as the last one does.
  if (mysql_errno(m_mysql) != 0) {
    const ServerError error = LastError();
    mysql_free_result(result);
    throw error;
  }
  mysql_free_result(result);
}

std::string ServerSession::Version() const {
  return mysql_get_server_info(m_mysql);
}

unsigned long ServerSession::VersionNumber() const {
  return mysql_get_server_version(m_mysql);
}

bool ServerSession::Encrypted() const {
  return mysql_get_ssl_cipher(m_mysql) != nullptr;
}

void ServerSession::Cancel() {
  mariadb_cancel(m_mysql);
}

std::string QuotedName(const std::string& name) {
  return zv::Utf16ToUtf8(zv::QuoteIdentifier(zv::Utf8ToUtf16(name)));
}

std::string BytesLiteral(std::string_view text) {
  return "X'" + zv::Utf16ToUtf8(zv::ToHex(text.data(), text.size())) + "'";
}

}  // namespace zvdump
