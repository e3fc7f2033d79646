// The driver's error numbers, which CZVMySQLDumpException(int) carries and
// hosts read back with GetErrNumber, each named once. The exception shows the
// string table's text of its number (ZVCoreMySQLDump/resources), quoted above
// each name.
#pragma once

namespace zv {

// "Unknown error."
inline constexpr int kErrorUnknown = -100;
// "Memory allocation error."
inline constexpr int kErrorMemory = -3;
// "Unsupported operation."
inline constexpr int kErrorUnsupported = 1;
// "Wrong database type"
inline constexpr int kErrorWrongDatabaseType = 2;
// "Can't MoveTo table: table not found."
inline constexpr int kErrorMoveToTableNotFound = 3;
// "Recordset: wrong mode for operation."
inline constexpr int kErrorRecordsetWrongMode = 4;
// "Can't create table: no fields defined."
inline constexpr int kErrorCreateTableNoFields = 5;
// "Can't delete table: no name specified."
inline constexpr int kErrorDeleteTableNoName = 6;
// "Can't delete table: table not found."
inline constexpr int kErrorDeleteTableNotFound = 7;
// "Can't rename table: old or new name not specified."
inline constexpr int kErrorRenameTableNoName = 8;
// "Can't rename table: table not found."
inline constexpr int kErrorRenameTableNotFound = 9;
// "Can't delete field: field not found."
inline constexpr int kErrorDeleteFieldNotFound = 16;
// "Can't rename field: field not found."
inline constexpr int kErrorRenameFieldNotFound = 17;
// "Can't delete index: index not found."
inline constexpr int kErrorDeleteIndexNotFound = 18;
// "Can't delete foreign key: foreign key not found."
inline constexpr int kErrorDeleteForeignKeyNotFound = 19;
// "Can't write key: its table, a column or the referenced table is missing."
inline constexpr int kErrorBrokenKey = 20;
// "Recordset: the table's columns have changed."
inline constexpr int kErrorColumnsChanged = 21;
// "Can't write value: an infinite or NaN number for a column without NULL."
inline constexpr int kErrorNonFinite = 22;
// "Can't write database statement: no database name specified."
inline constexpr int kErrorNoDatabaseName = 23;
// "Can't write view: the query selects no columns."
inline constexpr int kErrorViewNoColumns = 24;

// Faults without a text of their own, each a writer that lacks what it works
// on, carry the number (and so show the text) of a kindred one.

// A table writer or recordset without its table: "... table not found."
inline constexpr int kErrorNoTable = kErrorMoveToTableNotFound;
// A column writer without its column, table or connection: "... field not found."
inline constexpr int kErrorNoField = kErrorRenameFieldNotFound;
// An index writer without its index or table: "... index not found."
inline constexpr int kErrorNoIndex = kErrorDeleteIndexNotFound;
// A foreign key writer without its key or table: "... foreign key not found."
inline constexpr int kErrorNoForeignKey = kErrorDeleteForeignKeyNotFound;
// An index writer asked for a column position its index lacks: "Memory allocation error."
inline constexpr int kErrorNoIndexColumn = kErrorMemory;

}  // namespace zv
