// Core foreign key description and its column pairs: the referenced table
// and columns named by identifier, with names kept to find them again.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ZVObjectInfo.h"

class CZVTableInfo;

/// One column pair: the referencing column of the owning table and the
/// referenced column of the referenced table.
class ZV_EXPORT CZVForeignKeyFieldInfo {
 public:
  CZVForeignKeyFieldInfo();
  /// The pair of the referencing column `fieldID` and the referenced column
  /// `foreignFieldID`.
  CZVForeignKeyFieldInfo(std::u16string fieldID, std::u16string foreignFieldID);
  /// Copies both columns' names and identifiers.
  CZVForeignKeyFieldInfo(const CZVForeignKeyFieldInfo& other);
  CZVForeignKeyFieldInfo& operator=(const CZVForeignKeyFieldInfo&) = delete;

  /// A new record of the most-derived class; the caller owns it.
  virtual CZVForeignKeyFieldInfo* Clone() const = 0;
  /// The target family of the record (0 for the core one).
  virtual DBTypes GetDBType() const;
  /// Equal when both identifiers are equal (exact case).
  virtual bool operator==(const CZVForeignKeyFieldInfo& other) const;
  /// The negation of ==.
  virtual bool operator!=(const CZVForeignKeyFieldInfo& other) const;
  /// The foreign key destroys its pairs through this base.
  virtual ~CZVForeignKeyFieldInfo();

  /// The identifiers and names of the referencing column (Field) and the
  /// referenced one (ForeignField), stored as given.
  ///@{
  std::u16string GetFieldID() const { return FieldID; }
  void SetFieldID(std::u16string fieldID) { FieldID = std::move(fieldID); }
  std::u16string GetForeignFieldID() const { return ForeignFieldID; }
  void SetForeignFieldID(std::u16string id) { ForeignFieldID = std::move(id); }
  std::u16string GetFieldName() const { return FieldName; }
  void SetFieldName(std::u16string name) { FieldName = std::move(name); }
  std::u16string GetForeignFieldName() const { return ForeignFieldName; }
  void SetForeignFieldName(std::u16string name) { ForeignFieldName = std::move(name); }
  ///@}

 protected:
  /// The stored values behind the accessors.
  ///@{
  std::u16string FieldID;
  std::u16string ForeignFieldID;
  std::u16string FieldName;
  std::u16string ForeignFieldName;
  ///@}
};

/// The description of one foreign key: the referenced table, the column pairs
/// and the actions on update and delete. A key belongs to the table that lists
/// it (CZVTableInfo::ForeignKeys), which owns and destroys it; the key owns
/// its pairs.
class ZV_EXPORT CZVForeignKeyInfo : public CZVObjectInfo {
 public:
  CZVForeignKeyInfo();
  /// Copies the common part, the referenced table and a clone of every pair;
  /// the copy belongs to no table.
  CZVForeignKeyInfo(const CZVForeignKeyInfo& other);

  /// Stores the flag, then lets the owning table recompute its own flags.
  void SetSelected(int selected) override;
  CZVForeignKeyInfo* Clone(int selectedOnly) const override = 0;
  /// Two foreign keys never compare equal.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

  /// The owning (referencing) table, not owned; null until a table adopts it.
  /// SetTableInfo is called by whoever appends the key to a table.
  ///@{
  virtual CZVTableInfo* GetTableInfo() const;
  virtual void SetTableInfo(CZVTableInfo* table);
  ///@}
  /// Finds the referenced table and the pairs' identifiers again by name;
  /// stops at the first name that cannot be found.
  virtual void UpdateIDs();
  /// The referenced table's identifier and name, stored as given.
  ///@{
  virtual std::u16string GetForeignTableID() const;
  virtual void SetForeignTableName(std::u16string name);
  virtual void SetForeignTableID(std::u16string id);
  ///@}
  /// The pair at a zero-based position, or null.
  virtual CZVForeignKeyFieldInfo* GetField(int position) const;
  /// The pair of the owning table's column of that name (exact case), or null.
  virtual CZVForeignKeyFieldInfo* GetFieldByName(std::u16string name) const;
  /// The first pair with that referencing column identifier; null for "".
  virtual CZVForeignKeyFieldInfo* GetFieldByID(std::u16string id) const;
  /// The actions ON UPDATE and ON DELETE, and their setters.
  ///@{
  virtual ForeignActions GetActionUpdate() const = 0;
  virtual ForeignActions GetActionDelete() const = 0;
  virtual void SetActionUpdate(ForeignActions action) = 0;
  virtual void SetActionDelete(ForeignActions action) = 0;
  ///@}

  /// The referenced table's name.
  std::u16string GetForeignTableName() const { return ForeignTableName; }
  /// Whether following selected foreign keys from this one leads back to its
  /// own table. With `followAll` nonzero, keys of a table whose structure is
  /// not copied are followed even when unselected.
  int IsCircular(int followAll) const;
  /// GetCorrect without the search for a circle of keys: a circle is a valid
  /// schema, which a table's own check does not count as a fault. The base
  /// gives GetCorrect's answer.
  virtual ZVTypeErrors GetCorrectApartFromCircle() const;

  /// The column pairs in order, owned by the key; open for appending.
  std::vector<std::unique_ptr<CZVForeignKeyFieldInfo>> FieldList;

 protected:
  /// The owning table; not owned.
  CZVTableInfo* TableInfo;
  /// The stored values behind the accessors.
  ///@{
  std::u16string ForeignTableName;
  std::u16string ForeignTableID;
  ///@}
};
