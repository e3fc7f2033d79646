// The core index: column records by identifier, their lookups and the
// comparison of two indexes by the columns they cover.
#include "core/ZVIndexInfo.h"

#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"

// Keeps an index's columns as records that refer to table columns by identifier, and resolves them
// through the owning table. A name is looked up in the table first, and the identifier found there
// leads to the record. UpdateIDs refreshes the identifiers from the kept names. A new or copied
// index has no table, so SetTableInfo must come before UpdateIDs and GetFieldByName can find
// anything. Comparison pairs columns by name through both tables.
CZVIndexFieldInfo::CZVIndexFieldInfo() = default;
CZVIndexFieldInfo::CZVIndexFieldInfo(std::u16string fieldID) : FieldID(std::move(fieldID)) {}
CZVIndexFieldInfo::CZVIndexFieldInfo(const CZVIndexFieldInfo& other) = default;
CZVIndexFieldInfo::~CZVIndexFieldInfo() = default;

DBTypes CZVIndexFieldInfo::GetDBType() const {
  return zv::kDBTypeCore;
}

bool CZVIndexFieldInfo::operator!=(const CZVIndexFieldInfo& other) const {
  return !(*this == other);
}

CZVIndexInfo::CZVIndexInfo() : TableInfo(nullptr) {}

CZVIndexInfo::CZVIndexInfo(const CZVIndexInfo& other) : CZVObjectInfo(other), TableInfo(nullptr) {
  for (const auto& entry : other.FieldList) {
    // Null entries are dropped, so a record's position in the copy can be lower than in the
    // source.
    if (entry) FieldList.emplace_back(entry->Clone());
  }
}

void CZVIndexInfo::SetSelected(int selected) {
  CZVObjectInfo::SetSelected(selected);
  // The table ignores the argument and reads its members' flags again, so the flag has to be
  // stored first.
  if (TableInfo) TableInfo->RecalcSelected(selected);
}

CZVTableInfo* CZVIndexInfo::GetTableInfo() const {
  return TableInfo;
}
void CZVIndexInfo::SetTableInfo(CZVTableInfo* table) {
  TableInfo = table;
}

void CZVIndexInfo::UpdateIDs() {
  if (!TableInfo) return;
  for (auto& entry : FieldList) {
    if (!entry) continue;
    CZVFieldInfo* field = TableInfo->GetFieldInfoByName(entry->GetFieldName());
    // Records before the unknown name already have their new identifier; this one and those after
    // it keep the old.
    if (!field) return;
    entry->SetFieldID(field->GetID());
  }
}

CZVIndexFieldInfo* CZVIndexInfo::GetField(int position) const {
  if (position < 0 || static_cast<size_t>(position) >= FieldList.size()) return nullptr;
  return FieldList[position].get();
}

CZVIndexFieldInfo* CZVIndexInfo::GetFieldByName(std::u16string name) const {
  if (!TableInfo) return nullptr;
  CZVFieldInfo* field = TableInfo->GetFieldInfoByName(name);
  if (!field || field->GetID().empty()) return nullptr;
  return GetFieldByID(field->GetID());
}

CZVIndexFieldInfo* CZVIndexInfo::GetFieldByID(std::u16string id) const {
  if (id.empty()) return nullptr;
  for (const auto& entry : FieldList) {
    if (entry && entry->GetFieldID() == id) return entry.get();
  }
  return nullptr;
}

bool CZVIndexInfo::operator==(const CZVObjectInfo& other) const {
  if (!TableInfo) return true;
  const auto* x = dynamic_cast<const CZVIndexInfo*>(&other);
  if (!x) return false;
  // A column of this index whose table column is gone is ignored; every other
  // column needs a counterpart of the same name in the other index.
  for (const auto& entry : FieldList) {
    if (!entry) continue;
    // Identifiers may differ between tables, so the path is own identifier, own column, its name,
    // the other table's column, its identifier, the other record.
    CZVFieldInfo* field = TableInfo->GetFieldInfoByID(entry->GetFieldID());
    if (!field) continue;
    if (!x->TableInfo) return false;
    CZVFieldInfo* xField = x->TableInfo->GetFieldInfoByName(field->GetName());
    if (!xField) return false;
    CZVIndexFieldInfo* xEntry = x->GetFieldByID(xField->GetID());
    if (!xEntry || *entry != *xEntry) return false;
  }
  // The other way round a column the other table no longer has fails.
  for (const auto& xEntry : x->FieldList) {
    if (!xEntry) continue;
    if (!x->TableInfo) return false;
    CZVFieldInfo* xField = x->TableInfo->GetFieldInfoByID(xEntry->GetFieldID());
    if (!xField) return false;
    CZVFieldInfo* field = TableInfo->GetFieldInfoByName(xField->GetName());
    if (!field) continue;
    // Catches extra columns: (a) against (a, b) passes the first loop, but here b has no record in
    // this index, so the result is false if this table has a column b.
    CZVIndexFieldInfo* entry = GetFieldByID(field->GetID());
    if (!entry || *xEntry != *entry) return false;
  }
  return true;
}

bool CZVIndexInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}
