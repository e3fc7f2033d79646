// zvdump-manual: writes zvdump's man page and shell completions, made from
// its option table, at build time.
//   zvdump-manual VERSION DATE MAN_PAGE BASH_COMPLETION ZSH_COMPLETION
#include <cstdio>
#include <string>

#include "tools/zvdump-manual/Completions.h"
#include "tools/zvdump-manual/ManPage.h"

namespace {

bool WriteText(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "wb");
  bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file && std::fclose(file) != 0) written = false;
  if (!written) std::fprintf(stderr, "zvdump-manual: cannot write %s\n", path);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: zvdump-manual VERSION DATE MAN_PAGE BASH ZSH\n");
    return 2;
  }
  const bool written = WriteText(argv[3], zvdump::ManPage(argv[1], argv[2])) &&
                       WriteText(argv[4], zvdump::BashCompletion()) &&
                       WriteText(argv[5], zvdump::ZshCompletion());
  return written ? 0 : 1;
}
