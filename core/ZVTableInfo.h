// Core table description: columns, indexes and foreign keys, and the twelve
// coupled options that say what the host does with the table in the target.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ZVSourceInfo.h"

class CZVDatabaseInfo;
class CZVFieldInfo;
class CZVForeignKeyInfo;
class CZVIndexInfo;

/// The table owns every member of Fields, Indexes and ForeignKeys and destroys
/// them with itself; each member points back to it (SetTableInfo). The lists
/// are public so that writers append members directly; whoever appends sets
/// the member's owner link. The database is a non-owning link.
class ZV_EXPORT CZVTableInfo : public CZVSourceInfo {
 public:
  CZVTableInfo();
  /// Copies the common part (same ID) and the options; no alias, no database.
  /// Members are cloned in order, only the selected ones when `selectedOnly` is
  /// nonzero, and each clone points back to the new table.
  CZVTableInfo(const CZVTableInfo& other, int selectedOnly);
  CZVTableInfo(const CZVTableInfo&) = delete;
  ~CZVTableInfo() override;

  /// Stores the flag and switches structure and data copying with it.
  void SetSelected(int selected) override;
  /// Stores the flag and passes it on to every member.
  void SetLowerCase(int lowerCase) override;
  /// The common part, the twelve options under "Options", then "Fields",
  /// "Indexes" and "ForeignKeys" with one numbered subsection per member.
  void Serialize(CZVSerializer* ser) const override;
  /// Replaces the members by those listed in the store (the foreign keys only
  /// when the store has a "ForeignKeys" section). Sets no owner links.
  void UnSerialize(CZVSerializer* ser) override;
  using CZVSourceInfo::Configure;
  CZVTableInfo* Clone(int selectedOnly) const override = 0;
  /// Two table descriptions never compare equal.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

  /// Column lookups: by ID ignoring case, by GetName and GetSrcName exactly.
  ///@{
  CZVFieldInfo* GetFieldInfoByID(std::u16string id) const override;
  CZVFieldInfo* GetFieldInfoByName(std::u16string name) const override;
  CZVFieldInfo* GetFieldInfoBySrcName(std::u16string srcName) const override;
  ///@}
  /// The table's own check, then each member's; with `allFields` an
  /// unselected column gives 1.
  ZVTypeErrors GetCorrectSource(int allFields) const override;

 protected:
  /// Empty members of the flavour; the caller owns them.
  ///@{
  virtual CZVFieldInfo* NewFieldInfo() = 0;
  virtual CZVIndexInfo* NewIndexInfo() = 0;
  virtual CZVForeignKeyInfo* NewForeignKeyInfo() = 0;
  ///@}

 public:
  /// Recomputes the flag and options from the members' flags; members call it
  /// when their flag changes. Ignored while an option change is running.
  virtual void RecalcSelected(int unused);
  /// The twelve options say what the host does with the table in the target:
  /// copy its structure, indexes, foreign keys and rows; bring rows in by
  /// insert, update and drop; overwrite the table or its columns; modify its
  /// columns, indexes and foreign keys. Each is 0 or 1; GetCopyIndexes
  /// (GetCopyForeignKeys) is 1 only when set and the table has indexes
  /// (foreign keys).
  ///@{
  virtual int GetCopyStructure() const;
  virtual int GetCopyIndexes() const;
  virtual int GetCopyForeignKeys() const;
  virtual int GetCopyData() const;
  virtual int GetSyncInsert() const;
  virtual int GetSyncUpdate() const;
  virtual int GetSyncDrop() const;
  virtual int GetOverwriteTable() const;
  virtual int GetOverwriteFields() const;
  virtual int GetModifyFields() const;
  virtual int GetModifyIndexes() const;
  virtual int GetModifyForeignKeys() const;
  ///@}
  /// The database that lists the table, not owned; null for none.
  virtual CZVDatabaseInfo* GetDatabaseInfo() const;
  /// Coupled setters: an unchanged value does nothing; a change switches the
  /// dependent options and the members' flags.
  ///@{
  virtual void SetCopyStructure(int value);
  virtual void SetCopyIndexes(int value);
  virtual void SetCopyForeignKeys(int value);
  virtual void SetCopyData(int value);
  virtual void SetSyncInsert(int value);
  virtual void SetSyncUpdate(int value);
  virtual void SetSyncDrop(int value);
  virtual void SetOverwriteTable(int value);
  virtual void SetOverwriteFields(int value);
  ///@}
  /// Guarded setters: switching on needs the matching copy option on and the
  /// table not overwritten.
  ///@{
  virtual void SetModifyFields(int value);
  virtual void SetModifyIndexes(int value);
  virtual void SetModifyForeignKeys(int value);
  ///@}
  /// Links the table to the database that lists it (not owned; null for none).
  virtual void SetDatabaseInfo(CZVDatabaseInfo* database);
  /// Takes name, flags and options (not SyncDrop) from `other` and configures
  /// each member from the member of `other` with its source name; members that
  /// `other` lacks are deselected.
  virtual void Configure(const CZVTableInfo* other);

  /// Lookups: by ID ignoring case (foreign keys: exact case), by GetName and
  /// GetSrcName exactly; GetPrimaryKeyIndex finds the primary key. The first
  /// match in list order wins; null when none matches. The member stays owned
  /// by the table.
  ///@{
  CZVIndexInfo* GetIndexInfoByID(std::u16string id) const;
  CZVIndexInfo* GetIndexInfoByName(std::u16string name) const;
  CZVIndexInfo* GetIndexInfoBySrcName(std::u16string srcName) const;
  CZVIndexInfo* GetPrimaryKeyIndex() const;
  CZVForeignKeyInfo* GetForeignKeyInfoByID(std::u16string id) const;
  CZVForeignKeyInfo* GetForeignKeyInfoByName(std::u16string name) const;
  CZVForeignKeyInfo* GetForeignKeyInfoBySrcName(std::u16string srcName) const;
  ///@}
  /// Refreshes the identifiers every index, then every foreign key, keeps.
  void UpdateMemberLinks();

  /// The table's columns, indexes and foreign keys, in order, owned by the
  /// table; whoever appends a member sets its owner link.
  ///@{
  std::vector<std::unique_ptr<CZVFieldInfo>> Fields;
  std::vector<std::unique_ptr<CZVIndexInfo>> Indexes;
  std::vector<std::unique_ptr<CZVForeignKeyInfo>> ForeignKeys;
  ///@}

 protected:
  /// Tells the database to recompute its flag.
  void NotifyDatabase();
  /// The database is set and overwrites its target.
  bool DatabaseOverwrites() const;

  /// Nesting of option changes in progress; RecalcSelected waits for 0.
  int32_t UpdateDepth;
  /// The database that lists the table; not owned.
  CZVDatabaseInfo* DatabaseInfo;
  /// The stored options behind the accessors.
  ///@{
  int CopyStructure;
  int CopyIndexes;
  int CopyForeignKeys;
  int CopyData;
  int OverwriteTable;
  int OverwriteFields;
  int ModifyFields;
  int ModifyIndexes;
  int ModifyForeignKeys;
  int SyncInsert;
  int SyncUpdate;
  int SyncDrop;
  ///@}

 private:
  /// The twelve options in their store order, with their load defaults.
  struct OptionEntry;
  static const OptionEntry kOptions[12];
  // The work of GetCorrectSource, whose results an open CZVCheckScope keeps.
  ZVTypeErrors CheckSource(int allFields) const;
};
