// The MySQL database description: the factory of MySQL tables and queries,
// the table types offered to the user and the list of character sets.
#pragma once

#include <string>
#include <vector>

#include "core/ZVDatabaseInfo.h"

/// The description of a MySQL database: the core's, with the lists of
/// storage engines and character sets a script may name. The connection owns
/// the one it hands out (CZVMySQLDumpDatabaseConnection::GetDatabaseInfo).
class ZV_EXPORT CZVMySQLDumpDatabaseInfo : public CZVDatabaseInfo {
 public:
  CZVMySQLDumpDatabaseInfo();
  /// The core copy (only the selected members when `selectedOnly` is
  /// nonzero) and the character sets; the table types start empty.
  CZVMySQLDumpDatabaseInfo(const CZVMySQLDumpDatabaseInfo& other, int selectedOnly);
  CZVMySQLDumpDatabaseInfo(const CZVMySQLDumpDatabaseInfo&) = delete;

  DBTypes GetDBType() const override;
  /// 3 when the database's name holds one of its own forbidden characters.
  ZVTypeErrors GetCorrect() const override;
  /// A copy by the copy constructor with `selectedOnly` passed on.
  CZVMySQLDumpDatabaseInfo* Clone(int selectedOnly) const override;
  /// Two database descriptions always compare equal.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

 protected:
  /// New empty MySQL members; the caller owns them.
  CZVTableInfo* NewTableInfo() override;
  CZVQueryInfo* NewQueryInfo() override;

 public:
  ~CZVMySQLDumpDatabaseInfo() override;

  /// Refills the table types: InnoDB, MyISAM, HEAP, BDB, ISAM. The list is
  /// owned by the database and valid until the next call or its destruction.
  std::vector<std::u16string>* GetSupportedTableTypes();
  /// The character sets, owned by the database; the connection refills them.
  std::vector<std::u16string>* GetSupportedCharSets();

 protected:
  /// The lists behind GetSupportedTableTypes and GetSupportedCharSets.
  ///@{
  std::vector<std::u16string> TableTypes;
  std::vector<std::u16string> CharSets;
  ///@}
};
