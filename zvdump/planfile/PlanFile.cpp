// Saving and loading the plan file: the library's part first, exactly as the
// library writes it, then zvdump's own sections beside its members.
#include "zvdump/planfile/PlanFile.h"

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnectionInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "core/query/ZVQueryInfo.h"
#include "platform/ZVString.h"
#include "zvdump/planfile/ZVJsonSerializer.h"
#include "zvdump/run/ConversionError.h"
#include "zvdump/source/SqliteSchema.h"

namespace zvdump {
namespace {

// The sections of the file and the section of zvdump's own values beside
// each member's.
constexpr char16_t kDatabaseSection[] = u"Database";
constexpr char16_t kConnectionSection[] = u"Connection";
// The same name is used at the top of the file and inside the library's section of a member, so
// what it holds depends on which section is open when it is opened.
constexpr char16_t kOwnSection[] = u"ZVDump";

// Written as the Note of the top section. LoadPlanFile does not read it back, so the wording is
// free, but the section and value names it cites must stay those the code below writes.
constexpr const char* kFileNote =
    "A conversion plan of zvdump. Edit it and convert with zvdump convert SOURCE.db --plan "
    "FILE. Under Database/Tables each table and under its Fields each column has "
    "Common/Name (the MySQL name: rename here), Common/SrcName (the SQLite name it is found "
    "by; leave it), Options/Selected (0 leaves it out) and, in ZVDump, the MySQL Type, "
    "Nullable, CharSet and Collation (binary, nocase or rtrim) zvdump writes; a table's "
    "character set and engine are MySQLDump/CharSet and MySQLDump/TableType. Indexes and "
    "ForeignKeys may be renamed or left out. Notes say why zvdump planned what it did; "
    "defaults and key columns follow the source.";

// CollationWord and ReadCollationWord both go through this table, so a word written to a plan can
// be read again. A collation without a row would be written as "binary".
constexpr struct {
  TextCollation collation;
  const char* word;
} kCollations[] = {
    {TextCollation::kBinary, "binary"},
    {TextCollation::kNoCase, "nocase"},
    {TextCollation::kRtrim, "rtrim"},
};

// The reasons of `notices` about `table` (and `column`, or the table itself
// when empty), joined.
std::string NotesOf(const std::vector<Notice>& notices, const std::string& table,
                    const std::string& column) {
  // Both names must match, so a notice about a column shows beside that column and not beside its
  // table. Two matching reasons give "first; second", and none gives an empty string, for which
  // Own writes no Note.
  std::string notes;
  for (const Notice& notice : notices) {
    if (notice.table != table || notice.column != column) continue;
    notes += (notes.empty() ? "" : "; ") + notice.text;
  }
  return notes;
}

// Adds the suffix that ReadPlanType takes off the end again, so the order matters: "INT UNSIGNED"
// can be read back, "UNSIGNED INT" cannot.
std::string TypeOf(const MySqlType& type) {
  return type.TypeText() + (type.isUnsigned ? " UNSIGNED" : "");
}

// Shows the parts in key order, such as "a(10), b DESC" for a prefix of ten on a and a descending
// b. Each part.column must be a valid position in table.columns, as nothing checks it here.
std::string IndexColumns(const TablePlan& table, const IndexPlan& index) {
  std::string text;
  for (const IndexPartPlan& part : index.parts) {
    text += (text.empty() ? "" : ", ") + table.columns[static_cast<size_t>(part.column)].name;
    // A subPart of 0 stands for the whole column, so no parentheses are shown.
    if (part.subPart > 0) text += "(" + std::to_string(part.subPart) + ")";
    if (part.descending) text += " DESC";
  }
  return text;
}

// The action is a position in the list, so the order of the words is part of the meaning: 2 gives
// CASCADE. A number outside 0 to 4 gives NO ACTION instead of reading past the array.
const char* ActionWord(int action) {
  static const char* const kWords[] = {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL",
                                       "SET DEFAULT"};
  return action >= 0 && action < 5 ? kWords[action] : "NO ACTION";
}

// The names of the subsections of the open section, copied (the store reuses
// its list).
std::vector<std::u16string> SubSections(CZVSerializer& store) {
  return *store.GetSubSections();
}

// Keeps references to the store, the plan and the notices, so all three must outlive it.
// WriteMembers expects the Database section to be open and the library's member sections to exist
// already, since it pairs them with the plan's members by position.
class PlanWriter {
 public:
  PlanWriter(CZVSerializer& store, const DatabasePlan& plan, const std::vector<Notice>& notices)
      : m_store(store), m_plan(plan), m_notices(notices) {}

  // zvdump's sections of every member, in the sections the library wrote.
  void WriteMembers() {
    m_store.OpenSection(u"Tables", 0);
    const std::vector<std::u16string> tables = SubSections(m_store);
    // Stops at the shorter of the two lists, so neither a section without a table nor a table
    // without a section is touched.
    for (size_t t = 0; t < tables.size() && t < m_plan.tables.size(); ++t) {
      m_store.OpenSection(tables[t], 0);
      WriteTable(m_plan.tables[t]);
      m_store.CloseSection();
    }
    m_store.CloseSection();
  }

 private:
  // Leaves the section open so that the caller can add its values; each call therefore needs a
  // CloseSection after them.
  void Own(const std::string& note) {
    m_store.OpenSection(kOwnSection, 1);
    if (!note.empty()) m_store.WriteString(u"Note", zv::Utf8ToUtf16(note), 0);
  }

  // The table's own section is closed before the groups are opened, because Fields, Indexes and
  // ForeignKeys lie beside it and would otherwise be looked for inside it.
  void WriteTable(const TablePlan& table) {
    Own(NotesOf(m_notices, table.name, ""));
    m_store.WriteString(u"Rows", zv::Utf8ToUtf16(std::to_string(table.rows)), 0);
    m_store.CloseSection();
    ForEach(u"Fields", table.columns.size(), [&](size_t c) { WriteColumn(table, c); });
    ForEach(u"Indexes", table.indexes.size(), [&](size_t i) {
      const IndexPlan& index = table.indexes[i];
      Own("");
      // Primary is tested first, so a primary key that is also marked unique is shown as PRIMARY
      // KEY. LoadPlanFile does not read Kind or Columns; they are there for the person editing.
      m_store.WriteString(u"Kind",
                          index.primary  ? u"PRIMARY KEY"
                          : index.unique ? u"UNIQUE"
                                         : u"INDEX",
                          0);
      m_store.WriteString(u"Columns", zv::Utf8ToUtf16(IndexColumns(table, index)), 0);
      m_store.CloseSection();
    });
    ForEach(u"ForeignKeys", table.foreignKeys.size(), [&](size_t k) {
      const ForeignKeyPlan& key = table.foreignKeys[k];
      std::string columns;
      // The child's columns are positions in this table and are turned into names here, while the
      // parent's columns are held as names already. The parent is shown in the form "parent(x,
      // y)".
      for (int c : key.columns) {
        columns += (columns.empty() ? "" : ", ") + table.columns[static_cast<size_t>(c)].name;
      }
      std::string parent;
      for (const std::string& name : key.parentColumns)
        parent += (parent.empty() ? "" : ", ") + name;
      Own("");
      m_store.WriteString(u"Columns", zv::Utf8ToUtf16(columns), 0);
      m_store.WriteString(u"References", zv::Utf8ToUtf16(key.parentTable + "(" + parent + ")"), 0);
      m_store.WriteString(u"OnUpdate", zv::Utf8ToUtf16(ActionWord(key.onUpdate)), 0);
      m_store.WriteString(u"OnDelete", zv::Utf8ToUtf16(ActionWord(key.onDelete)), 0);
      m_store.CloseSection();
    });
  }

  void WriteColumn(const TablePlan& table, size_t c) {
    const ColumnPlan& column = table.columns[c];
    // Notices are matched by the plan's names for the table and column, not by the SQLite names.
    Own(NotesOf(m_notices, table.name, column.name));
    m_store.WriteString(u"Type", zv::Utf8ToUtf16(TypeOf(column.type)), 0);
    // Written for both answers, so that -1 on loading can only mean that the value was taken out
    // of the file, which leaves the column as planned.
    m_store.WriteInt(u"Nullable", column.nullable ? 1 : 0);
    m_store.WriteString(u"CharSet", zv::Utf8ToUtf16(column.type.charset), 0);
    // Other kinds get no Collation at all, which ReadColumns turns into an empty string, that is,
    // as planned.
    if (column.type.kind == MySqlKind::kText) {
      m_store.WriteString(u"Collation", zv::Utf8ToUtf16(CollationWord(column.type.collation)), 0);
    }
    // Written even when the column has no default. The empty text then loads as a shown default
    // that is empty, which differs from a missing entry.
    m_store.WriteString(u"Default", zv::Utf8ToUtf16(DefaultText(column.defaultValue)), 0);
    if (column.autoIncrement) m_store.WriteInt(u"AutoIncrement", 1);
    m_store.WriteString(u"SourceType", zv::Utf8ToUtf16(column.declaredType), 0);
    m_store.CloseSection();
  }

  // Opens `group` and each of its member sections in turn for `write`.
  template <typename Write>
  void ForEach(const char16_t* group, size_t count, Write write) {
    m_store.OpenSection(group, 0);
    const std::vector<std::u16string> members = SubSections(m_store);
    // A section beyond count has no member in the plan and is left as the library wrote it.
    for (size_t m = 0; m < members.size() && m < count; ++m) {
      m_store.OpenSection(members[m], 0);
      write(m);
      m_store.CloseSection();
    }
    m_store.CloseSection();
  }

  CZVSerializer& m_store;
  const DatabasePlan& m_plan;
  const std::vector<Notice>& m_notices;
};

void ReadColumns(CZVSerializer& store, const CZVTableInfo& table, LoadedPlan& loaded) {
  store.OpenSection(u"Fields", 0);
  const std::vector<std::u16string> fields = SubSections(store);
  for (size_t f = 0; f < fields.size() && f < table.Fields.size(); ++f) {
    store.OpenSection(fields[f], 0);
    store.OpenSection(kOwnSection, 0);
    SavedColumn column;
    // An empty string, or -1 for Nullable, stands for a value the file does not give. The texts
    // are taken as they are here, with no check of the type or collation.
    column.type = zv::Utf16ToUtf8(store.ReadString(u"Type", u"", 0));
    column.charset = zv::Utf16ToUtf8(store.ReadString(u"CharSet", u"", 0));
    column.collation = zv::Utf16ToUtf8(store.ReadString(u"Collation", u"", 0));
    column.nullable = store.ReadInt(u"Nullable", -1);
    // An empty text cannot serve as the fallback, because WriteColumn writes just that for a
    // column without a default. A control character tells "not in the file" from "shown as none".
    constexpr char16_t kNone[] = u"\x01";  // no text of a default
    const std::u16string shown = store.ReadString(u"Default", kNone, 0);
    column.hasDefault = shown != kNone;
    column.defaultText = column.hasDefault ? zv::Utf16ToUtf8(shown) : "";
    store.CloseSection();
    store.CloseSection();
    // The sections are closed before this test, so a missing description drops the values but
    // keeps the opening and closing of sections in balance.
    if (table.Fields[f]) loaded.columns[table.Fields[f].get()] = std::move(column);
  }
  store.CloseSection();
}

}  // namespace

// Replaces the source names the descriptions were saved with by the SQLite
// names the plan is matched by, in the sections the saving numbered (from 1,
// a missing member skipped) rather than in a copy of every description.
void WriteSourceNames(CZVSerializer& store, const DatabasePlan& plan,
                      const CZVMySQLDumpDatabaseInfo& descriptions) {
  // Needs the section holding Tables to be open and the descriptions to be serialized already,
  // since it goes back into the sections that saving made.
  store.OpenSection(u"Tables", 0);
  int number = 0;
  for (size_t t = 0; t < descriptions.Tables.size(); ++t) {
    if (!descriptions.Tables[t]) continue;
    // Counted before the checks below, so that a table skipped for want of a source still uses up
    // its number. With descriptions A, null, B the sections are Table1 and Table2, though B is at
    // position 2 in the vector.
    ++number;
    if (t >= plan.tables.size() || !plan.tables[t].source) continue;
    const SqliteTable& source = *plan.tables[t].source;
    store.OpenSection(zv::Format(u"Table%d", {number}), 0);
    store.OpenSection(u"Common", 0);
    store.WriteString(u"SrcName", zv::Utf8ToUtf16(source.name), 0);
    store.CloseSection();
    store.OpenSection(u"Fields", 0);
    int field = 0;
    const auto& fields = descriptions.Tables[t]->Fields;
    for (size_t c = 0; c < fields.size(); ++c) {
      if (!fields[c]) continue;
      // Follows the same rule as the tables: a null field takes no number, while one beyond the
      // source's columns takes its number and keeps the name it was saved with.
      ++field;
      if (c >= source.columns.size()) continue;
      store.OpenSection(zv::Format(u"Field%d", {field}), 0);
      store.OpenSection(u"Common", 0);
      store.WriteString(u"SrcName", zv::Utf8ToUtf16(source.columns[c].name), 0);
      store.CloseSection();
      store.CloseSection();
    }
    store.CloseSection();
    store.CloseSection();
  }
  store.CloseSection();
}

// Each placement has its own form: a plain value or NULL, bytes in hexadecimal, or a clause as it
// stands. The bytes 1 and 2 become X'0102', so that a binary default stays readable in JSON.
std::string DefaultText(const DefaultPlan& value) {
  switch (value.placement) {
    case DefaultPlan::Placement::kNone:
      return "";
    case DefaultPlan::Placement::kLibrary:
      return value.isNull ? "NULL" : value.value;
    case DefaultPlan::Placement::kTypeSuffix:
      return value.bytes
                 ? "X'" + zv::Utf16ToUtf8(zv::ToHex(value.value.data(), value.value.size())) + "'"
                 : value.value;
    case DefaultPlan::Placement::kExtra:
      return value.value;
  }
  return "";
}

std::string CollationWord(TextCollation collation) {
  for (const auto& row : kCollations) {
    if (row.collation == collation) return row.word;
  }
  return "binary";
}

// The match is exact, so "NOCASE" is refused. On false the caller's collation keeps its earlier
// value.
bool ReadCollationWord(const std::string& word, TextCollation& collation) {
  for (const auto& row : kCollations) {
    if (word == row.word) {
      collation = row.collation;
      return true;
    }
  }
  return false;
}

void WritePlanFile(int fd, const std::string& name, const DatabasePlan& plan,
                   const CZVMySQLDumpDatabaseInfo& descriptions, const ConvertOptions& options,
                   const std::vector<Notice>& notices) {
  // The whole plan is built in this store first, and fd is not used before WriteTo at the end.
  CZVJsonSerializer store;
  store.OpenSection(kOwnSection, 1);
  store.WriteString(u"Note", zv::Utf8ToUtf16(kFileNote), 0);
  store.WriteString(u"Source", zv::Utf8ToUtf16(options.source), 0);
  store.WriteString(u"CharSet", zv::Utf8ToUtf16(plan.charset.name), 0);
  store.WriteString(u"Engine", zv::Utf8ToUtf16(plan.engine.name), 0);
  // A plan without a target is for MariaDB, as every plan was before there
  // was a choice.
  if (plan.target != Target::kMariaDb) {
    store.WriteString(u"Target", zv::Utf8ToUtf16(std::string(InfoOf(plan.target).name)), 0);
  }
  // Of the values in this top section LoadPlanFile reads only Target; the others tell the reader
  // how the plan was made.
  store.WriteString(u"Encoding", options.encoding == ScriptEncoding::kUtf8 ? u"utf8" : u"cp1252",
                    0);
  store.CloseSection();

  store.OpenSection(kDatabaseSection, 1);
  // The order counts: Serialize makes the numbered sections, WriteSourceNames then replaces names
  // within them, and WriteMembers adds zvdump's values beside the library's. The second opening of
  // Database passes 0 to go back into what is already there.
  descriptions.Serialize(&store);
  WriteSourceNames(store, plan, descriptions);
  store.CloseSection();
  store.OpenSection(kDatabaseSection, 0);
  PlanWriter(store, plan, notices).WriteMembers();
  store.CloseSection();

  CZVMySQLDumpDatabaseConnectionInfo connection;
  connection.SetDatabaseName(zv::Utf8ToUtf16(options.database));
  connection.SetLineFeedChars(options.lineFeed == LineFeed::kCrLf ? u"\r\n" : u"\n");
  // The options say what to leave out and the library's switches say what to do, so both are
  // turned round here: noComments gives 0.
  connection.SetInsertComments(options.noComments ? 0 : 1);
  connection.SetQuoteNames(options.noQuoteNames ? 0 : 1);
  store.OpenSection(kConnectionSection, 1);
  connection.Serialize(&store);
  store.CloseSection();
  try {
    store.WriteTo(fd, name);
  } catch (const CZVPlanFileError& error) {
    throw ConversionError(error.what());
  }
}

// Gives source names, so a view that was renamed in the plan is still found in the source. A plan
// without a database gives an empty list, and null queries are passed over.
std::vector<std::string> LeftOutViews(const LoadedPlan& plan) {
  std::vector<std::string> names;
  if (!plan.database) return names;
  for (const auto& query : plan.database->Querys) {
    if (query && !query->GetSelected()) names.push_back(zv::Utf16ToUtf8(query->GetSrcName()));
  }
  return names;
}

// Reads in a fixed order: the target, the library's descriptions, then zvdump's column values,
// which need those descriptions as keys. Faults in values are gathered on the way and thrown at
// the end, so no partly read plan is returned.
LoadedPlan LoadPlanFile(const std::string& path) {
  CZVJsonSerializer store;
  try {
    store.Load(path);
  } catch (const CZVPlanFileError& error) {
    throw ConversionError(error.what());
  }
  if (!store.ExistSection(kDatabaseSection)) {
    throw ConversionError(path + ": the plan has no Database section");
  }
  // The members that are switches, in the library's descriptions and in
  // zvdump's own sections.
  store.ExpectFlags(
      {u"Selected",        u"LowerCase",       u"OverwriteDatabase", u"CopyStructure",
       u"CopyIndexes",     u"CopyForeignKeys", u"CopyData",          u"OverwriteTable",
       u"OverwriteFields", u"ModifyFields",    u"ModifyIndexes",     u"ModifyForeignKeys",
       u"SyncInsert",      u"SyncUpdate",      u"SyncDrop",          u"InsertComments",
       u"QuoteNames",      u"VersionNew",      u"LineFeedWindows",   u"IsNULL",
       u"Nullable",        u"AutoIncrement"});
  LoadedPlan loaded;
  if (store.ExistSection(kOwnSection)) {
    store.OpenSection(kOwnSection, 0);
    // A missing Target reads as MariaDB, matching WritePlanFile, which leaves the entry out for
    // that server. A name TargetNamed does not know stops the load.
    const std::string target = zv::Utf16ToUtf8(store.ReadString(u"Target", u"mariadb", 0));
    store.CloseSection();
    if (!TargetNamed(target, loaded.target)) {
      throw ConversionError(path + ": the plan's target '" + target + "' is none of " +
                            KnownTargets());
    }
  }
  loaded.database = std::make_unique<CZVMySQLDumpDatabaseInfo>();
  store.OpenSection(kDatabaseSection, 0);
  loaded.database->UnSerialize(&store);
  store.OpenSection(u"Tables", 0);
  const std::vector<std::u16string> tables = SubSections(store);
  // Sections and descriptions are paired by position up to the shorter list. A null description is
  // skipped, but its section is still closed so that the next one opens at the right level.
  for (size_t t = 0; t < tables.size() && t < loaded.database->Tables.size(); ++t) {
    store.OpenSection(tables[t], 0);
    if (loaded.database->Tables[t]) ReadColumns(store, *loaded.database->Tables[t], loaded);
    store.CloseSection();
  }
  store.CloseSection();
  store.CloseSection();
  // A value the library would read as its default must not pass for an edit.
  if (const auto& faults = store.ReadFaults(); !faults.empty()) {
    std::string text = path + ": " + faults.front();
    if (faults.size() > 1) text += " (and " + std::to_string(faults.size() - 1) + " more)";
    throw ConversionError(text);
  }
  return loaded;
}

}  // namespace zvdump
