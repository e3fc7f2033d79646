// The core foreign key: column pairs by identifier, their lookups and the
// search for circular chains of keys.
#include "core/ZVForeignKeyInfo.h"

#include <algorithm>
#include <unordered_set>

#include "core/ZVDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"

// Describes a foreign key as a referenced table plus a list of column pairs, and finds out whether
// following keys from table to table leads back to the start. Names are turned into identifiers by
// UpdateIDs, and the pair lookups and the circular search then work on identifiers alone.
// Resolving names and searching both go through the owning table to its database, so those links
// must be set first; without them these methods change nothing or report no result.
CZVForeignKeyFieldInfo::CZVForeignKeyFieldInfo() = default;
CZVForeignKeyFieldInfo::CZVForeignKeyFieldInfo(std::u16string fieldID,
                                               std::u16string foreignFieldID)
    : FieldID(std::move(fieldID)), ForeignFieldID(std::move(foreignFieldID)) {}
CZVForeignKeyFieldInfo::CZVForeignKeyFieldInfo(const CZVForeignKeyFieldInfo& other) = default;
CZVForeignKeyFieldInfo::~CZVForeignKeyFieldInfo() = default;

DBTypes CZVForeignKeyFieldInfo::GetDBType() const {
  return zv::kDBTypeCore;
}

// Compares exactly, case included, and by side: the pair ("a", "b") differs from ("b", "a").
bool CZVForeignKeyFieldInfo::operator==(const CZVForeignKeyFieldInfo& other) const {
  return FieldID == other.FieldID && ForeignFieldID == other.ForeignFieldID;
}

bool CZVForeignKeyFieldInfo::operator!=(const CZVForeignKeyFieldInfo& other) const {
  return !(*this == other);
}

CZVForeignKeyInfo::CZVForeignKeyInfo() : TableInfo(nullptr) {}

// The copy belongs to no table until SetTableInfo is called. Pairs are cloned, so changing one in
// the copy leaves the source alone; null entries are dropped, which can shift positions.
CZVForeignKeyInfo::CZVForeignKeyInfo(const CZVForeignKeyInfo& other)
    : CZVObjectInfo(other),
      TableInfo(nullptr),
      ForeignTableName(other.ForeignTableName),
      ForeignTableID(other.ForeignTableID) {
  for (const auto& entry : other.FieldList) {
    if (entry) FieldList.emplace_back(entry->Clone());
  }
}

void CZVForeignKeyInfo::SetSelected(int selected) {
  CZVObjectInfo::SetSelected(selected);
  // Reported after the flag is stored, so that the table can take the new value into account.
  if (TableInfo) TableInfo->RecalcSelected(selected);
}

bool CZVForeignKeyInfo::operator==(const CZVObjectInfo&) const {
  return false;
}
bool CZVForeignKeyInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}

CZVTableInfo* CZVForeignKeyInfo::GetTableInfo() const {
  return TableInfo;
}
void CZVForeignKeyInfo::SetTableInfo(CZVTableInfo* table) {
  TableInfo = table;
}

// Needs the owning table, its database and a referenced table of the stored name; if one is
// missing, the identifiers stay as they were.
void CZVForeignKeyInfo::UpdateIDs() {
  if (!TableInfo || !TableInfo->GetDatabaseInfo()) return;
  CZVTableInfo* foreign = TableInfo->GetDatabaseInfo()->GetTableInfoByName(ForeignTableName);
  if (!foreign) return;
  ForeignTableID = foreign->GetID();
  for (auto& pair : FieldList) {
    if (!pair) continue;
    CZVFieldInfo* field = TableInfo->GetFieldInfoByName(pair->GetFieldName());
    CZVFieldInfo* foreignField = foreign->GetFieldInfoByName(pair->GetForeignFieldName());
    // A column name unknown on either side ends the update here: pairs before this one have new
    // identifiers, while this one and those after it keep their old ones.
    if (!field || !foreignField) return;
    pair->SetFieldID(field->GetID());
    pair->SetForeignFieldID(foreignField->GetID());
  }
}

std::u16string CZVForeignKeyInfo::GetForeignTableID() const {
  return ForeignTableID;
}
// Changes the name only. ForeignTableID, which the circular search follows, keeps its value until
// UpdateIDs or SetForeignTableID is called.
void CZVForeignKeyInfo::SetForeignTableName(std::u16string name) {
  ForeignTableName = std::move(name);
}
void CZVForeignKeyInfo::SetForeignTableID(std::u16string id) {
  ForeignTableID = std::move(id);
}

CZVForeignKeyFieldInfo* CZVForeignKeyInfo::GetField(int position) const {
  if (position < 0 || static_cast<size_t>(position) >= FieldList.size()) return nullptr;
  return FieldList[position].get();
}

// Resolves `name` among the owning table's columns, then searches by identifier, so it finds a
// pair by this table's column and not by the referenced one.
CZVForeignKeyFieldInfo* CZVForeignKeyInfo::GetFieldByName(std::u16string name) const {
  if (!TableInfo) return nullptr;
  CZVFieldInfo* field = TableInfo->GetFieldInfoByName(name);
  if (!field || field->GetID().empty()) return nullptr;
  return GetFieldByID(field->GetID());
}

CZVForeignKeyFieldInfo* CZVForeignKeyInfo::GetFieldByID(std::u16string id) const {
  // An empty identifier would otherwise match the first pair whose own identifier has not been
  // set.
  if (id.empty()) return nullptr;
  for (const auto& entry : FieldList) {
    if (entry && entry->GetFieldID() == id) return entry.get();
  }
  return nullptr;
}

namespace {

// Depth-first walk over the keys of referenced tables, for whether the
// starting table can be reached again. The table a key is followed from is
// passed along (it is the key's owner whenever the links are consistent), so
// the walk ends even when loaded members lack their owner links. Each table
// is entered once: one entered before leads back no more now than then.
class CircularSearch {
 public:
  CircularSearch(const CZVDatabaseInfo* database, int followAll)
      : database_(database), followAll_(followAll) {}

  bool From(const CZVForeignKeyInfo* key, const CZVTableInfo* table) {
    start_ = table;
    return Visit(key, table);
  }

 private:
  bool Visit(const CZVForeignKeyInfo* key, const CZVTableInfo* table) {
    const CZVTableInfo* referenced = database_->GetTableInfoByID(key->GetForeignTableID());
    if (!referenced || referenced == table) return false;
    if (referenced == start_) return true;
    if (!entered_.insert(referenced).second) return false;
    if (!referenced->GetSelected()) return false;
    for (const auto& next : referenced->ForeignKeys) {
      if (!next) continue;
      bool follow = (followAll_ && !referenced->GetCopyStructure()) || next->GetSelected();
      if (follow && Visit(next.get(), referenced)) return true;
    }
    return false;
  }

  const CZVDatabaseInfo* database_;
  int followAll_;
  const CZVTableInfo* start_ = nullptr;
  std::unordered_set<const CZVTableInfo*> entered_;
};

}  // namespace

ZVTypeErrors CZVForeignKeyInfo::GetCorrectApartFromCircle() const {
  return GetCorrect();
}

int CZVForeignKeyInfo::IsCircular(int followAll) const {
  if (!TableInfo || !TableInfo->GetDatabaseInfo()) return 0;
  CircularSearch search(TableInfo->GetDatabaseInfo(), followAll);
  return search.From(this, TableInfo) ? 1 : 0;
}
