// What `zvdump load` takes beside a conversion's options: how to reach the
// server, and how to load into it. Every option states its default.
#pragma once

#include <string>

namespace zvdump {

// --ssl-mode, as the stock clients name the levels.
enum class TlsMode {
  kDefault,         // as the client library and the option files say
  kDisabled,        // no TLS asked for
  kPreferred,       // TLS when the server offers it
  kRequired,        // TLS or no connection, the certificate not checked
  kVerifyCa,        // and the certificate checked against --ssl-ca / --ssl-capath
  kVerifyIdentity,  // and the server's name checked against it too
};

struct LoadOptions {
  // Unset fields are left to the option files and the client library's
  // defaults (a local server through its socket, the login name as user).
  std::string host;
  unsigned port = 0;   // 0: the default
  std::string socket;  // a unix socket instead of TCP
  std::string user;
  // The password once read: from --password=VALUE (whose argument is then
  // wiped from the process's arguments), from the terminal for --password
  // without a value, from --password-file's first line, else from the
  // environment (MYSQL_PWD) or the option files, as the client library reads
  // them. Never printed, reported or saved.
  std::string password;
  bool passwordGiven = false;   // `password` holds one
  bool promptPassword = false;  // --password without a value: ask on the terminal
  std::string passwordFile;
  // Option files: the client library's defaults (its [client] groups and
  // [zvdump]) unless --no-defaults; --defaults-file reads that file alone.
  std::string defaultsFile;
  bool noDefaults = false;
  TlsMode tlsMode = TlsMode::kDefault;
  std::string tlsCa;      // --ssl-ca FILE
  std::string tlsCaPath;  // --ssl-capath FOLDER
  std::string tlsCert;    // --ssl-cert FILE, with --ssl-key FILE
  std::string tlsKey;

  // --threads N: the connections that load the rows at once (0: the usable
  // processors, at most 8).
  unsigned threads = 0;
  // --replace: an existing database is dropped and made again; otherwise it
  // must be missing or empty.
  bool replace = false;
  // --target was given: the server's version does not choose it.
  bool targetGiven = false;
};

}  // namespace zvdump
