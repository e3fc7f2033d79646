// The files of a dump directory, the chunks written on worker threads.
#include "zvdump/write/DirectoryWriter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h"
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVForeignKeyInfo.h"
#include "core/ZVIndexInfo.h"
#include "core/query/ZVQueryInfo.h"
#include "platform/ZVFile.h"
#include "platform/ZVString.h"
#include "zvdump/output/DumpFileNames.h"
#include "zvdump/plan/NameCheck.h"
#include "zvdump/run/ConversionError.h"
#include "zvdump/run/TableThreads.h"
#include "zvdump/scan/TableScan.h"
#include "zvdump/write/DriverMessage.h"
#include "zvdump/write/ScriptFrame.h"
#include "zvdump/write/TableRows.h"
#include "zvdump/write/TableStatements.h"
#include "zvdump/write/ViewWriter.h"

namespace zvdump {
namespace {

// Each file reaches the disk in writes of this size (the run fails as a
// whole on any write error).
constexpr size_t kFileBufferBytes = 256 * 1024;
constexpr size_t kDefaultChunkRows = 100000;
constexpr char16_t kUniqueChecksOn[] = u"SET UNIQUE_CHECKS=1;";
// Chunks are written on at most this many threads.
constexpr unsigned kMostWorkers = 8;
// A worker's page cache in KiB: it reads each page once.
constexpr int kWorkerCacheKiB = 256;
// The continued script of a file names a database; this one stands in for
// the connection's own use.
constexpr char16_t kContinued[] = u"(dump)";

std::string LocalTime(std::time_t when) {
  std::tm parts = {};
  localtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// One file of the dump: its own connection of the library, which writes to
// it. With `framed`, the file opens with the script's session settings and
// Finish restores them.
class DumpFile {
 public:
  DumpFile(const DumpDirectory& directory, std::string name, const ConvertOptions& options,
           bool framed)
      : m_name(std::move(name)),
        m_shown(directory.Output() + "/" + m_name),
        m_framed(framed),
        m_fd(directory.CreateFile(m_name)) {
    const std::u16string lineFeed = options.lineFeed == LineFeed::kCrLf ? u"\r\n" : u"\n";
    const int quoteNames = options.noQuoteNames ? 0 : 1;
    m_connection.SetOutputBuffer(kFileBufferBytes);
    m_connection.SetKeepBackslashEscapes(0);
    m_connection.SetOutputDescriptor(m_fd);
    m_command.Create(&m_connection);
    try {
      // No header naming the file: its name says what it is. Continuing the
      // (empty) script turns the banners on without it.
      m_connection.Create(u"", zv::Utf8ToUtf16(m_name), lineFeed, quoteNames, 0);
      if (!options.noComments) {
        m_connection.Create(kContinued, zv::Utf8ToUtf16(m_name), lineFeed, quoteNames, 1);
      }
      if (m_framed) {
        for (const std::string& statement :
             HeaderStatements(options.encoding, options.target, options.cluster))
          Execute(statement);
      }
    } catch (CZVMySQLDumpException& error) {
      Failed(error);
    }
  }
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;
  ~DumpFile() {
    if (m_fd >= 0) close(m_fd);
  }

  CZVMySQLDumpDatabaseConnection& Connection() { return m_connection; }
  CZVMySQLDumpCommand& Command() { return m_command; }
  const std::string& Shown() const { return m_shown; }

  void Execute(const std::u16string& statement) {
    try {
      m_command.ExecuteSQL(statement);
    } catch (CZVMySQLDumpException& error) {
      Failed(error);
    }
  }
  void Execute(const std::string& statement) { Execute(zv::Utf8ToUtf16(statement)); }

  // The frame's end, then the file to the disk and closed.
  void Finish() {
    if (m_framed) {
      for (const std::string& statement : FooterStatements()) Execute(statement);
    }
    try {
      m_connection.Close();
    } catch (CZVMySQLDumpException& error) {
      Failed(error);
    }
    if (zv::SyncToDisk(m_fd) != 0) {
      throw ConversionError("cannot write '" + m_shown + "': " + std::strerror(errno));
    }
    close(m_fd);
    m_fd = -1;
  }

  [[noreturn]] void Failed(CZVMySQLDumpException& error) const {
    throw ConversionError("cannot write '" + m_shown + "': " + DriverMessage(error));
  }

 private:
  std::string m_name;
  std::string m_shown;
  bool m_framed;
  int m_fd;
  CZVMySQLDumpDatabaseConnection m_connection;
  CZVMySQLDumpCommand m_command;
};

// One data file.
using Chunk = DumpChunk;

size_t ChunkRows(const ConvertOptions& options, const TablePlan& table) {
  size_t rows = options.chunkRows;
  if (options.chunkBytes > 0) {
    // Counted by the table's longest row, so that a chunk stays within the
    // bytes asked for.
    const auto longest = static_cast<size_t>(std::max<int64_t>(table.maxStatementBytes, 1));
    const size_t byBytes = std::max<size_t>(options.chunkBytes / longest, 1);
    rows = rows == 0 ? byBytes : std::min(rows, byBytes);
  }
  return rows == 0 ? kDefaultChunkRows : rows;
}

class DirectoryWriting {
 public:
  DirectoryWriting(const DirectoryInput& input, DumpDirectory& directory, Progress& progress,
                   RunTotals& totals, std::vector<Notice>& notices)
      : m_input(input),
        m_options(input.options),
        m_directory(directory),
        m_progress(progress),
        m_totals(totals),
        m_notices(notices),
        m_database(DumpDatabaseName(input.options)),
        m_names(m_database) {}

  void Run();

 private:
  void WriteSchemaCreate();
  void WriteTableSchema(size_t t);
  void WriteView(const CZVQueryInfo& view, size_t index);
  void WriteChunks(const std::vector<Chunk>& chunks);
  void WriteChunk(SqliteSource& connection, const Chunk& chunk);
  void WriteMetadata(std::time_t started);

  CZVMySQLDumpTableInfo& TableAt(size_t t) const {
    return *static_cast<CZVMySQLDumpTableInfo*>(m_input.descriptions.Tables[t].get());
  }

  const DirectoryInput& m_input;
  const ConvertOptions& m_options;
  DumpDirectory& m_directory;
  Progress& m_progress;
  RunTotals& m_totals;
  std::vector<Notice>& m_notices;
  std::string m_database;
  DumpFileNames m_names;
  std::mutex m_mutex;  // guards m_totals while the workers run
  std::atomic<int64_t> m_rowsDone{0};
};

// myloader ends a statement at every line that ends in ";", and a name
// cannot escape a line feed: a name holding one could cut a statement.
void RefuseLineFeeds(const std::u16string& name, const std::string& what) {
  if (name.find(u'\n') == std::u16string::npos) return;
  throw ConversionError(what + " '" + zv::Utf16ToUtf8(name) +
                        "' holds a line feed, which a dump directory cannot carry (myloader "
                        "would cut its statements there); write a script with -o instead");
}

void RefuseLineFeeds(const CZVMySQLDumpDatabaseInfo& descriptions) {
  for (const auto& table : descriptions.Tables) {
    RefuseLineFeeds(table->GetName(), "the table");
    for (const auto& field : table->Fields) RefuseLineFeeds(field->GetName(), "the column");
    for (const auto& index : table->Indexes) RefuseLineFeeds(index->GetName(), "the key");
    for (const auto& key : table->ForeignKeys) RefuseLineFeeds(key->GetName(), "the foreign key");
  }
  for (const auto& query : descriptions.Querys) RefuseLineFeeds(query->GetName(), "the view");
}

void DirectoryWriting::Run() {
  const std::time_t started = std::time(nullptr);
  RefuseLineFeeds(m_input.descriptions);
  if (!m_names.DatabaseKept()) {
    Notice notice;
    notice.level = Notice::Level::kWarning;
    notice.text = "the database name stands as '" + m_names.DatabasePart() +
                  "' in the dump's file names: load it with myloader -B '" + m_database + "'";
    m_notices.push_back(std::move(notice));
  }
  WriteSchemaCreate();
  const size_t tables = m_input.plan.tables.size();
  if (!m_options.noCreate) {
    for (size_t t = 0; t < tables; ++t) WriteTableSchema(t);
    for (size_t v = 0; v < m_input.views.size(); ++v) WriteView(*m_input.views[v], tables + v);
  }
  WriteChunks(PlanDumpChunks(m_input));
  m_totals.tables += static_cast<int>(tables);
  WriteMetadata(started);
}

void DirectoryWriting::WriteSchemaCreate() {
  DumpFile file(m_directory, m_names.SchemaCreate(), m_options, false);
  try {
    file.Connection().NewDB(zv::Utf8ToUtf16(m_database));
  } catch (CZVMySQLDumpException& error) {
    file.Failed(error);
  }
  file.Finish();
}

void DirectoryWriting::WriteTableSchema(size_t t) {
  const TablePlan& plan = m_input.plan.tables[t];
  CZVMySQLDumpTableInfo& table = TableAt(t);
  DumpFile file(m_directory, m_names.TableSchema(plan.name, t), m_options, true);
  try {
    CZVMySQLDumpTableSet tableSet;
    tableSet.Create(&file.Connection());
    if (!m_options.noDropTable) tableSet.RemoveTable(table.GetName(), 0);
    tableSet.AddTableEx(&table, 0);
    for (const CheckPlan& check : plan.checks) {
      file.Command().ExecuteSQL(AddCheckStatement(table.GetName(), check));
    }
    if (plan.autoIncrementStart > 0) {
      file.Command().ExecuteSQL(AutoIncrementStatement(table.GetName(), plan.autoIncrementStart));
    }
  } catch (CZVMySQLDumpException& error) {
    throw ConversionError("table '" + plan.name + "' ('" + file.Shown() +
                          "'): " + DriverMessage(error));
  }
  file.Finish();
  if (plan.triggers.empty()) return;
  // myloader makes them after the rows, as the script does; it takes a
  // statement to its line's last ";", so each trigger stands on one line
  // and needs no other delimiter.
  DumpFile triggers(m_directory, m_names.Triggers(plan.name, t), m_options, true);
  for (const std::u16string& statement :
       TriggerStatements(plan.triggers, m_options.noDropTable, TriggerEnds::kLine)) {
    triggers.Execute(statement);
  }
  triggers.Finish();
}

// A view gets a stand-in table of its columns among the tables, so that a
// view that reads it can be made before it whatever the order myloader takes
// the views in; the view's own file drops the stand-in and makes the view.
// A view made by an earlier load goes first.
void DirectoryWriting::WriteView(const CZVQueryInfo& view, size_t index) {
  const std::u16string name = view.GetName();
  const std::u16string quoted = zv::QuoteIdentifier(name);
  const SqliteView* source = nullptr;
  for (const SqliteView& candidate : m_input.source.Schema().viewDefinitions) {
    if (zv::Utf8ToUtf16(candidate.name) == view.GetSrcName()) source = &candidate;
  }
  if (!source || source->columns.empty()) {
    throw ConversionError("view '" + zv::Utf16ToUtf8(name) + "': its columns are not known");
  }
  for (const std::string& column : source->columns) {
    RefuseLineFeeds(zv::Utf8ToUtf16(column), "the column");
  }
  std::u16string standIn = u"CREATE TABLE " + quoted + u" (";
  for (size_t c = 0; c < source->columns.size(); ++c) {
    const std::u16string column = zv::Utf8ToUtf16(source->columns[c]);
    if (c > 0) standIn += u", ";
    standIn +=
        zv::QuoteIdentifier(m_options.lowerCase ? zv::ToLower(column) : column) + u" TINYINT NULL";
  }
  standIn += u");";
  const std::string viewName = zv::Utf16ToUtf8(name);
  {
    DumpFile file(m_directory, m_names.TableSchema(viewName, index), m_options, true);
    // Loaded again without myloader's -o, the view of the last load stands
    // where the stand-in goes, and DROP TABLE leaves a view alone.
    if (!m_options.noDropTable) {
      file.Execute(u"DROP VIEW IF EXISTS " + quoted + u";");
      file.Execute(u"DROP TABLE IF EXISTS " + quoted + u";");
    }
    file.Execute(standIn);
    file.Finish();
  }
  DumpFile file(m_directory, m_names.ViewSchema(viewName, index), m_options, true);
  file.Execute(u"DROP TABLE IF EXISTS " + quoted + u";");
  try {
    CZVQueryInfo* one = const_cast<CZVQueryInfo*>(&view);
    m_totals.views += WriteViews({one}, file.Connection(), file.Command(), !m_options.noDropTable);
  } catch (CZVMySQLDumpException& error) {
    file.Failed(error);
  }
  file.Finish();
}

void DirectoryWriting::WriteChunk(SqliteSource& connection, const Chunk& chunk) {
  const TablePlan& plan = m_input.plan.tables[chunk.table];
  CZVMySQLDumpTableInfo& table = TableAt(chunk.table);
  DumpFile file(m_directory, m_names.Chunk(plan.name, chunk.table, chunk.number), m_options, true);
  RowsWritten written;
  try {
    RecordTable(file.Connection(), table);
    CZVMySQLDumpTableSet tableSet;
    tableSet.Create(&file.Connection());
    Progress quiet(nullptr, false);
    // With unique and foreign-key checks both off, MariaDB fills an empty
    // table in bulk under a lock of the whole table, and chunks of one table
    // loaded side by side then deadlock: the unique checks stay on here
    // (the frame's end restores the session's setting).
    written = WriteTableRows(
        {.tableSet = tableSet,
         .table = table,
         .plan = plan,
         .page = m_input.page,
         .options = m_options,
         .source = connection,
         .progress = quiet,
         .execute = [&file](const std::u16string& statement) { file.Execute(statement); },
         .rowids = chunk.rowids,
         .before = {kUniqueChecksOn}});
  } catch (CZVMySQLDumpException& error) {
    throw ConversionError("table '" + plan.name + "' ('" + file.Shown() +
                          "'): " + DriverMessage(error));
  } catch (const ConversionError& error) {
    throw ConversionError("'" + file.Shown() + "': " + error.what());
  }
  file.Finish();
  m_rowsDone += written.rows;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_totals.rows += written.rows;
  m_totals.nulledValues += written.nulled;
}

void DirectoryWriting::WriteChunks(const std::vector<Chunk>& chunks) {
  if (chunks.empty()) return;
  SqliteSource& source = m_input.source;
  const unsigned cores = UsableCores();
  unsigned workers = static_cast<unsigned>(std::min<size_t>({cores, kMostWorkers, chunks.size()}));
  const std::vector<std::unique_ptr<SqliteSource>> siblings = OpenChunkReaders(source, workers);
  if (siblings.empty()) workers = 1;

  int64_t totalRows = 0;
  for (const Chunk& chunk : chunks) {
    if (chunk.number == 0) totalRows += m_input.plan.tables[chunk.table].rows;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr firstError;
  std::mutex done;
  std::condition_variable finished;
  unsigned running = workers;
  auto work = [&](SqliteSource& connection) {
    try {
      for (size_t i = next++; i < chunks.size() && !failed; i = next++) {
        WriteChunk(connection, chunks[i]);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(done);
      if (!failed.exchange(true)) firstError = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(done);
    --running;
    finished.notify_all();
  };
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    SqliteSource& connection = siblings.empty() ? source : *siblings[w];
    threads.emplace_back([&work, &connection] { work(connection); });
  }
  {
    std::unique_lock<std::mutex> lock(done);
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(100));
      m_progress.Update("all tables", m_rowsDone.load(), totalRows);
    }
  }
  for (std::thread& thread : threads) thread.join();
  if (firstError) std::rethrow_exception(firstError);
}

// Written last, when every other file is on the disk: myloader takes a
// folder with it for a finished dump.
void DirectoryWriting::WriteMetadata(std::time_t started) {
  DumpFile file(m_directory, m_names.Metadata(), m_options, false);
  try {
    file.Connection().WriteQuery(u"Started dump at: " + zv::Utf8ToUtf16(LocalTime(started)));
    file.Connection().WriteQuery(u"Finished dump at: " +
                                 zv::Utf8ToUtf16(LocalTime(std::time(nullptr))));
  } catch (CZVMySQLDumpException& error) {
    file.Failed(error);
  }
  file.Finish();
}

}  // namespace

std::string DumpDatabaseName(const ConvertOptions& options) {
  if (!options.database.empty()) return options.database;
  std::string name = options.source;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return CheckName(name) == NameFault::kNone ? name : std::string();
}

std::vector<std::unique_ptr<SqliteSource>> OpenChunkReaders(SqliteSource& source,
                                                            unsigned workers) {
  // Siblings read what the source reads only under its read transaction,
  // which a WAL file does not give them: such a file is read on the source.
  std::vector<std::unique_ptr<SqliteSource>> siblings;
  if (workers < 2 || !source.SiblingsReadThisState()) return siblings;
  try {
    for (unsigned w = 0; w < workers; ++w) {
      siblings.push_back(source.OpenSibling());
      siblings.back()->LimitCache(kWorkerCacheKiB);
    }
  } catch (const SqliteError&) {
    siblings.clear();
  }
  return siblings;
}

std::vector<DumpChunk> PlanDumpChunks(const DirectoryInput& input) {
  std::vector<DumpChunk> chunks;
  if (input.options.noData) return chunks;
  for (size_t t = 0; t < input.plan.tables.size(); ++t) {
    const TablePlan& table = input.plan.tables[t];
    if (table.rows <= 0) continue;
    const auto bounds = input.source.RowidBounds(*table.source);
    if (!bounds) {
      chunks.push_back(DumpChunk{t, 0, std::nullopt});
      continue;
    }
    const auto rows = static_cast<uint64_t>(table.rows);
    const uint64_t perChunk = ChunkRows(input.options, table);
    auto ranges = SplitRowids(input.source, *table.source, (rows + perChunk - 1) / perChunk, 1);
    if (ranges.empty()) ranges.push_back(*bounds);
    for (size_t r = 0; r < ranges.size(); ++r) {
      chunks.push_back(DumpChunk{t, static_cast<int64_t>(r), ranges[r]});
    }
  }
  return chunks;
}

void WriteDumpDirectory(const DirectoryInput& input, DumpDirectory& directory, Progress& progress,
                        RunTotals& totals, std::vector<Notice>& notices) {
  DirectoryWriting(input, directory, progress, totals, notices).Run();
}

}  // namespace zvdump
