// Fuzzes the settings loader of the plan file store: the input is loaded as a
// plan file; what loads is read into a MySQL database description, which is
// saved and loaded again, and a second save must give the same file.
#include <fstream>
#include <iterator>
#include <string>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "fuzz/ZVFuzzFiles.h"
#include "fuzz/ZVFuzzTarget.h"
#include "zvdump/planfile/ZVJsonSerializer.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saves `database` to `path` and returns the file's text.
std::string SaveDatabase(const CZVMySQLDumpDatabaseInfo& database, const std::string& path) {
  CZVJsonSerializer store;
  database.Serialize(&store);
  store.Save(path);
  return ReadFile(path);
}

}  // namespace

ZV_FUZZ_TARGET(json_settings) {
  static const zvfuzz::WorkFolder folder("json");
  const std::string input = folder.File("input.json");
  const std::string saved = folder.File("saved.json");
  zvfuzz::WriteFile(input, data, size);

  CZVJsonSerializer store;
  try {
    store.Load(input);
  } catch (const CZVPlanFileError&) {
    return 0;  // refused with a message: what the loader is for
  }
  CZVMySQLDumpDatabaseInfo database;
  database.UnSerialize(&store);

  const std::string first = SaveDatabase(database, saved);
  CZVJsonSerializer reread;
  reread.Load(saved);  // a saved plan always loads; a throw here is a finding
  CZVMySQLDumpDatabaseInfo again;
  again.UnSerialize(&reread);
  zvfuzz::Check(SaveDatabase(again, saved) == first, "a saved plan loads back as saved");
  return 0;
}
