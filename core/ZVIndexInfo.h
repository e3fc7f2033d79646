// Core index description and its column records: ordered columns named by
// identifier, with names kept to find the identifiers again.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ZVObjectInfo.h"

class CZVTableInfo;

/// One column of an index: the column's name and identifier in its table.
class ZV_EXPORT CZVIndexFieldInfo {
 public:
  CZVIndexFieldInfo();
  /// The record of the column with that identifier.
  explicit CZVIndexFieldInfo(std::u16string fieldID);
  /// Copies the column's name and identifier.
  CZVIndexFieldInfo(const CZVIndexFieldInfo& other);
  CZVIndexFieldInfo& operator=(const CZVIndexFieldInfo&) = delete;

  /// A new record of the most-derived class; the caller owns it.
  virtual CZVIndexFieldInfo* Clone() const = 0;
  /// The target family of the record (0 for the core one).
  virtual DBTypes GetDBType() const;
  /// Defined by each target's record.
  virtual bool operator==(const CZVIndexFieldInfo& other) const = 0;
  /// The negation of ==.
  virtual bool operator!=(const CZVIndexFieldInfo& other) const;
  /// The index destroys its records through this base.
  virtual ~CZVIndexFieldInfo();

  /// The column's identifier and name in its table, stored as given.
  ///@{
  std::u16string GetFieldID() const { return FieldID; }
  void SetFieldID(std::u16string fieldID) { FieldID = std::move(fieldID); }
  std::u16string GetFieldName() const { return FieldName; }
  void SetFieldName(std::u16string fieldName) { FieldName = std::move(fieldName); }
  ///@}

 protected:
  /// The stored values behind the accessors.
  ///@{
  std::u16string FieldName;
  std::u16string FieldID;
  ///@}
};

/// The description of one index: its columns in order and its primary-key and
/// unique flags. An index belongs to the table that lists it
/// (CZVTableInfo::Indexes), which owns and destroys it; the index owns its
/// column records.
class ZV_EXPORT CZVIndexInfo : public CZVObjectInfo {
 public:
  CZVIndexInfo();
  /// Copies the common part and a clone of every column record; the copy
  /// belongs to no table.
  CZVIndexInfo(const CZVIndexInfo& other);

  /// Stores the flag, then lets the owning table recompute its own flags.
  void SetSelected(int selected) override;
  CZVIndexInfo* Clone(int selectedOnly) const override = 0;
  /// True without an owning table; otherwise both indexes must hold the same
  /// columns (matched by name, any order) with equal records.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

  /// The owning table, not owned; null until a table adopts the index.
  /// SetTableInfo is called by whoever appends the index to a table.
  ///@{
  virtual CZVTableInfo* GetTableInfo() const;
  virtual void SetTableInfo(CZVTableInfo* table);
  ///@}
  /// Finds each record's column identifier again by its name; stops at the
  /// first name the table does not know.
  virtual void UpdateIDs();
  /// The record at a zero-based position, or null.
  virtual CZVIndexFieldInfo* GetField(int position) const;
  /// The record of the table's column of that name (exact case), or null.
  virtual CZVIndexFieldInfo* GetFieldByName(std::u16string name) const;
  /// The first record with that column identifier (exact case); null for "".
  virtual CZVIndexFieldInfo* GetFieldByID(std::u16string id) const;
  /// The primary-key and unique flags (0 or 1), and their setters.
  ///@{
  virtual int GetPrimaryKey() const = 0;
  virtual int GetUnique() const = 0;
  virtual void SetPrimaryKey(int primaryKey) = 0;
  virtual void SetUnique(int unique) = 0;
  ///@}

  /// The columns in index order, owned by the index; open for appending.
  std::vector<std::unique_ptr<CZVIndexFieldInfo>> FieldList;

 protected:
  /// The owning table; not owned.
  CZVTableInfo* TableInfo;
};
