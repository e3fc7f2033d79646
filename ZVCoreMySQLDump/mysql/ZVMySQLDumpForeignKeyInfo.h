// The MySQL foreign key description and its column pair: referential actions
// and the constraint clause that CREATE TABLE and ALTER TABLE put in.
#pragma once

#include <string>

#include "core/ZVForeignKeyInfo.h"

/// One column pair of a MySQL foreign key.
class ZV_EXPORT CZVMySQLDumpForeignKeyFieldInfo : public CZVForeignKeyFieldInfo {
 public:
  CZVMySQLDumpForeignKeyFieldInfo();
  /// The referencing column `fieldID` and the referenced column `foreignFieldID`.
  CZVMySQLDumpForeignKeyFieldInfo(std::u16string fieldID, std::u16string foreignFieldID);
  /// Copies both columns' names and identifiers.
  CZVMySQLDumpForeignKeyFieldInfo(const CZVMySQLDumpForeignKeyFieldInfo& other);

  CZVMySQLDumpForeignKeyFieldInfo* Clone() const override;
  DBTypes GetDBType() const override;
  /// Both identifiers equal (exact case).
  bool operator==(const CZVForeignKeyFieldInfo& other) const override;
  bool operator!=(const CZVForeignKeyFieldInfo& other) const override;
};

/// The description of a MySQL foreign key: the core's, with the actions ON
/// UPDATE and ON DELETE. It belongs to the table that lists it.
class ZV_EXPORT CZVMySQLDumpForeignKeyInfo : public CZVForeignKeyInfo {
 public:
  /// No action on update and delete.
  CZVMySQLDumpForeignKeyInfo();
  /// The core deep copy and both actions; the copy belongs to no table.
  CZVMySQLDumpForeignKeyInfo(const CZVMySQLDumpForeignKeyInfo& other);

  DBTypes GetDBType() const override;
  /// 5 when a column of a pair is not selected in its table, 3 when the name
  /// holds a forbidden character of the database, 6 when the key lies on a
  /// circle of selected foreign keys, else 0.
  ZVTypeErrors GetCorrect() const override;
  /// GetCorrect's 5 and 3; never 6.
  ZVTypeErrors GetCorrectApartFromCircle() const override;
  /// A copy by the copy constructor; the argument is ignored.
  CZVMySQLDumpForeignKeyInfo* Clone(int selectedOnly) const override;
  /// Two foreign keys never compare equal.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

  ForeignActions GetActionUpdate() const override;
  ForeignActions GetActionDelete() const override;
  void SetActionUpdate(ForeignActions action) override;
  void SetActionDelete(ForeignActions action) override;
  ~CZVMySQLDumpForeignKeyInfo() override;

  /// "CONSTRAINT `name` FOREIGN KEY (`a`,...) REFERENCES `table` (`x`,...)
  /// ON DELETE word ON UPDATE word". Empty without an owning table and
  /// database, when the referenced table or a column cannot be found, or when
  /// a pair is missing. An unknown action gives an empty word.
  std::u16string MySQLBuildQuery() const;

 protected:
  /// The stored actions behind the accessors.
  ///@{
  ForeignActions ActionUpdate;
  ForeignActions ActionDelete;
  ///@}
};
