// A host in miniature, built apart from the tree and linked only against the
// shared library: it sees exactly what the public headers and the exported
// symbols offer. Arguments: the library's folder, a work folder, and the code
// page the script is expected in ("cp1252" or "utf8").
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "platform/ZVString.h"

namespace {

// The statements around every script: the session keeps backslash escapes.
const std::string kKeepEscapes =
    "SET @ZV_SCRIPT_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=TRIM(BOTH ',' FROM "
    "REPLACE(CONCAT(',',@@SQL_MODE,','),',NO_BACKSLASH_ESCAPES,',','));";
const std::string kRestoreMode = "SET SQL_MODE=@ZV_SCRIPT_OLD_SQL_MODE;";

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const char* what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::fprintf(stderr, "FAILED: %s\n", what);
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `action` and checks that the host sees a dump exception with that
// number and code, caught through the host's base class.
template <typename Action>
void CheckThrows(Action action, int number, int code, const char* what) {
  try {
    action();
    Check(false, what);
  } catch (CZVException& e) {
    Check(e.GetErrNumber() == number && e.GetErrCode() == code, what);
    Check(dynamic_cast<CZVMySQLDumpException*>(&e) != nullptr, "thrown type is the dump exception");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LIB_DIR WORK_DIR cp1252|utf8\n", argv[0]);
    return 2;
  }
  const std::u16string libDir = zv::Utf8ToUtf16(argv[1]);
  const std::string work = argv[2];
  const bool utf8 = std::string(argv[3]) == "utf8";

  Check(ZVMySQLDumpInit(libDir) == 1, "the resource file next to the library loads");
  Check(ZVMySQLDumpGetVer() == u"Zorvane. MySQL dump library 1.6 (UniCode).", "version text");

  const std::string script = work + "/shop.sql";
  {
    CZVMySQLDumpDatabaseConnection connection;
    connection.Create(u"", zv::Utf8ToUtf16(script), u"\r\n", 1, 1);
    connection.DeleteDB(u"shop");
    connection.NewDB(u"shop");
  }
  Check(ReadBytes(script) == "-- File name: " + script +
                                 "\r\n"
                                 "-- Created by Velmora https://zorvane.example/mysqldump\r\n"
                                 "\r\n" +
                                 kKeepEscapes +
                                 "\r\n"
                                 "DROP DATABASE IF EXISTS `shop`;\r\n"
                                 "CREATE DATABASE `shop`;\r\n"
                                 "USE `shop`;\r\n"
                                 "\r\n" +
                                 kRestoreMode + "\r\n",
        "the script holds the seven lines in the session's frame");

  {
    CZVMySQLDumpDatabaseConnection connection;
    connection.Create(u"", zv::Utf8ToUtf16(script), u"\n", 1, 0);
    connection.WriteQuery(u"SELECT '\u0416';");
  }
  Check(ReadBytes(script) == kKeepEscapes + "\n" +
                                 (utf8 ? "SELECT '\xd0\x96';\n" : "SELECT '?';\n") + kRestoreMode +
                                 "\n",
        "a Cyrillic letter follows the code page");

  CheckThrows(
      [] {
        CZVMySQLDumpDatabaseConnection connection;
        connection.Create(u"", u"/dev/full", u"\r\n", 1, 0);
        connection.WriteQuery(u"SELECT 1;");
      },
      -1, 13, "a full disk is cause 13");
  CheckThrows(
      [&] {
        CZVMySQLDumpDatabaseConnection connection;
        connection.Create(u"", zv::Utf8ToUtf16(work + "/missing/shop.sql"), u"\r\n", 1, 0);
      },
      -1, 3, "a missing folder is cause 3");

  ZVMySQLDumpDestroy();
  Check(ZVMySQLDumpGetVer().empty(), "no texts after destroy");

  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
