// From the plan to the library's descriptions, and the library's check of them.
#include "zvdump/plan/PlanDescriptions.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVVariant.h"
#include "platform/ZVString.h"
#include "zvdump/run/ConversionError.h"
#include "zvdump/run/TableThreads.h"
#include "zvdump/source/DeclaredType.h"

namespace zvdump {
namespace {

// "DEFAULT literal" for a default that stands after the type, in the form the
// library gives every literal.
std::string TypeSuffixDefault(const DefaultPlan& value) {
  CZVVariant literal;
  // Binary data is passed with its length, so a zero byte inside the default does not end it. The
  // plan's bytes flag picks the branch, since the two kinds give different literals.
  if (value.bytes) {
    literal.SetData(value.value.data(), static_cast<int>(value.value.size()), zv::kDataTypeBinary);
  } else {
    literal.SetString(value.value.c_str(), zv::kCharsetUtf8, zv::kDataTypeText);
  }
  const std::string text = zv::Utf16ToUtf8(zv::BuildDefaultString(literal));
  // MySQL takes a default on a TEXT or BLOB column only as an expression in parentheses, so the
  // flag turns DEFAULT x into DEFAULT (x), x being the library's literal.
  return value.expression ? "DEFAULT (" + text + ")" : "DEFAULT " + text;
}

// Turns one planned column into the library's field. FinishColumn must have run on it: the
// modifiers, the extra attributes and the default's placement are read as it left them. A default
// takes one of three ways out: with kTypeSuffix it is appended to the modifiers, with kExtra it
// already stands in column.extra, and with kLibrary it is handed to SetDefault.
std::unique_ptr<CZVMySQLDumpFieldInfo> MakeField(const ColumnPlan& column) {
  auto field = std::make_unique<CZVMySQLDumpFieldInfo>();
  field->SetName(zv::Utf8ToUtf16(column.name));
  // The source name is the planned name too, so a renamed column is known to the library by its
  // new name alone.
  field->SetSrcName(zv::Utf8ToUtf16(column.name));
  field->ParseTypeString(zv::Utf8ToUtf16(NormaliseTypeText(column.type.TypeText())));
  std::string modifiers = column.modifiers;
  const DefaultPlan& value = column.defaultValue;
  if (value.placement == DefaultPlan::Placement::kTypeSuffix) {
    // The default goes behind the modifiers because both end up in one text after the type; the
    // space is left out when there are no modifiers.
    modifiers += (modifiers.empty() ? "" : " ") + TypeSuffixDefault(value);
  }
  field->SetSQLTypeModifiers(zv::Utf8ToUtf16(modifiers));
  field->SetSQLTypeExtra(zv::Utf8ToUtf16(column.extra));
  field->SetNULLable(column.nullable ? 1 : 0);
  // A NULL default of the column's own data kind, unless the library writes
  // the planned one.
  field->SetDefault(static_cast<CZVVariant*>(nullptr));
  // The NULL set just before stays for each other placement. Handing over a kTypeSuffix or kExtra
  // default here as well would give the column the same default twice.
  if (value.placement == DefaultPlan::Placement::kLibrary && !value.isNull) {
    field->SetDefault(zv::Utf8ToUtf16(value.value));
  }
  field->SetSrcTypeString(zv::Utf8ToUtf16(column.declaredType));
  return field;
}

// Adds one key whose parts name columns by position. The table's Fields must therefore be complete
// and in plan order before the call, as position 2 is simply Fields[2].
void AddIndex(CZVMySQLDumpTableInfo& table, const IndexPlan& plan) {
  auto index = std::make_unique<CZVMySQLDumpIndexInfo>(
      plan.primary ? std::u16string(u"PRIMARY") : zv::Utf8ToUtf16(plan.name), plan.primary ? 1 : 0,
      plan.unique ? 1 : 0, 0, u"");
  index->SetSrcName(index->GetName());
  for (const IndexPartPlan& part : plan.parts) {
    // A position outside the fields means the plan contradicts itself; the run ends with an error
    // instead of an index on a wrong column.
    if (part.column < 0 || static_cast<size_t>(part.column) >= table.Fields.size()) {
      throw ConversionError("table '" + zv::Utf16ToUtf8(table.GetName()) + "': the key '" +
                            plan.name + "' uses a column the plan does not have");
    }
    const CZVFieldInfo& field = *table.Fields[static_cast<size_t>(part.column)];
    // The library's flag is 1 for ascending, the reverse of the plan's descending. The field is
    // referred to by its identifier, and the part takes over its nullability as it stands now, so
    // SetNULLable has to come first.
    auto entry = std::make_unique<CZVMySQLDumpIndexFieldInfo>(
        field.GetID(), part.descending ? 0 : 1, field.GetNULLable(), part.subPart);
    entry->SetFieldName(field.GetName());
    index->FieldList.push_back(std::move(entry));
  }
  index->SetTableInfo(&table);
  table.Indexes.push_back(std::move(index));
}

// Adds one foreign key, pairing columns[i] with parentColumns[i]. Child columns are positions,
// while parent columns are planned names looked up in parentPlan; the position found there is used
// on parent.Fields, so parentPlan must be the very plan that parent was built from.
void AddForeignKey(CZVMySQLDumpTableInfo& table, const ForeignKeyPlan& plan,
                   const CZVTableInfo& parent, const TablePlan& parentPlan) {
  auto key = std::make_unique<CZVMySQLDumpForeignKeyInfo>();
  key->SetName(zv::Utf8ToUtf16(plan.name));
  key->SetSrcName(zv::Utf8ToUtf16(plan.name));
  key->SetForeignTableName(parent.GetName());
  key->SetForeignTableID(parent.GetID());
  for (size_t i = 0; i < plan.columns.size(); ++i) {
    const int child = plan.columns[i];
    // A key with more child columns than parent columns gets -1 for the surplus ones and so ends
    // in the error below.
    const int referenced =
        i < plan.parentColumns.size() ? parentPlan.FindColumn(plan.parentColumns[i]) : -1;
    // A plan that lost a key's column must stop here rather than read past the columns.
    if (child < 0 || static_cast<size_t>(child) >= table.Fields.size() || referenced < 0 ||
        static_cast<size_t>(referenced) >= parent.Fields.size()) {
      throw ConversionError("table '" + zv::Utf16ToUtf8(table.GetName()) + "': the foreign key '" +
                            plan.name + "' uses a column the plan of '" + parentPlan.name +
                            "' or of its own table does not have");
    }
    const CZVFieldInfo& field = *table.Fields[static_cast<size_t>(child)];
    const CZVFieldInfo& parentField = *parent.Fields[static_cast<size_t>(referenced)];
    auto pair =
        std::make_unique<CZVMySQLDumpForeignKeyFieldInfo>(field.GetID(), parentField.GetID());
    pair->SetFieldName(field.GetName());
    pair->SetForeignFieldName(parentField.GetName());
    key->FieldList.push_back(std::move(pair));
  }
  key->SetActionUpdate(plan.onUpdate);
  key->SetActionDelete(plan.onDelete);
  key->SetTableInfo(&table);
  table.ForeignKeys.push_back(std::move(key));
}

// The description of `tablePlan`, without its foreign keys.
std::unique_ptr<CZVMySQLDumpTableInfo> MakeTable(const DatabasePlan& plan,
                                                 const TablePlan& tablePlan) {
  // Fields are added before the keys, in plan order, because AddIndex finds them by position. Only
  // the plan and the new table are touched, which lets BuildDescriptions run this for many tables
  // at once.
  auto table = std::make_unique<CZVMySQLDumpTableInfo>();
  table->SetName(zv::Utf8ToUtf16(tablePlan.name));
  table->SetSrcName(zv::Utf8ToUtf16(tablePlan.name));
  table->SetCharSet(zv::Utf8ToUtf16(plan.charset.name));
  table->SetTableType(zv::Utf8ToUtf16(plan.engine.name));
  for (const ColumnPlan& column : tablePlan.columns) {
    auto field = MakeField(column);
    field->SetTableInfo(table.get());
    table->Fields.push_back(std::move(field));
  }
  if (!tablePlan.addedKey.empty()) {
    // The last column, and the primary key; the rows give it NULL, which
    // the server numbers.
    auto field = std::make_unique<CZVMySQLDumpFieldInfo>();
    field->SetName(zv::Utf8ToUtf16(tablePlan.addedKey));
    field->SetSrcName(field->GetName());
    field->ParseTypeString(u"BIGINT UNSIGNED");
    field->SetSQLTypeExtra(u"AUTO_INCREMENT INVISIBLE");
    field->SetNULLable(0);
    field->SetDefault(static_cast<CZVVariant*>(nullptr));
    field->SetTableInfo(table.get());
    table->Fields.push_back(std::move(field));
    IndexPlan key;
    key.primary = true;
    // The added field was pushed behind the planned ones, so its position equals their number:
    // with three planned columns, positions 0 to 2, the key's part is column 3. Adding the key
    // before the loop over the planned indexes keeps the primary key first.
    key.parts.push_back({static_cast<int>(tablePlan.columns.size()), false, 0});
    AddIndex(*table, key);
  }
  for (const IndexPlan& index : tablePlan.indexes) AddIndex(*table, index);
  return table;
}

// Words an error notice for a name that the library's check refused. A null member means the table
// itself is at fault.
Notice Refused(const CZVObjectInfo& table, const CZVObjectInfo* member, const char* what,
               ZVTypeErrors result) {
  static const struct {
    ZVTypeErrors result;
    const char* text;
  } kReasons[] = {
      {zv::kErrorGarbageSymbol, "holds one of the characters | ' \" \\ : / * < >"},
      {zv::kErrorNotSelected, "needs a member that is not converted"},
      {zv::kErrorIndexField, "uses a column that is not converted"},
      {zv::kErrorForeignKeyField, "uses a column that is not converted"},
      {zv::kErrorNotFound, "refers to something that cannot be found"},
  };
  // A result missing from the table above is still reported, by its number.
  std::string reason = "is refused (check result " + std::to_string(result) + ")";
  for (const auto& row : kReasons) {
    if (row.result == result) reason = row.text;
  }
  Notice notice;
  notice.level = Notice::Level::kError;
  notice.table = zv::Utf16ToUtf8(table.GetName());
  const std::string name = zv::Utf16ToUtf8((member ? *member : table).GetName());
  // A column is named in the notice's own column field and left out of the text; an index or
  // foreign key has no such field, so its name is quoted in the text.
  if (member && std::string_view(what) == "column") notice.column = name;
  notice.text = std::string("the ") + what + " name" +
                (member && notice.column.empty() ? " '" + name + "'" : "") + " " + reason +
                ", which the driver refuses";
  return notice;
}

// A key on a circle of keys is valid: its check leaves the circle out.
void CheckMember(const CZVObjectInfo& table, const CZVObjectInfo& member, const char* what,
                 std::vector<Notice>& notices) {
  // The cast is null for columns and indexes, which then take the ordinary check.
  const auto* key = dynamic_cast<const CZVForeignKeyInfo*>(&member);
  const ZVTypeErrors result = key ? key->GetCorrectApartFromCircle() : member.GetCorrect();
  if (!zv::IsTypeError(result) || result == zv::kErrorCircular) return;
  notices.push_back(Refused(table, &member, what, result));
}

}  // namespace

std::unique_ptr<CZVMySQLDumpDatabaseInfo> BuildDescriptions(const DatabasePlan& plan,
                                                            const DescriptionOptions& options) {
  auto database = std::make_unique<CZVMySQLDumpDatabaseInfo>();
  database->SetName(zv::Utf8ToUtf16(options.databaseName));
  database->SetSrcName(zv::Utf8ToUtf16(options.databaseName));
  database->SetGarbageSymbols(options.forbiddenChars);
  database->SetGarbageReplace(u"_");
  // One slot per table, sized before the threads start: each thread writes its own slot alone, and
  // the tables keep plan order whichever finishes first.
  std::vector<std::unique_ptr<CZVMySQLDumpTableInfo>> built(plan.tables.size());
  // Each table's description stands on its own until its foreign keys.
  ForEachTable(built.size(), [&](size_t t) { built[t] = MakeTable(plan, plan.tables[t]); });
  std::vector<CZVMySQLDumpTableInfo*> tables;
  database->Tables.reserve(built.size());
  for (auto& table : built) {
    table->SetDatabaseInfo(database.get());
    // The plain pointers stay valid when ownership moves to the database, as the table objects
    // themselves do not move. They let the loop below reach a table by its plan position.
    tables.push_back(table.get());
    database->Tables.push_back(std::move(table));
  }
  // Foreign keys last: they name their parents by identifier. A parent is
  // the first table of its exact name.
  std::unordered_map<std::string_view, size_t> positions;
  // emplace leaves an existing entry alone, which is what makes the first table of a name win. The
  // keys are views into the plan's strings, so the plan must not change while the map is in use.
  for (size_t p = 0; p < plan.tables.size(); ++p) positions.emplace(plan.tables[p].name, p);
  for (size_t t = 0; t < plan.tables.size(); ++t) {
    for (const ForeignKeyPlan& key : plan.tables[t].foreignKeys) {
      const auto parent = positions.find(key.parentTable);
      // A key whose parent is not in the plan is passed over without a notice.
      if (parent == positions.end()) continue;
      AddForeignKey(*tables[t], key, *tables[parent->second], plan.tables[parent->second]);
    }
  }
  // Comes last, once the names are set and the foreign keys are matched by the plan's exact
  // spelling.
  if (options.lowerCase) database->SetLowerCase(1);
  return database;
}

std::vector<Notice> CheckDescriptions(const CZVMySQLDumpDatabaseInfo& database) {
  const auto& tables = database.Tables;
  // A table, its columns and its indexes read that table alone: many are
  // checked on several threads at once. Foreign keys, which read their
  // parents too, follow on this thread.
  std::vector<std::vector<Notice>> found(tables.size());
  ForEachTable(tables.size(), [&](size_t t) {
    const CZVTableInfo& table = *tables[t];
    const ZVTypeErrors result = table.GetCorrect();
    if (zv::IsTypeError(result)) found[t].push_back(Refused(table, nullptr, "table", result));
    for (const auto& field : table.Fields) CheckMember(table, *field, "column", found[t]);
    for (const auto& index : table.Indexes) CheckMember(table, *index, "index", found[t]);
  });
  std::vector<Notice> notices;
  // Merging by table position makes the order of the notices independent of the threads: for each
  // table its name, columns and indexes, then its foreign keys.
  for (size_t t = 0; t < tables.size(); ++t) {
    for (Notice& notice : found[t]) notices.push_back(std::move(notice));
    for (const auto& key : tables[t]->ForeignKeys) {
      CheckMember(*tables[t], *key, "foreign key", notices);
    }
  }
  return notices;
}

}  // namespace zvdump
