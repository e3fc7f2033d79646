// The core table: member ownership and lookups, the coupling of the twelve
// options with each other and with the members' flags, and the saved layout.
#include "core/ZVTableInfo.h"

#include <type_traits>

#include "core/ZVCheckState.h"
#include "core/ZVDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVForeignKeyInfo.h"
#include "core/ZVIndexInfo.h"
#include "core/ZVMemberList.h"
#include "core/ZVSerializer.h"
#include "platform/ZVString.h"

// Keeps a table's selection flag, its options and the flags of its columns, indexes and foreign
// keys in step, in both directions. Downwards, a copy setter stores its value, switches the
// dependent options and passes the flag on to members. Upwards, a member whose flag changed calls
// RecalcSelected, which derives the options from the members' flags. UpdateDepth separates the
// two: it is above zero while a setter that switches members runs, and reports from members are
// ignored then. Copying, loading and Configure bypass the setters and store the options directly.
struct CZVTableInfo::OptionEntry {
  const char16_t* key;
  int CZVTableInfo::*option;
  int loadDefault;
};

// SyncDrop loads as 1 although a new table starts with 0.
const CZVTableInfo::OptionEntry CZVTableInfo::kOptions[12] = {
    {u"CopyStructure", &CZVTableInfo::CopyStructure, 1},
    {u"CopyIndexes", &CZVTableInfo::CopyIndexes, 1},
    {u"CopyForeignKeys", &CZVTableInfo::CopyForeignKeys, 1},
    {u"CopyData", &CZVTableInfo::CopyData, 1},
    {u"OverwriteTable", &CZVTableInfo::OverwriteTable, 0},
    {u"OverwriteFields", &CZVTableInfo::OverwriteFields, 0},
    {u"ModifyFields", &CZVTableInfo::ModifyFields, 0},
    {u"ModifyIndexes", &CZVTableInfo::ModifyIndexes, 0},
    {u"ModifyForeignKeys", &CZVTableInfo::ModifyForeignKeys, 0},
    {u"SyncInsert", &CZVTableInfo::SyncInsert, 1},
    {u"SyncUpdate", &CZVTableInfo::SyncUpdate, 1},
    {u"SyncDrop", &CZVTableInfo::SyncDrop, 1},
};

namespace {

// Raises the nesting counter for the lifetime of one option change, so that
// the members' reports back are ignored meanwhile.
class DepthGuard {
 public:
  // A counter rather than a flag, because the setters call each other: SetSelected raises it to 1,
  // SetCopyStructure to 2, SetCopyIndexes to 3, and only the outermost exit brings it back to 0.
  explicit DepthGuard(int32_t& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int32_t& depth_;
};

// Callers hold a DepthGuard. Without it, the first of three indexes switched off would report
// back, and RecalcSelected would set CopyIndexes to 1 again because the other two are still
// selected.
template <class T>
void SetAllSelected(const std::vector<std::unique_ptr<T>>& list, int selected) {
  for (const auto& member : list) {
    if (member) member->SetSelected(selected);
  }
}

// An empty list gives false, so RecalcSelected treats a table without columns like one whose
// columns are all deselected.
template <class T>
bool AnySelected(const std::vector<std::unique_ptr<T>>& list) {
  bool any = false;
  for (const auto& member : list) {
    if (member && member->GetSelected()) any = true;
  }
  return any;
}

}  // namespace

CZVTableInfo::CZVTableInfo()
    : UpdateDepth(0),
      DatabaseInfo(nullptr),
      CopyStructure(1),
      CopyIndexes(1),
      CopyForeignKeys(1),
      CopyData(1),
      OverwriteTable(0),
      OverwriteFields(0),
      ModifyFields(0),
      ModifyIndexes(0),
      ModifyForeignKeys(0),
      SyncInsert(1),
      SyncUpdate(1),
      SyncDrop(0) {}

CZVTableInfo::CZVTableInfo(const CZVTableInfo& other, int selectedOnly)
    : CZVSourceInfo(other), UpdateDepth(0), DatabaseInfo(nullptr) {
  // The stored options are copied as they are, even when `selectedOnly` leaves members out. If no
  // index is cloned, CopyIndexes may stay 1, but GetCopyIndexes answers 0 because the list is
  // empty.
  for (const OptionEntry& entry : kOptions) this->*entry.option = other.*entry.option;
  auto copy = [&](const auto& from, auto& to) {
    for (const auto& member : from) {
      if (!member || (selectedOnly && !member->GetSelected())) continue;
      typename std::decay_t<decltype(to)>::value_type clone(member->Clone(0));
      if (!clone) continue;
      clone->SetTableInfo(this);
      to.push_back(std::move(clone));
    }
  };
  copy(other.Fields, Fields);
  copy(other.Indexes, Indexes);
  copy(other.ForeignKeys, ForeignKeys);
}

// Defined here because the header only forward-declares the member classes, and unique_ptr needs
// the complete types to delete them.
CZVTableInfo::~CZVTableInfo() = default;

// Does not look at UpdateDepth, so one outer change can notify the database several times, also
// while nested setters are still halfway through.
void CZVTableInfo::NotifyDatabase() {
  if (DatabaseInfo) DatabaseInfo->RecalcSelected();
}

bool CZVTableInfo::DatabaseOverwrites() const {
  return DatabaseInfo && DatabaseInfo->GetOverwriteDatabase();
}

// Selected is stored first because both setters return early when their option already has the
// value. They also recompute it: switching off a table that copies structure and data leaves
// Selected at 1 after SetCopyStructure(0), since data is still copied, and SetCopyData(0) then
// brings it to 0 and deselects the columns.
void CZVTableInfo::SetSelected(int selected) {
  DepthGuard guard(UpdateDepth);
  Selected = selected;
  SetCopyStructure(selected);
  SetCopyData(selected);
  NotifyDatabase();
}

void CZVTableInfo::SetLowerCase(int lowerCase) {
  CZVSourceInfo::SetLowerCase(lowerCase);
  for (const auto& field : Fields) {
    if (field) field->SetLowerCase(lowerCase);
  }
  for (const auto& index : Indexes) {
    if (index) index->SetLowerCase(lowerCase);
  }
  for (const auto& key : ForeignKeys) {
    if (key) key->SetLowerCase(lowerCase);
  }
}

void CZVTableInfo::Serialize(CZVSerializer* ser) const {
  CZVSourceInfo::Serialize(ser);
  ser->OpenSection(u"Options", 0);
  // Writes the stored values, not the getters' answers, so a CopyIndexes of 1 survives a save even
  // while the table has no indexes.
  for (const OptionEntry& entry : kOptions) ser->WriteInt(entry.key, this->*entry.option);
  ser->CloseSection();
  zv::SaveMemberList(ser, u"Fields", u"Field%d", Fields);
  zv::SaveMemberList(ser, u"Indexes", u"Index%d", Indexes);
  zv::SaveMemberList(ser, u"ForeignKeys", u"ForeignKey%d", ForeignKeys);
}

void CZVTableInfo::UnSerialize(CZVSerializer* ser) {
  CZVSourceInfo::UnSerialize(ser);
  ser->OpenSection(u"Options", 0);
  for (const OptionEntry& entry : kOptions) {
    // Stored directly, because the setters would switch other options and members according to the
    // order of the keys. A missing key takes its table entry's default, for example 1 for CopyData
    // and 0 for OverwriteTable.
    this->*entry.option = ser->ReadInt(entry.key, entry.loadDefault);
  }
  ser->CloseSection();
  zv::LoadMemberList(ser, u"Fields", Fields, [this] { return NewFieldInfo(); });
  zv::LoadMemberList(ser, u"Indexes", Indexes, [this] { return NewIndexInfo(); });
  // Older stores have no foreign keys; the table keeps the ones it has.
  if (ser->ExistSection(u"ForeignKeys")) {
    zv::LoadMemberList(ser, u"ForeignKeys", ForeignKeys, [this] { return NewForeignKeyInfo(); });
  }
}

// False even when a table is compared with itself. The qualified call in operator!= bypasses any
// override of operator==, so that operator gives true for every argument.
bool CZVTableInfo::operator==(const CZVObjectInfo&) const {
  return false;
}
bool CZVTableInfo::operator!=(const CZVObjectInfo& other) const {
  return !CZVTableInfo::operator==(other);
}

CZVFieldInfo* CZVTableInfo::GetFieldInfoByID(std::u16string id) const {
  return zv::FindFirstMember(
      Fields, [&](const CZVFieldInfo& f) { return zv::EqualsNoCase(f.GetID(), id); });
}

CZVFieldInfo* CZVTableInfo::GetFieldInfoByName(std::u16string name) const {
  return zv::FindFirstMember(Fields, [&](const CZVFieldInfo& f) { return f.GetName() == name; });
}

CZVFieldInfo* CZVTableInfo::GetFieldInfoBySrcName(std::u16string srcName) const {
  return zv::FindFirstMember(Fields,
                             [&](const CZVFieldInfo& f) { return f.GetSrcName() == srcName; });
}

ZVTypeErrors CZVTableInfo::GetCorrectSource(int allFields) const {
  zv::CheckState* checks = DatabaseInfo ? DatabaseInfo->m_checks : nullptr;
  std::intptr_t kept = 0;
  // `allFields` is part of the lookup because one table can have two answers: with an unselected
  // column it may be correct for 0 and give kErrorNotSelected otherwise. A table without a
  // database, or whose database has no check state, is checked anew on each call.
  if (checks && checks->Find(zv::CheckState::kTableCorrect, this, allFields, {}, &kept)) {
    return static_cast<ZVTypeErrors>(kept);
  }
  // The mark has to be taken before CheckSource runs, since Keep receives it together with the
  // result.
  const zv::CheckState::Mark mark = checks ? checks->Begin() : zv::CheckState::Mark{};
  const ZVTypeErrors result = CheckSource(allFields);
  if (checks) checks->Keep(zv::CheckState::kTableCorrect, this, allFields, {}, mark, result);
  return result;
}

// The first nonzero result ends the check, warnings above 100 included. A column's own result
// comes before its missing selection, and columns come before indexes and foreign keys.
ZVTypeErrors CZVTableInfo::CheckSource(int allFields) const {
  ZVTypeErrors result = GetCorrect();
  if (result) return result;
  for (const auto& field : Fields) {
    if (!field) continue;
    if ((result = field->GetCorrect())) return result;
    if (allFields && !field->GetSelected()) return zv::kErrorNotSelected;
  }
  for (const auto& index : Indexes) {
    if (index && (result = index->GetCorrect())) return result;
  }
  // Keys that refer to each other are a valid schema: the circle is the
  // key's own answer (its constraint waits for the other table), no fault of
  // the table as a source.
  for (const auto& key : ForeignKeys) {
    if (!key) continue;
    result = key->GetCorrectApartFromCircle();
    if (result && result != zv::kErrorCircular) return result;
  }
  // Returns the constant rather than `result`, which still holds kErrorCircular when the last key
  // is part of a circle.
  return zv::kCorrect;
}

// Stores the options directly instead of calling the setters, which would push flags back onto the
// members: with one of three indexes selected, SetCopyIndexes(1) would select all three.
void CZVTableInfo::RecalcSelected(int) {
  if (UpdateDepth) return;
  const bool anyField = AnySelected(Fields);
  const bool anyIndex = AnySelected(Indexes);
  const bool anyKey = AnySelected(ForeignKeys);
  Selected = (anyField || anyIndex || anyKey) ? 1 : 0;
  // A table that becomes selected through a member starts with both copy options on, and the later
  // lines trim them. If only an index is selected, both become 1, then CopyData falls back to 0
  // because no column is selected.
  if (Selected && !CopyStructure && !CopyData) CopyStructure = CopyData = 1;
  if (!Selected) CopyStructure = CopyData = 0;
  if (!anyField) CopyData = 0;
  CopyIndexes = anyIndex ? 1 : 0;
  CopyForeignKeys = anyKey ? 1 : 0;
  // The modify options are only ever cleared here; selecting a member again does not bring them
  // back.
  if (!anyField) ModifyFields = 0;
  if (!anyIndex) ModifyIndexes = 0;
  if (!anyKey) ModifyForeignKeys = 0;
  NotifyDatabase();
}

int CZVTableInfo::GetCopyStructure() const {
  return CopyStructure;
}
int CZVTableInfo::GetCopyIndexes() const {
  return CopyIndexes && !Indexes.empty() ? 1 : 0;
}
int CZVTableInfo::GetCopyForeignKeys() const {
  return CopyForeignKeys && !ForeignKeys.empty() ? 1 : 0;
}
int CZVTableInfo::GetCopyData() const {
  return CopyData;
}
int CZVTableInfo::GetSyncInsert() const {
  return SyncInsert;
}
int CZVTableInfo::GetSyncUpdate() const {
  return SyncUpdate;
}
int CZVTableInfo::GetSyncDrop() const {
  return SyncDrop;
}
int CZVTableInfo::GetOverwriteTable() const {
  return OverwriteTable;
}
int CZVTableInfo::GetOverwriteFields() const {
  return OverwriteFields;
}
int CZVTableInfo::GetModifyFields() const {
  return ModifyFields;
}
int CZVTableInfo::GetModifyIndexes() const {
  return ModifyIndexes;
}
int CZVTableInfo::GetModifyForeignKeys() const {
  return ModifyForeignKeys;
}
CZVDatabaseInfo* CZVTableInfo::GetDatabaseInfo() const {
  return DatabaseInfo;
}

// The new value is stored before any other setter is called. SetCopyIndexes, SetCopyForeignKeys
// and SetOverwriteTable refuse to switch on without the structure, and SetCopyData tests it to
// decide about the columns and about calling back.
void CZVTableInfo::SetCopyStructure(int value) {
  if (value == CopyStructure) return;
  DepthGuard guard(UpdateDepth);
  CopyStructure = value;
  Selected = (value || CopyData) ? 1 : 0;
  // Columns follow the structure only when no data is copied either.
  if (!CopyData) SetAllSelected(Fields, value);
  SetCopyIndexes(value);
  SetCopyForeignKeys(value);
  if (!value) {
    // In an overwriting database rows are not copied without the structure. CopyStructure is
    // already 0 here, so SetCopyData(0) also deselects the columns that the test above left alone.
    if (CopyData && DatabaseOverwrites()) SetCopyData(0);
    // Cleared directly because SetOverwriteTable(0) does nothing while the database overwrites.
    OverwriteTable = 0;
    ModifyFields = 0;
  } else if (DatabaseOverwrites()) {
    SetOverwriteTable(1);
  }
  NotifyDatabase();
}

// Switching on is silently refused without the structure; switching off always goes through.
// Selected is not recomputed and the database is not notified here.
void CZVTableInfo::SetCopyIndexes(int value) {
  if (value == CopyIndexes || (value && !CopyStructure)) return;
  DepthGuard guard(UpdateDepth);
  CopyIndexes = value;
  SetAllSelected(Indexes, value);
  if (!value) ModifyIndexes = 0;
}

void CZVTableInfo::SetCopyForeignKeys(int value) {
  if (value == CopyForeignKeys || (value && !CopyStructure)) return;
  DepthGuard guard(UpdateDepth);
  CopyForeignKeys = value;
  SetAllSelected(ForeignKeys, value);
  if (!value) ModifyForeignKeys = 0;
}

// Switching data off clears the three sync options, and switching it on again does not restore
// them. The columns follow only when the structure is not copied, as in SetCopyStructure.
void CZVTableInfo::SetCopyData(int value) {
  if (value == CopyData) return;
  DepthGuard guard(UpdateDepth);
  CopyData = value;
  Selected = (value || CopyStructure) ? 1 : 0;
  if (!CopyStructure) SetAllSelected(Fields, value);
  if (!value) {
    SyncInsert = SyncUpdate = SyncDrop = 0;
  } else if (!CopyStructure && DatabaseOverwrites()) {
    // CopyData is already 1, so the nested call does not touch the columns selected above and
    // cannot recurse back. It also switches OverwriteTable on, which clears the sync options.
    SetCopyStructure(1);
  }
  NotifyDatabase();
}

// The three sync setters are plain stores that test no other option. A later change that switches
// data off or table overwriting on clears the values again.
void CZVTableInfo::SetSyncInsert(int value) {
  SyncInsert = value;
}
void CZVTableInfo::SetSyncUpdate(int value) {
  SyncUpdate = value;
}
void CZVTableInfo::SetSyncDrop(int value) {
  SyncDrop = value;
}

void CZVTableInfo::SetOverwriteTable(int value) {
  if (value == OverwriteTable) return;
  // An overwriting database keeps its tables overwritten; only a created
  // structure can overwrite.
  if (!value && DatabaseOverwrites()) return;
  if (value && !CopyStructure) return;
  OverwriteTable = value;
  if (value) {
    // An overwritten table leaves nothing to modify or synchronise. Switching the option off later
    // does not restore these values.
    ModifyFields = ModifyIndexes = ModifyForeignKeys = 0;
    SyncInsert = SyncUpdate = SyncDrop = 0;
  }
}

void CZVTableInfo::SetOverwriteFields(int value) {
  if (value == OverwriteFields) return;
  if (value) ModifyFields = 0;
  OverwriteFields = value;
}

// A refused request leaves the old value without any report. The three modify setters test the
// stored copy option, so an empty member list does not block them.
void CZVTableInfo::SetModifyFields(int value) {
  if (!value || (CopyStructure && !OverwriteTable)) ModifyFields = value;
}

void CZVTableInfo::SetModifyIndexes(int value) {
  if (!value || (CopyIndexes && !OverwriteTable)) ModifyIndexes = value;
}

void CZVTableInfo::SetModifyForeignKeys(int value) {
  if (!value || (CopyForeignKeys && !OverwriteTable)) ModifyForeignKeys = value;
}

// Sets the link only: no option is adapted to an overwriting database, and no database is
// notified.
void CZVTableInfo::SetDatabaseInfo(CZVDatabaseInfo* database) {
  DatabaseInfo = database;
}

// `other` must not be null. The database link stays as it is.
void CZVTableInfo::Configure(const CZVTableInfo* other) {
  CZVSourceInfo::Configure(other);
  // Direct stores, without coupling; SyncDrop keeps its value.
  CopyStructure = other->GetCopyStructure();
  // The getter gives 0 when `other` has no indexes, so that 0 is stored even if this table has
  // some; foreign keys work the same way.
  CopyIndexes = other->GetCopyIndexes();
  CopyForeignKeys = other->GetCopyForeignKeys();
  OverwriteTable = other->GetOverwriteTable();
  OverwriteFields = other->GetOverwriteFields();
  ModifyFields = other->GetModifyFields();
  ModifyIndexes = other->GetModifyIndexes();
  ModifyForeignKeys = other->GetModifyForeignKeys();
  CopyData = other->GetCopyData();
  SyncInsert = other->GetSyncInsert();
  SyncUpdate = other->GetSyncUpdate();
  // Members are matched by source name; those `other` lacks drop out.
  for (const auto& field : Fields) {
    if (!field) continue;
    // No DepthGuard is held, so a member whose flag changes can trigger RecalcSelected, which then
    // fits the options stored above to the members' flags.
    if (CZVFieldInfo* match = other->GetFieldInfoBySrcName(field->GetSrcName())) {
      field->Configure(match);
    } else {
      field->SetSelected(0);
    }
  }
  for (const auto& index : Indexes) {
    if (!index) continue;
    if (CZVIndexInfo* match = other->GetIndexInfoBySrcName(index->GetSrcName())) {
      index->Configure(match);
    } else {
      index->SetSelected(0);
    }
  }
  for (const auto& key : ForeignKeys) {
    if (!key) continue;
    if (CZVForeignKeyInfo* match = other->GetForeignKeyInfoBySrcName(key->GetSrcName())) {
      key->Configure(match);
    } else {
      key->SetSelected(0);
    }
  }
}

CZVIndexInfo* CZVTableInfo::GetIndexInfoByID(std::u16string id) const {
  return zv::FindFirstMember(
      Indexes, [&](const CZVIndexInfo& i) { return zv::EqualsNoCase(i.GetID(), id); });
}

CZVIndexInfo* CZVTableInfo::GetIndexInfoByName(std::u16string name) const {
  return zv::FindFirstMember(Indexes, [&](const CZVIndexInfo& i) { return i.GetName() == name; });
}

CZVIndexInfo* CZVTableInfo::GetIndexInfoBySrcName(std::u16string srcName) const {
  return zv::FindFirstMember(Indexes,
                             [&](const CZVIndexInfo& i) { return i.GetSrcName() == srcName; });
}

CZVIndexInfo* CZVTableInfo::GetPrimaryKeyIndex() const {
  return zv::FindFirstMember(Indexes, [](const CZVIndexInfo& i) { return i.GetPrimaryKey() != 0; });
}

CZVForeignKeyInfo* CZVTableInfo::GetForeignKeyInfoByID(std::u16string id) const {
  return zv::FindFirstMember(ForeignKeys,
                             [&](const CZVForeignKeyInfo& k) { return k.GetID() == id; });
}

CZVForeignKeyInfo* CZVTableInfo::GetForeignKeyInfoByName(std::u16string name) const {
  return zv::FindFirstMember(ForeignKeys,
                             [&](const CZVForeignKeyInfo& k) { return k.GetName() == name; });
}

CZVForeignKeyInfo* CZVTableInfo::GetForeignKeyInfoBySrcName(std::u16string srcName) const {
  return zv::FindFirstMember(ForeignKeys,
                             [&](const CZVForeignKeyInfo& k) { return k.GetSrcName() == srcName; });
}

void CZVTableInfo::UpdateMemberLinks() {
  for (const auto& index : Indexes) {
    if (index) index->UpdateIDs();
  }
  for (const auto& key : ForeignKeys) {
    if (key) key->UpdateIDs();
  }
}
