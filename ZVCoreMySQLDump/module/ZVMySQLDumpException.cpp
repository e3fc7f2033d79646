/*
 * Turns a driver error number or a failed file operation into an exception that carries its own
 * text. Each constructor looks the text up in the string table once and keeps it, so the stored
 * error string outlives a later unload of that table. GetErrMessage loads its surrounding format
 * only when called, so it still depends on the table loaded at that moment. DoMessageBox shows
 * that same message.
 */
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"

#include <memory>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "platform/ZVFile.h"
#include "platform/ZVMessageBox.h"
#include "platform/ZVString.h"

namespace {

constexpr unsigned kIdErrorFormat = 102;
constexpr unsigned kIdUnknownError = 118;
constexpr int kNone = -1;

// Driver error numbers and the ids of their texts.
const struct {
  int number;
  unsigned id;
} kDriverErrors[] = {
    {zv::kErrorUnknown, 118},
    {zv::kErrorMemory, 120},
    {zv::kErrorUnsupported, 119},
    {zv::kErrorWrongDatabaseType, 121},
    {zv::kErrorMoveToTableNotFound, 130},
    {zv::kErrorRecordsetWrongMode, 131},
    {zv::kErrorCreateTableNoFields, 122},
    {zv::kErrorDeleteTableNoName, 126},
    {zv::kErrorDeleteTableNotFound, 127},
    {zv::kErrorRenameTableNoName, 128},
    {zv::kErrorRenameTableNotFound, 129},
    {zv::kErrorDeleteFieldNotFound, 123},
    {zv::kErrorRenameFieldNotFound, 124},
    {zv::kErrorDeleteIndexNotFound, 125},
    {zv::kErrorDeleteForeignKeyNotFound, 132},
    {zv::kErrorBrokenKey, 133},
    {zv::kErrorColumnsChanged, 134},
    {zv::kErrorNonFinite, 135},
    {zv::kErrorNoDatabaseName, 136},
    {zv::kErrorViewNoColumns, 137},
};

// File causes 0 to 14 and the ids of their texts.
const struct {
  int cause;
  unsigned id;
} kFileCauses[] = {
    {0, 103}, {1, 104}, {2, 105},  {3, 106},  {4, 107},  {5, 108},  {6, 109},  {7, 110},
    {8, 111}, {9, 112}, {10, 113}, {11, 114}, {12, 115}, {13, 116}, {14, 117},
};

// A linear scan, where the first match wins. A number missing from the table gives an empty text,
// which GetErrMessage later takes as the sign of an unknown error.
std::u16string DriverErrorText(int number) {
  for (const auto& entry : kDriverErrors) {
    if (entry.number == number) return LoadResourceString(entry.id);
  }
  return {};
}

std::u16string FileCauseText(int cause) {
  for (const auto& entry : kFileCauses) {
    if (entry.cause == cause) return LoadResourceString(entry.id);
  }
  return {};
}

int CauseOf(CZVFileException* fileError) {
  // The unique_ptr deletes the file exception on return, after its cause has been read, so callers
  // must not touch or delete it again.
  std::unique_ptr<CZVFileException> owned(fileError);
  return owned ? owned->GetCause() : zv::kFileGeneric;
}

}  // namespace

CZVMySQLDumpException::CZVMySQLDumpException() : CZVMySQLDumpException(zv::kErrorUnknown) {}

CZVMySQLDumpException::CZVMySQLDumpException(int errNumber)
    : m_errCode(kNone), m_errNumber(errNumber), m_errString(DriverErrorText(errNumber)) {}

// m_errCode must stay declared before m_errString: members are initialized in declaration order,
// and the text is looked up from the code already stored. Cause 13, for example, loads text 116.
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
  if (m_errString.empty()) return LoadResourceString(kIdUnknownError);
  return zv::Format(LoadResourceString(kIdErrorFormat), {m_errString});
}
