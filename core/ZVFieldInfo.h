// Core column description: the link to the owning table and the abstract
// column interface that each target fills in.
#pragma once

#include <string>

#include "core/ZVObjectInfo.h"

class CZVTableInfo;
class CZVVariant;

/// The description of one column: its name, type, length and scale, default
/// and flags. A column belongs to the table that lists it (CZVTableInfo::Fields),
/// which owns and destroys it.
class ZV_EXPORT CZVFieldInfo : public CZVObjectInfo {
 public:
  CZVFieldInfo();
  /// Copies the common part; the copy belongs to no table.
  CZVFieldInfo(const CZVFieldInfo& other);

  /// Stores the flag, then lets the owning table recompute its own flags.
  void SetSelected(int selected) override;
  CZVFieldInfo* Clone(int selectedOnly) const override = 0;

  /// The owning table, not owned; null until a table adopts the column.
  /// SetTableInfo is called by whoever appends the column to a table.
  ///@{
  virtual CZVTableInfo* GetTableInfo() const;
  virtual void SetTableInfo(CZVTableInfo* table);
  ///@}

  /// Which parts of a type the column's type takes: a length, a length it
  /// cannot go without, a scale, a default. Each is 0 or 1.
  ///@{
  virtual int HaveLength() const = 0;
  virtual int NeedLength() const = 0;
  virtual int HaveScale() const = 0;
  virtual int HaveDefault() const = 0;
  ///@}
  /// A descriptive text of type, attributes and nullability.
  virtual std::u16string GetSQLTypeString() const = 0;
  /// The column's type as the source declared it, kept for the host.
  ///@{
  virtual std::u16string GetSrcTypeString() const = 0;
  virtual void SetSrcTypeString(std::u16string typeString) = 0;
  ///@}
  /// The kind of value the column holds (zv::kDataType...).
  virtual DataTypes GetDataType() const = 0;
  /// The target type's name, length and scale.
  ///@{
  virtual std::u16string GetSQLType() const = 0;
  virtual int GetSQLLength() const = 0;
  virtual int GetSQLScale() const = 0;
  ///@}
  /// The default value, owned by the column; the pointer stays valid while the
  /// column lives and may be used to change the value.
  virtual CZVVariant* GetDefault() const = 0;
  /// The NULL, unsigned and auto-increment flags (0 or 1).
  ///@{
  virtual int GetNULLable() const = 0;
  virtual int GetUnsigned() const = 0;
  virtual int GetAutoIncrement() const = 0;
  ///@}
  /// Store the type's name, length and scale, and the default as text.
  ///@{
  virtual void SetSQLType(std::u16string type) = 0;
  virtual void SetSQLLength(int length) = 0;
  virtual void SetSQLScale(int scale) = 0;
  virtual void SetDefault(std::u16string value) = 0;
  ///@}
  /// Reads `value` (the caller keeps it).
  virtual void SetDefault(CZVVariant* value) = 0;
  /// Store the NULL, unsigned and auto-increment flags.
  ///@{
  virtual void SetNULLable(int nullable) = 0;
  virtual void SetUnsigned(int isUnsigned) = 0;
  virtual void SetAutoIncrement(int autoIncrement) = 0;
  ///@}

 protected:
  /// The owning table; not owned.
  CZVTableInfo* TableInfo;
};
