// The judge's steps: SQLite takes the schema, zvdump converts it, the server
// loads it, the statements run in both, and the tables are compared.
#include "difftest/StatementJudge.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "support/SqliteFixture.h"

namespace zvtest {

// Each case SQLite accepts ends in exactly one of crashes, refused, refusedAtLoad, equal or
// different; converted is the sum of the last three.
void StatementJudge::Judge(const FiredCase& run) {
  SqliteFixture fixture;
  if (!fixture.Execute(run.sql)) {
    ++m_invalid;
    return;
  }
  // zvdump, and SQLite again further down, open the database by its path, so the fixture lets go
  // of it first.
  fixture.Close();
  const std::string path = fixture.Dir().File("out.sql");
  const ProgramResult converted = RunZvdump(WithTarget(
      {"convert", fixture.Path(), "-o", path, "--database", m_database, "--drop-database"},
      m_server));
  if (converted.exitCode != 0) return Find(m_tally.crashes, run, converted.output);
  const std::string script = ReadFileBytes(path);
  if (!m_written(script, converted.output)) {
    ++m_tally.refused;
    const size_t at = converted.output.find(m_said);
    // When no newline follows, find gives npos and the length reaches far past the end, so substr
    // takes the rest of the output.
    std::string reason =
        at == std::string::npos
            ? "(no reason given)"
            : converted.output.substr(at + m_said.size(),
                                      converted.output.find('\n', at) - at - m_said.size());
    if (reason.starts_with("line ")) reason = reason.substr(reason.find(": ") + 2);
    ++m_tally.reasons[reason];
    return;
  }
  ++m_tally.converted;
  const testing::AssertionResult loaded = LoadsSilently(m_client, path);
  if (!loaded) return Find(m_tally.refusedAtLoad, run, loaded.message());
  sqlite3* db = nullptr;
  // The statements run on the very file zvdump converted, so both engines start from the same
  // rows.
  sqlite3_open(fixture.Path().c_str(), &db);
  std::string differences;
  for (const std::string& statement : run.statements) {
    const bool sqlite = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    const MariaDbClient::Result result = m_client.Run(statement + ";\n", m_database);
    // A statement that both engines refuse counts as agreement, whatever their messages say. A
    // disagreement does not stop the later statements, so one finding gathers them all.
    if (sqlite != (result.exitCode == 0)) {
      differences += statement + ": " +
                     (sqlite ? "SQLite takes it, the server fails: " + result.output
                             : std::string("SQLite fails, the server takes it")) +
                     "\n";
    }
  }
  sqlite3_close(db);
  for (const TableCheck& table : run.tables) {
    for (const std::string& line :
         CompareTable(m_client, fixture.Path(), m_database, table, script)) {
      differences += line + "\n";
    }
  }
  if (differences.empty()) {
    ++m_tally.equal;
  } else {
    Find(m_tally.different, run, differences);
  }
}

// The number wanted includes the cases SQLite refuses, so fewer may reach zvdump.
void StatementJudge::Run(const char* kind, size_t wanted, const std::function<FiredCase()>& make) {
  for (size_t k = 0; k < wanted; ++k) Judge(make());
  Print(kind, m_server.name, wanted);
  for (const FiredFinding& finding : m_findings) ADD_FAILURE() << finding.sql << finding.detail;
}

void StatementJudge::Print(const char* kind, const char* server, size_t generated) const {
  std::printf(
      "[ %s ] %s: generated %zu (SQLite refused %zu), converted %zu, refused %zu, equal %zu, "
      "different %zu, refused at load %zu, crashes %zu\n",
      server, kind, generated, m_invalid, m_tally.converted, m_tally.refused, m_tally.equal,
      m_tally.different, m_tally.refusedAtLoad, m_tally.crashes);
  std::vector<std::pair<size_t, std::string>> reasons;
  for (const auto& [reason, count] : m_tally.reasons) reasons.emplace_back(count, reason);
  // Sorting through reverse iterators puts the largest count first; equal counts are ordered by
  // the reason's text, descending.
  std::sort(reasons.rbegin(), reasons.rend());
  for (size_t r = 0; r < reasons.size() && r < 10; ++r) {
    std::printf("  refused %5zu: %s\n", reasons[r].first, reasons[r].second.c_str());
  }
}

// The count passed in is a field of m_tally, so the tally and the findings grow together. The
// statements are appended to the schema so that the finding's SQL replays the whole case.
void StatementJudge::Find(size_t& count, const FiredCase& run, const std::string& detail) {
  ++count;
  std::string statements;
  for (const std::string& statement : run.statements) statements += statement + ";\n";
  m_findings.push_back({run.sql + statements, detail});
}

}  // namespace zvtest
