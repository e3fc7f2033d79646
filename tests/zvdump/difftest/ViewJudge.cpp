// The judge's steps: SQLite reads the view, zvdump converts it, the server
// loads it, and the rows are compared; a failure is minimised by its data.
#include "difftest/ViewJudge.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "support/RoundTrip.h"
#include "support/SqliteFixture.h"

namespace zvtest {
namespace {

// The reason zvdump gives for refusing `view`, without its position and with
// every quoted name and number left out, so that refusals of one rule count
// as one.
std::string RefusalReason(const std::string& output, const std::string& view) {
  const std::string said = "'" + view + "': is a view, which is not converted: ";
  size_t at = output.find(said);
  if (at == std::string::npos) return "(no reason given)";
  at += said.size();
  std::string reason = output.substr(at, output.find('\n', at) - at);
  if (reason.starts_with("line ")) reason = reason.substr(reason.find(": ") + 2);
  std::string shape;
  bool quoted = false;
  for (char c : reason) {
    if (c == '\'') {
      quoted = !quoted;
      // A quoted part shrinks to a fixed mark, so "column 'a' of 't'" and "column 'b' of 'u'" both
      // become "column '..' of '..'" and share one count.
      shape += quoted ? "'.." : "'";
    } else if (!quoted) {
      shape += c;
    }
  }
  return shape;
}

// Whether SQLite creates `view` over the database at `path` and reads all
// its rows; the view is left in place only then.
bool SqliteReads(const std::string& path, const GeneratedView& view) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
  ok = ok && sqlite3_exec(db, ("CREATE VIEW " + view.name + " AS " + view.select).c_str(), nullptr,
                          nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  if (ok) {
    ok = sqlite3_prepare_v2(db, ("SELECT * FROM " + view.name).c_str(), -1, &statement, nullptr) ==
         SQLITE_OK;
    int rc = SQLITE_ROW;
    // Every row is stepped through because errors such as integer overflow arise only while a row
    // is computed, after the prepare has succeeded.
    while (ok && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    ok = ok && rc == SQLITE_DONE;
    // The statement has to be finalized before the DROP and the close, since SQLite refuses both
    // while a read is pending. After a failed prepare it is null, which finalize ignores.
    sqlite3_finalize(statement);
    if (!ok) sqlite3_exec(db, ("DROP VIEW " + view.name).c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return ok;
}

}  // namespace

// The list narrows from readable to written to compared views, and a view gets its verdict where
// it leaves. One that SQLite cannot read gets none, nor does any view when the schema itself
// fails.
void ViewJudge::Judge(const std::string& schema, const std::vector<GeneratedView>& views) {
  SqliteFixture db;
  if (!db.Execute(schema)) return;
  db.Close();
  std::vector<GeneratedView> readable;
  for (const GeneratedView& view : views) {
    // A view that passes now exists in the database file, so the conversion below meets exactly
    // the readable ones.
    if (SqliteReads(db.Path(), view)) readable.push_back(view);
  }
  if (readable.empty()) return;
  const std::string& database = m_database;
  const std::string path = db.Dir().File("out.sql");
  const ProgramResult run = RunZvdump(WithTarget(
      {"convert", db.Path(), "-o", path, "--database", database, "--drop-database", "--verbose"},
      m_server));
  if (run.exitCode != 0) {
    // Nothing has been noted yet, so judging the views again counts none twice. Split passes one
    // view per call, which ends the recursion after one level.
    if (readable.size() > 1) return Split(schema, readable);
    return Note(Outcome::kCrash, schema, readable[0], run.output);
  }
  const std::string script = ReadFileBytes(path);
  if (const char* log = std::getenv("ZV_DIFFTEST_LOG")) {
    // The conversions' messages, to see what the translation refuses and why.
    if (FILE* out = std::fopen(log, "a")) {
      std::fputs(run.output.c_str(), out);
      std::fclose(out);
    }
  }
  std::vector<GeneratedView> written;
  for (const GeneratedView& view : readable) {
    // The closing backquote keeps `v1` from matching `v10`; the quote after the name does the same
    // in the message below.
    const bool wrote = script.find("CREATE VIEW `" + view.name + "`") != std::string::npos;
    const bool said = run.output.find("'" + view.name + "': is a view, which is not converted") !=
                      std::string::npos;
    // Exactly one of the two must hold: a view both written and reported, or neither, counts as a
    // crash.
    if (wrote == said) {
      Note(Outcome::kCrash, schema, view, "written and reported alike:\n" + run.output);
    } else if (wrote) {
      written.push_back(view);
    } else {
      ++m_tally.reasons[RefusalReason(run.output, view.name)];
      Note(Outcome::kRefused, schema, view, "");
    }
  }
  if (written.empty()) return;
  const testing::AssertionResult loaded = LoadsSilently(m_client, path);
  if (!loaded) {
    // Only the written views are judged again, as the refused ones are already in the tally.
    if (written.size() > 1) return Split(schema, written);
    return Note(Outcome::kRefusedAtLoad, schema, written[0], loaded.message());
  }
  for (const GeneratedView& view : written) {
    const std::vector<std::string> differences =
        CompareTable(m_client, db.Path(), database, TableCheck{view.name, "id"}, script);
    if (differences.empty()) {
      Note(Outcome::kEqual, schema, view, "");
    } else {
      Note(Outcome::kDifferent, schema, view, JoinLines(differences));
    }
  }
}

void ViewJudge::Note(Outcome outcome, const std::string& schema, const GeneratedView& view,
                     const std::string& detail) {
  // A later verdict for the same name replaces the earlier one here, while the tally keeps adding
  // up.
  m_verdicts[view.name] = outcome;
  // Refused and equal views return early; the other outcomes break, to be kept as findings. The
  // converted count is the sum of equal, different and refused at load, without crashes.
  switch (outcome) {
    case Outcome::kRefused:
      ++m_tally.refused;
      return;
    case Outcome::kEqual:
      ++m_tally.converted;
      ++m_tally.equal;
      return;
    case Outcome::kDifferent:
      ++m_tally.converted;
      ++m_tally.different;
      break;
    case Outcome::kRefusedAtLoad:
      ++m_tally.converted;
      ++m_tally.refusedAtLoad;
      break;
    case Outcome::kCrash:
      ++m_tally.crashes;
      break;
  }
  m_findings.push_back({outcome, schema, view, detail});
}

size_t CountFromEnvironment(const char* name, size_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  // Text that does not start with a number gives 0, not the fallback.
  return static_cast<size_t>(std::strtoul(text, nullptr, 10));
}

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDifferent:
      return "different";
    case Outcome::kRefusedAtLoad:
      return "refused at load";
    case Outcome::kCrash:
      return "crash";
    // Covers kRefused and kEqual, the outcomes that never become findings.
    default:
      return "fine";
  }
}

std::string Minimised(const MariaDbClient& client, const ServerCase& server,
                      const Finding& finding) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < finding.schema.size()) {
    const size_t end = finding.schema.find('\n', from);
    lines.push_back(finding.schema.substr(from, end - from + 1));
    from = end + 1;
  }
  const auto joined = [&](size_t skip) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i != skip) text += lines[i];
    }
    return text;
  };
  // Going backwards, an erase shifts only lines already tried: with three lines, i takes 2, 1, 0.
  for (size_t i = lines.size(); i-- > 0;) {
    if (!lines[i].starts_with("INSERT")) continue;
    // A new judge for each trial means that its first finding can only come from this shortened
    // schema.
    ViewJudge judge(client, server, "zv_diffmin_");
    judge.Judge(joined(i), {finding.view});
    // The line goes only if the same outcome remains. A schema that no longer executes yields no
    // finding, so its line stays.
    if (!judge.Findings().empty() && judge.Findings()[0].outcome == finding.outcome) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // An index past the last line skips nothing, so this joins all the lines that are left.
  return joined(lines.size());
}

}  // namespace zvtest
