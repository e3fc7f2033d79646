// Applying a saved plan: Configure first, then the plan's decisions taken
// into the plan made from the source, then the checks.
#include "zvdump/planfile/PlanEdits.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "core/ZVCheckScope.h"
#include "platform/ZVString.h"
#include "zvdump/plan/KeyPlanner.h"
#include "zvdump/plan/SchemaPlanner.h"
#include "zvdump/planfile/PlanTypes.h"
#include "zvdump/planfile/PlanValidation.h"
#include "zvdump/source/DeclaredType.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

using Level = Notice::Level;

// The saved tables by source name: the first of exactly `srcName`, else the
// library's match, which ignores case (SQLite keeps apart names that differ
// beyond ASCII case). Both through an index: the plan may name many tables.
class SavedTables {
 public:
  explicit SavedTables(const CZVDatabaseInfo& saved) : m_saved(saved), m_lookups(&saved) {
    // emplace leaves an existing entry alone, so of two saved tables with one source name the
    // first one stays in the index.
    for (const auto& table : saved.Tables) {
      if (table) m_exact.emplace(table->GetSrcName(), table.get());
    }
  }
  // With saved tables "É" and "é" the exact index gives each its own entry, where a match that
  // ignores case could take one for the other. The result may be null, which EditTable takes as
  // "not in the plan".
  const CZVTableInfo* Find(const std::u16string& srcName) const {
    auto found = m_exact.find(srcName);
    return found != m_exact.end() ? found->second : m_saved.GetTableInfoBySrcName(srcName);
  }

 private:
  const CZVDatabaseInfo& m_saved;
  const CZVCheckScope m_lookups;  // the saved plan stays as loaded meanwhile
  // The pointers are borrowed from the saved database, so its tables must outlive this index and
  // stay in place.
  std::unordered_map<std::u16string, const CZVTableInfo*> m_exact;
};

// Used for messages. The UNSIGNED is added here because TypeText gives the type without it.
std::string TypeName(const MySqlType& type) {
  return type.TypeText() + (type.isUnsigned ? " UNSIGNED" : "");
}

// Descriptions of the source as planned: tables and columns named by their
// SQLite names (both name and source name), keys and foreign keys by their
// planned names, so that Configure finds the plan's members.
std::unique_ptr<CZVMySQLDumpDatabaseInfo> SourceDescriptions(const DatabasePlan& plan) {
  // The descriptions follow the plan's order of tables, columns, indexes and foreign keys without
  // gaps. EditTable depends on this: it pairs Fields[c], Indexes[i] and ForeignKeys[k] with the
  // plan's members by position alone, so skipping or reordering a member here would give one
  // member the settings of another.
  auto database = std::make_unique<CZVMySQLDumpDatabaseInfo>();
  for (const TablePlan& plannedTable : plan.tables) {
    auto table = std::make_unique<CZVMySQLDumpTableInfo>();
    // The name starts as the source name, not the planned one. Once Configure has run, GetName
    // holds what the saved plan calls the table while GetSrcName still identifies the SQLite
    // table.
    table->SetName(zv::Utf8ToUtf16(plannedTable.source->name));
    table->SetSrcName(table->GetName());
    for (const SqliteColumn& column : plannedTable.source->columns) {
      auto field = std::make_unique<CZVMySQLDumpFieldInfo>();
      field->SetName(zv::Utf8ToUtf16(column.name));
      field->SetSrcName(field->GetName());
      field->SetTableInfo(table.get());
      table->Fields.push_back(std::move(field));
    }
    for (const IndexPlan& plannedIndex : plannedTable.indexes) {
      auto index = std::make_unique<CZVMySQLDumpIndexInfo>();
      // The primary key goes by the fixed name PRIMARY whatever name the planned index carries,
      // since the saved plan is searched for it by this source name.
      index->SetName(plannedIndex.primary ? u"PRIMARY" : zv::Utf8ToUtf16(plannedIndex.name));
      index->SetSrcName(index->GetName());
      index->SetPrimaryKey(plannedIndex.primary ? 1 : 0);
      index->SetTableInfo(table.get());
      table->Indexes.push_back(std::move(index));
    }
    for (const ForeignKeyPlan& plannedKey : plannedTable.foreignKeys) {
      auto key = std::make_unique<CZVMySQLDumpForeignKeyInfo>();
      key->SetName(zv::Utf8ToUtf16(plannedKey.name));
      key->SetSrcName(key->GetName());
      key->SetTableInfo(table.get());
      table->ForeignKeys.push_back(std::move(key));
    }
    // The back pointers to table and database are plain pointers; ownership runs the other way,
    // through the unique_ptr lists.
    table->SetDatabaseInfo(database.get());
    database->Tables.push_back(std::move(table));
  }
  return database;
}

// What the plan's tables say of themselves, kept by the old (planned) name
// for the foreign keys that refer to them.
struct KeptTable {
  // Set by Run once EditTable has accepted the table. It counts kept tables: if the second of
  // three is left out, the third has position 1.
  size_t position = 0;                         // in the edited plan
  std::string name;                            // the plan's
  // A planned name without an entry belongs to a column that was left out; foreign keys and
  // notices are both decided by that.
  std::map<std::string, std::string> columns;  // planned name -> the plan's, for kept columns
  std::set<std::string> retyped;               // planned names of columns the plan gave a type
};

// Holds the state of one pass over a plan. Run drives it: EditTable fills m_kept table by table,
// and the steps after that loop (foreign keys, planner notices) read it to turn planned names into
// the saved plan's. Notices gather in m_notices and are moved out at the end, so an Editor serves
// for one Run.
class Editor {
 public:
  // m_savedTables is built from m_saved, so m_saved has to stay declared before it: members are
  // initialised in the order of their declaration, not of this list.
  Editor(const LoadedPlan& loaded, const PlanEditContext& context)
      : m_loaded(loaded), m_saved(*loaded.database), m_savedTables(m_saved), m_context(context) {}

  std::vector<Notice> Run(DatabasePlan& plan, std::deque<SqliteTable>& sources,
                          std::vector<EditedTable>& edited);

 private:
  void ReportGone();
  // False when the table is left out.
  bool EditTable(TablePlan& table, const CZVTableInfo& configured, const DatabasePlan& plan,
                 EditedTable& settings, std::vector<bool>& keep);
  void EditColumn(const TablePlan& table, ColumnPlan& column, int sourceColumn,
                  const SavedColumn& saved, const EditedTable& settings, bool charsetChanged);
  // Drops the columns `keep` does not keep from `table` and its keys; the
  // filtered source table goes to `sources`.
  void ReplanPlainIndexes(TablePlan& table, const DatabasePlan& plan, const EditedTable& settings);
  void DropColumns(TablePlan& table, const std::vector<bool>& keep,
                   std::deque<SqliteTable>& sources);
  // Errors for the copy options of `saved` that zvdump does not apply.
  void RefuseCopyOptions(const std::string& table, const CZVTableInfo& saved);
  // A note of an edit the plan made, for the summary.
  void Applied(const std::string& table, const std::string& column, std::string text) {
    m_notices.push_back(MakeNotice(Level::kNote, table, column, std::move(text)));
  }
  // The planner's notices under the plan's names; those of what the plan
  // leaves out, and the planner's notes on a type the plan replaced, go.
  std::vector<Notice> RenameNotices(std::vector<Notice> notices) const;
  // Records the error and returns; it stops nothing by itself. Callers decide whether to go on, so
  // one run can report many faults of a plan together.
  void Error(const std::string& table, const std::string& column, std::string text) {
    m_notices.push_back(MakeNotice(Level::kError, table, column, std::move(text)));
  }

  const LoadedPlan& m_loaded;
  const CZVMySQLDumpDatabaseInfo& m_saved;
  const SavedTables m_savedTables;  // over m_saved, which Configure reads through its index
  const PlanEditContext& m_context;
  std::vector<Notice> m_notices;
  // An entry exists just for the tables that are kept. The key is the planned name because foreign
  // keys and the planner's notices still use it after the table itself has been renamed.
  std::map<std::string, KeptTable> m_kept;  // by planned name
};

void Editor::RefuseCopyOptions(const std::string& table, const CZVTableInfo& saved) {
  // CopyIndexes 0 and CopyForeignKeys 0 matter only while some member is selected; with none
  // selected nothing would be written anyway, and the option is accepted silently. Null members
  // count as not selected.
  const auto anySelected = [](const auto& members) {
    return std::any_of(members.begin(), members.end(),
                       [](const auto& member) { return member && member->GetSelected(); });
  };
  // A table is written whole or left out; what it keeps is chosen member by
  // member (Selected), so an option that would leave part of it out is not
  // applied, and says so.
  const struct {
    bool leavesOut;
    const char* why;
  } kRefused[] = {
      {saved.GetCopyStructure() == 0,
       "Options/CopyStructure 0 is not applied: zvdump writes every table it converts (set "
       "Selected false to leave the table out, or convert with --no-create)"},
      {saved.GetCopyData() == 0,
       "Options/CopyData 0 is not applied: zvdump writes the rows of every table it converts "
       "(set Selected false to leave the table out, or convert with --no-data)"},
      {saved.GetCopyIndexes() == 0 && anySelected(saved.Indexes),
       "Options/CopyIndexes 0 is not applied: zvdump writes the selected keys (set Selected "
       "false on each index to leave it out)"},
      {saved.GetCopyForeignKeys() == 0 && anySelected(saved.ForeignKeys),
       "Options/CopyForeignKeys 0 is not applied: zvdump writes the selected foreign keys (set "
       "Selected false on each to leave it out)"},
  };
  for (const auto& row : kRefused) {
    if (row.leavesOut) Error(table, "", row.why);
  }
}

// Meant for the planner's notices alone, and only after every table has been edited, when m_kept
// is complete. The Editor's own notices mostly carry the new names already. Example: with "users"
// kept as "people" and its "age" as "years", a warning on users.age comes back as one on
// people.years.
std::vector<Notice> Editor::RenameNotices(std::vector<Notice> notices) const {
  std::vector<Notice> kept;
  for (Notice& notice : notices) {
    // Notices on other objects, such as views, have no entry in m_kept and pass unchanged.
    if (notice.object != Notice::Object::kTable) {
      kept.push_back(std::move(notice));
      continue;
    }
    const auto table = m_kept.find(notice.table);
    if (table == m_kept.end()) continue;  // the plan leaves it out
    notice.table = table->second.name;
    if (!notice.column.empty()) {
      const auto column = table->second.columns.find(notice.column);
      if (column == table->second.columns.end()) continue;
      // Only notes go for a retyped column; warnings and errors on it stay, under its new name.
      if (notice.level == Level::kNote && table->second.retyped.count(notice.column)) continue;
      notice.column = column->second;
    }
    kept.push_back(std::move(notice));
  }
  return kept;
}

// Looks from the saved plan towards the source, to find what has disappeared. The other direction,
// source members the plan does not know, is handled in EditTable and gives warnings instead of
// errors.
void Editor::ReportGone() {
  for (const auto& table : m_saved.Tables) {
    // What the plan leaves out may be missing from the source without an error; the same holds for
    // the columns below.
    if (!table || !table->GetSelected()) continue;
    const std::string name = zv::Utf16ToUtf8(table->GetName());
    const std::string srcName = zv::Utf16ToUtf8(table->GetSrcName());
    const SqliteTable* source = m_context.schema->FindTable(srcName);
    if (!source) {
      Error(name, "",
            "is in the plan as SQLite table '" + srcName + "', which the source no longer has");
      continue;
    }
    for (const auto& field : table->Fields) {
      if (!field || !field->GetSelected()) continue;
      const std::string column = zv::Utf16ToUtf8(field->GetSrcName());
      bool found = false;
      // Column names are compared exactly here, so a change of case alone counts as a column that
      // is gone.
      for (const SqliteColumn& c : source->columns) found = found || c.name == column;
      if (!found) {
        Error(name, zv::Utf16ToUtf8(field->GetName()),
              "is in the plan as SQLite column '" + column + "', which the source table '" +
                  source->name + "' no longer has");
      }
    }
  }
}

// Works on a copy of the type and writes to the column at the end. A type, character set or
// collation that cannot be read, or numbers MySQL refuses, return early and leave the column as
// planned. The checks against the data further down record an error and go on, so one column can
// collect several. `sourceColumn` is the position in the unfiltered source table, which holds
// because DropColumns runs later.
void Editor::EditColumn(const TablePlan& table, ColumnPlan& column, int sourceColumn,
                        const SavedColumn& saved, const EditedTable& settings,
                        bool charsetChanged) {
  if (saved.hasDefault && saved.defaultText != DefaultText(column.defaultValue)) {
    m_notices.push_back(MakeNotice(Level::kWarning, table.name, column.name,
                                   "the plan's default '" + saved.defaultText +
                                       "' is not applied: defaults follow the source"));
  }
  // Starting from the planned type means that an empty saved type keeps it, and that a character
  // set or collation can be changed on its own.
  MySqlType type = column.type;
  if (!saved.type.empty() && !ReadPlanType(saved.type, type)) {
    Error(table.name, column.name,
          "the plan's type '" + saved.type + "' is none zvdump writes; one of " +
              PlanTypeKeywords() + " with their lengths, and UNSIGNED after an integer type");
    return;
  }
  if (const std::string fault = TypeNumbersFault(type); !fault.empty()) {
    Error(table.name, column.name,
          "MySQL refuses the plan's type " + TypeName(type) + ": " + fault);
    return;
  }
  // Character set and collation are read only for text kinds. For every other kind they are reset
  // below, so that nothing left from a planned text type makes the comparison with column.type
  // differ.
  if (type.kind == MySqlKind::kText) {
    if (!saved.charset.empty()) {
      const CharsetInfo own = LookupCharset(saved.charset, settings.charset.target);
      if (!own.known) {
        Error(table.name, column.name,
              "the plan's character set '" + saved.charset + "' is none of " +
                  KnownCharsets(settings.charset.target));
        return;
      }
      // An empty character set stands for the table's own. In a utf8mb4 table a saved utf8mb4
      // becomes "", while a saved latin1 stays "latin1".
      type.charset = own.name == settings.charset.name ? "" : own.name;
    } else if (!saved.type.empty()) {
      // A type given without a character set takes the table's, not the one planned for the former
      // type. If the plan gives neither, the planned set stays.
      type.charset.clear();
    }
    if (!saved.collation.empty() && !ReadCollationWord(saved.collation, type.collation)) {
      Error(table.name, column.name,
            "the plan's collation '" + saved.collation + "' is none of binary, nocase, rtrim");
      return;
    }
  } else {
    type.charset.clear();
    type.collation = TextCollation::kBinary;
  }
  // A negative value means the plan says nothing, and the planned setting stays. A primary key
  // column is NOT NULL whatever the plan says.
  bool nullable = saved.nullable < 0 ? column.nullable : saved.nullable != 0;
  if (column.inPrimaryKey) nullable = false;

  // Without a textsFit callback no text counts as fitting, so a type that depends on this test is
  // reported, not let through unchecked.
  const auto fits = [&](const std::string& set) {
    return m_context.textsFit && m_context.textsFit(*table.source, sourceColumn, set);
  };
  const std::string misfit = DataMisfit(type, column.stats, settings.charset, fits);
  if (!misfit.empty()) {
    Error(table.name, column.name,
          "the plan's type " + TypeName(type) + " no longer fits the data: " + misfit);
  }
  // Non-finite reals count as NULL here: a column with 0 nulls and 2 infinities gives 0 + 2 > 0
  // and cannot be NOT NULL.
  if (!nullable && column.stats.nulls + column.stats.nonFiniteReals > 0) {
    Error(table.name, column.name, "is NOT NULL in the plan, but holds NULL");
  }
  if (column.autoIncrement && type.kind != MySqlKind::kInteger) {
    Error(table.name, column.name, "counts AUTO_INCREMENT, which needs an integer type");
  }
  // A second opinion from the library's own type parser, on a throwaway field. It sees the type
  // text without UNSIGNED.
  CZVMySQLDumpFieldInfo check;
  check.ParseTypeString(zv::Utf8ToUtf16(NormaliseTypeText(type.TypeText())));
  if (check.GetCorrect() == zv::kErrorColumnType) {
    Error(table.name, column.name, "MySQL refuses the plan's type " + TypeName(type));
  }
  // A column whose type and nullability are unchanged must still be finished again when the
  // table's character set changed, because FinishColumn works with that set. In that case neither
  // note below is written.
  if (type == column.type && nullable == column.nullable && !charsetChanged) return;
  if (!(type == column.type)) {
    Applied(table.name, column.name,
            "given " + TypeName(type) + " by the plan (planned " + TypeName(column.type) + ")");
  }
  if (nullable != column.nullable) {
    Applied(table.name, column.name,
            std::string(nullable ? "made NULL" : "made NOT NULL") + " by the plan");
  }
  column.type = type;
  column.nullable = nullable;
  FinishColumn(table.name, column, settings.charset, m_notices, false);
}

// Returns false before it touches m_kept, and that missing entry is how Run and RenameNotices
// recognise a table that was left out. The configured description supplies names and selection;
// the saved one tells whether a member is in the plan at all, which the configured one cannot
// show, as it is made from the source.
bool Editor::EditTable(TablePlan& table, const CZVTableInfo& configured, const DatabasePlan& plan,
                       EditedTable& settings, std::vector<bool>& keep) {
  // The cast gives null both for a table that is not found and for one of another class; either
  // counts as not in the plan.
  const auto* saved =
      dynamic_cast<const CZVMySQLDumpTableInfo*>(m_savedTables.Find(configured.GetSrcName()));
  if (!saved) {
    m_notices.push_back(
        MakeNotice(Level::kWarning, table.name, "", "is not in the plan; left out"));
    return false;
  }
  if (!configured.GetSelected() || !saved->GetSelected()) {
    Applied(table.name, "", "left out by the plan");
    return false;
  }
  // Taken before the rename, as the key for m_kept.
  const std::string planned = table.name;
  table.name = zv::Utf16ToUtf8(configured.GetName());
  if (table.name != planned) Applied(table.name, "", "renamed from '" + planned + "' by the plan");
  RefuseCopyOptions(table.name, *saved);

  settings.charset = plan.charset;
  settings.engine = plan.engine;
  // An unknown character set or engine is reported, but the table is still edited, so that faults
  // in its columns come out in the same run. ReplanPlainIndexes tests `known` again for this
  // reason.
  if (const std::string set = zv::Utf16ToUtf8(saved->GetCharSet()); !set.empty()) {
    settings.charset = LookupCharset(set, plan.target);
    if (!settings.charset.known) {
      Error(table.name, "",
            "the plan's character set '" + set + "' is none of " + KnownCharsets(plan.target));
    }
  }
  if (const std::string engine = zv::Utf16ToUtf8(saved->GetTableType()); !engine.empty()) {
    settings.engine = LookupEngine(engine, plan.target);
    if (!settings.engine.known) {
      Error(table.name, "",
            "the plan's engine '" + engine + "' is none of " + KnownEngines(plan.target));
    }
  }
  const bool charsetChanged = settings.charset.name != plan.charset.name;

  // Creates the entry that marks the table as kept; Run fills in its position.
  KeptTable& kept = m_kept[planned];
  kept.name = table.name;
  keep.assign(table.columns.size(), true);
  for (size_t c = 0; c < table.columns.size(); ++c) {
    ColumnPlan& column = table.columns[c];
    const CZVFieldInfo& field = *configured.Fields[c];
    const CZVFieldInfo* savedField = saved->GetFieldInfoBySrcName(field.GetSrcName());
    if (!savedField) {
      m_notices.push_back(
          MakeNotice(Level::kWarning, table.name, column.name, "is not in the plan; left out"));
    }
    // A column the plan does not know has already had its warning; one it deselects gets a note.
    // Both get keep[c] = false and no entry in kept.columns. The column itself stays in the list
    // until DropColumns, so the positions in keys remain valid meanwhile.
    if (!savedField || !field.GetSelected()) {
      if (savedField) Applied(table.name, column.name, "left out by the plan");
      keep[c] = false;
      continue;
    }
    const std::string plannedColumn = column.name;
    column.name = zv::Utf16ToUtf8(field.GetName());
    kept.columns[plannedColumn] = column.name;
    if (column.name != plannedColumn) {
      Applied(table.name, column.name, "renamed from '" + plannedColumn + "' by the plan");
    }
    // EditColumn changes the column in place, so the planned type must be copied first to tell
    // afterwards whether the plan replaced it.
    const MySqlType plannedType = column.type;
    // The settings are keyed by the address of the saved field, so the lookup needs the field
    // found in the saved plan, not the configured one. A field without an entry goes in with
    // default settings.
    const auto found = m_loaded.columns.find(savedField);
    EditColumn(table, column, static_cast<int>(c),
               found == m_loaded.columns.end() ? SavedColumn() : found->second, settings,
               charsetChanged);
    if (!(column.type == plannedType)) kept.retyped.insert(plannedColumn);
  }
  // The selected indexes move to a new list, in their order. An index is read from
  // table.indexes[i] only where it was not moved. Column positions in the parts still refer to the
  // full column list here; DropColumns adjusts them.
  std::vector<IndexPlan> indexes;
  for (size_t i = 0; i < table.indexes.size(); ++i) {
    const CZVIndexInfo& index = *configured.Indexes[i];
    if (!saved->GetIndexInfoBySrcName(index.GetSrcName())) {
      m_notices.push_back(MakeNotice(
          Level::kWarning, table.name, "",
          "index '" + zv::Utf16ToUtf8(index.GetSrcName()) + "' is not in the plan; left out"));
    } else if (index.GetSelected()) {
      indexes.push_back(std::move(table.indexes[i]));
      IndexPlan& taken = indexes.back();
      // The primary key is never renamed; its name in the description is the fixed PRIMARY.
      if (!taken.primary && taken.name != zv::Utf16ToUtf8(index.GetName())) {
        Applied(table.name, "",
                "index '" + taken.name + "' renamed to '" + zv::Utf16ToUtf8(index.GetName()) +
                    "' by the plan");
        taken.name = zv::Utf16ToUtf8(index.GetName());
      }
    } else {
      Applied(table.name, "",
              (table.indexes[i].primary ? std::string("the primary key")
                                        : "index '" + table.indexes[i].name + "'") +
                  " left out by the plan");
    }
  }
  table.indexes = std::move(indexes);
  // Same scheme as for the indexes. Parent table and parent columns keep their planned names here,
  // since parents may not have been edited yet; Run translates them later.
  std::vector<ForeignKeyPlan> keys;
  for (size_t k = 0; k < table.foreignKeys.size(); ++k) {
    const CZVForeignKeyInfo& key = *configured.ForeignKeys[k];
    if (!saved->GetForeignKeyInfoBySrcName(key.GetSrcName())) {
      m_notices.push_back(MakeNotice(
          Level::kWarning, table.name, "",
          "foreign key '" + zv::Utf16ToUtf8(key.GetSrcName()) + "' is not in the plan; left out"));
    } else if (key.GetSelected()) {
      keys.push_back(std::move(table.foreignKeys[k]));
      if (keys.back().name != zv::Utf16ToUtf8(key.GetName())) {
        Applied(table.name, "",
                "foreign key '" + keys.back().name + "' renamed to '" +
                    zv::Utf16ToUtf8(key.GetName()) + "' by the plan");
      }
      keys.back().name = zv::Utf16ToUtf8(key.GetName());
    } else {
      Applied(table.name, "",
              "foreign key '" + table.foreignKeys[k].name + "' left out by the plan");
    }
  }
  table.foreignKeys = std::move(keys);
  return true;
}

// Runs for every kept table, even when no column is dropped, so table.source points into `sources`
// afterwards. Positions in keys, planned columns and source columns must change together: all of
// them index the same shortened list.
void Editor::DropColumns(TablePlan& table, const std::vector<bool>& keep,
                         std::deque<SqliteTable>& sources) {
  // Old position to new, -1 for a dropped column. With keep {true, false, true} this is {0, -1,
  // 1}: a key on column 2 moves to column 1, and a key on column 1 is an error.
  std::vector<int> moved(keep.size(), -1);
  int next = 0;
  for (size_t c = 0; c < keep.size(); ++c) {
    if (keep[c]) moved[c] = next++;
  }
  // The source schema is shared and stays untouched; the shortened table is a copy.
  SqliteTable source = *table.source;
  // False (with the error) when the member uses a column the plan leaves out.
  const auto remap = [&](std::vector<int*> positions, const std::string& user) {
    // The first loop only checks and the second one writes, so a key that is refused is not left
    // half renumbered. Positions outside the column list are passed over by both.
    for (int* position : positions) {
      if (*position < 0 || static_cast<size_t>(*position) >= moved.size()) continue;
      if (moved[static_cast<size_t>(*position)] >= 0) continue;
      Error(table.name, "",
            user + " uses column '" + source.columns[static_cast<size_t>(*position)].name +
                "', which the plan leaves out; leave it out too");
      return false;
    }
    for (int* position : positions) {
      if (*position >= 0 && static_cast<size_t>(*position) < moved.size()) {
        *position = moved[static_cast<size_t>(*position)];
      }
    }
    return true;
  };
  // remap changes the positions inside each kept index through pointers into its parts; an index
  // that uses a dropped column is reported and erased.
  std::erase_if(table.indexes, [&](IndexPlan& index) {
    std::vector<int*> positions;
    for (IndexPartPlan& part : index.parts) positions.push_back(&part.column);
    return !remap(positions, index.primary ? "the primary key" : "index '" + index.name + "'");
  });
  std::erase_if(table.foreignKeys, [&](ForeignKeyPlan& key) {
    std::vector<int*> positions;
    for (int& column : key.columns) positions.push_back(&column);
    return !remap(positions, "foreign key '" + key.name + "'");
  });
  std::vector<ColumnPlan> columns;
  std::vector<SqliteColumn> sourceColumns;
  // Must follow the two key steps above: their errors take column names from source.columns, which
  // is replaced after this loop.
  for (size_t c = 0; c < keep.size(); ++c) {
    if (keep[c]) {
      columns.push_back(std::move(table.columns[c]));
      sourceColumns.push_back(source.columns[c]);
      continue;
    }
    // The rows are read by rowid under the first of these names no column takes.
    for (const char* rowid : {"rowid", "_rowid_", "oid"}) {
      if (EqualsNoCaseUtf8(source.columns[c].name, rowid)) {
        Error(table.name, "",
              "column '" + source.columns[c].name +
                  "' cannot be left out: zvdump reads the rows by that name");
      }
    }
  }
  table.columns = std::move(columns);
  source.columns = std::move(sourceColumns);
  // Unlike the planned keys, the source's primary key just loses its dropped columns and keeps the
  // order of the rest. With moved {0, -1, 1}, the key {2, 1} becomes {1}.
  std::vector<int> primaryKey;
  for (int position : source.primaryKey) {
    if (moved[static_cast<size_t>(position)] >= 0) primaryKey.push_back(moved[position]);
  }
  source.primaryKey = std::move(primaryKey);
  source.rowidAlias = source.rowidAlias >= 0 ? moved[static_cast<size_t>(source.rowidAlias)] : -1;
  // Read only while planning, which is done.
  source.indexes.clear();
  source.foreignKeys.clear();
  // A deque keeps its elements in place when it grows at the end, so the source pointers of tables
  // handled earlier stay valid. In a vector they could dangle after the next push_back.
  sources.push_back(std::move(source));
  table.source = &sources.back();
}

// The prefixes of plain indexes were planned for the script's engine and
// character set: a table the plan moves to others takes them again under its
// own, as the planner would have given them.
void Editor::ReplanPlainIndexes(TablePlan& table, const DatabasePlan& plan,
                                const EditedTable& settings) {
  // Unknown settings already have their error from EditTable and give nothing to plan with.
  if (!settings.engine.known || !settings.charset.known) return;
  if (settings.engine.name == plan.engine.name && settings.charset.name == plan.charset.name) {
    return;
  }
  // A scratch plan with just the target and the table's own settings, so that FitPlainIndexes
  // works as if the whole script used them.
  DatabasePlan own;
  own.target = plan.target;
  own.charset = settings.charset;
  own.engine = settings.engine;
  FitPlainIndexes(table, own, m_notices);
}

// The order matters. Configure gives the descriptions the plan's names, then each table is edited
// and its columns dropped. Foreign keys wait until all tables are done, then the planner's notices
// are renamed. Prefixes and validation come last, on the final plan. Errors do not stop the run,
// and the plan is replaced in any case.
std::vector<Notice> Editor::Run(DatabasePlan& plan, std::deque<SqliteTable>& sources,
                                std::vector<EditedTable>& edited) {
  ReportGone();
  const auto configured = SourceDescriptions(plan);
  configured->Configure(&m_saved);
  // Configure matches names ignoring case: each table again with its own.
  for (const auto& table : configured->Tables) {
    // A table Find cannot match is left as it is; EditTable makes the same lookup and leaves it
    // out.
    if (const CZVTableInfo* saved = m_savedTables.Find(table->GetSrcName())) {
      table->Configure(saved);
    }
  }

  std::vector<TablePlan> tables;
  std::vector<EditedTable> settings;
  for (size_t t = 0; t < plan.tables.size(); ++t) {
    TablePlan& table = plan.tables[t];
    const std::string planned = table.name;
    EditedTable setting;
    std::vector<bool> keep;
    if (!EditTable(table, *configured->Tables[t], plan, setting, keep)) continue;
    // The position is in `tables`, not in plan.tables, as tables left out make the two differ.
    m_kept[planned].position = tables.size();
    DropColumns(table, keep, sources);
    if (table.columns.empty()) {
      Error(table.name, "",
            "keeps none of its columns in the plan; leave the table out (Options/Selected 0) or "
            "keep a column");
    }
    tables.push_back(std::move(table));
    settings.push_back(setting);
  }
  // Foreign keys name their parents by the planned names.
  for (TablePlan& table : tables) {
    // A separate pass, because a parent may come after its child in the plan and its new name is
    // known only once it has been edited.
    std::vector<ForeignKeyPlan> keys;
    for (ForeignKeyPlan& key : table.foreignKeys) {
      const auto parent = m_kept.find(key.parentTable);
      if (parent == m_kept.end()) {
        m_notices.push_back(MakeNotice(Level::kWarning, table.name, "",
                                       "foreign key '" + key.name + "' refers to table '" +
                                           key.parentTable +
                                           "', which the plan leaves out; not written"));
        continue;
      }
      bool whole = true;
      // Goes on after a missing column, so that each one is reported. Names already replaced do
      // not matter then, as the key is discarded.
      for (std::string& column : key.parentColumns) {
        const auto renamed = parent->second.columns.find(column);
        if (renamed == parent->second.columns.end()) {
          Error(table.name, "",
                "foreign key '" + key.name + "' refers to column '" + column + "' of '" +
                    key.parentTable + "', which the plan leaves out; leave the foreign key out " +
                    "too, or keep the column");
          whole = false;
        } else {
          column = renamed->second;
        }
      }
      // Not kept: nothing after this may meet a key without its columns.
      if (!whole) continue;
      key.parentTable = tables[parent->second.position].name;
      keys.push_back(std::move(key));
    }
    table.foreignKeys = std::move(keys);
  }
  // A table and a view share MySQL's names.
  for (const TablePlan& table : tables) {
    // Names are compared ignoring case, so a table "Orders" collides with a view "orders".
    for (const std::string& view : m_context.viewNames) {
      if (!EqualsNoCaseUtf8(table.name, view)) continue;
      Error(table.name, "", "is the name of a view of the source too; rename one of them");
    }
  }
  plan.tables = std::move(tables);
  plan.notices = RenameNotices(std::move(plan.notices));
  for (size_t t = 0; t < plan.tables.size(); ++t) {
    // The pointers are taken now that the tables are at their final place; while `tables` was
    // growing they could have moved. They stay usable only as long as plan.tables is not resized.
    settings[t].table = &plan.tables[t];
    ReplanPlainIndexes(plan.tables[t], plan, settings[t]);
  }
  edited = std::move(settings);
  for (Notice& notice : ValidateEditedPlan(edited, m_context.fitsScript)) {
    m_notices.push_back(std::move(notice));
  }
  return std::move(m_notices);
}

}  // namespace

// The edited plan refers to source tables held in m_sources, so this object must outlive the
// plan's use. Character set and engine are copied by value for ApplyTableSettings, because
// `edited` ends with this call.
std::vector<Notice> PlanEdits::Apply(const LoadedPlan& saved, DatabasePlan& plan,
                                     const PlanEditContext& context) {
  std::vector<EditedTable> edited;
  std::vector<Notice> notices = Editor(saved, context).Run(plan, m_sources, edited);
  m_settings.clear();
  for (const EditedTable& table : edited) m_settings.push_back({table.charset, table.engine});
  return notices;
}

// Call after Apply. Settings are matched by position, so the descriptions must list the tables in
// the order of the edited plan. Tables beyond the shorter list, and descriptions of another class,
// are left unchanged.
void PlanEdits::ApplyTableSettings(CZVMySQLDumpDatabaseInfo& descriptions) const {
  for (size_t t = 0; t < descriptions.Tables.size() && t < m_settings.size(); ++t) {
    auto* table = dynamic_cast<CZVMySQLDumpTableInfo*>(descriptions.Tables[t].get());
    if (!table) continue;
    table->SetCharSet(zv::Utf8ToUtf16(m_settings[t].charset.name));
    table->SetTableType(zv::Utf8ToUtf16(m_settings[t].engine.name));
  }
}

}  // namespace zvdump
