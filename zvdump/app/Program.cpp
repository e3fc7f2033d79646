// The program around a conversion: parsing, the driver library's set-up,
// and the messages.
#include "zvdump/app/Program.h"

#include <dlfcn.h>

#include <new>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "platform/ZVString.h"
#include "zvdump/app/MultiConvert.h"
#include "zvdump/app/OptionParser.h"
#include "zvdump/app/Summary.h"
#include "zvdump/load/LoadCommand.h"
#include "zvdump/run/Progress.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/verify/VerifyCommand.h"
#include "zvdump/write/Converter.h"

namespace zvdump {
namespace {

// The folder of the loaded driver library, where its resource file lies;
// empty when it cannot be told.
std::string LibraryFolder() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&ZVMySQLDumpInit), &info) == 0 || !info.dli_fname) return {};
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void PrintError(std::FILE* err, const std::string& text) {
  std::fprintf(err, "zvdump: %s\n", Printable(text).c_str());
}

// Writes the JSON summary to `path`; false (with a message) when it cannot.
bool WriteReport(const std::string& path, const ConversionResult& result, std::FILE* err) {
  const std::string json = SummaryJson(result.ok, result.error, result.totals, result.tables,
                                       result.errors, result.notices);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(json.data(), 1, json.size(), file) == json.size();
  if (file && std::fclose(file) != 0) written = false;
  if (!written) PrintError(err, "cannot write the report '" + path + "'");
  return written;
}

// `load`, when given, loads into a server instead of writing the output.
int RunConversion(const ConvertOptions& options, std::FILE* out, std::FILE* err,
                  const LoadOptions* load = nullptr) {
  Progress progress(err, !options.quiet && IsTerminal(err));
  int signal = 0;
  const ConversionResult result =
      load ? LoadDatabase(options, *load, progress, signal) : ConvertAll(options, progress);
  const bool reported = options.report.empty() || WriteReport(options.report, result, err);
  if (!result.ok) {
    for (const Notice& notice : result.errors) PrintError(err, NoticeLine(notice));
    PrintError(err, result.error);
    return signal != 0 ? 128 + signal : 1;
  }
  // With the script on the standard output, the summary goes beside the errors.
  std::FILE* summary = options.output == "-" ? err : out;
  if (options.savePlan) {
    if (options.quiet) return reported ? 0 : 1;
    std::fprintf(summary, "Plan saved to %s\n", options.output.c_str());
    for (const Notice& notice : result.notices)
      std::fprintf(summary, "%s\n", NoticeLine(notice).c_str());
    return reported ? 0 : 1;
  }
  if (!options.quiet) {
    std::fputs(SummaryText(result.totals, result.notices, options.verbose, options.dryRun).c_str(),
               summary);
    if (!load) std::fputs(LoadHint(options).c_str(), summary);
  }
  return reported ? 0 : 1;
}

// Writes `text` to `path`; false (with a message) when it cannot.
bool WriteFile(const std::string& path, const std::string& text, std::FILE* err) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file && std::fclose(file) != 0) written = false;
  if (!written) PrintError(err, "cannot write the report '" + path + "'");
  return written;
}

// 0 when the server's database holds what the source does, 1 otherwise.
int RunVerify(const ConvertOptions& options, const LoadOptions& load, std::FILE* out,
              std::FILE* err) {
  Progress progress(err, !options.quiet && IsTerminal(err));
  const VerifyOutcome outcome = VerifyAgainstServer(options, load, progress);
  if (!outcome.compared) {
    for (const Notice& notice : outcome.errors) PrintError(err, NoticeLine(notice));
    PrintError(err, outcome.error);
    return 1;
  }
  const bool reported = options.report.empty() || WriteFile(options.report, outcome.json, err);
  if (!options.quiet || outcome.differs) std::fputs(outcome.text.c_str(), out);
  return reported && !outcome.differs ? 0 : 1;
}

}  // namespace

int InitDriverLibrary() {
  const std::string folder = LibraryFolder();
  if (!folder.empty() && ZVMySQLDumpInit(zv::Utf8ToUtf16(folder)) == 1) return 1;
  return ZVMySQLDumpInit(u"");
}

int RunProgram(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  switch (parsed.action) {
    case ParsedCommandLine::Action::kError:
      PrintError(err, parsed.error);
      return parsed.ExitCode();
    case ParsedCommandLine::Action::kHelp:
      std::fputs(HelpText().c_str(), out);
      return 0;
    case ParsedCommandLine::Action::kVersion:
      InitDriverLibrary();
      std::fprintf(out, "zvdump %s\ndriver library: %s\n", ZV_ZVDUMP_VERSION,
                   zv::Utf16ToUtf8(ZVMySQLDumpGetVer()).c_str());
      ZVMySQLDumpDestroy();
      return 0;
    case ParsedCommandLine::Action::kLoadHelp:
      std::fputs(LoadHelpText().c_str(), out);
      return 0;
    case ParsedCommandLine::Action::kVerifyHelp:
      std::fputs(VerifyHelpText().c_str(), out);
      return 0;
    case ParsedCommandLine::Action::kConvert:
    case ParsedCommandLine::Action::kLoad:
    case ParsedCommandLine::Action::kVerify:
      break;
  }
  InitDriverLibrary();
  int code = 1;
  try {
    if (parsed.action == ParsedCommandLine::Action::kVerify) {
      code = RunVerify(parsed.options, parsed.load, out, err);
      ZVMySQLDumpDestroy();
      return code;
    }
    const bool load = parsed.action == ParsedCommandLine::Action::kLoad;
    code = RunConversion(parsed.options, out, err, load ? &parsed.load : nullptr);
  } catch (const std::bad_alloc&) {
    PrintError(err, "out of memory");
  }
  ZVMySQLDumpDestroy();
  return code;
}

}  // namespace zvdump
