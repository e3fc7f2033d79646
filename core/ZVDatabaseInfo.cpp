// The core database: member ownership, selection and case passed down to the
// tables, lookups, configuring from a stored plan and the saved layout.
#include "core/ZVDatabaseInfo.h"

#include <memory>
#include <unordered_map>
#include "core/ZVCheckState.h"

#include "core/ZVMemberList.h"
#include "core/ZVSerializer.h"
#include "core/ZVTableInfo.h"
#include "core/ZVVisualDatabaseInfo.h"
#include "core/query/ZVQueryInfo.h"
#include "platform/ZVString.h"

namespace {

// Sets the guard for the lifetime of one change passed on to the tables.
class GuardScope {
 public:
  // Between construction and destruction, calls to RecalcSelected return at once. The destructor
  // writes 0 rather than the earlier value, so two scopes on one database must not nest: the end
  // of the inner one would lift the guard of the outer.
  explicit GuardScope(int& guard) : guard_(guard) { guard_ = 1; }
  ~GuardScope() { guard_ = 0; }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;

 private:
  int& guard_;
};

// Appends clones of the members of `from` to `to`, passing `selectedOnly` on so that each member
// filters its own parts as well. Null entries and members that yield no clone are dropped, so
// positions in the copy can differ from those in the source.
template <class T>
void CloneMembers(const std::vector<std::unique_ptr<T>>& from, std::vector<std::unique_ptr<T>>& to,
                  int selectedOnly, CZVDatabaseInfo* owner) {
  for (const auto& member : from) {
    if (!member || (selectedOnly && !member->GetSelected())) continue;
    std::unique_ptr<T> clone(member->Clone(selectedOnly));
    if (!clone) continue;
    // Points the clone at the database that now holds it, since lookups that start from a member
    // go through this link.
    clone->SetDatabaseInfo(owner);
    to.push_back(std::move(clone));
  }
}

}  // namespace

CZVDatabaseInfo::CZVDatabaseInfo() : UpdateGuard(0), OverwriteDatabase(0) {}

// The guard starts at 0 whatever `other` holds, because it describes a change in progress on that
// object and not a property to copy.
CZVDatabaseInfo::CZVDatabaseInfo(const CZVDatabaseInfo& other, int selectedOnly)
    : CZVObjectInfo(other),
      StringMap(other.StringMap),
      UpdateGuard(0),
      OverwriteDatabase(other.OverwriteDatabase),
      GarbageSymbols(other.GarbageSymbols),
      GarbageReplace(other.GarbageReplace) {
  CloneMembers(other.Tables, Tables, selectedOnly, this);
  CloneMembers(other.Querys, Querys, selectedOnly, this);
  if (other.VisualDatabaseInfo) {
    VisualDatabaseInfo.reset(other.VisualDatabaseInfo->Clone(selectedOnly));
    if (VisualDatabaseInfo) VisualDatabaseInfo->SetDatabaseInfo(this);
  }
}

// The explicit order matters: left to the language, members would go in reverse order of
// declaration, the forms first and the tables last.
CZVDatabaseInfo::~CZVDatabaseInfo() {
  // Tables first, then queries, then the forms.
  Tables.clear();
  Querys.clear();
  VisualDatabaseInfo.reset();
}

// An unchanged flag returns early and leaves the tables as they are. With the database at 1 and
// tables at 1 and 0, SetSelected(1) does not select the second table.
void CZVDatabaseInfo::SetSelected(int selected) {
  if (selected == GetSelected()) return;
  GuardScope guard(UpdateGuard);
  for (const auto& table : Tables) {
    if (table) table->SetSelected(selected);
  }
  // Set after the loop, so the requested value stands even when the list has no tables.
  CZVObjectInfo::SetSelected(selected);
}

void CZVDatabaseInfo::SetLowerCase(int lowerCase) {
  CZVObjectInfo::SetLowerCase(lowerCase);
  for (const auto& table : Tables) {
    if (table) table->SetLowerCase(lowerCase);
  }
  for (const auto& query : Querys) {
    if (query) query->SetLowerCase(lowerCase);
  }
}

// Section and key names must stay in step with UnSerialize, which replaces a value it cannot find
// by its default.
void CZVDatabaseInfo::Serialize(CZVSerializer* ser) const {
  CZVObjectInfo::Serialize(ser);
  ser->OpenSection(u"Options", 0);
  ser->WriteInt(u"OverwriteDatabase", OverwriteDatabase);
  ser->CloseSection();
  ser->OpenSection(u"Common", 0);
  ser->WriteString(u"GarbageSymbols", GarbageSymbols, 0);
  ser->WriteString(u"GarbageReplace", GarbageReplace, 0);
  ser->CloseSection();
  zv::SaveMemberList(ser, u"Querys", u"Query%d", Querys);
  zv::SaveMemberList(ser, u"Tables", u"Table%d", Tables);
}

void CZVDatabaseInfo::UnSerialize(CZVSerializer* ser) {
  CZVObjectInfo::UnSerialize(ser);
  ser->OpenSection(u"Options", 0);
  // A store without this entry loads as 1, although a newly constructed description starts at 0.
  OverwriteDatabase = ser->ReadInt(u"OverwriteDatabase", 1);
  ser->CloseSection();
  ser->OpenSection(u"Common", 0);
  GarbageSymbols = ser->ReadString(u"GarbageSymbols", u"", 0);
  GarbageReplace = ser->ReadString(u"GarbageReplace", u"", 0);
  ser->CloseSection();
  // The virtual factories supply the members, so a derived database loads its own kinds of query
  // and table. Until the owner links are set, work that needs them does nothing: a foreign key's
  // UpdateIDs returns early and IsCircular gives 0.
  zv::LoadMemberList(ser, u"Querys", Querys, [this] { return NewQueryInfo(); });
  zv::LoadMemberList(ser, u"Tables", Tables, [this] { return NewTableInfo(); });
}

bool CZVDatabaseInfo::operator==(const CZVObjectInfo&) const {
  return true;
}
bool CZVDatabaseInfo::operator!=(const CZVObjectInfo& other) const {
  // The qualified call uses this class's own comparison even where a derived class overrides it.
  return !CZVDatabaseInfo::operator==(other);
}

// Writes Selected directly, because SetSelected would push the result back down: with tables at 1
// and 0 it would select both. Queries do not count, and an empty table list gives 0.
void CZVDatabaseInfo::RecalcSelected() {
  if (UpdateGuard) return;
  Selected = 0;
  for (const auto& table : Tables) {
    if (table && table->GetSelected()) {
      Selected = 1;
      break;
    }
  }
}

// `other` must not be null. Its members are found by source name, so a stored table with source
// name "orders" and name "orders_new" configures the table called "Orders" here.
void CZVDatabaseInfo::Configure(const CZVDatabaseInfo* other) {
  // Assigned directly, not through SetOverwriteDatabase, which could switch on the overwrite flag
  // of each table.
  OverwriteDatabase = other->OverwriteDatabase;
  GarbageSymbols = other->GarbageSymbols;
  GarbageReplace = other->GarbageReplace;
  if (VisualDatabaseInfo) VisualDatabaseInfo->Configure(other->VisualDatabaseInfo.get());
  for (const auto& query : Querys) {
    if (!query) continue;
    if (CZVQueryInfo* match = other->GetQueryInfoBySrcName(query->GetName())) {
      query->Configure(match);
    } else {
      query->SetSelected(0);
    }
  }
  for (const auto& table : Tables) {
    if (!table) continue;
    if (CZVTableInfo* match = other->GetTableInfoBySrcName(table->GetName())) {
      table->Configure(match);
    } else {
      table->SetSelected(0);
    }
  }
}

// Only a change from off to on reaches the tables. Switching off leaves their flags alone, and
// switching on again while already on keeps a table that was turned off individually.
void CZVDatabaseInfo::SetOverwriteDatabase(int overwrite) {
  if (overwrite && !OverwriteDatabase) {
    GuardScope guard(UpdateGuard);
    for (const auto& table : Tables) {
      if (table) table->SetOverwriteTable(overwrite);
    }
  }
  OverwriteDatabase = overwrite;
}

CZVVisualDatabaseInfo* CZVDatabaseInfo::GetVisualDatabaseInfo() const {
  return VisualDatabaseInfo.get();
}

// Leaves the database link of `forms` untouched, unlike the copying constructor, which sets it on
// its clone.
void CZVDatabaseInfo::SetVisualDatabaseInfo(CZVVisualDatabaseInfo* forms) {
  // The forms held before go back to whoever holds them, undestroyed: a host
  // that replaces them may still use or delete them.
  if (forms == VisualDatabaseInfo.get()) return;
  static_cast<void>(VisualDatabaseInfo.release());
  VisualDatabaseInfo.reset(forms);
}

namespace {

// A lookup through the open scope's index, noting a miss there, else `search`.
template <class T, class Indexed, class Search>
T* LookUp(zv::CheckState* checks, Indexed indexed, Search search) {
  if (!checks) return search();
  T* found = indexed(*checks);
  if (!found) checks->NoteMiss();
  return found;
}

}  // namespace

void CZVDatabaseInfo::IndexTablesByID() {
  auto index = std::make_unique<std::unordered_map<std::u16string, CZVTableInfo*>>();
  index->reserve(Tables.size());
  // The first of an ID stays, as the search in order finds it.
  for (const auto& table : Tables) {
    if (table) index->emplace(zv::ToLower(table->GetID()), table.get());
  }
  TablesByID = std::move(index);
}

void CZVDatabaseInfo::DropTableIndex() {
  TablesByID.reset();
}

CZVTableInfo* CZVDatabaseInfo::GetTableInfoByID(std::u16string id) const {
  return LookUp<CZVTableInfo>(
      m_checks, [&](zv::CheckState& checks) { return checks.TableByID(id); },
      [&]() -> CZVTableInfo* {
        if (TablesByID) {
          const auto found = TablesByID->find(zv::ToLower(id));
          return found == TablesByID->end() ? nullptr : found->second;
        }
        return zv::FindFirstMember(
            Tables, [&](const CZVTableInfo& t) { return zv::EqualsNoCase(t.GetID(), id); });
      });
}

CZVTableInfo* CZVDatabaseInfo::GetTableInfoByName(std::u16string name) const {
  return LookUp<CZVTableInfo>(
      m_checks, [&](zv::CheckState& checks) { return checks.TableByName(name); },
      [&] {
        return zv::FindFirstMember(
            Tables, [&](const CZVTableInfo& t) { return zv::EqualsNoCase(t.GetName(), name); });
      });
}

CZVTableInfo* CZVDatabaseInfo::GetTableInfoBySrcName(std::u16string srcName) const {
  return LookUp<CZVTableInfo>(
      m_checks, [&](zv::CheckState& checks) { return checks.TableBySrcName(srcName); },
      [&] {
        return zv::FindFirstMember(Tables, [&](const CZVTableInfo& t) {
          return zv::EqualsNoCase(t.GetSrcName(), srcName);
        });
      });
}

CZVQueryInfo* CZVDatabaseInfo::GetQueryInfoByID(std::u16string id) const {
  return LookUp<CZVQueryInfo>(
      m_checks, [&](zv::CheckState& checks) { return checks.QueryByID(id); },
      [&] {
        return zv::FindFirstMember(
            Querys, [&](const CZVQueryInfo& q) { return zv::EqualsNoCase(q.GetID(), id); });
      });
}

CZVQueryInfo* CZVDatabaseInfo::GetQueryInfoBySrcName(std::u16string srcName) const {
  return LookUp<CZVQueryInfo>(
      m_checks, [&](zv::CheckState& checks) { return checks.QueryBySrcName(srcName); },
      [&] {
        return zv::FindFirstMember(Querys, [&](const CZVQueryInfo& q) {
          return zv::EqualsNoCase(q.GetSrcName(), srcName);
        });
      });
}

// Call this once the table list is complete and named: a key finds its referenced table by name,
// and that table may stand later in the list.
void CZVDatabaseInfo::UpdateMemberLinks() {
  for (const auto& table : Tables) {
    if (table) table->UpdateMemberLinks();
  }
}
