// The host's statement-result interface: the rows a statement returned.
#pragma once

#include <cstdint>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVVariant;

class ZV_EXPORT CZVRecordsetQuery {
 public:
  virtual ~CZVRecordsetQuery() = default;

  virtual std::int32_t GetRecordCount() = 0;
  virtual int GetFieldCount() = 0;
  /// The value of a column of the current row, owned by the result.
  virtual CZVVariant* GetFieldValue(int fieldIndex) = 0;
  /// Navigation: 1 when the cursor moved, else 0.
  virtual int MoveOffset(std::int32_t offset) = 0;
  virtual int MoveNext() = 0;
  virtual int MovePrev() = 0;
  virtual int MoveFirst() = 0;
  virtual int GetEOF() = 0;
  /// Not owned by the caller.
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
};
