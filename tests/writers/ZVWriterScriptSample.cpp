// Writes the writers' sample script of schema changes to a file, for loading
// into a real server:
//   zv_writer_script_sample OUT.sql [--plain-names] [--comments]
#include <cstdio>
#include <cstring>
#include <string>

#include "ZVCoreMySQLDump/module/ZVException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "platform/ZVString.h"
#include "writers/ZVSchemaChangeScenario.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.sql [--plain-names] [--comments]\n", argv[0]);
    return 2;
  }
  int quoteNames = 1;
  int comments = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plain-names") == 0) {
      quoteNames = 0;
    } else if (std::strcmp(argv[i], "--comments") == 0) {
      comments = 1;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  ZVMySQLDumpInit(u"");
  try {
    zvtest::WriteSchemaChangeScript(zv::Utf8ToUtf16(argv[1]), quoteNames, comments);
  } catch (CZVException& e) {
    std::fprintf(stderr, "%s\n", zv::Utf16ToUtf8(e.GetErrMessage()).c_str());
    ZVMySQLDumpDestroy();
    return 1;
  }
  ZVMySQLDumpDestroy();
  return 0;
}
