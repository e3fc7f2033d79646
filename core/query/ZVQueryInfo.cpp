// The core query: owning and copying the structure, column lookup through the
// sources, name resolution, refreshing source identifiers and validity.
#include "core/query/ZVQueryInfo.h"

#include "core/ZVDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"
#include "platform/ZVString.h"

namespace {

void CloneItems(const std::vector<std::unique_ptr<SelectItem>>& from,
                std::vector<std::unique_ptr<SelectItem>>& to) {
  for (const auto& item : from) {
    if (item) to.emplace_back(item->Clone());
  }
}

}  // namespace

CZVQueryInfo::CZVQueryInfo()
    : ExtraFlags{0, 0},
      Where(std::make_unique<SelectItem>()),
      DatabaseInfo(nullptr),
      ExtraValue1(0),
      HasLimit(0),
      LimitOffset(0),
      LimitCount(0),
      ExtraValue2(0) {}

CZVQueryInfo::CZVQueryInfo(const CZVQueryInfo& other, int)
    : CZVSourceInfo(other),
      ExtraFlags(other.ExtraFlags),
      DefinedNames(other.DefinedNames),
      Sources(other.Sources),
      DatabaseInfo(nullptr),
      SQL(other.SQL),
      ExtraValue1(other.ExtraValue1),
      HasLimit(other.HasLimit),
      LimitOffset(other.LimitOffset),
      LimitCount(other.LimitCount),
      ExtraValue2(other.ExtraValue2) {
  for (const auto& query : other.SubQueries) {
    if (query) SubQueries.emplace_back(query->Clone(0));
  }
  for (const auto& token : other.Tokens) {
    if (token) Tokens.push_back(std::make_unique<SimpleToken>(*token));
  }
  for (const auto& [key, field] : other.UsedFields) {
    UsedFields[key].reset(field ? field->Clone() : nullptr);
  }
  CloneItems(other.SelectList, SelectList);
  CloneItems(other.FromList, FromList);
  CloneItems(other.OrderByList, OrderByList);
  CloneItems(other.GroupByList, GroupByList);
  if (other.Where) Where.reset(other.Where->Clone());
}

CZVQueryInfo::~CZVQueryInfo() {
  Tokens.clear();
  SelectList.clear();
  FromList.clear();
  Where.reset();
  SubQueries.clear();
  OrderByList.clear();
  GroupByList.clear();
  UsedFields.clear();
}

ZVTypeErrors CZVQueryInfo::GetCorrect() const {
  ZVTypeErrors result = CheckUsedFields();
  if (!zv::IsTypeError(result)) {
    const int star = UsesStar();
    for (const auto& [srcName, id] : Sources) {
      CZVSourceInfo* source = GetSourceByID(id);
      if (!source) return zv::kErrorNotFound;
      if (!source->GetSelected()) return zv::kErrorNotSelected;
      result = source->GetCorrectSource(star);
      if (zv::IsTypeError(result)) return result;
    }
  }
  if (!zv::IsTypeError(result)) {
    for (const auto& query : SubQueries) {
      if (!query) continue;
      if ((result = query->GetCorrect())) return result;
    }
  }
  return result;
}

CZVQueryInfo* CZVQueryInfo::Clone(int) const {
  return new CZVQueryInfo(*this, 0);
}

bool CZVQueryInfo::operator==(const CZVObjectInfo&) const {
  return true;
}
bool CZVQueryInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}

CZVFieldInfo* CZVQueryInfo::GetFieldInfoByID(std::u16string id) const {
  for (const auto& [key, used] : UsedFields) {
    if (!used) continue;
    CZVFieldInfo* field = FindField(used->TableRef, used->FieldRef);
    if (field && zv::EqualsNoCase(field->GetID(), id)) return field;
  }
  return nullptr;
}

CZVFieldInfo* CZVQueryInfo::GetFieldInfoByName(std::u16string name) const {
  for (const auto& [key, used] : UsedFields) {
    if (!used) continue;
    CZVFieldInfo* field = FindField(used->TableRef, used->FieldRef);
    if (field && zv::EqualsNoCase(field->GetName(), name)) return field;
  }
  return nullptr;
}

CZVFieldInfo* CZVQueryInfo::GetFieldInfoBySrcName(std::u16string srcName) const {
  for (const auto& [key, used] : UsedFields) {
    if (!used) continue;
    // "*" makes every column of the sources a column of the query.
    if (used->FieldRef == u"*") {
      if (CZVFieldInfo* field = FindFieldInSources(srcName)) return field;
    }
    CZVFieldInfo* field = FindField(used->TableRef, used->FieldRef);
    if (field && zv::EqualsNoCase(field->GetSrcName(), srcName)) return field;
  }
  return nullptr;
}

ZVTypeErrors CZVQueryInfo::GetCorrectSource(int) const {
  return CZVQueryInfo::GetCorrect();
}

std::u16string CZVQueryInfo::BuildQuerySQL() const {
  return std::u16string();
}

void CZVQueryInfo::Configure(const CZVQueryInfo* other) {
  CZVObjectInfo::Configure(other);
}

void CZVQueryInfo::SetSQL(std::u16string sql) {
  SQL = zv::TrimRight(zv::ReplaceAll(sql, u"\r\n", u" "));
}

void CZVQueryInfo::SetLimit(int32_t offset, int32_t count) {
  HasLimit = 1;
  LimitOffset = offset;
  LimitCount = count;
}

void CZVQueryInfo::GetLimit(int32_t& offset, int32_t& count) const {
  offset = LimitOffset;
  count = LimitCount;
}

CZVSourceInfo* CZVQueryInfo::GetSourceByID(std::u16string id) const {
  if (!DatabaseInfo) return nullptr;
  if (CZVTableInfo* table = DatabaseInfo->GetTableInfoByID(id)) return table;
  return DatabaseInfo->GetQueryInfoByID(id);
}

CZVSourceInfo* CZVQueryInfo::GetSourceBySrcName(std::u16string srcName) const {
  if (CZVTableInfo* table = GetTableBySrcName(srcName)) return table;
  return GetQueryBySrcName(srcName);
}

CZVTableInfo* CZVQueryInfo::GetTableBySrcName(std::u16string srcName) const {
  return DatabaseInfo ? DatabaseInfo->GetTableInfoBySrcName(srcName) : nullptr;
}

CZVQueryInfo* CZVQueryInfo::GetQueryBySrcName(std::u16string srcName) const {
  return DatabaseInfo ? DatabaseInfo->GetQueryInfoBySrcName(srcName) : nullptr;
}

CZVFieldInfo* CZVQueryInfo::FindField(std::u16string tableRef, std::u16string fieldRef) const {
  if (!tableRef.empty()) {
    CZVSourceInfo* source = GetSourceBySrcName(tableRef);
    return source ? source->GetFieldInfoBySrcName(fieldRef) : nullptr;
  }
  for (const auto& [srcName, id] : Sources) {
    CZVSourceInfo* source = GetSourceByID(id);
    if (!source) return nullptr;
    if (CZVFieldInfo* field = source->GetFieldInfoBySrcName(fieldRef)) return field;
  }
  return nullptr;
}

CZVFieldInfo* CZVQueryInfo::FindFieldInSources(const std::u16string& fieldRef) const {
  return FindField(std::u16string(), fieldRef);
}

void CZVQueryInfo::ResolveItem(SelectItem* item) const {
  if (!item) return;
  if (!item->FieldRef.empty()) {
    // A column reached through a query source names the table owning it.
    if (CZVFieldInfo* field = FindField(item->TableRef, item->FieldRef)) {
      item->FieldText = field->GetName();
      if (field->GetTableInfo()) item->TableText = field->GetTableInfo()->GetName();
    } else if (item->TableRef.empty()) {
      item->FieldText = item->FieldRef;
      item->TableText = item->TableRef;
    }
  } else if (!item->TableRef.empty()) {
    if (CZVSourceInfo* source = GetSourceBySrcName(item->TableRef)) {
      item->TableText = source->GetName();
    }
  }
  for (const auto& child : item->Children) ResolveItem(child.get());
}

void CZVQueryInfo::ResolveNames() {
  for (const auto& item : SelectList) ResolveItem(item.get());
  for (const auto& item : FromList) ResolveItem(item.get());
  for (const auto& item : OrderByList) ResolveItem(item.get());
  if (Where) {
    for (const auto& item : Where->Children) ResolveItem(item.get());
  }
  for (const auto& item : GroupByList) ResolveItem(item.get());
}

void CZVQueryInfo::RelinkSources() {
  for (const auto& query : SubQueries) {
    if (query) query->RelinkSources();
  }
  if (!DatabaseInfo) return;
  for (auto& [srcName, id] : Sources) {
    if (CZVTableInfo* table = DatabaseInfo->GetTableInfoBySrcName(srcName)) {
      id = table->GetID();
    } else if (CZVQueryInfo* query = DatabaseInfo->GetQueryInfoBySrcName(srcName)) {
      id = query->GetID();
    }
  }
}

ZVTypeErrors CZVQueryInfo::CheckUsedFields() const {
  for (const auto& [key, used] : UsedFields) {
    if (!used) continue;
    // A query that selects "*" needs no single column: its sources check them.
    if (used->FieldRef == u"*") return zv::kCorrect;
    // An unqualified Yes or No is a constant, not a column.
    if (used->TableRef.empty() &&
        (zv::EqualsNoCase(used->FieldRef, u"No") || zv::EqualsNoCase(used->FieldRef, u"Yes"))) {
      continue;
    }
    CZVFieldInfo* field = FindField(used->TableRef, used->FieldRef);
    if (field && !field->GetSelected()) return zv::kErrorNotSelected;
    if (!field && !IsDefinedName(used->TableRef, used->FieldRef)) return zv::kErrorNotFound;
  }
  return zv::kCorrect;
}

int CZVQueryInfo::UsesStar() const {
  for (const auto& [key, used] : UsedFields) {
    if (used && used->FieldRef == u"*") return 1;
  }
  return 0;
}

bool CZVQueryInfo::IsDefinedName(std::u16string tableRef, std::u16string fieldRef) const {
  if (DefinedNames.count(fieldRef)) return true;
  for (const auto& [srcName, id] : Sources) {
    const auto* query = dynamic_cast<const CZVQueryInfo*>(GetSourceByID(id));
    if (query && query->IsDefinedName(tableRef, fieldRef)) return true;
  }
  return false;
}

ZVTypeErrors CZVQueryInfo::CheckSources() const {
  ZVTypeErrors result = zv::kCorrect;
  for (const auto& [srcName, id] : Sources) {
    CZVSourceInfo* source = GetSourceByID(id);
    if (!source || !source->GetSelected()) return zv::kErrorNotSelected;
    // Warnings stop this check as well: any result other than 0 is reported.
    if ((result = source->GetCorrectSource(0))) return result;
  }
  return result;
}

int CZVQueryInfo::CheckUsedFieldsSelected() const {
  for (const auto& [key, used] : UsedFields) {
    if (!used) continue;
    CZVFieldInfo* field = FindField(used->TableRef, used->FieldRef);
    if (!field || !field->GetSelected()) return 1;
  }
  return 0;
}
