// Core database description: the tables and saved queries of one database,
// database-wide options, and the selection and case passed down to members.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ZVObjectInfo.h"

class CZVCheckScope;
class CZVQueryInfo;
class CZVTableInfo;
class CZVVisualDatabaseInfo;
namespace zv {
class CheckState;
}

/// The database owns every table and query of its lists and the forms
/// description, and destroys them with itself. The lists are public so that
/// writers append members directly; whoever appends sets the member's
/// database link (SetDatabaseInfo).
class ZV_EXPORT CZVDatabaseInfo : public CZVObjectInfo {
 public:
  CZVDatabaseInfo();
  /// Copies the common part (same ID), options and string map, a clone of each
  /// table and query (only the selected ones when `selectedOnly` is nonzero)
  /// pointing at the new database, and a clone of the forms description.
  CZVDatabaseInfo(const CZVDatabaseInfo& other, int selectedOnly);
  CZVDatabaseInfo(const CZVDatabaseInfo&) = delete;
  ~CZVDatabaseInfo() override;

  /// A change reaches every table; the tables' reports are ignored meanwhile.
  void SetSelected(int selected) override;
  /// Stores the flag and passes it on to every table and query.
  void SetLowerCase(int lowerCase) override;
  /// The common part, "OverwriteDatabase" under "Options", the garbage texts
  /// under "Common", then "Querys"/"Query%d" and "Tables"/"Table%d".
  void Serialize(CZVSerializer* ser) const override;
  /// Replaces the queries and tables by those listed in the store; sets no
  /// owner links. The forms description is neither saved nor loaded.
  void UnSerialize(CZVSerializer* ser) override;
  using CZVObjectInfo::Configure;
  CZVDatabaseInfo* Clone(int selectedOnly) const override = 0;
  /// Two database descriptions always compare equal.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

 protected:
  /// Empty members of the flavour; the caller owns them.
  ///@{
  virtual CZVTableInfo* NewTableInfo() = 0;
  virtual CZVQueryInfo* NewQueryInfo() = 0;
  ///@}

 public:
  /// Selected exactly when some table is; does nothing while this description
  /// passes a change on to its tables.
  virtual void RecalcSelected();
  /// Takes options from `other` and configures each table and query from the
  /// one of `other` whose source name is this member's name (ignoring case);
  /// members that `other` lacks are deselected.
  virtual void Configure(const CZVDatabaseInfo* other);

  /// 1 when the host replaces the target database as a whole.
  int GetOverwriteDatabase() const { return OverwriteDatabase; }
  /// Switching on also switches every table's OverwriteTable on.
  void SetOverwriteDatabase(int overwrite);
  /// The characters that may not stand in a name, and the text each is
  /// replaced by; stored as given.
  ///@{
  std::u16string GetGarbageSymbols() const { return GarbageSymbols; }
  void SetGarbageSymbols(std::u16string symbols) { GarbageSymbols = std::move(symbols); }
  std::u16string GetGarbageReplace() const { return GarbageReplace; }
  void SetGarbageReplace(std::u16string replace) { GarbageReplace = std::move(replace); }
  ///@}
  /// The forms description or null; owned by the database.
  CZVVisualDatabaseInfo* GetVisualDatabaseInfo() const;
  /// The database takes ownership of `forms` (null clears it). The forms it held
  /// before are not destroyed: the caller, who replaces them, owns them again.
  void SetVisualDatabaseInfo(CZVVisualDatabaseInfo* forms);

  /// Lookups ignoring case, by ID, GetName and GetSrcName; the first match in
  /// list order, or null. The member stays owned by the database. Through an
  /// index while a CZVCheckScope is open on the database.
  ///@{
  CZVTableInfo* GetTableInfoByID(std::u16string id) const;
  CZVTableInfo* GetTableInfoByName(std::u16string name) const;
  CZVTableInfo* GetTableInfoBySrcName(std::u16string srcName) const;
  CZVQueryInfo* GetQueryInfoByID(std::u16string id) const;
  CZVQueryInfo* GetQueryInfoBySrcName(std::u16string srcName) const;
  ///@}
  /// Opt-in for hosts with many tables: from IndexTablesByID until
  /// DropTableIndex, GetTableInfoByID answers from an index of Tables as they
  /// were (the same first match, in constant time). The caller changes
  /// neither Tables nor their IDs meanwhile, and lets no other thread call
  /// these two while lookups run.
  ///@{
  void IndexTablesByID();
  void DropTableIndex();
  ///@}
  /// Lets every table refresh the identifiers its indexes and keys keep.
  void UpdateMemberLinks();

  /// The database's tables and saved queries, in order, owned by the
  /// database; whoever appends a member sets its database link.
  ///@{
  std::vector<std::unique_ptr<CZVTableInfo>> Tables;
  std::vector<std::unique_ptr<CZVQueryInfo>> Querys;
  ///@}
  /// Kept for the host and copied with the description; never saved.
  std::map<std::u16string, std::u16string> StringMap;

 protected:
  /// 1 while a change is passed on to the tables.
  int UpdateGuard;
  /// The stored values behind the accessors.
  ///@{
  int OverwriteDatabase;
  std::u16string GarbageSymbols;
  std::u16string GarbageReplace;
  std::unique_ptr<CZVVisualDatabaseInfo> VisualDatabaseInfo;
  ///@}

 private:
  friend class CZVCheckScope;
  friend class CZVQueryInfo;
  friend class CZVTableInfo;
  /// The state of the outermost CZVCheckScope open on the database (owned by
  /// the scope), null while none is.
  mutable zv::CheckState* m_checks = nullptr;
  /// IndexTablesByID's index: the IDs folded as EqualsNoCase compares them; null
  /// when off. Never copied.
  std::unique_ptr<std::unordered_map<std::u16string, CZVTableInfo*>> TablesByID;
};
