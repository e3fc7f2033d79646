// zvdump: converts a SQLite database into a MySQL script (see --help).
#include <cstdio>
#include <string>
#include <vector>

#include "zvdump/app/OptionParser.h"
#include "zvdump/app/Program.h"
#include "zvdump/output/Interrupts.h"
#include "zvdump/write/Converter.h"

int main(int argc, char** argv) {
  zvdump::HandleInterrupts();
  // The process ends after its conversions, and takes their memory with it.
  zvdump::LeaveConversionsToExit();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Copied above; from here on no process listing shows a password.
  zvdump::HidePasswordArguments(argc, argv);
  return zvdump::RunProgram(arguments, stdout, stderr);
}
