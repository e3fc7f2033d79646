// The host's row-access interface: walks, reads and writes the rows of one table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVTable;
class CZVTableSet;
class CZVVariant;

/// The writer of a table's rows: a row is opened (AddNew or Edit), its
/// cells set, and Update writes it. The driver's is CZVMySQLDumpRecordset.
class ZV_EXPORT CZVRecordset {
 public:
  virtual ~CZVRecordset() = default;

  /// The number of rows the recordset holds.
  virtual std::int32_t GetRecordCount() = 0;
  /// Orders the rows by a column, named or by position.
  ///@{
  virtual int SetSort(std::u16string fieldName, int ascending) = 0;
  virtual int SetSort(int fieldIndex, int ascending) = 0;
  ///@}
  /// The number of columns of a row.
  virtual int GetFieldCount() = 0;

  /// Navigation: 1 when the cursor moved, else 0; GetEOF is 1 past the last
  /// row.
  ///@{
  virtual int MoveOffset(std::int32_t offset) = 0;
  virtual int MoveNext() = 0;
  virtual int MovePrev() = 0;
  virtual int MoveFirst() = 0;
  virtual int GetEOF() = 0;
  ///@}

  /// Editing: Edit or AddNew opens a row, Update closes it (writing it when
  /// `write` is nonzero); IsEditMode is 1 while a row is open; DeleteRecord
  /// deletes the current row.
  ///@{
  virtual int Edit() = 0;
  virtual int IsEditMode() = 0;
  virtual int DeleteRecord() = 0;
  virtual int AddNew() = 0;
  virtual int Update(int write) = 0;
  ///@}

  /// Cell values of the current row, owned by the recordset; the caller copies
  /// what it keeps. SetFieldValue copies `value`.
  ///@{
  virtual CZVVariant* GetFieldValue(std::u16string fieldName) = 0;
  virtual CZVVariant* GetFieldValue(int fieldIndex) = 0;
  virtual int SetFieldValue(std::u16string fieldName, CZVVariant* value) = 0;
  virtual int SetFieldValue(int fieldIndex, CZVVariant* value) = 0;
  ///@}

  /// The connection, table set and table the recordset writes to; not owned
  /// by the caller.
  ///@{
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CZVTableSet* GetTableSet() = 0;
  virtual CZVTable* GetTable() = 0;
  ///@}
};
