// The program around a conversion: parsing, the driver library's set-up,
// and the messages.
#include "zvdump/app/Program.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "platform/ZVString.h"
#include "zvdump/app/MultiConvert.h"
#include "zvdump/app/OptionParser.h"
#include "zvdump/app/Summary.h"
#include "zvdump/load/LoadCommand.h"
#include "zvdump/output/ReportFile.h"
#include "zvdump/run/ConversionError.h"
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

// The report of a run, checked and opened before the run begins; null
// without --report, and null with a message in `error` when it cannot be.
std::unique_ptr<ReportFile> OpenReport(const ConvertOptions& options, const LoadOptions* load,
                                       std::string& error) {
  if (options.report.empty()) return nullptr;
  ReportGuards guards;
  guards.sources = options.sources;
  guards.sources.push_back(options.source);
  guards.output = load ? std::string() : options.output;
  guards.directory = options.directory;
  guards.inputs = {options.planFile};
  if (load) {
    guards.inputs.push_back(load->passwordFile);
    guards.inputs.push_back(load->defaultsFile);
  }
  try {
    return std::make_unique<ReportFile>(options.report, guards);
  } catch (const std::exception& failure) {
    error = failure.what();
    return nullptr;
  }
}

// Writes `text` into `report` (when there is one); false with a message when
// it cannot.
bool WriteReport(ReportFile* report, const std::string& text, std::FILE* err) {
  if (!report) return true;
  try {
    report->Write(text);
    return true;
  } catch (const std::exception& failure) {
    PrintError(err, failure.what());
    return false;
  }
}

// Whether the reader of the standard output, a pipe or socket, has gone.
bool StandardOutputReaderGone() {
  pollfd watch = {STDOUT_FILENO, POLLOUT, 0};
  return poll(&watch, 1, 0) == 1 && (watch.revents & (POLLERR | POLLHUP)) != 0;
}

// `load`, when given, loads into a server instead of writing the output.
int RunConversion(const ConvertOptions& options, std::FILE* out, std::FILE* err,
                  const LoadOptions* load = nullptr) {
  std::string refused;
  const std::unique_ptr<ReportFile> report = OpenReport(options, load, refused);
  if (!refused.empty()) {
    PrintError(err, refused);
    return 1;
  }
  Progress progress(err, !options.quiet && IsTerminal(err));
  int signal = 0;
  ConversionResult result =
      load ? LoadDatabase(options, *load, progress, signal) : ConvertAll(options, progress);
  // The library tells a write into a pipe without a reader by no cause of
  // its own: the same words as the compressed paths.
  if (!result.ok && !load && options.output == "-" && StandardOutputReaderGone()) {
    result.errors.clear();
    result.error = "cannot write '-': Broken pipe";
  }
  // The report's text only when one is asked for: it lists every table.
  const bool reported =
      !report || WriteReport(report.get(),
                             SummaryJson(result.ok, result.error, result.totals, result.tables,
                                         result.errors, result.notices),
                             err);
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

// 0 when the server's database holds what the source does, 1 otherwise.
int RunVerify(const ConvertOptions& options, const LoadOptions& load, std::FILE* out,
              std::FILE* err) {
  std::string refused;
  const std::unique_ptr<ReportFile> report = OpenReport(options, &load, refused);
  if (!refused.empty()) {
    PrintError(err, refused);
    return 1;
  }
  Progress progress(err, !options.quiet && IsTerminal(err));
  const VerifyOutcome outcome = VerifyAgainstServer(options, load, progress);
  if (!outcome.compared) {
    for (const Notice& notice : outcome.errors) PrintError(err, NoticeLine(notice));
    PrintError(err, outcome.error);
    return 1;
  }
  const bool reported = WriteReport(report.get(), outcome.json, err);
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
