// The MySQL column description: a column type split into keyword, length,
// scale, value list, modifiers and extra attributes, parsed from and built back
// into MySQL type strings, with the rules of which parts a keyword takes.
#pragma once

#include <cstdint>
#include <string>

#include "core/ZVFieldInfo.h"
#include "core/ZVVariant.h"

/// The description of a MySQL column: its type split into keyword, length and
/// scale, modifiers, value list and extra attributes, its default and its
/// flags. It belongs to the table that lists it.
class ZV_EXPORT CZVMySQLDumpFieldInfo : public CZVFieldInfo {
 public:
  /// No type, nullable, a NULL default.
  CZVMySQLDumpFieldInfo();
  /// A column named `name` of the type `typeString` (parsed), with the extra
  /// attributes `extra` (upper-cased), the default `defaultText` read by the
  /// type's data kind, and nullable when `nullable` is nonzero. The source name
  /// and source type text are taken from the result.
  CZVMySQLDumpFieldInfo(std::u16string name, std::u16string typeString, std::u16string extra,
                        std::u16string defaultText, int nullable);
  /// Copies everything, the default included; the copy belongs to no table.
  CZVMySQLDumpFieldInfo(const CZVMySQLDumpFieldInfo& other);
  /// Takes over everything of `other` (identifier, names, flags, type parts,
  /// nullability, default) except the owning table, which stays.
  CZVMySQLDumpFieldInfo& operator=(const CZVMySQLDumpFieldInfo& other);

  DBTypes GetDBType() const override;
  /// 3 when the name holds a forbidden character of the database; 8 when MySQL
  /// refuses the type's length, precision, scale or value list (beyond the
  /// type's range, a scale above the width, a length BOOL does not take); 9
  /// when it refuses the default for the type (not a number, out of range, not
  /// a TIME, longer than the column, not among the ENUM or SET values); 103
  /// when an auto-increment column of a table whose structure is copied is in
  /// no selected index; else 0.
  ZVTypeErrors GetCorrect() const override;
  /// A copy by the copy constructor; the argument is ignored.
  CZVMySQLDumpFieldInfo* Clone(int selectedOnly) const override;
  /// Same name (exact case), type, nullability, modifiers, and the length,
  /// scale, default and values where the other's type takes them.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

  /// Answered from the keyword table for the current type keyword.
  int HaveLength() const override;
  int NeedLength() const override;
  int HaveScale() const override;
  int HaveDefault() const override;
  /// The built type, " AUTO_INCREMENT" when set, then ", NULL" or ", NOT NULL".
  std::u16string GetSQLTypeString() const override;
  std::u16string GetSrcTypeString() const override;
  void SetSrcTypeString(std::u16string typeString) override;
  DataTypes GetDataType() const override;
  std::u16string GetSQLType() const override;
  /// The length (scale) when the type takes one, else 0.
  int GetSQLLength() const override;
  int GetSQLScale() const override;
  CZVVariant* GetDefault() const override;
  int GetNULLable() const override;
  /// The modifiers hold "UNSIGNED" (exact case).
  int GetUnsigned() const override;
  /// The extra attributes hold "AUTO_INCREMENT".
  int GetAutoIncrement() const override;
  /// Stores the keyword with its synonym replaced; the case is kept.
  void SetSQLType(std::u16string type) override;
  void SetSQLLength(int length) override;
  void SetSQLScale(int scale) override;
  /// Reads the text by the column's data kind: raw bytes give NULL; a number or
  /// boolean loses its blanks, TRUE and FALSE (any case) give "1" and "0", and
  /// one that reads as 0 gives "0"; a date, date-time or TIME value that does
  /// not read as one gives NULL; text stays as it is.
  void SetDefault(std::u16string value) override;
  /// A NULL (or null) value gives a NULL default; otherwise its text is read as
  /// by the text form. The caller keeps `value`.
  void SetDefault(CZVVariant* value) override;
  void SetNULLable(int nullable) override;
  /// Adds or removes "UNSIGNED" among the modifiers.
  void SetUnsigned(int isUnsigned) override;
  /// Adds or removes "AUTO_INCREMENT" among the extra attributes.
  void SetAutoIncrement(int autoIncrement) override;

  /// The type takes a value list (ENUM, SET).
  int HaveValue() const;
  /// The modifiers after the type (UNSIGNED and the like), stored as
  /// given.
  ///@{
  std::u16string GetSQLTypeModifiers() const { return SQLTypeModifiers; }
  void SetSQLTypeModifiers(std::u16string modifiers);
  ///@}
  /// The value list when the type takes one, else empty.
  std::u16string GetSQLTypeValues() const;
  /// Stores the value list of an ENUM or SET.
  void SetSQLTypeValues(std::u16string values);
  /// The extra attributes (AUTO_INCREMENT and the like), upper-cased.
  std::u16string GetSQLTypeExtra() const { return SQLTypeExtra; }
  /// Stored upper-cased.
  void SetSQLTypeExtra(std::u16string extra);

  /// The type text for a statement: keyword, length and scale or value list
  /// where the type takes them, then the modifiers. FLOAT keeps the form it was
  /// given: FLOAT(p) for a precision, FLOAT(M,D) once a scale was parsed or set.
  std::u16string BuildTypeString() const;
  /// Splits a MySQL type text such as "int(11) unsigned" into its parts: the
  /// keyword, the part in parentheses (blanks allowed, quotes with their
  /// escapes kept whole), the modifiers after it. A bare CHAR, NCHAR or BINARY
  /// has length 1. A length beyond the int range reads as its limit (which
  /// GetCorrect refuses). The extra attributes stay. Malformed text gives some
  /// parts, never a fault.
  void ParseTypeString(std::u16string typeString);
  /// NUMERIC, FIXED and DEC give DECIMAL, INTEGER gives INT, REAL gives DOUBLE,
  /// and the other engines' names MySQL reads give theirs (CHARACTER CHAR,
  /// BOOLEAN BOOL, INT1 to INT8, MIDDLEINT, FLOAT4 and FLOAT8), ignoring case;
  /// any other keyword comes back unchanged.
  static std::u16string CorrectSQLSynonymous(std::u16string type);
  /// The data kind of a type keyword (ignoring case); 2 for unlisted ones.
  static DataTypes GetDataType(std::u16string type);

 protected:
  /// The stored values behind the accessors.
  ///@{
  std::u16string SQLType;
  std::u16string SQLTypeModifiers;
  std::u16string SQLTypeValues;
  std::u16string SQLTypeExtra;
  std::u16string SrcTypeString;
  int32_t SQLLength;
  int32_t SQLScale;
  int NULLable;
  ///@}
  /// Owned by the column; mutable because GetDefault hands it out for change.
  mutable CZVVariant Default;
  /// A scale was parsed or set: FLOAT is then FLOAT(M,D), not FLOAT(p).
  bool SQLScaleGiven;

 private:
  /// Default := a NULL value of the column's data kind.
  void SetNullDefault();
  /// The type string carries "(M,D)".
  bool WritesScale() const;
  /// Whether MySQL takes the type's length, scale and values, and the default
  /// for the type (ZVMySQLDumpFieldCheck.cpp).
  bool TypeIsAccepted() const;
  bool DefaultIsAccepted() const;
  bool NumberDefaultIsAccepted(std::u16string_view text) const;
  bool TextDefaultIsAccepted(std::u16string_view text) const;
  /// The text of a date or time default reads as a value of the column's type.
  bool ReadsAsDateTime(std::u16string_view text) const;
  /// The stored form of a number or boolean default text.
  static std::u16string NumberDefaultText(std::u16string_view text);
};
