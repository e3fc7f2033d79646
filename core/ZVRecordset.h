// The host's row-access interface: walks, reads and writes the rows of one table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVTable;
class CZVTableSet;
class CZVVariant;

class ZV_EXPORT CZVRecordset {
 public:
  virtual ~CZVRecordset() = default;

  virtual std::int32_t GetRecordCount() = 0;
  virtual int SetSort(std::u16string fieldName, int ascending) = 0;
  virtual int SetSort(int fieldIndex, int ascending) = 0;
  virtual int GetFieldCount() = 0;

  /// Navigation: 1 when the cursor moved, else 0.
  virtual int MoveOffset(std::int32_t offset) = 0;
  virtual int MoveNext() = 0;
  virtual int MovePrev() = 0;
  virtual int MoveFirst() = 0;
  virtual int GetEOF() = 0;

  /// Editing: Edit or AddNew opens a row, Update closes it (writing it when the
  /// int is nonzero).
  virtual int Edit() = 0;
  virtual int IsEditMode() = 0;
  virtual int DeleteRecord() = 0;
  virtual int AddNew() = 0;
  virtual int Update(int write) = 0;

  /// Cell values of the current row, owned by the recordset; the caller copies
  /// what it keeps. SetFieldValue copies `value`.
  virtual CZVVariant* GetFieldValue(std::u16string fieldName) = 0;
  virtual CZVVariant* GetFieldValue(int fieldIndex) = 0;
  virtual int SetFieldValue(std::u16string fieldName, CZVVariant* value) = 0;
  virtual int SetFieldValue(int fieldIndex, CZVVariant* value) = 0;

  /// Not owned by the caller.
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CZVTableSet* GetTableSet() = 0;
  virtual CZVTable* GetTable() = 0;
};
