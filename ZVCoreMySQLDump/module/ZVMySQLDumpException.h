// The driver's exception: made from a driver error number or from a failed
// file operation; thrown by value.
#pragma once

#include <string>

#include "ZVCoreMySQLDump/module/ZVException.h"
#include "platform/ZVExport.h"

class CZVFileException;

class ZV_EXPORT CZVMySQLDumpException : public CZVException {
 public:
  // Error number -100, "Unknown error.".
  CZVMySQLDumpException();
  // Driver error `errNumber`; error code -1; text from the table of driver errors.
  explicit CZVMySQLDumpException(int errNumber);
  // Takes ownership of `fileError` and deletes it before returning; error code
  // is its cause, error number -1.
  explicit CZVMySQLDumpException(CZVFileException* fileError);
  CZVMySQLDumpException(const CZVMySQLDumpException& other) = default;
  CZVMySQLDumpException& operator=(const CZVMySQLDumpException& other) = default;
  ~CZVMySQLDumpException() override = default;

  void DoMessageBox(void* owner) override;
  int GetErrNumber() override;
  int GetErrCode() override;
  std::u16string GetErrString() override;
  std::u16string GetErrMessage() override;

 private:
  int m_errCode;
  int m_errNumber;
  std::u16string m_errString;
};
