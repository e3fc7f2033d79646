// MySQL referential actions, foreign key validity and the constraint clause.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"

#include <iterator>
#include <string_view>

#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"
#include "platform/ZVString.h"

namespace {

// Clause words of the referential actions, by ForeignActions value.
constexpr std::u16string_view kActionWords[] = {u"NO ACTION", u"RESTRICT", u"CASCADE", u"SET NULL",
                                                u"SET DEFAULT"};

// The table is indexed directly by the enum value, so the order of `kActionWords` must follow
// `ForeignActions`: 2 gives CASCADE, while -1 or 5 falls outside the five entries and gives an
// empty view.
std::u16string_view ActionWord(ForeignActions action) {
  if (action < 0 || action >= static_cast<int>(std::size(kActionWords))) return {};
  return kActionWords[action];
}

}  // namespace

CZVMySQLDumpForeignKeyFieldInfo::CZVMySQLDumpForeignKeyFieldInfo() = default;

CZVMySQLDumpForeignKeyFieldInfo::CZVMySQLDumpForeignKeyFieldInfo(std::u16string fieldID,
                                                                 std::u16string foreignFieldID)
    : CZVForeignKeyFieldInfo(std::move(fieldID), std::move(foreignFieldID)) {}

CZVMySQLDumpForeignKeyFieldInfo::CZVMySQLDumpForeignKeyFieldInfo(
    const CZVMySQLDumpForeignKeyFieldInfo& other) = default;

// The copy is allocated with `new` and returned as a raw pointer, so the caller has to take
// ownership.
CZVMySQLDumpForeignKeyFieldInfo* CZVMySQLDumpForeignKeyFieldInfo::Clone() const {
  return new CZVMySQLDumpForeignKeyFieldInfo(*this);
}

DBTypes CZVMySQLDumpForeignKeyFieldInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

bool CZVMySQLDumpForeignKeyFieldInfo::operator==(const CZVForeignKeyFieldInfo& other) const {
  // The qualified call runs the base comparison directly. An unqualified `==` on these operands
  // would dispatch back to this override and recurse without end.
  return CZVForeignKeyFieldInfo::operator==(other);
}

bool CZVMySQLDumpForeignKeyFieldInfo::operator!=(const CZVForeignKeyFieldInfo& other) const {
  return !(*this == other);
}

CZVMySQLDumpForeignKeyInfo::CZVMySQLDumpForeignKeyInfo()
    : ActionUpdate(zv::kActionNone), ActionDelete(zv::kActionNone) {}

// `TableInfo` isn't carried over, so until a copy is attached to a table both validity checks
// return `kCorrect` and `MySQLBuildQuery` returns an empty text.
CZVMySQLDumpForeignKeyInfo::CZVMySQLDumpForeignKeyInfo(const CZVMySQLDumpForeignKeyInfo& other)
    : CZVForeignKeyInfo(other),
      ActionUpdate(other.ActionUpdate),
      ActionDelete(other.ActionDelete) {}

CZVMySQLDumpForeignKeyInfo::~CZVMySQLDumpForeignKeyInfo() = default;

DBTypes CZVMySQLDumpForeignKeyInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

ZVTypeErrors CZVMySQLDumpForeignKeyInfo::GetCorrect() const {
  const ZVTypeErrors result = GetCorrectApartFromCircle();
  // `kCorrect` may also mean that there was no table or database to check against, hence the
  // second test of both before the circle search. A column or name error takes precedence over a
  // circle.
  if (result != zv::kCorrect || !TableInfo || !TableInfo->GetDatabaseInfo()) return result;
  return IsCircular(0) ? zv::kErrorCircular : zv::kCorrect;
}

ZVTypeErrors CZVMySQLDumpForeignKeyInfo::GetCorrectApartFromCircle() const {
  if (!TableInfo) return zv::kCorrect;
  CZVDatabaseInfo* database = TableInfo->GetDatabaseInfo();
  if (!database) return zv::kCorrect;
  for (const auto& pair : FieldList) {
    // A missing pair is passed over here, whereas `MySQLBuildQuery` gives up on the whole clause.
    if (!pair) continue;
    CZVTableInfo* foreignTable = database->GetTableInfoByID(GetForeignTableID());
    CZVFieldInfo* foreignField =
        foreignTable ? foreignTable->GetFieldInfoByID(pair->GetForeignFieldID()) : nullptr;
    CZVFieldInfo* field = TableInfo->GetFieldInfoByID(pair->GetFieldID());
    // Only a column that is found and unselected is an error. One that can't be found passes, so
    // `kCorrect` doesn't guarantee that `MySQLBuildQuery` returns a clause.
    if (field && !field->GetSelected()) return zv::kErrorForeignKeyField;
    if (foreignField && !foreignField->GetSelected()) return zv::kErrorForeignKeyField;
  }
  // The name is tested after the pairs, so a key with both faults reports the field error.
  if (zv::ContainsAnyOf(GetName(), database->GetGarbageSymbols())) {
    return zv::kErrorGarbageSymbol;
  }
  return zv::kCorrect;
}

CZVMySQLDumpForeignKeyInfo* CZVMySQLDumpForeignKeyInfo::Clone(int /*selectedOnly*/) const {
  return new CZVMySQLDumpForeignKeyInfo(*this);
}

bool CZVMySQLDumpForeignKeyInfo::operator==(const CZVObjectInfo& /*other*/) const {
  return false;
}
bool CZVMySQLDumpForeignKeyInfo::operator!=(const CZVObjectInfo& other) const {
  // Negates the operator above, so the result is true even when a key is compared with itself.
  return !(*this == other);
}

ForeignActions CZVMySQLDumpForeignKeyInfo::GetActionUpdate() const {
  return ActionUpdate;
}
ForeignActions CZVMySQLDumpForeignKeyInfo::GetActionDelete() const {
  return ActionDelete;
}
void CZVMySQLDumpForeignKeyInfo::SetActionUpdate(ForeignActions action) {
  ActionUpdate = action;
}
void CZVMySQLDumpForeignKeyInfo::SetActionDelete(ForeignActions action) {
  ActionDelete = action;
}

std::u16string CZVMySQLDumpForeignKeyInfo::MySQLBuildQuery() const {
  if (!TableInfo) return {};
  CZVDatabaseInfo* database = TableInfo->GetDatabaseInfo();
  if (!database) return {};
  CZVTableInfo* foreignTable = database->GetTableInfoByID(GetForeignTableID());
  if (!foreignTable) return {};

  std::u16string columns;
  std::u16string foreignColumns;
  for (size_t i = 0; i < FieldList.size(); ++i) {
    const CZVForeignKeyFieldInfo* pair = FieldList[i].get();
    if (!pair) return {};
    CZVFieldInfo* field = TableInfo->GetFieldInfoByID(pair->GetFieldID());
    CZVFieldInfo* foreignField = foreignTable->GetFieldInfoByID(pair->GetForeignFieldID());
    // SQL matches the two column lists by position, so one unresolved column drops the whole
    // clause rather than leaving lists that are shorter or out of step.
    if (!field || !foreignField) return {};
    zv::AppendQuotedIdentifier(columns, field->GetName());
    zv::AppendQuotedIdentifier(foreignColumns, foreignField->GetName());
    // With two pairs, a comma follows the first (1 < 2) but not the second (2 < 2 fails).
    if (i + 1 < FieldList.size()) {
      columns += u',';
      foreignColumns += u',';
    }
  }

  // The clause has no leading comma and no closing semicolon, leaving both to the statement that
  // embeds it.
  std::u16string clause = u"CONSTRAINT ";
  zv::AppendQuotedIdentifier(clause, GetName());
  clause += u" FOREIGN KEY (" + columns + u") REFERENCES ";
  zv::AppendQuotedIdentifier(clause, foreignTable->GetName());
  clause += u" (" + foreignColumns + u") ON DELETE ";
  // With `ActionDelete` 2 and `ActionUpdate` 0 the clause ends in "ON DELETE CASCADE ON UPDATE NO
  // ACTION".
  clause += ActionWord(ActionDelete);
  clause += u" ON UPDATE ";
  clause += ActionWord(ActionUpdate);
  return clause;
}
