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
  explicit CZVIndexFieldInfo(std::u16string fieldID);
  CZVIndexFieldInfo(const CZVIndexFieldInfo& other);
  CZVIndexFieldInfo& operator=(const CZVIndexFieldInfo&) = delete;

  /// A new record of the most-derived class; the caller owns it.
  virtual CZVIndexFieldInfo* Clone() const = 0;
  virtual DBTypes GetDBType() const;
  /// Defined by each target's record.
  virtual bool operator==(const CZVIndexFieldInfo& other) const = 0;
  virtual bool operator!=(const CZVIndexFieldInfo& other) const;
  /// The index destroys its records through this base.
  virtual ~CZVIndexFieldInfo();

  std::u16string GetFieldID() const { return FieldID; }
  void SetFieldID(std::u16string fieldID) { FieldID = std::move(fieldID); }
  std::u16string GetFieldName() const { return FieldName; }
  void SetFieldName(std::u16string fieldName) { FieldName = std::move(fieldName); }

 protected:
  std::u16string FieldName;
  std::u16string FieldID;
};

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
  virtual CZVTableInfo* GetTableInfo() const;
  virtual void SetTableInfo(CZVTableInfo* table);
  /// Finds each record's column identifier again by its name; stops at the
  /// first name the table does not know.
  virtual void UpdateIDs();
  /// The record at a zero-based position, or null.
  virtual CZVIndexFieldInfo* GetField(int position) const;
  /// The record of the table's column of that name (exact case), or null.
  virtual CZVIndexFieldInfo* GetFieldByName(std::u16string name) const;
  /// The first record with that column identifier (exact case); null for "".
  virtual CZVIndexFieldInfo* GetFieldByID(std::u16string id) const;
  virtual int GetPrimaryKey() const = 0;
  virtual int GetUnique() const = 0;
  virtual void SetPrimaryKey(int primaryKey) = 0;
  virtual void SetUnique(int unique) = 0;

  /// The columns in index order, owned by the index; open for appending.
  std::vector<std::unique_ptr<CZVIndexFieldInfo>> FieldList;

 protected:
  CZVTableInfo* TableInfo;
};
