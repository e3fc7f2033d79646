// The conversion: read and plan, build and check the descriptions, write the
// script, and leave a file that looks complete only when it is.
#include "zvdump/write/Converter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h"
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVForeignKeyInfo.h"
#include "core/ZVIndexInfo.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"
#include "zvdump/output/CompressingPipe.h"
#include "zvdump/output/DumpDirectory.h"
#include "zvdump/output/OutputTarget.h"
#include "zvdump/plan/CheckPlanner.h"
#include "zvdump/plan/ClusterPlanner.h"
#include "zvdump/plan/CollationPlanner.h"
#include "zvdump/plan/NameCheck.h"
#include "zvdump/plan/PlanDescriptions.h"
#include "zvdump/plan/SchemaPlanner.h"
#include "zvdump/plan/TableSelection.h"
#include "zvdump/plan/TriggerPlanner.h"
#include "zvdump/plan/ViewPlanner.h"
#include "zvdump/planfile/PlanEdits.h"
#include "zvdump/planfile/PlanFile.h"
#include "zvdump/run/ConversionError.h"
#include "zvdump/scan/TableScan.h"
#include "zvdump/source/SqliteSource.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/write/DirectoryWriter.h"
#include "zvdump/write/DriverMessage.h"
#include "zvdump/write/RowCopier.h"
#include "zvdump/write/ScriptFrame.h"
#include "zvdump/write/TableRows.h"
#include "zvdump/write/TableStatements.h"
#include "zvdump/write/ViewWriter.h"

namespace zvdump {
namespace {

// The script header of the string table.
constexpr unsigned kScriptHeaderText = 201;
// Continuing a script takes a database name; this one stands in when the
// script names none (the connection only reports it back).
constexpr char16_t kNoDatabase[] = u"(none)";
// The script reaches the file in writes of this size: the conversion fails
// as a whole on any write error, so no statement needs its own write.
constexpr size_t kScriptBufferBytes = 256 * 1024;
// The source connection's page cache in KiB.
constexpr int kSourceCacheKiB = 256;

// Whether a valid UTF-8 text survives Windows-1252: a character the page
// lacks becomes "?", so the question marks would grow.
bool FitsWindows1252(std::string_view text) {
  std::string bytes;
  zv::AppendAnsiText(bytes, zv::Utf8ToUtf16(text), zv::AnsiCodePage::kWindows1252);
  return std::count(bytes.begin(), bytes.end(), '?') == std::count(text.begin(), text.end(), '?');
}

ScriptPage PageOf(ScriptEncoding encoding) {
  ScriptPage page;
  page.utf8 = encoding == ScriptEncoding::kUtf8;
  if (!page.utf8) page.fits = FitsWindows1252;
  return page;
}

class Conversion {
 public:
  Conversion(const ConvertOptions& options, Progress& progress, OutputTarget* shared,
             const PreparedWriter* writer = nullptr)
      : m_options(options),
        m_progress(progress),
        m_page(PageOf(options.encoding)),
        m_shared(shared),
        m_writer(writer) {}

  ConversionResult Run();
  // Ends the source's read transaction and closes it.
  void CloseSource() { m_source.reset(); }

 private:
  // Reads the source and makes the plan and its descriptions; false when
  // something stops the conversion before anything is written.
  bool Prepare();
  // For `zvdump plan`: saves the prepared plan and commits it, true; false
  // when a script is to be written instead.
  bool SavePlan();
  // Sorts `notices` into the result's errors and notices; true when there is
  // no error.
  bool Stop(std::vector<Notice> notices);
  void WriteScript(const std::string& path);
  // The dump directory instead of the script (DirectoryWriter.h).
  void WriteDirectory();
  // The prepared conversion handed to the caller's writer instead.
  void WriteThrough();
  // The plan's tables, as written, for the result.
  void RecordTables();
  // Starts the script at `path` (or continues it) with the header.
  void OpenScript(CZVMySQLDumpDatabaseConnection& connection, CZVMySQLDumpCommand& command,
                  const std::string& path);
  void WriteDatabaseStatements(CZVMySQLDumpDatabaseConnection& connection);
  // Table `t` of the plan; `ahead` has the rows of some tables made ahead.
  void WriteTable(CZVMySQLDumpTableSet& tableSet, CZVMySQLDumpCommand& command, size_t t,
                  RowsAhead& ahead);
  void WriteRows(CZVMySQLDumpTableSet& tableSet, CZVMySQLDumpCommand& command, size_t t,
                 RowsAhead& ahead);
  // Which descriptions a later statement reads: those of parents of foreign
  // keys, and all of them when views follow (their columns resolve there).
  std::vector<char> ReadLater() const;
  // Frees what no later statement reads once table `t` is written: its
  // plan's columns, keys, checks and triggers, the connection's record of
  // its members and, unless `keep`, its description's members.
  void Release(CZVMySQLDumpDatabaseConnection& connection, size_t t, bool keep);
  // Statements of the host's own; a failed write names the output file.
  void Execute(CZVMySQLDumpCommand& command, const std::string& statement);
  [[noreturn]] void OutputFailed(CZVMySQLDumpException& error) const;

  const ConvertOptions& m_options;
  Progress& m_progress;
  const ScriptPage m_page;
  ConversionResult m_result;
  OutputTarget& Target() { return m_shared ? *m_shared : *m_target; }

  std::unique_ptr<OutputTarget> m_target;
  std::unique_ptr<CompressingPipe> m_compressor;  // writes into the target; gone before it
  OutputTarget* m_shared;                         // not owned: the target of all parts, or null
  const PreparedWriter* m_writer;                 // not owned: writes instead of a script, or null
  std::unique_ptr<DumpDirectory> m_directory;
  std::unique_ptr<SqliteSource> m_source;
  DatabasePlan m_plan;
  PlanEdits m_edits;  // a saved plan's decisions; owns what m_plan's tables point at
  std::unique_ptr<CZVMySQLDumpDatabaseInfo> m_descriptions;
  std::vector<CZVQueryInfo*> m_views;  // owned by m_descriptions, in the order they are written
  // The script's connection once closed, with its record of every table
  // written: it goes with the conversion (left to exit by the command line).
  std::unique_ptr<CZVMySQLDumpDatabaseConnection> m_written;
  int64_t m_scriptBytes = 0;  // the bytes the script handed to the target
};

ConversionResult Conversion::Run() {
  const auto start = std::chrono::steady_clock::now();
  zv::SetAnsiCodePage(m_page.utf8 ? zv::AnsiCodePage::kUtf8 : zv::AnsiCodePage::kWindows1252);
  try {
    // Before the source: see OutputTarget.h. The parts of a script of several
    // sources share one.
    if (m_writer) {
      if (Prepare()) WriteThrough();
    } else if (!m_options.directory.empty()) {
      m_directory = std::make_unique<DumpDirectory>(m_options.directory, m_options.source);
      if (Prepare()) WriteDirectory();
    } else if (!m_shared) {
      m_target =
          std::make_unique<OutputTarget>(m_options.output, m_options.source, m_options.append);
    }
    if (!m_writer && !m_directory && Prepare() && !SavePlan()) {
      const int64_t before = Target().BytesWritten();
      WriteScript(m_options.output);
      if (!m_shared) m_target->Commit();
      m_result.totals.bytes =
          Target().CountedByWriter() ? m_scriptBytes : Target().BytesWritten() - before;
      m_result.ok = true;
    }
  } catch (CZVMySQLDumpException& error) {
    m_result.error = DriverMessage(error);
  } catch (const std::bad_alloc&) {
    m_result.error = "out of memory";
  } catch (const std::exception& error) {
    m_result.error = error.what();
  }
  m_progress.Finish();
  // A write into the compressor fails once its output did: the cause is there.
  if (m_compressor && !m_compressor->Failure().empty()) {
    m_result.error = "cannot write '" + m_options.output + "': " + m_compressor->Failure();
  }
  m_compressor.reset();
  m_target.reset();  // what a failed run wrote goes
  m_directory.reset();
  m_result.totals.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return std::move(m_result);
}

bool Conversion::Prepare() {
  // A plan file that cannot be read is reported before the scan.
  const LoadedPlan saved =
      m_options.planFile.empty() ? LoadedPlan() : LoadPlanFile(m_options.planFile);
  // Its types, collations and names were chosen for one server.
  if (!m_options.planFile.empty() && saved.target != m_options.target) {
    const std::string_view made = InfoOf(saved.target).name;
    throw ConversionError(m_options.planFile + ": the plan was made for --target " +
                          std::string(made) + "; convert it with --target " + std::string(made) +
                          ", or make a plan for " + std::string(InfoOf(m_options.target).name));
  }
  m_source = std::make_unique<SqliteSource>(
      m_options.source, [this](const std::string& text) { m_progress.Note(text); });
  // Every table is read once, on the whole (small tables keep their rows for
  // the copy): a larger cache would only hold pages not read again.
  m_source->LimitCache(kSourceCacheKiB);
  for (const RowFilter& filter : m_options.where) {
    m_source->FilterRows(filter.table, filter.condition);
  }
  const SqliteSchema& schema = m_source->Schema();
  TableSelection selection = SelectTables(schema, m_options.tables, m_options.exclude);
  for (const RowFilter& filter : m_options.where) {
    if (std::none_of(
            selection.tables.begin(), selection.tables.end(), [&](const SqliteTable* table) {
              return !table->rowFilter.empty() && EqualsNoCaseUtf8(table->name, filter.table);
            })) {
      selection.notices.push_back(
          MakeNotice(Notice::Level::kError, filter.table, "",
                     "is named by --where but not converted (--tables, --exclude)"));
    }
  }
  if (!selection.notices.empty()) return Stop(std::move(selection.notices));
  std::vector<Notice> notices = UnconvertedObjects(schema, m_options.tables.empty());
  if (!m_options.database.empty()) {
    const NameFault fault = CheckName(m_options.database, m_page.utf8 ? nullptr : m_page.fits);
    if (fault != NameFault::kNone) {
      throw ConversionError("the database name '" + m_options.database + "' " +
                            DescribeNameFault(fault) + "; MySQL refuses it");
    }
  }

  // The stats live in the plan from here on; the scan's go before the
  // descriptions are made.
  std::vector<TableStats> stats = ScanTables(*m_source, selection.tables, m_page.utf8);
  // After the scan, which names the table of a page it cannot read; this
  // finds what reads without an error (rowids out of order, NULL where none
  // may be).
  m_source->RefuseCorruption(m_options.checkSource);
  PlanOptions planOptions;
  planOptions.charset = m_options.charset;
  planOptions.engine = m_options.engine;
  planOptions.target = m_options.target;
  planOptions.lowerCase = m_options.lowerCase;
  planOptions.page = m_page;
  planOptions.strictNames = m_options.strictNames;
  planOptions.textType = m_options.textType;
  planOptions.detectDates = m_options.detectDates;
  planOptions.refuseEngineColumns = m_options.planFile.empty();
  if (TextCollation chosen; ReadCollationChoice(
          m_options.collation, LookupCharset(m_options.charset, m_options.target), chosen)) {
    planOptions.collation = chosen;
  }
  planOptions.refusedChars = zv::Utf16ToUtf8(CZVMySQLDumpDatabaseConnection().GetSpecialSymbols());
  SqliteSource& source = *m_source;
  planOptions.keyCollides = [&source](const SqliteTable& table, const std::vector<KeyPart>& parts) {
    return KeyValuesCollide(source, table, parts);
  };
  planOptions.textsFit = [&source](const SqliteTable& table, int column, const std::string& set) {
    return TextsFitRepertoire(source, table, column, set);
  };
  planOptions.textsHoldIgnorables = [&source](const SqliteTable& table, int column) {
    return TextsHoldIgnorableControls(source, table, column);
  };
  m_plan = PlanDatabase(selection.tables, stats, planOptions);
  std::vector<TableStats>().swap(stats);
  if (!m_options.planFile.empty()) {
    PlanEditContext context;
    context.schema = &schema;
    context.textsFit = planOptions.textsFit;
    if (!m_page.utf8) context.fitsScript = m_page.fits;
    if (!m_options.noViews && !m_options.noCreate) {
      for (const SqliteView* view : selection.views) context.viewNames.push_back(view->name);
    }
    for (Notice& notice : m_edits.Apply(saved, m_plan, context)) {
      m_plan.notices.push_back(std::move(notice));
    }
  }
  if (m_options.addPrimaryKey) {
    for (Notice& notice : AddPrimaryKeys(m_plan)) m_plan.notices.push_back(std::move(notice));
  }
  CheckOptions checkOptions;
  checkOptions.lowerCase = m_options.lowerCase;
  checkOptions.page = m_page;
  checkOptions.rowsPass = [&source](const SqliteTable& table) {
    return source.RowsPassChecks(table);
  };
  PlanCheckConstraints(m_plan, checkOptions);
  TriggerOptions triggerOptions;
  triggerOptions.lowerCase = m_options.lowerCase;
  triggerOptions.page = m_page;
  if (!m_options.noViews && !m_options.noCreate) {
    for (const SqliteView* view : selection.views) triggerOptions.views.push_back(view->name);
  }
  PlanTriggers(m_plan, schema.triggers, triggerOptions);
  // Rows written into tables kept from before meet the triggers a full script
  // made there, and MySQL cannot turn triggers off for a session.
  if (m_options.noCreate && !m_options.noData) {
    for (const TablePlan& table : m_plan.tables) {
      if (table.triggers.empty()) continue;
      Notice notice;
      notice.level = Notice::Level::kWarning;
      notice.table = table.name;
      notice.text =
          "has triggers: if the table it loads into has them too, they fire for every row "
          "(drop them before loading, and create them again after)";
      m_plan.notices.push_back(std::move(notice));
    }
  }
  notices.insert(notices.end(), m_plan.notices.begin(), m_plan.notices.end());

  DescriptionOptions described;
  described.databaseName = m_options.database;
  described.lowerCase = m_options.lowerCase;
  described.forbiddenChars = CZVMySQLDumpDatabaseConnection().GetSpecialSymbols();
  m_descriptions = BuildDescriptions(m_plan, described);
  m_edits.ApplyTableSettings(*m_descriptions);
  // Every foreign key's checks and statements look its parent up by ID; the
  // tables stay as they are from here to the end of the run.
  m_descriptions->IndexTablesByID();
  if (zv::IsTypeError(m_descriptions->GetCorrect())) {
    throw ConversionError("the database name '" + m_options.database +
                          "' holds one of the characters | ' \" \\ : / * < >, which the driver "
                          "refuses");
  }
  for (Notice& notice : CheckDescriptions(*m_descriptions)) notices.push_back(std::move(notice));
  if (m_options.cluster != Cluster::kNone) {
    std::vector<std::string> engines;
    for (const auto& table : m_descriptions->Tables) {
      const auto* info = dynamic_cast<const CZVMySQLDumpTableInfo*>(table.get());
      engines.push_back(info ? zv::Utf16ToUtf8(info->GetTableType()) : std::string());
    }
    for (Notice& notice : CheckForCluster(m_plan, m_options.cluster, engines)) {
      notices.push_back(std::move(notice));
    }
  }
  if (!m_options.noViews && !m_options.noCreate) {
    ViewPlanOptions viewOptions;
    viewOptions.lowerCase = m_options.lowerCase;
    if (!m_page.utf8) viewOptions.fits = m_page.fits;
    viewOptions.refusedChars = planOptions.refusedChars;
    viewOptions.strictNames = m_options.strictNames;
    // A view the plan leaves out; the views over it are reported by the planner.
    for (const std::string& name : LeftOutViews(saved)) {
      std::erase_if(selection.views,
                    [&](const SqliteView* view) { return EqualsNoCaseUtf8(view->name, name); });
    }
    PlannedViews views = PlanViews(selection.views, m_plan, *m_descriptions, viewOptions);
    m_views = std::move(views.views);
    for (Notice& notice : views.notices) notices.push_back(std::move(notice));
  }

  return Stop(std::move(notices));
}

bool Conversion::SavePlan() {
  if (!m_options.savePlan) return false;
  WritePlanFile(Target().Descriptor(), m_options.output, m_plan, *m_descriptions, m_options,
                m_result.notices);
  Target().Commit();
  m_result.ok = true;
  return true;
}

bool Conversion::Stop(std::vector<Notice> notices) {
  for (Notice& notice : notices) {
    (notice.level == Notice::Level::kError ? m_result.errors : m_result.notices)
        .push_back(std::move(notice));
  }
  if (m_result.errors.empty()) return true;
  m_result.error = "no script written: " + std::to_string(m_result.errors.size()) +
                   (m_result.errors.size() == 1 ? " error" : " errors") + " above";
  return false;
}

void Conversion::OutputFailed(CZVMySQLDumpException& error) const {
  throw ConversionError("cannot write '" + m_options.output + "': " + DriverMessage(error));
}

void Conversion::Execute(CZVMySQLDumpCommand& command, const std::string& statement) {
  try {
    command.ExecuteSQL(zv::Utf8ToUtf16(statement));
  } catch (CZVMySQLDumpException& error) {
    OutputFailed(error);
  }
}

void Conversion::OpenScript(CZVMySQLDumpDatabaseConnection& connection,
                            CZVMySQLDumpCommand& command, const std::string& path) {
  const std::u16string lineFeed = m_options.lineFeed == LineFeed::kCrLf ? u"\r\n" : u"\n";
  const int quoteNames = m_options.noQuoteNames ? 0 : 1;
  const int comments = m_options.noComments ? 0 : 1;
  // The script's own frame (HeaderStatements) sets the SQL mode, escapes kept.
  connection.SetKeepBackslashEscapes(0);
  try {
    // A continued script names its database, so that Create keeps the file.
    if (m_options.append) {
      connection.Create(zv::Utf8ToUtf16(m_options.database), zv::Utf8ToUtf16(path), lineFeed,
                        quoteNames, comments);
      return;
    }
    connection.Create(u"", zv::Utf8ToUtf16(path), lineFeed, quoteNames, 0);
    if (!comments) return;
    // The header names the script by its final name, not by the partial
    // file's: it is written here from the library's own text, and the script
    // is then continued with the comments on.
    const int64_t headerStart = connection.GetFile()->GetPosition();
    const std::u16string shownName =
        m_options.output == "-" ? u"- (standard output)" : zv::Utf8ToUtf16(m_options.output);
    command.ExecuteSQL(
        zv::FormatCommentTemplate(LoadResourceString(kScriptHeaderText), shownName, lineFeed) +
        ScriptHeaderFields(m_options, zv::CommentLineFeed(lineFeed)));
    // Create would write it too; the position is counted before it starts again.
    connection.Flush();
    m_scriptBytes = connection.GetFile()->GetPosition() - headerStart;
    connection.Create(
        m_options.database.empty() ? kNoDatabase : zv::Utf8ToUtf16(m_options.database),
        zv::Utf8ToUtf16(path), lineFeed, quoteNames, comments);
  } catch (CZVMySQLDumpException& error) {
    OutputFailed(error);
  }
}

void Conversion::WriteScript(const std::string& path) {
  auto written = std::make_unique<CZVMySQLDumpDatabaseConnection>();
  CZVMySQLDumpDatabaseConnection& connection = *written;
  connection.SetOutputBuffer(kScriptBufferBytes);
  CZVMySQLDumpCommand command;
  command.Create(&connection);
  if (m_options.compression == Compression::kGzip || m_options.compression == Compression::kZstd) {
    m_compressor = std::make_unique<CompressingPipe>(Target().Descriptor(), m_options.compression);
  }
  connection.SetOutputDescriptor(m_compressor ? m_compressor->Input() : Target().Descriptor());
  OpenScript(connection, command, path);
  // A pipe or a device has no position: the bytes count from where the
  // script (after its header) began.
  const int64_t start = connection.GetFile()->GetPosition();
  for (const std::string& statement :
       HeaderStatements(m_options.encoding, m_options.target, m_options.cluster)) {
    Execute(command, statement);
  }
  WriteDatabaseStatements(connection);

  // After the database statements, which give the connection a new description.
  CZVMySQLDumpTableSet tableSet;
  tableSet.Create(&connection);
  {
    const std::vector<TablePlan> none;
    RowsAhead ahead(*m_source, m_options.noData ? none : m_plan.tables, m_page);
    const std::vector<char> later = ReadLater();
    for (size_t t = 0; t < m_plan.tables.size(); ++t) {
      WriteTable(tableSet, command, t, ahead);
      Release(connection, t, later[t] != 0);
    }
  }
  try {
    m_result.totals.views = WriteViews(m_views, connection, command, !m_options.noDropTable);
  } catch (CZVMySQLDumpException& error) {
    OutputFailed(error);
  }
  for (const std::string& statement : FooterStatements()) Execute(command, statement);
  Execute(command, CompletedComment());
  try {
    connection.Close();
  } catch (CZVMySQLDumpException& error) {
    OutputFailed(error);
  }
  m_written = std::move(written);
  if (m_compressor) m_compressor->Finish(m_options.output);
  m_scriptBytes = m_compressor ? m_compressor->BytesOut()
                               : m_scriptBytes + connection.GetFile()->GetPosition() - start;
}

void Conversion::WriteDirectory() {
  if (DumpDatabaseName(m_options).empty()) {
    throw ConversionError("the source's file name makes no database name; name it with --database");
  }
  const DirectoryInput input{m_options, m_page, *m_source, m_plan, *m_descriptions, m_views};
  WriteDumpDirectory(input, *m_directory, m_progress, m_result.totals, m_result.notices);
  RecordTables();
  m_directory->Commit();
  m_result.totals.bytes = m_directory->BytesWritten();
  m_result.ok = true;
}

void Conversion::WriteThrough() {
  const DirectoryInput input{m_options, m_page, *m_source, m_plan, *m_descriptions, m_views};
  (*m_writer)(input, m_result.totals, m_result.notices);
  RecordTables();
  m_result.ok = true;
}

void Conversion::RecordTables() {
  for (const TablePlan& plan : m_plan.tables) {
    m_result.tables.push_back(
        TableSummary{plan.name, plan.source->name, m_options.noData ? 0 : plan.rows});
  }
}

std::vector<char> Conversion::ReadLater() const {
  const auto& tables = m_descriptions->Tables;
  std::vector<char> later(tables.size(), m_views.empty() ? 0 : 1);
  if (!m_views.empty()) return later;
  std::unordered_map<std::u16string, size_t> byId;
  for (size_t t = 0; t < tables.size(); ++t) byId.emplace(zv::ToUpper(tables[t]->GetID()), t);
  for (const auto& table : tables) {
    for (const auto& key : table->ForeignKeys) {
      const auto parent = byId.find(zv::ToUpper(key->GetForeignTableID()));
      if (parent != byId.end()) later[parent->second] = 1;
    }
  }
  return later;
}

void Conversion::Release(CZVMySQLDumpDatabaseConnection& connection, size_t t, bool keep) {
  TablePlan& plan = m_plan.tables[t];
  std::vector<ColumnPlan>().swap(plan.columns);
  std::vector<IndexPlan>().swap(plan.indexes);
  std::vector<ForeignKeyPlan>().swap(plan.foreignKeys);
  std::vector<CheckPlan>().swap(plan.checks);
  std::vector<TriggerPlan>().swap(plan.triggers);
  ReleaseRecordedTable(connection);
  if (!keep) ReleaseMembers(*m_descriptions->Tables[t]);
}

void Conversion::WriteDatabaseStatements(CZVMySQLDumpDatabaseConnection& connection) {
  const std::string& name = m_options.database;
  if (name.empty()) return;
  try {
    if (m_options.dropDatabase) connection.DeleteDB(zv::Utf8ToUtf16(name));
    // A continued script only selects the database, unless it was dropped.
    if (!m_options.append || m_options.dropDatabase) {
      connection.NewDB(zv::Utf8ToUtf16(name));
    } else {
      connection.SelectDB(zv::Utf8ToUtf16(name));
    }
  } catch (CZVMySQLDumpException& error) {
    OutputFailed(error);
  }
}

void Conversion::WriteTable(CZVMySQLDumpTableSet& tableSet, CZVMySQLDumpCommand& command, size_t t,
                            RowsAhead& ahead) {
  const TablePlan& plan = m_plan.tables[t];
  auto& table = static_cast<CZVMySQLDumpTableInfo&>(*m_descriptions->Tables[t]);
  try {
    if (!m_options.noCreate) {
      if (!m_options.noDropTable) tableSet.RemoveTable(table.GetName(), 0);
      tableSet.AddTableEx(&table, 0);
      for (const CheckPlan& check : plan.checks) {
        command.ExecuteSQL(AddCheckStatement(table.GetName(), check));
      }
    } else {
      RecordTable(*tableSet.GetDatabaseConnection(), table);
    }
    if (!m_options.noData) WriteRows(tableSet, command, t, ahead);
    if (plan.autoIncrementStart > 0) {
      command.ExecuteSQL(AutoIncrementStatement(table.GetName(), plan.autoIncrementStart));
    }
    // After the rows, which SQLite's triggers did not see either; the stock
    // client needs another delimiter for a body of several statements. DROP
    // TABLE took the table's old triggers with it.
    if (!m_options.noCreate) {
      for (const std::u16string& statement :
           TriggerStatements(plan.triggers, m_options.noDropTable, TriggerEnds::kDelimiter)) {
        command.ExecuteSQL(statement);
      }
    }
  } catch (CZVMySQLDumpException& error) {
    throw ConversionError("table '" + plan.name + "': " + DriverMessage(error));
  }
  ++m_result.totals.tables;
  m_result.tables.push_back(
      TableSummary{plan.name, plan.source->name, m_options.noData ? 0 : plan.rows});
}

void Conversion::WriteRows(CZVMySQLDumpTableSet& tableSet, CZVMySQLDumpCommand& command, size_t t,
                           RowsAhead& ahead) {
  const TablePlan& plan = m_plan.tables[t];
  const auto& table = static_cast<const CZVMySQLDumpTableInfo&>(*m_descriptions->Tables[t]);
  TableRowsInput input{
      .tableSet = tableSet,
      .table = table,
      .plan = plan,
      .page = m_page,
      .options = m_options,
      .source = *m_source,
      .progress = m_progress,
      .execute = [&command](const std::u16string& statement) { command.ExecuteSQL(statement); },
      .ahead = &ahead,
      .aheadIndex = t};
  // Outside the transaction, which an ALTER TABLE would end. A table kept
  // from before (--no-create) has an engine the script does not know.
  if (!m_options.noCreate && plan.rows > 0 && DefersKeys(table)) {
    input.before.push_back(DisableKeysStatement(table.GetName()));
    input.after.push_back(EnableKeysStatement(table.GetName()));
  }
  const RowsWritten written = WriteTableRows(input);
  m_result.totals.rows += written.rows;
  m_result.totals.nulledValues += written.nulled;
}

// Set by LeaveConversionsToExit.
std::atomic<bool> g_leaveToExit{false};

}  // namespace

std::u16string ScriptHeaderFields(const ConvertOptions& options, std::u16string_view lineFeed) {
  std::u16string sources;
  for (const std::string& source :
       options.sources.empty() ? std::vector<std::string>{options.source} : options.sources) {
    sources += (sources.empty() ? u"" : u", ") + zv::CommentSafeName(zv::Utf8ToUtf16(source));
  }
  const std::u16string end(lineFeed);
  return u"-- Written by zvdump " + zv::Utf8ToUtf16(ZV_ZVDUMP_VERSION) + end + u"-- Source: " +
         sources + end + u"-- Target: " + zv::Utf8ToUtf16(InfoOf(options.target).server) + end +
         u"-- Date: " + zv::Utf8ToUtf16(ScriptTime()) + end;
}

void LeaveConversionsToExit() {
  g_leaveToExit = true;
}

ConversionResult Convert(const ConvertOptions& options, Progress& progress) {
  if (!g_leaveToExit) return Conversion(options, progress, nullptr).Run();
  // Reachable to the end, so that no check of leaks takes them for one.
  static auto* const left = new std::vector<std::unique_ptr<Conversion>>();
  left->push_back(std::make_unique<Conversion>(options, progress, nullptr));
  ConversionResult result = left->back()->Run();
  left->back()->CloseSource();
  return result;
}

ConversionResult ConvertThrough(const ConvertOptions& options, Progress& progress,
                                const PreparedWriter& write) {
  return Conversion(options, progress, nullptr, &write).Run();
}

ConversionResult ConvertPart(const ConvertOptions& options, OutputTarget& target,
                             Progress& progress) {
  return Conversion(options, progress, &target).Run();
}

}  // namespace zvdump
