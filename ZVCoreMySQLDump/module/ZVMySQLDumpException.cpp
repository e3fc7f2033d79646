/*
 * Turns a driver error number or a file error into an exception that carries its text. The text is
 * looked up from the resource strings at construction, and GetErrMessage wraps it for display. One
 * of the two numbers is always -1, which tells a host whether a driver error or a file error
 * occurred.
 */
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"

#include <memory>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "platform/ZVFile.h"
#include "platform/ZVMessageBox.h"
#include "platform/ZVString.h"

namespace {

constexpr unsigned kIdErrorFormat = 102;
constexpr unsigned kIdUnknownError = 118;
constexpr int kDefaultErrNumber = -100;
constexpr int kNone = -1;

// Driver error numbers and the ids of their texts.
const struct {
  int number;
  unsigned id;
} kDriverErrors[] = {
    {-100, 118}, {-3, 120}, {1, 119},  {2, 121},  {3, 130},  {4, 131},  {5, 122},
    {6, 126},    {7, 127},  {8, 128},  {9, 129},  {16, 123}, {17, 124}, {18, 125},
    {19, 132},   {20, 133}, {21, 134}, {22, 135}, {23, 136}, {24, 137},
};

// File causes 0 to 14 and the ids of their texts.
const struct {
  int cause;
  unsigned id;
} kFileCauses[] = {
    {0, 103}, {1, 104}, {2, 105},  {3, 106},  {4, 107},  {5, 108},  {6, 109},  {7, 110},
    {8, 111}, {9, 112}, {10, 113}, {11, 114}, {12, 115}, {13, 116}, {14, 117},
};

std::u16string DriverErrorText(int number) {
  for (const auto& entry : kDriverErrors) {
    if (entry.number == number) return LoadResourceString(entry.id);
  }
  // An unlisted number gives an empty text, which GetErrMessage takes as the sign to show the
  // unknown-error text.
  return {};
}

std::u16string FileCauseText(int cause) {
  for (const auto& entry : kFileCauses) {
    if (entry.cause == cause) return LoadResourceString(entry.id);
  }
  return {};
}

int CauseOf(CZVFileException* fileError) {
  // Takes ownership, so the file error is deleted on return and callers must not use it
  // afterwards. Null counts as the generic cause.
  std::unique_ptr<CZVFileException> owned(fileError);
  return owned ? owned->GetCause() : zv::kFileGeneric;
}

}  // namespace

CZVMySQLDumpException::CZVMySQLDumpException() : CZVMySQLDumpException(kDefaultErrNumber) {}

CZVMySQLDumpException::CZVMySQLDumpException(int errNumber)
    : m_errCode(kNone), m_errNumber(errNumber), m_errString(DriverErrorText(errNumber)) {}

// m_errString is looked up from m_errCode, so the class must declare m_errCode first: members are
// initialised in declaration order. Cause 6, for example, loads text 109.
CZVMySQLDumpException::CZVMySQLDumpException(CZVFileException* fileError)
    : m_errCode(CauseOf(fileError)), m_errNumber(kNone), m_errString(FileCauseText(m_errCode)) {}

void CZVMySQLDumpException::DoMessageBox(void* owner) {
  zv::ShowErrorMessageBox(owner, ZVMySQLDumpGetVer(), GetErrMessage());
}

int CZVMySQLDumpException::GetErrNumber() {
  return m_errNumber;
}

int CZVMySQLDumpException::GetErrCode() {
  return m_errCode;
}

std::u16string CZVMySQLDumpException::GetErrString() {
  return m_errString;
}

std::u16string CZVMySQLDumpException::GetErrMessage() {
  // This text is returned as it is, without the error format around it.
  if (m_errString.empty()) return LoadResourceString(kIdUnknownError);
  return zv::Format(LoadResourceString(kIdErrorFormat), {m_errString});
}
