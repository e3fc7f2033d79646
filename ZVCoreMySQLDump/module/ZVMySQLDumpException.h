// The driver's exception: made from a driver error number or from a failed
// file operation; thrown by value, caught by hosts as CZVException.
#pragma once

#include <string>

#include "ZVCoreMySQLDump/module/ZVException.h"
#include "platform/ZVExport.h"

class CZVFileException;

/// What the library throws, by value, for every failure: a refused
/// description, a misuse of a writer, or a failed file operation with its
/// cause. Catch it by reference, as itself or as CZVException.
class ZV_EXPORT CZVMySQLDumpException : public CZVException {
 public:
  /// Error number -100, "Unknown error.".
  CZVMySQLDumpException();
  /// Driver error `errNumber`; error code -1; the error string is the number's
  /// text from the string table, empty for a number without one.
  explicit CZVMySQLDumpException(int errNumber);
  /// Takes ownership of `fileError` and deletes it before returning; the error
  /// code is its cause (1, unspecified, for a null pointer), error number -1,
  /// and the error string the cause's text, empty for a cause outside 0 to 14.
  explicit CZVMySQLDumpException(CZVFileException* fileError);
  /// Copies the number, code and text.
  ///@{
  CZVMySQLDumpException(const CZVMySQLDumpException& other) = default;
  CZVMySQLDumpException& operator=(const CZVMySQLDumpException& other) = default;
  ///@}
  ~CZVMySQLDumpException() override = default;

  /// Shows GetErrMessage with the error icon, captioned with the version text.
  void DoMessageBox(void* owner) override;
  /// As CZVException says: the number (-1 for a file error), the cause code
  /// (-1 for a driver error), and the error's text.
  ///@{
  int GetErrNumber() override;
  int GetErrCode() override;
  std::u16string GetErrString() override;
  ///@}
  /// "Error: %s" filled with the error string; "Unknown error." when it is empty.
  std::u16string GetErrMessage() override;

 private:
  int m_errCode;
  int m_errNumber;
  std::u16string m_errString;
};
