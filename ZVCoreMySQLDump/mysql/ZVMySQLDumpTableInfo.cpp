// MySQL table type and character set, their saved layout, and the tie
// between structure and data copying.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "core/ZVDatabaseInfo.h"
#include "core/ZVSerializer.h"
#include "platform/ZVString.h"

CZVMySQLDumpTableInfo::CZVMySQLDumpTableInfo() : TableType(u"MyISAM"), CharSet(u"latin1") {}

// The one-argument copy constructor is deleted, so each copy has to state whether it takes all
// members or only the selected ones.
CZVMySQLDumpTableInfo::CZVMySQLDumpTableInfo(const CZVMySQLDumpTableInfo& other, int selectedOnly)
    : CZVTableInfo(other, selectedOnly), TableType(other.TableType), CharSet(other.CharSet) {}

DBTypes CZVMySQLDumpTableInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

// Looks at the table name only; table type, character set and the state of the members do not
// affect the result. A table without a database passes.
ZVTypeErrors CZVMySQLDumpTableInfo::GetCorrect() const {
  if (DatabaseInfo && zv::ContainsAnyOf(GetName(), DatabaseInfo->GetGarbageSymbols())) {
    return zv::kErrorGarbageSymbol;
  }
  return zv::kCorrect;
}

// The section name and both keys are part of the saved layout: UnSerialize looks for the same
// texts, so they have to change together.
void CZVMySQLDumpTableInfo::Serialize(CZVSerializer* ser) const {
  CZVTableInfo::Serialize(ser);
  ser->OpenSection(u"MySQLDump", 1);
  ser->WriteString(u"TableType", TableType, 0);
  ser->WriteString(u"CharSet", CharSet, 0);
  ser->CloseSection();
}

void CZVMySQLDumpTableInfo::UnSerialize(CZVSerializer* ser) {
  // The core part is read first, in the same order in which Serialize wrote it.
  CZVTableInfo::UnSerialize(ser);
  // Older plans kept these under "MySQL"; that section wins when present.
  ser->OpenSection(ser->ExistSection(u"MySQL") ? u"MySQL" : u"MySQLDump", 0);
  TableType = ser->ReadString(u"TableType", u"", 0);
  CharSet = ser->ReadString(u"CharSet", u"", 0);
  ser->CloseSection();
}

CZVMySQLDumpTableInfo* CZVMySQLDumpTableInfo::Clone(int selectedOnly) const {
  return new CZVMySQLDumpTableInfo(*this, selectedOnly);
}

bool CZVMySQLDumpTableInfo::operator==(const CZVObjectInfo& other) const {
  return !CZVTableInfo::operator!=(other);
}

bool CZVMySQLDumpTableInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}

CZVFieldInfo* CZVMySQLDumpTableInfo::NewFieldInfo() {
  return new CZVMySQLDumpFieldInfo();
}
// The new index has all its flags at 0, so it is written as a plain "KEY" until a flag is set.
CZVIndexInfo* CZVMySQLDumpTableInfo::NewIndexInfo() {
  return new CZVMySQLDumpIndexInfo();
}
CZVForeignKeyInfo* CZVMySQLDumpTableInfo::NewForeignKeyInfo() {
  return new CZVMySQLDumpForeignKeyInfo();
}

// Keeps the rule that data is never copied without its structure. The call to SetCopyData passes
// 0, which does not call back, so the two setters cannot loop.
void CZVMySQLDumpTableInfo::SetCopyStructure(int value) {
  CZVTableInfo::SetCopyStructure(value);
  if (!value) SetCopyData(0);
}

// The other half of the rule: a nonzero value switches the structure on with 1, and
// SetCopyStructure calls back only for 0. Switching data off leaves the structure as it is.
void CZVMySQLDumpTableInfo::SetCopyData(int value) {
  CZVTableInfo::SetCopyData(value);
  if (value) SetCopyStructure(1);
}

void CZVMySQLDumpTableInfo::Configure(const CZVTableInfo* other) {
  CZVTableInfo::Configure(other);
  // For a description of another flavour the cast gives null, and this table keeps its own type
  // and character set.
  if (const auto* mysql = dynamic_cast<const CZVMySQLDumpTableInfo*>(other)) {
    TableType = mysql->TableType;
    CharSet = mysql->CharSet;
  }
}

void CZVMySQLDumpTableInfo::SetTableType(std::u16string tableType) {
  TableType = std::move(tableType);
}

void CZVMySQLDumpTableInfo::SetCharSet(std::u16string charSet) {
  CharSet = std::move(charSet);
}
