// Command-line parsing and the help text.
#include "zvdump/app/OptionParser.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "zvdump/plan/MySqlLimits.h"

namespace zvdump {
namespace {

using Apply = std::string (*)(ConvertOptions&, const std::string&);

struct OptionDef {
  std::string_view name;  // without the leading "--"
  char shortName;         // 0 when there is none
  bool takesValue;
  Apply apply;  // returns an error, empty when the value is taken
};

// The names of a comma-separated list, each without the blanks around it.
void AddNames(std::vector<std::string>& names, const std::string& list) {
  size_t from = 0;
  while (from <= list.size()) {
    const size_t comma = std::min(list.find(',', from), list.size());
    size_t first = from;
    size_t last = comma;
    while (first < last && (list[first] == ' ' || list[first] == '\t')) ++first;
    while (last > first && (list[last - 1] == ' ' || list[last - 1] == '\t')) --last;
    if (last > first) names.push_back(list.substr(first, last - first));
    from = comma + 1;
  }
}

// Character set and engine names stand in the script unquoted, so only a
// plain word is taken.
bool IsPlainWord(const std::string& value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The highest statement size: the server's largest packet less room for the
// line feed.
constexpr size_t kMaxStatementBytes = (size_t{16} << 20) - 1024;
constexpr size_t kMinStatementBytes = 1024;

// A count of at least `least` and at most `most`, in digits with an
// optional K, M or G (times 1024, 1024^2 or 1024^3) when `scaled`.
bool ReadCount(const std::string& text, bool scaled, size_t least, size_t most, size_t& count) {
  size_t digits = 0;
  unsigned long long value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[digits] - '0');
    if (value > most) return false;
    ++digits;
  }
  if (digits == 0) return false;
  const std::string suffix = text.substr(digits);
  if (scaled && (suffix == "K" || suffix == "k")) {
    value *= 1024;
  } else if (scaled && (suffix == "M" || suffix == "m")) {
    value *= 1024 * 1024;
  } else if (scaled && (suffix == "G" || suffix == "g")) {
    value *= 1024 * 1024 * 1024;
  } else if (!suffix.empty()) {
    return false;
  }
  if (value < least || value > most) return false;
  count = static_cast<size_t>(value);
  return true;
}

const OptionDef kOptions[] = {
    {"output", 'o', true,
     [](ConvertOptions& o, const std::string& v) {
       o.output = v;
       return std::string();
     }},
    {"dir", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       o.directory = v;
       return std::string();
     }},
    {"chunk-rows", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!ReadCount(v, false, 1, 1000000000, o.chunkRows)) {
         return "'" + v + "' is no row count for --chunk-rows (1 or more)";
       }
       return std::string();
     }},
    {"chunk-bytes", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!ReadCount(v, true, kMinStatementBytes, size_t{1} << 40, o.chunkBytes)) {
         return "'" + v + "' is no size for --chunk-bytes (1K or more, as 64M)";
       }
       return std::string();
     }},
    {"database", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       // An empty name would quietly mean no database at all.
       if (v.empty()) return std::string("--database needs a name");
       o.database = v;
       return std::string();
     }},
    {"drop-database", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.dropDatabase = true;
       return std::string();
     }},
    {"append", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.append = true;
       return std::string();
     }},
    {"tables", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       const size_t before = o.tables.size();
       AddNames(o.tables, v);
       // An empty list would quietly mean every table.
       if (o.tables.size() == before) return std::string("--tables names no table");
       return std::string();
     }},
    {"exclude", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       AddNames(o.exclude, v);
       return std::string();
     }},
    {"no-data", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.noData = true;
       return std::string();
     }},
    {"no-views", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.noViews = true;
       return std::string();
     }},
    {"no-create", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.noCreate = true;
       return std::string();
     }},
    {"no-drop-table", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.noDropTable = true;
       return std::string();
     }},
    {"lower-case", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.lowerCase = true;
       return std::string();
     }},
    {"no-comments", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.noComments = true;
       return std::string();
     }},
    {"no-quote-names", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.noQuoteNames = true;
       return std::string();
     }},
    {"line-feed", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (v == "lf") {
         o.lineFeed = LineFeed::kLf;
       } else if (v == "crlf") {
         o.lineFeed = LineFeed::kCrLf;
       } else {
         return "'" + v + "' is no line feed for --line-feed (lf or crlf)";
       }
       return std::string();
     }},
    {"encoding", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (v == "utf8") {
         o.encoding = ScriptEncoding::kUtf8;
       } else if (v == "cp1252") {
         o.encoding = ScriptEncoding::kCp1252;
       } else {
         return "'" + v + "' is no encoding for --encoding (utf8 or cp1252)";
       }
       return std::string();
     }},
    {"charset", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!IsPlainWord(v)) return "'" + v + "' is no character set name for --charset";
       o.charset = v;
       return std::string();
     }},
    {"engine", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!IsPlainWord(v)) return "'" + v + "' is no engine name for --engine";
       o.engine = v;
       return std::string();
     }},
    {"target", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!TargetNamed(v, o.target)) {
         return "'" + v + "' is no target for --target (" + KnownTargets() + ")";
       }
       return std::string();
     }},
    {"verbose", 'v', false,
     [](ConvertOptions& o, const std::string&) {
       o.verbose = true;
       return std::string();
     }},
    {"report", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (v.empty()) return std::string("--report needs a file name");
       o.report = v;
       return std::string();
     }},
    {"strict-names", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.strictNames = true;
       return std::string();
     }},
    {"skip-extended-insert", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.extendedInsert = false;
       return std::string();
     }},
    {"statement-bytes", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!ReadCount(v, true, kMinStatementBytes, kMaxStatementBytes, o.statementBytes)) {
         return "'" + v +
                "' is no size for --statement-bytes (1K to 16M less 1K, as 65536, 64K, 1M)";
       }
       return std::string();
     }},
    {"rows-per-statement", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!ReadCount(v, false, 1, 100000000, o.rowsPerStatement)) {
         return "'" + v + "' is no row count for --rows-per-statement (1 or more)";
       }
       return std::string();
     }},
    {"compress", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       static const struct {
         std::string_view word;
         Compression compression;
       } kWords[] = {{"gzip", Compression::kGzip},
                     {"zstd", Compression::kZstd},
                     {"none", Compression::kNone}};
       for (const auto& row : kWords) {
         if (row.word != v) continue;
         o.compression = row.compression;
         return std::string();
       }
       return "'" + v + "' is no compression for --compress (gzip, zstd or none)";
     }},
    {"plan", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       o.planFile = v;
       return std::string();
     }},
    // Loading into a cluster.
    {"cluster", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!ClusterNamed(v, o.cluster)) {
         return "'" + v + "' is no cluster for --cluster (" + KnownClusters() + ")";
       }
       return std::string();
     }},
    {"add-primary-key", 0, false,
     [](ConvertOptions& o, const std::string&) {
       o.addPrimaryKey = true;
       return std::string();
     }},
    {"transaction-bytes", 0, true,
     [](ConvertOptions& o, const std::string& v) {
       if (!ReadCount(v, true, kMinStatementBytes, size_t{1} << 40, o.transactionBytes)) {
         return "'" + v + "' is no size for --transaction-bytes (1K or more, as 64M)";
       }
       return std::string();
     }},
    {"quiet", 'q', false,
     [](ConvertOptions& o, const std::string&) {
       o.quiet = true;
       return std::string();
     }},
};

const OptionDef* FindLong(std::string_view name) {
  for (const auto& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const OptionDef* FindShort(char name) {
  for (const auto& option : kOptions) {
    if (option.shortName == name) return &option;
  }
  return nullptr;
}

// The options of `zvdump load` alone: how to reach the server, and how to
// load. A value may be optional (--password alone asks for it).
enum class LoadValue { kNone, kRequired, kOptional };
using ApplyLoad = std::string (*)(LoadOptions&, const std::string&, bool given);

struct LoadOptionDef {
  std::string_view name;
  char shortName;
  LoadValue value;
  ApplyLoad apply;
};

const LoadOptionDef kLoadOptions[] = {
    {"host", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       o.host = v;
       return std::string();
     }},
    {"port", 'P', LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       size_t port = 0;
       if (!ReadCount(v, false, 1, 65535, port)) return "'" + v + "' is no port for --port";
       o.port = static_cast<unsigned>(port);
       return std::string();
     }},
    {"socket", 'S', LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       o.socket = v;
       return std::string();
     }},
    {"user", 'u', LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       o.user = v;
       return std::string();
     }},
    {"password", 'p', LoadValue::kOptional,
     [](LoadOptions& o, const std::string& v, bool given) {
       o.promptPassword = !given;
       o.passwordGiven = given;
       o.password = v;
       return std::string();
     }},
    {"password-file", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       if (v.empty()) return std::string("--password-file needs a file name");
       o.passwordFile = v;
       return std::string();
     }},
    {"defaults-file", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       if (v.empty()) return std::string("--defaults-file needs a file name");
       o.defaultsFile = v;
       return std::string();
     }},
    {"no-defaults", 0, LoadValue::kNone,
     [](LoadOptions& o, const std::string&, bool) {
       o.noDefaults = true;
       return std::string();
     }},
    {"ssl-mode", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       static const struct {
         const char* name;
         TlsMode mode;
       } kModes[] = {{"DISABLED", TlsMode::kDisabled},
                     {"PREFERRED", TlsMode::kPreferred},
                     {"REQUIRED", TlsMode::kRequired},
                     {"VERIFY_CA", TlsMode::kVerifyCa},
                     {"VERIFY_IDENTITY", TlsMode::kVerifyIdentity}};
       for (const auto& row : kModes) {
         if (strcasecmp(row.name, v.c_str()) != 0) continue;
         o.tlsMode = row.mode;
         return std::string();
       }
       return "'" + v +
              "' is no mode for --ssl-mode (DISABLED, PREFERRED, REQUIRED, VERIFY_CA or "
              "VERIFY_IDENTITY)";
     }},
    {"ssl-ca", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       o.tlsCa = v;
       return std::string();
     }},
    {"ssl-capath", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       o.tlsCaPath = v;
       return std::string();
     }},
    {"ssl-cert", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       o.tlsCert = v;
       return std::string();
     }},
    {"ssl-key", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       o.tlsKey = v;
       return std::string();
     }},
    {"threads", 0, LoadValue::kRequired,
     [](LoadOptions& o, const std::string& v, bool) {
       size_t threads = 0;
       if (!ReadCount(v, false, 1, 256, threads)) {
         return "'" + v + "' is no count of connections for --threads (1 to 256)";
       }
       o.threads = static_cast<unsigned>(threads);
       return std::string();
     }},
    {"replace", 0, LoadValue::kNone,
     [](LoadOptions& o, const std::string&, bool) {
       o.replace = true;
       return std::string();
     }},
};

const LoadOptionDef* FindLoadLong(std::string_view name) {
  for (const auto& option : kLoadOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const LoadOptionDef* FindLoadShort(char name) {
  for (const auto& option : kLoadOptions) {
    if (option.shortName != 0 && option.shortName == name) return &option;
  }
  return nullptr;
}

ParsedCommandLine Error(std::string text) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::kError;
  parsed.error = std::move(text) + " (see zvdump --help)";
  return parsed;
}

// What is wrong with the connection options of load and verify; empty when
// nothing is.
std::string ConnectionProblem(const LoadOptions& load) {
  if ((load.tlsMode == TlsMode::kVerifyCa || load.tlsMode == TlsMode::kVerifyIdentity) &&
      load.tlsCa.empty() && load.tlsCaPath.empty()) {
    return "--ssl-mode VERIFY_CA and VERIFY_IDENTITY need --ssl-ca or --ssl-capath";
  }
  if (load.tlsMode == TlsMode::kDisabled &&
      !(load.tlsCa.empty() && load.tlsCaPath.empty() && load.tlsCert.empty())) {
    return "--ssl-mode DISABLED takes no certificates";
  }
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
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--target" || argument.starts_with("--target=")) return true;
  }
  return false;
}

// The rest of `zvdump load SOURCE --database NAME`, once its options are read.
ParsedCommandLine FinishLoad(ParsedCommandLine parsed, const std::vector<std::string>& positional,
                             const std::vector<std::string>& arguments) {
  ConvertOptions& options = parsed.options;
  if (positional.size() < 2) return Error("no source database given");
  if (positional.size() > 2) {
    return Error("unexpected argument '" + positional[2] + "' (load takes one source)");
  }
  options.source = positional[1];
  options.sources = {options.source};
  if (options.database.empty()) return Error("load needs --database NAME, the database to fill");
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
  options.compression = Compression::kNone;
  if (const std::string problem = ConnectionProblem(parsed.load); !problem.empty()) {
    return Error(problem);
  }
  parsed.load.targetGiven = TargetGiven(arguments);
  parsed.action = ParsedCommandLine::Action::kLoad;
  return parsed;
}

// The rest of `zvdump verify SOURCE --database NAME`, once its options are
// read.
ParsedCommandLine FinishVerify(ParsedCommandLine parsed, const std::vector<std::string>& positional,
                               const std::vector<std::string>& arguments) {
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
  std::string loadOnly;  // the first option of load's own
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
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
    const OptionDef* option = nullptr;
    std::string value;
    bool hasValue = false;
    std::string shown = argument;
    if (argument[1] == '-') {
      const size_t equals = argument.find('=');
      const std::string name =
          argument.substr(2, equals == std::string::npos ? equals : equals - 2);
      shown = "--" + name;
      option = FindLong(name);
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
        hasValue = true;
      }
    } else {
      shown = argument.substr(0, 2);
      option = FindShort(argument[1]);
      if (argument.size() > 2) {
        value = argument.substr(2);
        hasValue = true;
      }
    }
    if (!option) {
      const LoadOptionDef* load =
          argument[1] == '-' ? FindLoadLong(shown.substr(2)) : FindLoadShort(argument[1]);
      if (!load) return Error("unknown option '" + shown + "'");
      if (load->value == LoadValue::kRequired && !hasValue) {
        if (i + 1 >= arguments.size()) return Error("option '" + shown + "' needs a value");
        value = arguments[++i];
        hasValue = true;
      } else if (load->value == LoadValue::kNone && hasValue) {
        return Error("option '" + shown + "' takes no value");
      }
      const std::string error = load->apply(parsed.load, value, hasValue);
      if (!error.empty()) return Error(error);
      if (loadOnly.empty()) loadOnly = shown;
      continue;
    }
    if (option->takesValue && !hasValue) {
      if (i + 1 >= arguments.size()) return Error("option '" + shown + "' needs a value");
      value = arguments[++i];
    } else if (!option->takesValue && hasValue) {
      return Error("option '" + shown + "' takes no value");
    }
    const std::string error = option->apply(parsed.options, value);
    if (!error.empty()) return Error(error);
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
  if (!loadOnly.empty()) return Error("option '" + loadOnly + "' is for zvdump load");
  ConvertOptions& options = parsed.options;
  options.savePlan = positional[0] == "plan";
  if (positional[0] != "convert" && !options.savePlan) {
    return Error("unknown command '" + positional[0] + "'");
  }
  if (positional.size() < 2) return Error("no source database given");
  if (options.savePlan && positional.size() > 2) {
    return Error("unexpected argument '" + positional[2] + "' (a plan has one source)");
  }
  options.sources.assign(positional.begin() + 1, positional.end());
  options.source = options.sources[0];
  if (!options.directory.empty()) {
    if (options.savePlan) return Error("plan takes no --dir");
    if (!options.output.empty()) return Error("--dir and -o exclude each other");
    if (options.sources.size() > 1) return Error("--dir takes one source database");
    if (options.append) return Error("--append does not go with --dir");
    if (options.dropDatabase) {
      return Error("--drop-database does not go with --dir (myloader -o replaces the tables)");
    }
  } else if (options.output.empty()) {
    return Error(options.savePlan ? "no plan file given (-o PLAN.json)"
                                  : "no output given (-o OUT.sql or --dir OUT)");
  }
  if (options.savePlan && !options.planFile.empty()) return Error("plan takes no --plan");
  if (options.compression == Compression::kByName) {
    const auto endsWith = [&](std::string_view end) {
      return options.output.size() >= end.size() &&
             std::string_view(options.output).substr(options.output.size() - end.size()) == end;
    };
    options.compression = options.savePlan   ? Compression::kNone
                          : endsWith(".gz")  ? Compression::kGzip
                          : endsWith(".zst") ? Compression::kZstd
                                             : Compression::kNone;
  }
  if (options.compression != Compression::kNone) {
    if (options.savePlan) return Error("a plan is not compressed (--compress)");
    if (!options.directory.empty()) return Error("--dir writes no compressed files (--compress)");
    if (options.append) return Error("--append cannot continue a compressed script");
  }
  if (options.sources.size() > 1) {
    if (!options.planFile.empty()) return Error("--plan takes one source database");
    if (options.database.empty()) return Error("several sources need --database NAME");
  }
  if (options.dropDatabase && options.database.empty()) {
    return Error("--drop-database needs --database NAME");
  }
  if (options.append && options.database.empty()) return Error("--append needs --database NAME");
  parsed.action = ParsedCommandLine::Action::kConvert;
  return parsed;
}

std::string HelpText() {
  return R"(Usage: zvdump convert SOURCE.db... -o OUT.sql [options]
       zvdump convert SOURCE.db --dir OUT [options]
       zvdump plan SOURCE.db -o PLAN.json [options]
       zvdump load SOURCE.db --database NAME [options]   (zvdump load --help)
       zvdump verify SOURCE.db --database NAME [options] (zvdump verify --help)
       zvdump --help | --version

Converts a SQLite database into a MySQL script that loads back every value
exactly (mariadb DB < OUT.sql).

`plan` saves the conversion plan (names, types, selection, character sets,
keys, with the reasons) as a JSON file to edit; `convert --plan PLAN.json`
converts as it says. Several sources go into one script, each in its part
(needs --database).

Options:
  -o, --output FILE      the script to write (replaced unless --append; a
                         device or FIFO is written straight; - is the
                         standard output)
      --dir OUT          write a dump directory for myloader instead: a
                         file per table, chunks of rows, views, metadata
      --chunk-rows N     rows of a data chunk of --dir (default 100000)
      --chunk-bytes N    and at most about N bytes (K, M and G count 1024s)
      --database NAME    write CREATE DATABASE NAME and USE NAME first
      --drop-database    write DROP DATABASE IF EXISTS NAME before that
      --append           continue the script in FILE (needs --database)
      --tables A,B       convert only these tables and views (may be repeated)
      --exclude A,B      leave these tables and views out (may be repeated)
      --no-data          write the tables' structure only
      --no-views         leave the views out
      --no-create        write the rows only
      --no-drop-table    no DROP TABLE IF EXISTS before each table
      --lower-case       write table, column and key names in lower case
      --no-comments      no comment header and banners
      --no-quote-names   no backquotes around plain names
      --line-feed lf|crlf        line feed of the script (default lf)
      --encoding utf8|cp1252     code page of the script (default utf8)
      --charset NAME     character set of the tables (default utf8mb4)
      --engine NAME      storage engine of the tables (default InnoDB)
      --target mariadb|mysql     the server the script is for: MariaDB 10.6
                         or later (default), or MySQL 8.0.16 or later
      --strict-names     refuse names MySQL or the driver refuses, instead of
                         renaming them
  -v, --verbose          every note and warning on its own line
      --report FILE.json write the whole summary as JSON to FILE.json
      --statement-bytes N        rows gather into INSERTs of at most N bytes
                                 (default 1M; K and M count 1024s)
      --rows-per-statement N     and at most N rows each (default: any)
      --skip-extended-insert     one INSERT a row
      --plan PLAN.json   convert as the saved (and edited) plan says
      --compress gzip|zstd|none  compress the script (default: by the
                         output's name, .gz gzip and .zst zstd; none for -)
      --cluster galera|group-replication  load into such a cluster: only
                         engines it replicates, a primary key in every table,
                         rows committed in transactions it takes
      --add-primary-key  give a table without a primary key an invisible
                         AUTO_INCREMENT key column (zv_row_id)
      --transaction-bytes N      commit a table's rows every N bytes of
                         INSERTs (default with --cluster: 128M for Galera,
                         64M for Group Replication; otherwise one a table)
  -q, --quiet            no progress and no summary
  -h, --help             this text
      --version          zvdump's version and the driver library's

Exit codes: 0 done, 1 the conversion failed, 2 wrong command line.
)";
}

std::string LoadHelpText() {
  return R"(Usage: zvdump load SOURCE.db --database NAME [options]

Converts a SQLite database straight into a MariaDB or MySQL server: the
same statements as the script of `zvdump convert` for that server, without
the script. The database must be new or empty (--replace drops it first).
The tables are made on one connection, their rows loaded on several at once
in chunks of rowid ranges, then the views, triggers and AUTO_INCREMENT
counters. A failure (a statement refused, a connection lost, Ctrl-C) stops
every connection and drops what the run made. The server's version chooses
--target, and a member of a Galera or Group Replication cluster --cluster;
the options of convert that shape the tables and rows apply (--tables,
--exclude, --plan, --charset, --engine, --target, --no-data, --no-views,
--lower-case, --strict-names, --encoding, --statement-bytes,
--rows-per-statement, --skip-extended-insert, --chunk-rows, --chunk-bytes,
--cluster, --add-primary-key, --transaction-bytes, --report, --verbose,
--quiet).

Connection (unset: the option files' [client] and [zvdump] groups, then
the client library's defaults):
      --host NAME        the server's host (TCP)
  -P, --port N           its port
  -S, --socket PATH      its unix socket instead
  -u, --user NAME        the user to log in as
  -p, --password[=PASS]  the password; without a value it is asked for on
                         the terminal (else MYSQL_PWD or the option files)
      --password-file F  the password on the first line of F
      --defaults-file F  read the options of F alone
      --no-defaults      read no option files
      --ssl-mode MODE    DISABLED, PREFERRED, REQUIRED, VERIFY_CA or
                         VERIFY_IDENTITY (the last two need --ssl-ca)
      --ssl-ca FILE      the certificate authority to check the server by
      --ssl-capath DIR   a folder of them
      --ssl-cert FILE    a client certificate, with --ssl-key FILE

Load:
      --database NAME    the database to make and fill (needed)
      --replace          drop the database first when it exists
      --threads N        connections loading rows at once (default: the
                         usable processors, at most 8)

Exit codes: 0 done, 1 the load failed (nothing of it is left), 2 wrong
command line, 130 or 143 interrupted (nothing of it is left).
)";
}

std::string VerifyHelpText() {
  return R"(Usage: zvdump verify SOURCE.db --database NAME [options]

Compares a database on a MariaDB or MySQL server with the SQLite source it
was converted from, however it was loaded (a script, a dump directory,
zvdump load). The conversion is planned as convert plans it, with the same
options, or as --plan PLAN.json says, and every table and view is looked
for by the name it gives. For each table: its columns, its rows, and every
cell (integers exact, doubles to the bit, decimals exact, texts and blobs
byte for byte, NULL only as NULL), both sides read in key order where the
primary key is the rowid, else compared as sets of rows; then each view's
rows, as a set. What the conversion itself changes (a NaN or an infinity
written as NULL, negative zero in a DOUBLE column, a renamed name) is
counted and listed apart. Nothing is written to the server.

The options of convert that shape the conversion apply (--tables,
--exclude, --plan, --charset, --engine, --target, --no-views, --lower-case,
--strict-names, --encoding; --add-primary-key leaves the key columns it adds
out), and the connection options of zvdump load (zvdump load --help); the
server's version chooses --target.
      --database NAME    the database to compare (needed)
      --threads N        tables compared at once, each on its own connection
                         (default: the usable processors, at most 8)
      --report FILE.json write the comparison as JSON to FILE.json
  -q, --quiet            print nothing but the failures

Exit codes: 0 the database holds what the source does, 1 it differs or the
comparison failed, 2 wrong command line.
)";
}

void HidePasswordArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    if (std::strcmp(argument, "--") == 0) return;
    char* value = nullptr;
    if (std::strncmp(argument, "--password=", 11) == 0) {
      value = argument + 11;
    } else if (argument[0] == '-' && argument[1] == 'p' && argument[2] != '\0') {
      value = argument + 2;
    }
    if (value) std::memset(value, 'x', std::strlen(value));
  }
}

}  // namespace zvdump
