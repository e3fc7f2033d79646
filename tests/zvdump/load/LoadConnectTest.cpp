// How zvdump load reaches a server: the option files the stock clients read
// (a [client] group, its own [zvdump] group, or none at all), and TLS, which
// the private MySQL server offers on its socket with a certificate of its
// own making and the private MariaDB server does not offer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/SqliteFixture.h"
#include "tests/zvdump/load/LoadServers.h"

namespace zvtest {
namespace {

void MakeSource(SqliteFixture& db) {
  db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a');");
  db.Close();
}

std::string Query(const MariaDbClient& client, const std::string& sql) {
  const ProgramResult result = client.Run(sql);
  EXPECT_EQ(result.exitCode, 0) << sql << "\n" << result.output;
  return result.output;
}

// The user, the password and the socket come from an option file alone;
// --no-defaults reads none, and the user is then the login name's.
TEST(LoadConnectTest, OptionFilesGiveTheConnection) {
  ZV_REQUIRE_SERVER_OF(client, kServers[0]);
  SqliteFixture db;
  MakeSource(db);
  const std::string user = "zv_ld_files";
  Query(*client, "DROP USER IF EXISTS '" + user + "'@'localhost'; CREATE USER '" + user +
                     "'@'localhost' IDENTIFIED BY 'File-pw4'; GRANT ALL ON `zv_ld_files%`.* TO '" +
                     user +
                     "'@'localhost'; DROP DATABASE IF EXISTS zv_ld_files_c;"
                     "DROP DATABASE IF EXISTS zv_ld_files_z;");
  const std::string file = db.Dir().File("my.cnf");
  static const struct {
    const char* group;
    const char* database;
  } kGroups[] = {{"client", "zv_ld_files_c"}, {"zvdump", "zv_ld_files_z"}};
  for (const auto& row : kGroups) {
    SCOPED_TRACE(row.group);
    ASSERT_TRUE(WriteFileBytes(file, std::string("[") + row.group + "]\nuser=" + user +
                                         "\npassword=File-pw4\nsocket=" + client->Socket() + "\n"));
    const ProgramResult run = RunZvdump(
        {"load", db.Path(), "--database", row.database, "--defaults-file", file, "--quiet"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Query(*client, std::string("SELECT v FROM ") + row.database + ".t;"), "a\n");
  }
  const ProgramResult missing = RunZvdump({"load", db.Path(), "--database", "zv_ld_files_m",
                                           "--defaults-file", db.Dir().File("none.cnf")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.output, "zvdump: cannot read the option file '" + db.Dir().File("none.cnf") +
                                "': No such file or directory\n");
  // Without the file, the user is not that of the file: the socket it
  // named is not read either, so nothing is reached.
  const ProgramResult none =
      RunZvdump({"load", db.Path(), "--database", "zv_ld_files_n", "--no-defaults", "--socket",
                 client->Socket(), "--user", user, "--quiet"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.output.find("the server refused the login: error 1045 (28000)"), std::string::npos)
      << none.output;
  Query(*client, "DROP DATABASE zv_ld_files_c; DROP DATABASE zv_ld_files_z; DROP USER '" + user +
                     "'@'localhost';");
}

// The MySQL server's own certificate authority, in its data folder.
std::string MySqlCertificate(const std::string& name) {
  const char* state = std::getenv(kServers[1].stateVariable);
  std::ifstream run(std::string(state ? state : "") + "/run");
  std::string folder;
  std::getline(run, folder);
  return folder + "/data/" + name;
}

// VERIFY_CA checks the server's certificate against --ssl-ca: its own
// authority passes, another certificate does not, in one line.
TEST(LoadConnectTest, MySQLsCertificateIsVerifiedAsAsked) {
  ZV_REQUIRE_SERVER_OF(client, kServers[1]);
  SqliteFixture db;
  MakeSource(db);
  Query(*client, "DROP DATABASE IF EXISTS zv_ld_tls;");
  const ProgramResult verified = RunZvdump(LoadArguments(
      *client, db.Path(), "zv_ld_tls",
      {"--ssl-mode", "VERIFY_CA", "--ssl-ca", MySqlCertificate("ca.pem"), "--quiet"}));
  EXPECT_EQ(verified.exitCode, 0) << verified.output;
  EXPECT_EQ(Query(*client, "SELECT v FROM zv_ld_tls.t;"), "a\n");
  Query(*client, "DROP DATABASE zv_ld_tls;");

  const ProgramResult wrong = RunZvdump(
      LoadArguments(*client, db.Path(), "zv_ld_tls",
                    {"--ssl-mode", "VERIFY_CA", "--ssl-ca", MySqlCertificate("client-cert.pem")}));
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_TRUE(wrong.output.starts_with(
      "zvdump: cannot connect to the server: error 2026 (HY000): TLS/SSL error: "))
      << wrong.output;
  EXPECT_EQ(wrong.output.find('\n'), wrong.output.size() - 1) << wrong.output;
  EXPECT_EQ(Query(*client, "SHOW DATABASES LIKE 'zv_ld_tls';"), "");
}

// REQUIRED refuses a server that offers no TLS (the private MariaDB
// server), though the client library would go on without it.
TEST(LoadConnectTest, RequiredTlsRefusesAServerWithout) {
  ZV_REQUIRE_SERVER_OF(client, kServers[0]);
  SqliteFixture db;
  MakeSource(db);
  const ProgramResult plain =
      RunZvdump(LoadArguments(*client, db.Path(), "zv_ld_tls", {"--ssl-mode", "REQUIRED"}));
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.output,
            "zvdump: cannot connect to the server: error 2026 (HY000): the server offers no TLS, "
            "which --ssl-mode requires\n");
  EXPECT_EQ(Query(*client, "SHOW DATABASES LIKE 'zv_ld_tls';"), "");
}

}  // namespace
}  // namespace zvtest
