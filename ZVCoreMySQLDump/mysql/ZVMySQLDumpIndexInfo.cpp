// MySQL index flags, validity and the key clause.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"

#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"
#include "platform/ZVString.h"

CZVMySQLDumpIndexFieldInfo::CZVMySQLDumpIndexFieldInfo() : Order(1), NULLable(0), SubPart(0) {}

CZVMySQLDumpIndexFieldInfo::CZVMySQLDumpIndexFieldInfo(std::u16string fieldID, int order,
                                                       int nullable, int32_t subPart)
    : CZVIndexFieldInfo(std::move(fieldID)), Order(order), NULLable(nullable), SubPart(subPart) {}

CZVMySQLDumpIndexFieldInfo::CZVMySQLDumpIndexFieldInfo(const CZVMySQLDumpIndexFieldInfo& other) =
    default;

CZVMySQLDumpIndexFieldInfo* CZVMySQLDumpIndexFieldInfo::Clone() const {
  return new CZVMySQLDumpIndexFieldInfo(*this);
}

DBTypes CZVMySQLDumpIndexFieldInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

// A record of another flavour makes the cast null, and the && chain then stops before it reads a
// member of x.
bool CZVMySQLDumpIndexFieldInfo::operator==(const CZVIndexFieldInfo& other) const {
  const auto* x = dynamic_cast<const CZVMySQLDumpIndexFieldInfo*>(&other);
  return x && Order == x->Order && NULLable == x->NULLable && SubPart == x->SubPart;
}

bool CZVMySQLDumpIndexFieldInfo::operator!=(const CZVIndexFieldInfo& other) const {
  return !(*this == other);
}

CZVMySQLDumpIndexInfo::CZVMySQLDumpIndexInfo() : PrimaryKey(0), Unique(0), FullText(0) {}

CZVMySQLDumpIndexInfo::CZVMySQLDumpIndexInfo(std::u16string name, int primaryKey, int unique,
                                             int fullText, std::u16string packed)
    : PrimaryKey(primaryKey), Unique(unique), FullText(fullText), Packed(std::move(packed)) {
  // The name is kept by the base description, so it is set through its setter here and not in the
  // initializer list.
  SetName(std::move(name));
}

CZVMySQLDumpIndexInfo::CZVMySQLDumpIndexInfo(const CZVMySQLDumpIndexInfo& other)
    : CZVIndexInfo(other),
      PrimaryKey(other.PrimaryKey),
      Unique(other.Unique),
      FullText(other.FullText),
      Packed(other.Packed) {}

DBTypes CZVMySQLDumpIndexInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

// Columns are checked before the name, so an index with both problems reports the unselected
// column. An index without a table passes at once.
ZVTypeErrors CZVMySQLDumpIndexInfo::GetCorrect() const {
  if (!TableInfo) return zv::kCorrect;
  for (const auto& entry : FieldList) {
    if (!entry) continue;
    CZVFieldInfo* field = TableInfo->GetFieldInfoByID(entry->GetFieldID());
    // A column the table does not have is passed over; only one that is found and not selected
    // counts.
    if (field && !field->GetSelected()) return zv::kErrorIndexField;
  }
  CZVDatabaseInfo* database = TableInfo->GetDatabaseInfo();
  // Only this check needs the database, for its list of forbidden characters. A table outside a
  // database still has its index columns checked above.
  if (database && zv::ContainsAnyOf(GetName(), database->GetGarbageSymbols())) {
    return zv::kErrorGarbageSymbol;
  }
  return zv::kCorrect;
}

CZVMySQLDumpIndexInfo* CZVMySQLDumpIndexInfo::Clone(int /*selectedOnly*/) const {
  return new CZVMySQLDumpIndexInfo(*this);
}

// The base comparison comes first, and the flags are read only once the cast has shown that the
// other side is a MySQL index too.
bool CZVMySQLDumpIndexInfo::operator==(const CZVObjectInfo& other) const {
  if (!CZVIndexInfo::operator==(other)) return false;
  if (other.GetDBType() != zv::kDBTypeMySQL) return false;
  const auto* x = dynamic_cast<const CZVMySQLDumpIndexInfo*>(&other);
  return x && PrimaryKey == x->PrimaryKey && Unique == x->Unique && FullText == x->FullText &&
         Packed == x->Packed;
}

bool CZVMySQLDumpIndexInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}

int CZVMySQLDumpIndexInfo::GetPrimaryKey() const {
  return PrimaryKey;
}
int CZVMySQLDumpIndexInfo::GetUnique() const {
  return Unique;
}
void CZVMySQLDumpIndexInfo::SetPrimaryKey(int primaryKey) {
  PrimaryKey = primaryKey;
}
void CZVMySQLDumpIndexInfo::SetUnique(int unique) {
  Unique = unique;
}
void CZVMySQLDumpIndexInfo::SetPacked(std::u16string packed) {
  Packed = std::move(packed);
}

// Builds the column list first, since each form of the clause uses it, then picks the key words
// from the flags. One unusable column empties the whole result, so a key is never written with
// fewer columns than it has.
std::u16string CZVMySQLDumpIndexInfo::BuildQuery() const {
  if (!TableInfo) return {};
  std::u16string columns;
  for (size_t i = 0; i < FieldList.size(); ++i) {
    // Records of another flavour carry no order or prefix: the clause cannot
    // be built from them, as from a column the table does not have.
    const auto* entry = dynamic_cast<const CZVMySQLDumpIndexFieldInfo*>(FieldList[i].get());
    CZVFieldInfo* field = entry ? TableInfo->GetFieldInfoByID(entry->GetFieldID()) : nullptr;
    if (!field) return {};
    zv::AppendQuotedIdentifier(columns, field->GetName());
    // A prefix length of 10 adds "(10)" right after the quoted name; 0 means the whole column and
    // adds nothing, as "(0)" would not be a valid prefix.
    if (entry->GetSubPart() != 0) zv::AppendFormat(columns, u"(%d)", {entry->GetSubPart()});
    // Any nonzero order counts as ascending, so a column with prefix 10 and order 1 ends in "(10)
    // ASC".
    columns += entry->GetOrder() ? u" ASC" : u" DESC";
    if (i + 1 < FieldList.size()) columns += u',';
  }

  std::u16string clause;
  // A primary key returns here because its clause carries no index name. The flag also wins over
  // FullText and Unique when several are set.
  if (PrimaryKey) return u"PRIMARY KEY (" + columns + u")";
  // Full text is tested before unique, so an index with both flags is written as "FULLTEXT KEY".
  // With no flag set it becomes a plain "KEY".
  if (FullText) {
    clause = u"FULLTEXT KEY ";
  } else if (Unique) {
    clause = u"UNIQUE KEY ";
  } else {
    clause = u"KEY ";
  }
  zv::AppendQuotedIdentifier(clause, GetName());
  clause += u" (" + columns + u")";
  return clause;
}
