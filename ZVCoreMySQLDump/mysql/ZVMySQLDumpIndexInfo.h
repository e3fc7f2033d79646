// The MySQL index description and its column record: primary, unique and
// full-text flags, column order and prefix length, and the key clause that
// CREATE TABLE and ALTER TABLE put in.
#pragma once

#include <cstdint>
#include <string>

#include "core/ZVIndexInfo.h"

/// One column of a MySQL index.
class ZV_EXPORT CZVMySQLDumpIndexFieldInfo : public CZVIndexFieldInfo {
 public:
  /// Ascending, not nullable, the whole column.
  CZVMySQLDumpIndexFieldInfo();
  /// The column `fieldID`; `order` nonzero for ascending; `subPart` leading
  /// characters indexed, 0 for the whole column.
  CZVMySQLDumpIndexFieldInfo(std::u16string fieldID, int order, int nullable, int32_t subPart);
  /// Copies the column, order, nullability and prefix length.
  CZVMySQLDumpIndexFieldInfo(const CZVMySQLDumpIndexFieldInfo& other);

  CZVMySQLDumpIndexFieldInfo* Clone() const override;
  DBTypes GetDBType() const override;
  /// Order, nullability and prefix length equal; the column is not compared.
  bool operator==(const CZVIndexFieldInfo& other) const override;
  bool operator!=(const CZVIndexFieldInfo& other) const override;

  /// The order (nonzero: ascending), the nullability and the prefix length (0:
  /// the whole column), stored as given.
  ///@{
  int GetOrder() const { return Order; }
  void SetOrder(int order) { Order = order; }
  int GetNULLable() const { return NULLable; }
  void SetNULLable(int nullable) { NULLable = nullable; }
  int32_t GetSubPart() const { return SubPart; }
  void SetSubPart(int32_t subPart) { SubPart = subPart; }
  ///@}

 protected:
  /// The stored values behind the accessors.
  ///@{
  int Order;
  int NULLable;
  int32_t SubPart;
  ///@}
};

/// The description of a MySQL index: beside the core's, the full-text flag
/// and the packed option. It belongs to the table that lists it.
class ZV_EXPORT CZVMySQLDumpIndexInfo : public CZVIndexInfo {
 public:
  CZVMySQLDumpIndexInfo();
  /// An index named `name` with those flags and packed option, without
  /// columns.
  CZVMySQLDumpIndexInfo(std::u16string name, int primaryKey, int unique, int fullText,
                        std::u16string packed);
  /// The core deep copy and the flags; the copy belongs to no table.
  CZVMySQLDumpIndexInfo(const CZVMySQLDumpIndexInfo& other);

  DBTypes GetDBType() const override;
  /// 4 when a column of the index is not selected in its table, 3 when the
  /// name holds a forbidden character of the database, else 0.
  ZVTypeErrors GetCorrect() const override;
  /// A copy by the copy constructor; the argument is ignored.
  CZVMySQLDumpIndexInfo* Clone(int selectedOnly) const override;
  /// The same columns with equal records, flags and packed text.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

  int GetPrimaryKey() const override;
  int GetUnique() const override;
  void SetPrimaryKey(int primaryKey) override;
  void SetUnique(int unique) override;

  /// The full-text flag and the packed option (kept and compared only), stored
  /// as given.
  ///@{
  int GetFullText() const { return FullText; }
  void SetFullText(int fullText) { FullText = fullText; }
  std::u16string GetPacked() const { return Packed; }
  void SetPacked(std::u16string packed);
  ///@}

  /// "PRIMARY KEY (...)", "FULLTEXT KEY `name` (...)", "UNIQUE KEY `name` (...)"
  /// or "KEY `name` (...)" by the first flag set, each column quoted with its
  /// prefix length and " ASC" or " DESC". Empty without an owning table or when
  /// a column is not in the table.
  std::u16string BuildQuery() const;

 protected:
  /// The stored flags behind the accessors.
  ///@{
  int PrimaryKey;
  int Unique;
  int FullText;
  ///@}
  /// Kept and compared only.
  std::u16string Packed;
};
