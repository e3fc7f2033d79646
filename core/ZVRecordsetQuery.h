// The host's statement-result interface: the rows a statement returned.
#pragma once

#include <cstdint>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVVariant;

/// The result of a statement run through a command: a cursor over rows of
/// values. The driver's (CZVMySQLDumpRecordsetQuery) writes the statement
/// and has no rows.
class ZV_EXPORT CZVRecordsetQuery {
 public:
  virtual ~CZVRecordsetQuery() = default;

  /// The number of rows of the result.
  virtual std::int32_t GetRecordCount() = 0;
  /// The number of columns of each row.
  virtual int GetFieldCount() = 0;
  /// The value of a column of the current row, owned by the result.
  virtual CZVVariant* GetFieldValue(int fieldIndex) = 0;
  /// Navigation: 1 when the cursor moved, else 0.
  virtual int MoveOffset(std::int32_t offset) = 0;
  /// Moves to the next, previous or first row (1 when the cursor moved);
  /// GetEOF is 1 past the last row.
  ///@{
  virtual int MoveNext() = 0;
  virtual int MovePrev() = 0;
  virtual int MoveFirst() = 0;
  virtual int GetEOF() = 0;
  ///@}
  /// Not owned by the caller.
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
};
