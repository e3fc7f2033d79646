// Grouping notices by the shape of their text, and the JSON report.
#include "zvdump/app/Summary.h"

#include "zvdump/text/Utf8Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

namespace zvdump {
namespace {

using Json = nlohmann::ordered_json;

// Quoted names and numbers stand for any: two notices of one shape differ
// only in them. `holes` gets each of them, in order, when given.
std::string ShapeOf(const std::string& text, std::vector<std::string>* holes = nullptr) {
  // Example: "'a' continues at 17" has the shape "'*' continues at #" and the holes 'a' (with its
  // quotes) and 17.
  std::string shape;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      // A quote that is never closed, such as an apostrophe, is kept as an ordinary character, and
      // the scan goes on right after it.
      const size_t close = text.find('\'', i + 1);
      if (close != std::string::npos) {
        shape += "'*'";
        if (holes) holes->push_back(text.substr(i, close + 1 - i));
        i = close;
        continue;
      }
    }
    // The cast is needed because isdigit is undefined for negative values, which the bytes of
    // UTF-8 text are where char is signed.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      // A whole run of digits is one hole, so 7 and 1234 have the same shape; 1.5 makes two holes
      // and the shape "#.#".
      const size_t from = i;
      while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
      shape += '#';
      if (holes) holes->push_back(text.substr(from, i + 1 - from));
      continue;
    }
    shape += c;
  }
  return shape;
}

// `text` with the holes at `differing` (ShapeOf's order) written as "...".
std::string WithHolesOut(const std::string& text, const std::vector<bool>& differing) {
  std::vector<std::string> holes;
  ShapeOf(text, &holes);
  std::string out;
  size_t at = 0;
  for (size_t h = 0; h < holes.size(); ++h) {
    // The search finds the hole itself and not an earlier lookalike: the text between two holes
    // has no digit and no closed pair of quotes, or ShapeOf would have made a hole of it.
    const size_t found = text.find(holes[h], at);
    out += text.substr(at, found - at);
    out += differing[h] ? "..." : holes[h];
    at = found + holes[h].size();
  }
  // What follows the last hole; with no holes at all, this is the whole text.
  return out + text.substr(at);
}

// "orders.total" for a column and "orders" for a table. Grouping compares places by this string,
// so DifferingText must get its places made by this same function.
std::string Place(const Notice& notice) {
  return notice.column.empty() ? notice.table : notice.table + "." + notice.column;
}

// The level's number is the index, so the words must stand in the order of Notice::Level. A new
// level needs a word here and in the table inside NoticeLine.
const char* LevelWord(Notice::Level level) {
  static const char* const kLevels[] = {"note", "warning", "error"};
  return kLevels[static_cast<int>(level)];
}

// Indexed by the number of Notice::Object, under the same rule as LevelWord.
const char* ObjectWord(Notice::Object object) {
  static const char* const kObjects[] = {"table", "view", "trigger", "virtual table"};
  return kObjects[static_cast<int>(object)];
}

// The ordered JSON type keeps the keys in the order they are set. A notice without a table or
// column still has both keys, with empty strings, so scripts find the same keys in each notice.
Json NoticeJson(const Notice& notice) {
  Json json;
  json["level"] = LevelWord(notice.level);
  json["kind"] = NoticeKind(notice);
  json["object"] = ObjectWord(notice.object);
  json["table"] = notice.table;
  json["column"] = notice.column;
  json["text"] = notice.text;
  return json;
}

// The text that notices of one shape share, with what differs between them
// written as "..." and then given for each of the first `shown` places:
// "continues the counter at ... (a: 7; b: 6)".
std::string DifferingText(const std::vector<const Notice*>& group,
                          const std::vector<std::string>& places, size_t shown) {
  // The group must not be empty and its notices must share one shape: the number of holes is taken
  // from the first, and the others are indexed by it.
  std::vector<std::vector<std::string>> holes(group.size());
  for (size_t i = 0; i < group.size(); ++i) ShapeOf(group[i]->text, &holes[i]);
  std::vector<bool> differing(holes[0].size(), false);
  for (size_t h = 0; h < differing.size(); ++h) {
    // Comparing with the first notice is enough: a hole that equals the first one everywhere is
    // the same in the whole group.
    for (const auto& other : holes) differing[h] = differing[h] || other[h] != holes[0][h];
  }
  std::string values;
  for (size_t p = 0; p < places.size() && p < shown; ++p) {
    std::string own;
    for (size_t i = 0; i < group.size(); ++i) {
      // A place may have several notices, whose values are joined with commas: two notices for a,
      // with 7 and 9, give "a: 7, 9".
      if (Place(*group[i]) != places[p]) continue;
      std::string value;
      for (size_t h = 0; h < differing.size(); ++h) {
        // Several differing holes of one notice are joined with spaces, and holes that agree are
        // left out, since the shared text still shows them.
        if (differing[h]) value += (value.empty() ? "" : " ") + holes[i][h];
      }
      own += (own.empty() ? "" : ", ") + value;
    }
    values += (p ? "; " : "") + places[p] + ": " + own;
  }
  if (places.size() > shown) values += "; ...";
  // Any notice of the group could supply the frame, as all of them are equal outside the differing
  // holes.
  return WithHolesOut(group[0]->text, differing) + " (" + values + ")";
}

}  // namespace

std::string NoticeKind(const Notice& notice) {
  static const struct {
    const char* phrase;
    const char* kind;
  } kKinds[] = {
      {"renamed from", "rename"}, {"not converted", "not converted"},
      {"default", "default"},     {"become NULL", "value"},
      {"becomes NULL", "value"},  {"key", "key"},
      {"index", "key"},           {"made ", "type"},
      {"character set", "type"},  {"given ", "type"},
      {"--detect-dates", "type"},
  };
  // The first phrase found wins, so the order of the rows counts: a text with both "key" and "made
  // " is of kind "key", not "type". The match is by letter case and anywhere in the text, so
  // rewording a notice can change the kind that scripts read in the JSON.
  for (const auto& row : kKinds) {
    if (notice.text.find(row.phrase) != std::string::npos) return row.kind;
  }
  return "other";
}

std::string NoticeLines(const std::vector<Notice>& notices, bool verbose) {
  constexpr size_t kPlaces = 3;
  std::string text;
  if (verbose) {
    for (const auto& notice : notices) {
      if (notice.level != Notice::Level::kError) text += NoticeLine(notice) + "\n";
    }
    return text;
  }
  // Groups in the order their first notice came.
  std::vector<std::vector<const Notice*>> groups;
  // Maps to an index into `groups` rather than a pointer, because the vector moves its elements as
  // it grows.
  std::map<std::tuple<int, int, bool, std::string>, size_t> byShape;
  for (const auto& notice : notices) {
    if (notice.level == Notice::Level::kError) continue;
    // Level, object and having a column are part of the key because the shared line takes its
    // level word and its noun from the first notice, and these must be true of the whole group.
    const auto key =
        std::make_tuple(static_cast<int>(notice.level), static_cast<int>(notice.object),
                        notice.column.empty(), ShapeOf(notice.text));
    // emplace leaves an existing entry alone, so `added` is true only for the first notice of a
    // shape, and its number is the position of the group made next.
    const auto [it, added] = byShape.emplace(key, groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(&notice);
  }
  for (const auto& group : groups) {
    const Notice& first = *group.front();
    if (group.size() == 1) {
      text += NoticeLine(first) + "\n";
      continue;
    }
    // When the texts are equal in full, the line ends with that text and needs no list of
    // differing values.
    bool same = true;
    for (const Notice* notice : group) same = same && notice->text == first.text;
    // Each place once: several notices of one table read as one place.
    std::vector<std::string> distinct;
    for (const Notice* notice : group) {
      std::string place = Place(*notice);
      // A linear search keeps the places in the order they came, which a set would not;
      // DifferingText lists its values in that same order.
      if (std::find(distinct.begin(), distinct.end(), place) == distinct.end()) {
        distinct.push_back(std::move(place));
      }
    }
    std::string places;
    for (size_t i = 0; i < distinct.size() && i < kPlaces; ++i) {
      places += (i ? ", " : "") + distinct[i];
    }
    // With five places the list reads "a, b, c and 2 more (--verbose lists all)".
    if (distinct.size() > kPlaces) {
      places += " and " + std::to_string(distinct.size() - kPlaces) + " more (--verbose lists all)";
    }
    std::string what = first.column.empty() ? ObjectWord(first.object) : "column";
    if (distinct.size() > 1) what += "s";
    std::string count = std::to_string(distinct.size()) + " " + what + " (" + places + ")";
    // Places are counted first, and notices only when there are more of them: five notices on two
    // columns read "2 columns (t.a, t.b), 5 notices".
    if (group.size() > distinct.size()) count += ", " + std::to_string(group.size()) + " notices";
    text += std::string(LevelWord(first.level)) + ": " + count + ": " +
            (same ? first.text : DifferingText(group, distinct, kPlaces)) + "\n";
  }
  return text;
}

std::string SummaryJson(bool ok, const std::string& error, const RunTotals& totals,
                        const std::vector<TableSummary>& tables, const std::vector<Notice>& errors,
                        const std::vector<Notice>& notices) {
  Json json;
  json["ok"] = ok;
  json["error"] = error;
  json["tables"] = totals.tables;
  json["views"] = totals.views;
  json["rows"] = totals.rows;
  json["bytes"] = totals.bytes;
  json["seconds"] = totals.seconds;
  json["nulledValues"] = totals.nulledValues;
  Json list = Json::array();
  for (const auto& table : tables) {
    list.push_back(Json{{"name", table.name}, {"source", table.source}, {"rows", table.rows}});
  }
  json["tableList"] = std::move(list);
  Json all = Json::array();
  // Errors come before the notes and warnings, and each entry carries its own level, so one list
  // serves for both.
  for (const auto& notice : errors) all.push_back(NoticeJson(notice));
  for (const auto& notice : notices) all.push_back(NoticeJson(notice));
  json["notices"] = std::move(all);
  // Invalid UTF-8 in a name becomes U+FFFD rather than stopping the report.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string NoticeLine(const Notice& notice) {
  static const char* const kLevels[] = {"note", "warning", "error"};
  static const char* const kObjects[] = {"table", "view", "trigger", "virtual table"};
  std::string line = kLevels[static_cast<int>(notice.level)];
  // A notice of the whole conversion names no table.
  if (!notice.table.empty()) {
    line +=
        std::string(": ") + kObjects[static_cast<int>(notice.object)] + " '" + notice.table + "'";
  }
  if (!notice.column.empty()) line += ", column '" + notice.column + "'";
  // The whole line goes through Printable, so a line feed in a name or text cannot split the
  // notice; callers add the ending line feed afterwards.
  return Printable(line + ": " + notice.text);
}

std::string ByteText(int64_t bytes) {
  // Whole bytes are shown without a decimal: 1023 is "1023 B", and 1024 is "1.0 KiB".
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // 4194304 bytes start as 4096 KiB and one more division gives "4.0 MiB". The bound on `unit`
  // keeps the index inside kUnits, so larger sizes stay in TiB.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string SummaryText(const RunTotals& totals, const std::vector<Notice>& notices, bool verbose,
                        bool dryRun) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", totals.seconds);
  // A dry run has no script, so its line gives neither size nor NULL count. It names the views
  // even when there are none, where the line of a real run leaves them out.
  if (dryRun) {
    std::string text = "Dry run (nothing written): would convert " + std::to_string(totals.tables) +
                       (totals.tables == 1 ? " table, " : " tables, ") +
                       std::to_string(totals.views) + (totals.views == 1 ? " view, " : " views, ") +
                       std::to_string(totals.rows) + (totals.rows == 1 ? " row" : " rows") +
                       "; planned in " + seconds + " s.\n";
    return text + NoticeLines(notices, verbose);
  }
  std::string text = "Converted " + std::to_string(totals.tables) +
                     (totals.tables == 1 ? " table, " : " tables, ") +
                     (totals.views > 0 ? std::to_string(totals.views) +
                                             (totals.views == 1 ? " view, " : " views, ")
                                       : std::string()) +
                     std::to_string(totals.rows) + (totals.rows == 1 ? " row, " : " rows, ") +
                     ByteText(totals.bytes) + " in " + seconds + " s.\n";
  if (totals.nulledValues > 0) {
    text += std::to_string(totals.nulledValues) + " NaN or infinite values were written as NULL.\n";
  }
  return text + NoticeLines(notices, verbose);
}

}  // namespace zvdump

namespace zvdump {
namespace {

// `path` as one word of a POSIX shell: as it is when it holds only
// characters no shell reads specially, else in single quotes.
std::string ShellWord(const std::string& path) {
  // An empty path is not plain: it must become '' or the shell would see no word at all.
  const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+,=:@%", c);
  });
  if (plain) return path;
  std::string word = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the word, adds an escaped
  // quote and opens it again: it's.sql becomes 'it'\''s.sql'.
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace

std::string LoadHint(const ConvertOptions& options) {
  // A dry run or a saved plan leaves no script to load, and a dump directory is not one file that
  // a client could read.
  if (!options.database.empty() || options.savePlan || options.dryRun ||
      !options.directory.empty() || options.output.empty()) {
    return {};
  }
  // The server's own client carries the target's name.
  const std::string client = std::string(InfoOf(options.target).name) + " NAME";
  if (options.output == "-") {
    return "Load it by piping the standard output into: " + client + "\n";
  }
  const std::string file = ShellWord(options.output);
  // Goes by the compression and not by the file's name, so a choice by name must be settled before
  // this call; left as kByName, OUT.sql.gz would get the plain "<" line.
  switch (options.compression) {
    case Compression::kGzip:
      return "Load it with: zcat " + file + " | " + client + "\n";
    case Compression::kZstd:
      return "Load it with: zstdcat " + file + " | " + client + "\n";
    default:
      return "Load it with: " + client + " < " + file + "\n";
  }
}

}  // namespace zvdump
