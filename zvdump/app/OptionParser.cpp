// Command-line parsing: the words of the command line read by the option table.
#include "zvdump/app/OptionParser.h"

#include <cstring>
#include <string_view>

#include "zvdump/app/OptionTable.h"
#include "zvdump/app/RunChecks.h"
#include "zvdump/plan/MySqlLimits.h"

namespace zvdump {
namespace {

// The commands the rows named `name` apply to, together.
unsigned CommandsOf(std::string_view name) {
  // An option may have several rows, one for each group of commands: "database" has one for
  // convert, one for load and one for verify. Their bits are joined, because a single row would
  // tell only part of where the option applies.
  unsigned commands = 0;
  for (const OptionRow& row : OptionTable()) {
    if (row.name == name) commands |= row.commands;
  }
  return commands;
}

// Builds a fresh result, so no option read before the error reaches the caller along with it.
ParsedCommandLine Error(std::string text) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::kError;
  parsed.error = std::move(text) + " (see zvdump --help)";
  return parsed;
}

// What is wrong with the connection options of load and verify; empty when
// nothing is.
std::string ConnectionProblem(const LoadOptions& load) {
  // Both modes check the server's certificate against an authority, so one must be named as a file
  // or a folder.
  if ((load.tlsMode == TlsMode::kVerifyCa || load.tlsMode == TlsMode::kVerifyIdentity) &&
      load.tlsCa.empty() && load.tlsCaPath.empty()) {
    return "--ssl-mode VERIFY_CA and VERIFY_IDENTITY need --ssl-ca or --ssl-capath";
  }
  if (load.tlsMode == TlsMode::kDisabled &&
      !(load.tlsCa.empty() && load.tlsCaPath.empty() && load.tlsCert.empty())) {
    return "--ssl-mode DISABLED takes no certificates";
  }
  // Adds three yes-or-no values. SetPassword never leaves both of the first two true, so a sum of
  // 2 means the password option together with a file: "-p --password-file F" gives 0 + 1 + 1.
  if (load.passwordGiven + load.promptPassword + !load.passwordFile.empty() > 1) {
    return "--password and --password-file exclude each other";
  }
  if (load.noDefaults && !load.defaultsFile.empty()) {
    return "--no-defaults and --defaults-file exclude each other";
  }
  return {};
}

// Without --target, the server's version chooses it.
bool TargetGiven(const std::vector<std::string>& arguments) {
  // Looks at the raw words because the parsed target always holds some value, and a default cannot
  // be told from the same target asked for.
  for (const std::string& argument : arguments) {
    // Words after "--" are sources, whatever they look like.
    if (argument == "--") break;
    if (argument == "--target" || argument.starts_with("--target=")) return true;
  }
  return false;
}

// The rest of `zvdump load SOURCE --database NAME`, once its options are read.
ParsedCommandLine FinishLoad(ParsedCommandLine parsed, const std::vector<std::string>& positional,
                             const std::vector<std::string>& arguments) {
  ConvertOptions& options = parsed.options;
  // The first positional word is the command itself, so a complete line has exactly two.
  if (positional.size() < 2) return Error("no source database given");
  if (positional.size() > 2) {
    return Error("unexpected argument '" + positional[2] + "' (load takes one source)");
  }
  options.source = positional[1];
  // The list and the single field are kept in step, so code that reads either one sees the same
  // source.
  options.sources = {options.source};
  if (options.database.empty()) return Error("load needs --database NAME, the database to fill");
  // Options that the parser takes for any command but that make no sense for load. The first row
  // that holds gives the message. Compression still being kByName counts as not asked for, so even
  // "--compress none" is refused.
  const struct {
    bool given;
    const char* why;
  } refused[] = {
      {!options.output.empty(), "load writes no script (-o)"},
      {!options.directory.empty(), "load writes no dump directory (--dir)"},
      {options.append, "load makes its database afresh (--append)"},
      {options.dropDatabase, "load drops an existing database only with --replace"},
      {options.compression != Compression::kByName, "load writes no script to compress"},
      {options.noCreate, "load makes its tables (--no-create)"},
  };
  for (const auto& row : refused) {
    if (row.given) return Error(row.why);
  }
  if (const std::string why = RefusedForServer(options, arguments, false); !why.empty()) {
    return Error(why);
  }
  // Set only after the table above, which would otherwise take this value for a --compress option.
  options.compression = Compression::kNone;
  if (const std::string problem = ConnectionProblem(parsed.load); !problem.empty()) {
    return Error(problem);
  }
  parsed.load.targetGiven = TargetGiven(arguments);
  // Until here the action stays at its default, kError; it is set last, when every check has
  // passed.
  parsed.action = ParsedCommandLine::Action::kLoad;
  return parsed;
}

// The rest of `zvdump verify SOURCE --database NAME`, once its options are
// read.
ParsedCommandLine FinishVerify(ParsedCommandLine parsed, const std::vector<std::string>& positional,
                               const std::vector<std::string>& arguments) {
  // Goes the same way as FinishLoad, but with its own list of refusals, as verify only reads the
  // server's database.
  ConvertOptions& options = parsed.options;
  if (positional.size() < 2) return Error("no source database given");
  if (positional.size() > 2) {
    return Error("unexpected argument '" + positional[2] + "' (verify takes one source)");
  }
  options.source = positional[1];
  options.sources = {options.source};
  if (options.database.empty()) {
    return Error("verify needs --database NAME, the database to compare with the source");
  }
  // Here --replace is refused as well, since it drops a database, and --no-data, since the rows
  // are part of the comparison.
  const struct {
    bool given;
    const char* why;
  } refused[] = {
      {!options.output.empty(), "verify writes no script (-o)"},
      {!options.directory.empty(), "verify writes no dump directory (--dir)"},
      {options.append, "verify changes nothing (--append)"},
      {options.dropDatabase, "verify changes nothing (--drop-database)"},
      {options.compression != Compression::kByName, "verify writes no script to compress"},
      {parsed.load.replace, "verify changes nothing (--replace)"},
      {options.noData, "verify compares the rows too (--no-data)"},
  };
  for (const auto& row : refused) {
    if (row.given) return Error(row.why);
  }
  // The last argument is what tells verify from load in this shared check.
  if (const std::string why = RefusedForServer(options, arguments, true); !why.empty()) {
    return Error(why);
  }
  // As in FinishLoad, this has to follow the refusals, which read kByName as "no --compress
  // given".
  options.compression = Compression::kNone;
  if (const std::string problem = ConnectionProblem(parsed.load); !problem.empty()) {
    return Error(problem);
  }
  parsed.load.targetGiven = TargetGiven(arguments);
  parsed.action = ParsedCommandLine::Action::kVerify;
  return parsed;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  // Kept until the command is known, because options may stand before it. Only convert and plan
  // look at it.
  std::string loadOnly;  // the first option of load's own
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty word are positional, as is everything after "--".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      positional.push_back(argument);
      continue;
    }
    // Only the first "--" ends the options; a second one is taken as a positional word.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      // Only the words before --help are known here: "load --help" shows the help of load, "--help
      // load" the general one. The words after it are not read, so mistakes in them go unreported.
      const bool load = !positional.empty() && positional[0] == "load";
      const bool verify = !positional.empty() && positional[0] == "verify";
      parsed.action = load     ? ParsedCommandLine::Action::kLoadHelp
                      : verify ? ParsedCommandLine::Action::kVerifyHelp
                               : ParsedCommandLine::Action::kHelp;
      return parsed;
    }
    if (argument == "--version") {
      parsed.action = ParsedCommandLine::Action::kVersion;
      return parsed;
    }
    std::string value;
    bool hasValue = false;
    std::string shown;
    const OptionRow* option = nullptr;
    if (argument[1] == '-') {
      // The first equals sign splits name from value, and later ones belong to the value:
      // "--where=T:a=1" gives "T:a=1". In "--port=3306" it stands at index 6, so the name is the 4
      // characters from index 2.
      const size_t equals = argument.find('=');
      const std::string name =
          argument.substr(2, equals == std::string::npos ? equals : equals - 2);
      shown = "--" + name;
      option = FindOption(name);
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
        hasValue = true;
      }
    } else {
      // The value of a short option follows its letter directly: "-P3306" gives "3306". An equals
      // sign would be part of the value, and letters cannot be joined into one word.
      shown = argument.substr(0, 2);
      option = FindShortOption(argument[1]);
      if (argument.size() > 2) {
        value = argument.substr(2);
        hasValue = true;
      }
    }
    if (!option) return Error("unknown option '" + shown + "'");
    // Takes the next word whatever it begins with, which is how "-o -" works. Options with an
    // optional value never do this: in "-p secret" the second word becomes positional.
    if (option->value == OptionValue::kRequired && !hasValue) {
      if (i + 1 >= arguments.size()) return Error("option '" + shown + "' needs a value");
      value = arguments[++i];
      hasValue = true;
    } else if (option->value == OptionValue::kNone && hasValue) {
      return Error("option '" + shown + "' takes no value");
    }
    // The rows of help and version have no apply function; their plain forms returned above, so
    // this only keeps a null function from being called.
    if (!option->apply) return Error("unknown option '" + shown + "'");
    const std::string error = option->apply(parsed, value, hasValue);
    if (!error.empty()) return Error(error);
    // Asks for all rows of the name, since FindOption returns just the first. "--threads" has rows
    // for load and verify and none for convert or plan, so it is remembered.
    if (loadOnly.empty() && (CommandsOf(option->name) & kScriptCommands) == 0) loadOnly = shown;
  }

  // Which sets and engines there are depends on --target, wherever it stands.
  const ConvertOptions& given = parsed.options;
  if (!LookupCharset(given.charset, given.target).known) {
    return Error("unknown character set '" + given.charset +
                 "' for --charset; one of: " + KnownCharsets(given.target));
  }
  if (!LookupEngine(given.engine, given.target).known) {
    return Error("unknown engine '" + given.engine +
                 "' for --engine; one of: " + KnownEngines(given.target) + " (the engines of " +
                 std::string(InfoOf(given.target).server) + ")");
  }
  if (positional.empty()) return Error("no command given");
  if (positional[0] == "load") return FinishLoad(std::move(parsed), positional, arguments);
  if (positional[0] == "verify") return FinishVerify(std::move(parsed), positional, arguments);
  // Can only be judged now that the command is known to be neither load nor verify.
  if (!loadOnly.empty()) return Error("option '" + loadOnly + "' is for zvdump load");
  ConvertOptions& options = parsed.options;
  options.savePlan = positional[0] == "plan";
  if (positional[0] != "convert" && !options.savePlan) {
    return Error("unknown command '" + positional[0] + "'");
  }
  if (positional.size() < 2) return Error("no source database given");
  // Convert may take many sources, but a plan file describes one.
  if (options.savePlan && positional.size() > 2) {
    return Error("unexpected argument '" + positional[2] + "' (a plan has one source)");
  }
  options.sources.assign(positional.begin() + 1, positional.end());
  options.source = options.sources[0];
  // A dump directory and a script are two forms of output, so options that only shape a script are
  // refused here.
  if (!options.directory.empty()) {
    if (options.savePlan) return Error("plan takes no --dir");
    if (!options.output.empty()) return Error("--dir and -o exclude each other");
    if (options.sources.size() > 1) return Error("--dir takes one source database");
    if (options.append) return Error("--append does not go with --dir");
    if (options.dropDatabase) {
      return Error("--drop-database does not go with --dir (myloader -o replaces the tables)");
    }
  } else if (options.output.empty() && !(options.dryRun && !options.savePlan)) {
    // Reached when neither output is named. A dry run of convert may do without one, but plan
    // needs its file even then.
    return Error(options.savePlan ? "no plan file given (-o PLAN.json)"
                                  : "no output given (-o OUT.sql or --dir OUT)");
  }
  if (options.savePlan && !options.planFile.empty()) return Error("plan takes no --plan");
  if (const std::string refused = RefusedOutputName(options); !refused.empty()) {
    return Error(refused);
  }
  // Settles the compression from the name, so that later stages see a definite choice. An explicit
  // "--compress none" skips this, and "out.sql.gz" is then written plain.
  if (options.compression == Compression::kByName) {
    const auto endsWith = [&](std::string_view end) {
      // The length is compared first because the subtraction would wrap around for a name shorter
      // than the ending.
      return options.output.size() >= end.size() &&
             std::string_view(options.output).substr(options.output.size() - end.size()) == end;
    };
    options.compression = options.savePlan   ? Compression::kNone
                          : endsWith(".gz")  ? Compression::kGzip
                          : endsWith(".zst") ? Compression::kZstd
                                             : Compression::kNone;
  }
  // Stands after the name was read, so "--append -o out.sql.gz" is refused too, although no
  // --compress was given.
  if (options.compression != Compression::kNone) {
    if (options.savePlan) return Error("a plan is not compressed (--compress)");
    if (!options.directory.empty()) return Error("--dir writes no compressed files (--compress)");
    if (options.append) return Error("--append cannot continue a compressed script");
  }
  // Several sources end up in one database, which therefore has to be named, as none of them could
  // lend its name to all.
  if (options.sources.size() > 1) {
    if (!options.planFile.empty()) return Error("--plan takes one source database");
    if (options.database.empty()) return Error("several sources need --database NAME");
  }
  if (options.dropDatabase && options.database.empty()) {
    return Error("--drop-database needs --database NAME");
  }
  if (options.append && options.database.empty()) return Error("--append needs --database NAME");
  // Comes last, with the settled options and the raw words both at hand.
  if (const std::string refused = RefusedForConvert(options, arguments); !refused.empty()) {
    return Error(refused);
  }
  parsed.action = ParsedCommandLine::Action::kConvert;
  return parsed;
}

void HidePasswordArguments(int argc, char** argv) {
  // Starts at 1 to pass over the program name, and stops at "--" as the parser does.
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    if (std::strcmp(argument, "--") == 0) return;
    char* value = nullptr;
    // The 11 characters include the equals sign, so --password-file=F does not match and its path
    // stays readable.
    if (std::strncmp(argument, "--password=", 11) == 0) {
      value = argument + 11;
    } else if (argument[0] == '-' && argument[1] == 'p' && argument[2] != '\0') {
      value = argument + 2;
    }
    // Overwrites in place at the same length and leaves the ending zero, so the argument stays a
    // valid string. The real value is lost here, which is why ParseCommandLine must have its
    // copies first.
    if (value) std::memset(value, 'x', std::strlen(value));
  }
}

}  // namespace zvdump
