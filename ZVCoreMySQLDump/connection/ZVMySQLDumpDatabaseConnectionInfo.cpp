/*
 * Carries the script settings between the host, the connection and a saved store. Serialize and
 * UnSerialize both let the base class handle its values first and then use the section
 * "MySQLDump"; the keys and the flags of the two string values must agree between them, or saved
 * settings are not found again.
 */
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnectionInfo.h"

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "core/ZVSerializer.h"
#include "platform/ZVString.h"

namespace {

constexpr unsigned kIdDescription = 300;
constexpr char16_t kCrLf[] = u"\r\n";
constexpr char16_t kLf[] = u"\n";

// What follows the last folder separator, or the whole name when there is
// none or the name ends with it.
std::u16string FilePart(const std::u16string& path) {
  // "/tmp/dump.sql" gives "dump.sql", while "/tmp/" comes back whole because nothing follows its
  // last separator.
  std::size_t separator = path.find_last_of(u"\\/");
  if (separator == std::u16string::npos || separator + 1 == path.size()) return path;
  return path.substr(separator + 1);
}

}  // namespace

CZVMySQLDumpDatabaseConnectionInfo::CZVMySQLDumpDatabaseConnectionInfo()
    : LineFeedChars(kCrLf), InsertComments(1), QuoteNames(1) {
  // Assigned in the body because a base class member cannot stand in this constructor's
  // initializer list.
  UserName = u"root";
}

CZVMySQLDumpDatabaseConnectionInfo::~CZVMySQLDumpDatabaseConnectionInfo() = default;

DBTypes CZVMySQLDumpDatabaseConnectionInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

int CZVMySQLDumpDatabaseConnectionInfo::IsFileWriter() const {
  return 1;
}

std::u16string CZVMySQLDumpDatabaseConnectionInfo::GetDatabaseNameShort() const {
  return DatabaseName;
}

std::u16string CZVMySQLDumpDatabaseConnectionInfo::GetDatabaseConnectionInfo() const {
  return zv::Format(LoadResourceString(kIdDescription), {FilePart(OutputFileName), DatabaseName});
}

CZVMySQLDumpDatabaseConnectionInfo* CZVMySQLDumpDatabaseConnectionInfo::Clone() const {
  // The copy is allocated with new and the caller has to delete it.
  return new CZVMySQLDumpDatabaseConnectionInfo(*this);
}

void CZVMySQLDumpDatabaseConnectionInfo::Serialize(CZVSerializer* ser) const {
  CZVDatabaseConnectionInfo::Serialize(ser);
  ser->OpenSection(u"MySQLDump", 1);
  ser->WriteString(u"OutputFileName", OutputFileName, 0);
  ser->WriteString(u"LineFeedChars", LineFeedChars, 1);
  ser->WriteInt(u"InsertComments", InsertComments);
  ser->WriteInt(u"QuoteNames", QuoteNames);
  ser->CloseSection();
}

void CZVMySQLDumpDatabaseConnectionInfo::UnSerialize(CZVSerializer* ser) {
  CZVDatabaseConnectionInfo::UnSerialize(ser);
  ser->OpenSection(u"MySQLDump", 0);
  // Older saves kept the quoting switch as "VersionNew" and the line feed as
  // the "LineFeedWindows" switch; they are the defaults of the newer keys.
  const int oldQuoteNames = ser->ReadInt(u"VersionNew", 1);
  // A stored 0 gives LF; any other number, or a missing key, gives CR LF. The result matters only
  // when "LineFeedChars" is absent.
  const std::u16string oldLineFeed = ser->ReadInt(u"LineFeedWindows", 1) ? kCrLf : kLf;
  OutputFileName = ser->ReadString(u"OutputFileName", u"", 0);
  LineFeedChars = ser->ReadString(u"LineFeedChars", oldLineFeed, 1);
  // The fallback differs from the constructor, which turns comments on, so reading a store without
  // this key switches them off.
  InsertComments = ser->ReadInt(u"InsertComments", 0);
  QuoteNames = ser->ReadInt(u"QuoteNames", oldQuoteNames);
  ser->CloseSection();
}
