// The MySQL table description: table type (engine) and character set, saved
// under "MySQLDump", with data copying tied to structure copying.
#pragma once

#include <string>

#include "core/ZVTableInfo.h"

/// The description of a MySQL table: beside the core's, its storage engine
/// (table type) and character set. It belongs to the database that lists it.
class ZV_EXPORT CZVMySQLDumpTableInfo : public CZVTableInfo {
 public:
  /// An empty core table of type "MyISAM" with character set "latin1".
  CZVMySQLDumpTableInfo();
  /// The core copy (only the selected members when `selectedOnly` is nonzero),
  /// then table type and character set.
  CZVMySQLDumpTableInfo(const CZVMySQLDumpTableInfo& other, int selectedOnly);
  CZVMySQLDumpTableInfo(const CZVMySQLDumpTableInfo&) = delete;

  DBTypes GetDBType() const override;
  /// 3 when the name holds a forbidden character of the database, else 0.
  ZVTypeErrors GetCorrect() const override;
  /// The core layout, then "MySQLDump" with "TableType" and "CharSet".
  void Serialize(CZVSerializer* ser) const override;
  /// Reads "TableType" and "CharSet" from "MySQL" (an older layout) when the
  /// store has it, else from "MySQLDump"; missing keys give empty texts.
  void UnSerialize(CZVSerializer* ser) override;
  using CZVTableInfo::Configure;
  /// A copy by the copy constructor with `selectedOnly` passed on.
  CZVMySQLDumpTableInfo* Clone(int selectedOnly) const override;
  /// Two table descriptions never compare equal.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

 protected:
  /// New empty MySQL members; the caller owns them.
  CZVFieldInfo* NewFieldInfo() override;
  CZVIndexInfo* NewIndexInfo() override;
  CZVForeignKeyInfo* NewForeignKeyInfo() override;

 public:
  /// Switching the structure off also switches data copying off.
  void SetCopyStructure(int value) override;
  /// Switching data copying on also switches the structure on.
  void SetCopyData(int value) override;
  /// The core configure, then table type and character set when `other` is a
  /// MySQL table description.
  void Configure(const CZVTableInfo* other) override;

  /// Plain access; no check against the supported lists.
  ///@{
  std::u16string GetTableType() const { return TableType; }
  void SetTableType(std::u16string tableType);
  std::u16string GetCharSet() const { return CharSet; }
  void SetCharSet(std::u16string charSet);
  ///@}

 protected:
  /// The stored values behind the accessors.
  ///@{
  std::u16string TableType;
  std::u16string CharSet;
  ///@}
};
