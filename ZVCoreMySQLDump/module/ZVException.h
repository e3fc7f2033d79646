// The host framework's exception interface; the driver throws only its
// CZVMySQLDumpException, which hosts catch as CZVException.
#pragma once

#include <string>

#include "platform/ZVExport.h"

class ZV_EXPORT CZVException {
 public:
  /// Defined in the library, so that hosts and the driver share one type
  /// identity for catching across the library boundary.
  virtual ~CZVException();
  /// Shows GetErrMessage in a modal error box owned by `owner`.
  virtual void DoMessageBox(void* owner) = 0;
  virtual int GetErrNumber() = 0;
  virtual int GetErrCode() = 0;
  virtual std::u16string GetErrString() = 0;
  virtual std::u16string GetErrMessage() = 0;
};
