// Shared kinds and result codes of the description model, all plain ints so
// that a flavour may return any value the host knows.
#pragma once

/// Database kind of a description or settings object.
using DBTypes = int;
/// Kind of data a column holds (and of a typed value).
using DataTypes = int;
/// Referential action of a foreign key.
using ForeignActions = int;
/// Result of every validity check; above 100 a warning that does not stop a
/// query's check.
using ZVTypeErrors = int;

namespace zv {

inline constexpr DBTypes kDBTypeCore = 0;
inline constexpr DBTypes kDBTypeMySQL = 3;

inline constexpr DataTypes kDataTypeNone = -1;
inline constexpr DataTypes kDataTypeBinary = 1;
inline constexpr DataTypes kDataTypeText = 2;
inline constexpr DataTypes kDataTypeNumber = 3;
inline constexpr DataTypes kDataTypeBoolean = 4;
inline constexpr DataTypes kDataTypeDateTime = 5;

inline constexpr ForeignActions kActionNone = 0;
inline constexpr ForeignActions kActionRestrict = 1;
inline constexpr ForeignActions kActionCascade = 2;
inline constexpr ForeignActions kActionSetNull = 3;
inline constexpr ForeignActions kActionSetDefault = 4;

inline constexpr ZVTypeErrors kCorrect = 0;
inline constexpr ZVTypeErrors kErrorNotSelected = 1;
inline constexpr ZVTypeErrors kErrorGarbageSymbol = 3;
inline constexpr ZVTypeErrors kErrorIndexField = 4;
inline constexpr ZVTypeErrors kErrorForeignKeyField = 5;
inline constexpr ZVTypeErrors kErrorCircular = 6;
inline constexpr ZVTypeErrors kErrorNotFound = 7;
/// A column type (length, precision, scale, value list) the target refuses.
inline constexpr ZVTypeErrors kErrorColumnType = 8;
/// A column default the target refuses for the column's type.
inline constexpr ZVTypeErrors kErrorColumnDefault = 9;
inline constexpr ZVTypeErrors kWarningAutoIncrement = 103;
/// Results above this are warnings.
inline constexpr ZVTypeErrors kWarningBase = 100;

/// True for a result that stops a check: an error, not a warning.
inline constexpr bool IsTypeError(ZVTypeErrors r) {
  return r > 0 && r <= kWarningBase;
}

}  // namespace zv
