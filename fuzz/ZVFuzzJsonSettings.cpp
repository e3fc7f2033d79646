// Fuzzes the settings loader of the plan file store: the input is loaded as a
// plan file; what loads is read into a MySQL database description, which is
// saved and loaded again, and a second save must give the same file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "fuzz/ZVFuzzTarget.h"
#include "zvdump/planfile/ZVJsonSerializer.h"

namespace {

// A folder of this process for the plan files, removed with its files at exit.
class WorkFolder {
 public:
  WorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    m_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv-fuzz-json.XXXXXX";
    zvfuzz::Check(::mkdtemp(m_path.data()) != nullptr, "a temporary folder");
  }
  ~WorkFolder() {
    for (const char* name : {"/input.json", "/saved.json"}) ::unlink((m_path + name).c_str());
    ::rmdir(m_path.c_str());
  }
  std::string File(const char* name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  zvfuzz::Check(fd >= 0, "the input file opens");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    zvfuzz::Check(n > 0, "the input file takes the input");
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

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
  static const WorkFolder folder;
  const std::string input = folder.File("input.json");
  const std::string saved = folder.File("saved.json");
  WriteFile(input, data, size);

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
