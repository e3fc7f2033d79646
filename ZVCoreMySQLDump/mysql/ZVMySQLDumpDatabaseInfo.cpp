// The MySQL database: member factories, table types and character sets.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"

#include <string_view>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "platform/ZVString.h"

namespace {

// The table types offered to the user, in the order shown.
constexpr std::u16string_view kTableTypes[] = {u"InnoDB", u"MyISAM", u"HEAP", u"BDB", u"ISAM"};

}  // namespace

CZVMySQLDumpDatabaseInfo::CZVMySQLDumpDatabaseInfo() = default;

CZVMySQLDumpDatabaseInfo::CZVMySQLDumpDatabaseInfo(const CZVMySQLDumpDatabaseInfo& other,
                                                   int selectedOnly)
    : CZVDatabaseInfo(other, selectedOnly), CharSets(other.CharSets) {}

CZVMySQLDumpDatabaseInfo::~CZVMySQLDumpDatabaseInfo() = default;

DBTypes CZVMySQLDumpDatabaseInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

ZVTypeErrors CZVMySQLDumpDatabaseInfo::GetCorrect() const {
  // This looks at the database's own name; tables and queries are not visited here.
  if (zv::ContainsAnyOf(GetName(), GarbageSymbols)) return zv::kErrorGarbageSymbol;
  return zv::kCorrect;
}

// The caller owns the copy.
CZVMySQLDumpDatabaseInfo* CZVMySQLDumpDatabaseInfo::Clone(int selectedOnly) const {
  return new CZVMySQLDumpDatabaseInfo(*this, selectedOnly);
}

bool CZVMySQLDumpDatabaseInfo::operator==(const CZVObjectInfo& other) const {
  // The qualified call bypasses virtual dispatch. A plain != would reach the operator below, which
  // calls this one again, and the two would recurse without end.
  return !CZVDatabaseInfo::operator!=(other);
}

bool CZVMySQLDumpDatabaseInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}

CZVTableInfo* CZVMySQLDumpDatabaseInfo::NewTableInfo() {
  return new CZVMySQLDumpTableInfo();
}
CZVQueryInfo* CZVMySQLDumpDatabaseInfo::NewQueryInfo() {
  return new CZVMySQLDumpQueryInfo();
}

std::vector<std::u16string>* CZVMySQLDumpDatabaseInfo::GetSupportedTableTypes() {
  // assign replaces the content, so repeated calls don't pile up entries, and changes a caller
  // made to the list are lost.
  TableTypes.assign(std::begin(kTableTypes), std::end(kTableTypes));
  return &TableTypes;
}

std::vector<std::u16string>* CZVMySQLDumpDatabaseInfo::GetSupportedCharSets() {
  // This is the live member rather than a copy: what a caller puts in stays, and Clone carries it
  // over.
  return &CharSets;
}
