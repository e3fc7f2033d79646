// The host framework's exception interface; the driver throws only its
// CZVMySQLDumpException, which hosts catch as CZVException.
#pragma once

#include <string>

#include "platform/ZVExport.h"

/// The interface of every exception the library throws: hosts catch this
/// type (by reference) and read the number, code and texts from it.
class ZV_EXPORT CZVException {
 public:
  /// Defined in the library, so that hosts and the driver share one type
  /// identity for catching across the library boundary.
  virtual ~CZVException();
  /// Shows GetErrMessage in a modal error box owned by `owner`.
  virtual void DoMessageBox(void* owner) = 0;
  /// The driver's error number (see the string table); -1 for a file error.
  virtual int GetErrNumber() = 0;
  /// The cause code of a file error (0 to 14); -1 for a driver error.
  virtual int GetErrCode() = 0;
  /// The error's own text, without the "Error: " frame.
  virtual std::u16string GetErrString() = 0;
  /// The message to show the user.
  virtual std::u16string GetErrMessage() = 0;
};
