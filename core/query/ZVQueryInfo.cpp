// The core query: owning and copying the structure, column lookup through the
// sources, name resolution, refreshing source identifiers and validity.
#include "core/query/ZVQueryInfo.h"

#include "core/ZVCheckScope.h"
#include "core/ZVCheckState.h"
#include "core/ZVDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"
#include "platform/ZVString.h"

namespace {

// Appends deep copies and leaves null entries out, so the copy can be shorter than the original
// and positions in the two lists need not match. TakeListTexts depends on this when it pairs them
// up again.
void CloneItems(const std::vector<std::unique_ptr<SelectItem>>& from,
                std::vector<std::unique_ptr<SelectItem>>& to) {
  for (const auto& item : from) {
    if (item) to.emplace_back(item->Clone());
  }
}

// Marks a query busy for the length of one operation; `entered` is false when
// it was busy already, which means the operation came back to it through a
// cycle of sources.
class BusyGuard {
 public:
  // m_entered takes the flag's old value before the body sets it. An inner guard on the same flag
  // therefore has m_entered false, and its destructor leaves the flag set for the outer operation
  // that is still running.
  explicit BusyGuard(bool& flag) : m_flag(flag), m_entered(!flag) { m_flag = true; }
  ~BusyGuard() {
    if (m_entered) m_flag = false;
  }
  // A copied guard would clear the flag a second time, possibly while a later operation holds it.
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool Entered() const { return m_entered; }

 private:
  bool& m_flag;
  bool m_entered;
};

bool IsAlias(const SelectItem& item) {
  return item.Infix && zv::EqualsNoCase(item.Operator, u"as");
}

// Copies only the resolved texts, walking both trees in step by child index. Children that one
// side lacks are skipped, and the references, operators and shape of `to` stay as they are.
void TakeTexts(const SelectItem& from, SelectItem& to) {
  to.TableText = from.TableText;
  to.FieldText = from.FieldText;
  for (size_t i = 0; i < from.Children.size() && i < to.Children.size(); ++i) {
    if (from.Children[i] && to.Children[i]) TakeTexts(*from.Children[i], *to.Children[i]);
  }
}

void TakeListTexts(const std::vector<std::unique_ptr<SelectItem>>& from,
                   std::vector<std::unique_ptr<SelectItem>>& to) {
  // Copies skip null entries, so the lists pair up once those are left out.
  size_t j = 0;
  // With `from` holding A, null, B and `to` holding copies A, B: A pairs with index 0, the null is
  // passed over without moving `j`, and B pairs with index 1.
  for (const auto& item : from) {
    if (!item) continue;
    while (j < to.size() && !to[j]) ++j;
    if (j == to.size()) return;
    TakeTexts(*item, *to[j++]);
  }
}

}  // namespace

// Where starts as an empty item rather than null, so conditions can be hung under it as children;
// ResolveNames visits just those children.
CZVQueryInfo::CZVQueryInfo()
    : ExtraFlags{0, 0},
      Where(std::make_unique<SelectItem>()),
      DatabaseInfo(nullptr),
      ExtraValue1(0),
      HasLimit(0),
      LimitOffset(0),
      LimitCount(0),
      ExtraValue2(0) {}

// The copy belongs to no database, and neither do its cloned sub-queries. Until one is set,
// GetSourceByID finds nothing, even though the identifiers in Sources were copied.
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
    // The key is kept even when its field is null, which is why the loops over UsedFields test
    // each entry before using it.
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

// Wraps CheckCorrect with the remembered result and the cycle guard. A kept result is returned
// before the busy flag is touched; a query met again while its own check is running gets "not
// found" instead of recursing without end.
ZVTypeErrors CZVQueryInfo::GetCorrect() const {
  // Each source is checked once, however many ways lead to it.
  const CZVCheckScope scope(DatabaseInfo);
  zv::CheckState* checks = Checks();
  std::intptr_t kept = 0;
  if (checks && checks->Find(zv::CheckState::kQueryCorrect, this, 0, {}, &kept)) {
    return static_cast<ZVTypeErrors>(kept);
  }
  const BusyGuard guard(m_inCorrect);
  // A query that is its own source cannot be found when it is created.
  if (!guard.Entered()) return CutByCycle(zv::kErrorNotFound);
  // The mark has to be taken before CheckCorrect runs, because Keep receives it together with the
  // result that was computed after it.
  const zv::CheckState::Mark mark = checks ? checks->Begin() : zv::CheckState::Mark{};
  const ZVTypeErrors result = CheckCorrect();
  if (checks) checks->Keep(zv::CheckState::kQueryCorrect, this, 0, {}, mark, result);
  return result;
}

// Checks the used columns, then the sources, then the sub-queries. A type error ends the check at
// once, while a result that is no type error lets the sources that follow be checked too.
ZVTypeErrors CZVQueryInfo::CheckCorrect() const {
  ZVTypeErrors result = CheckUsedFields();
  if (!zv::IsTypeError(result)) {
    // The star flag tells the sources that all their columns are wanted, since CheckUsedFields
    // looks up no single column once it meets "*".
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
      // Stops at any result other than 0, warnings included, unlike the loop over the sources
      // above.
      if ((result = query->GetCorrect())) return result;
    }
  }
  return result;
}

// Null without a database or when the database has no check state at the moment. Callers then
// compute everything afresh and remember nothing.
zv::CheckState* CZVQueryInfo::Checks() const {
  return DatabaseInfo ? DatabaseInfo->m_checks : nullptr;
}

// Hands `result` back unchanged after telling the check state that a cycle cut the work short:
// such an answer depends on where the walk began, not on the query alone.
template <class T>
T CZVQueryInfo::CutByCycle(T result) const {
  if (zv::CheckState* checks = Checks()) checks->NoteCycle();
  return result;
}

// The argument is ignored: the whole query is copied whatever the caller passes.
CZVQueryInfo* CZVQueryInfo::Clone(int) const {
  return new CZVQueryInfo(*this, 0);
}

bool CZVQueryInfo::operator==(const CZVObjectInfo&) const {
  return true;
}
bool CZVQueryInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}

// Searches the columns the query uses, resolving each through its sources and comparing the
// identifier of the column found. A "*" entry is not expanded here, as it is in
// FindFieldBySrcName. The three public lookups share m_inLookup, so any of them that comes back to
// this query through its sources ends with null.
CZVFieldInfo* CZVQueryInfo::GetFieldInfoByID(std::u16string id) const {
  const BusyGuard guard(m_inLookup);
  if (!guard.Entered()) return CutByCycle<CZVFieldInfo*>(nullptr);
  for (const auto& [key, used] : UsedFields) {
    if (!used) continue;
    CZVFieldInfo* field = FindField(used->TableRef, used->FieldRef);
    if (field && zv::EqualsNoCase(field->GetID(), id)) return field;
  }
  return nullptr;
}

CZVFieldInfo* CZVQueryInfo::GetFieldInfoByName(std::u16string name) const {
  const BusyGuard guard(m_inLookup);
  if (!guard.Entered()) return CutByCycle<CZVFieldInfo*>(nullptr);
  for (const auto& [key, used] : UsedFields) {
    if (!used) continue;
    CZVFieldInfo* field = FindField(used->TableRef, used->FieldRef);
    if (field && zv::EqualsNoCase(field->GetName(), name)) return field;
  }
  return nullptr;
}

// A null answer is remembered like any other: when Find succeeds with 0 in `kept`, the column is
// known to be missing and is not searched for again. An answer cut by a cycle returns before Keep
// and is not stored here.
CZVFieldInfo* CZVQueryInfo::GetFieldInfoBySrcName(std::u16string srcName) const {
  zv::CheckState* checks = Checks();
  std::intptr_t kept = 0;
  if (checks && checks->Find(zv::CheckState::kQueryField, this, 0, srcName, &kept)) {
    return reinterpret_cast<CZVFieldInfo*>(kept);
  }
  const BusyGuard guard(m_inLookup);
  if (!guard.Entered()) return CutByCycle<CZVFieldInfo*>(nullptr);
  const zv::CheckState::Mark mark = checks ? checks->Begin() : zv::CheckState::Mark{};
  CZVFieldInfo* found = FindFieldBySrcName(srcName);
  if (checks) {
    checks->Keep(zv::CheckState::kQueryField, this, 0, srcName, mark,
                 reinterpret_cast<std::intptr_t>(found));
  }
  return found;
}

// Expects the caller to hold m_inLookup, because the sources it asks may be queries that lead back
// to this one. The first match in the order of UsedFields wins.
CZVFieldInfo* CZVQueryInfo::FindFieldBySrcName(const std::u16string& srcName) const {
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

// The qualified call stays with this class's check even when a derived class overrides GetCorrect.
// The star flag is not needed, as a query checks its own used columns.
ZVTypeErrors CZVQueryInfo::GetCorrectSource(int) const {
  return CZVQueryInfo::GetCorrect();
}

std::u16string CZVQueryInfo::BuildQuerySQL() const {
  return std::u16string();
}

// Passes on only the common part; the sources, item lists, SQL text and limit of this query stay
// as they are.
void CZVQueryInfo::Configure(const CZVQueryInfo* other) {
  CZVObjectInfo::Configure(other);
}

// Line ends are replaced before the trim, so that one at the end of the text has become a space
// that can be trimmed too. Only the text changes: the tokens and item lists are not rebuilt from
// it.
void CZVQueryInfo::SetSQL(std::u16string sql) {
  SQL = zv::TrimRight(zv::ReplaceAll(sql, u"\r\n", u" "));
}

void CZVQueryInfo::SetLimit(int32_t offset, int32_t count) {
  HasLimit = 1;
  LimitOffset = offset;
  LimitCount = count;
}

// A new query gives 0 and 0, the same as after SetLimit(0, 0); HasLimit tells the two apart.
void CZVQueryInfo::GetLimit(int32_t& offset, int32_t& count) const {
  offset = LimitOffset;
  count = LimitCount;
}

// Tables are asked before queries, so a table wins if both have the identifier. NoteMiss is called
// only after both lookups fail, since a miss among the tables alone is normal for a query source.
CZVSourceInfo* CZVQueryInfo::GetSourceByID(std::u16string id) const {
  if (!DatabaseInfo) return nullptr;
  // Missing only when neither list has it.
  if (zv::CheckState* checks = Checks()) {
    if (CZVTableInfo* table = checks->TableByID(id)) return table;
    if (CZVQueryInfo* query = checks->QueryByID(id)) return query;
    checks->NoteMiss();
    return nullptr;
  }
  if (CZVTableInfo* table = DatabaseInfo->GetTableInfoByID(id)) return table;
  return DatabaseInfo->GetQueryInfoByID(id);
}

CZVSourceInfo* CZVQueryInfo::GetSourceBySrcName(std::u16string srcName) const {
  if (zv::CheckState* checks = Checks()) {
    if (CZVTableInfo* table = checks->TableBySrcName(srcName)) return table;
    if (CZVQueryInfo* query = checks->QueryBySrcName(srcName)) return query;
    checks->NoteMiss();
    return nullptr;
  }
  if (CZVTableInfo* table = GetTableBySrcName(srcName)) return table;
  return GetQueryBySrcName(srcName);
}

CZVTableInfo* CZVQueryInfo::GetTableBySrcName(std::u16string srcName) const {
  return DatabaseInfo ? DatabaseInfo->GetTableInfoBySrcName(srcName) : nullptr;
}

CZVQueryInfo* CZVQueryInfo::GetQueryBySrcName(std::u16string srcName) const {
  return DatabaseInfo ? DatabaseInfo->GetQueryInfoBySrcName(srcName) : nullptr;
}

// With a table reference only that source is asked. Without one, the first source that has the
// column wins, and a source whose identifier no longer resolves ends the search with null, even if
// a later one has the column.
CZVFieldInfo* CZVQueryInfo::FindField(std::u16string tableRef, std::u16string fieldRef) const {
  if (!tableRef.empty()) {
    CZVSourceInfo* source = SourceForRef(tableRef, nullptr);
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

// Looks among the query's own source keys first, so an alias hides a source of the same name
// elsewhere in the database. For key "o" on a table with source name "Orders", reference "O" sets
// `written` to "o"; for key "Orders" it is the table's target name. `written` is left alone when
// nothing is found.
CZVSourceInfo* CZVQueryInfo::SourceForRef(const std::u16string& tableRef,
                                          std::u16string* written) const {
  for (const auto& [key, id] : Sources) {
    if (!zv::EqualsNoCase(key, tableRef)) continue;
    CZVSourceInfo* source = GetSourceByID(id);
    // A stale identifier does not fail yet: the search goes on by source name below.
    if (!source) break;
    // A key that is not the source's own source name is an alias of FROM,
    // which the statement must write instead of the source's name.
    if (written) *written = zv::EqualsNoCase(source->GetSrcName(), key) ? source->GetName() : key;
    return source;
  }
  CZVSourceInfo* source = GetSourceBySrcName(tableRef);
  if (source && written) *written = source->GetName();
  return source;
}

// Finds the texts the statement must write for a column. Both outputs count only when the result
// is true: a failed try at a query source may already have emptied `fieldText`.
bool CZVQueryInfo::ResolveColumn(const std::u16string& tableRef, const std::u16string& fieldRef,
                                 std::u16string& tableText, std::u16string& fieldText) const {
  // A source query exposes its columns by its own names, a table by the
  // target names of its columns.
  auto fromSource = [&](const CZVSourceInfo* source, const std::u16string& written) {
    if (const auto* query = dynamic_cast<const CZVQueryInfo*>(source)) {
      fieldText = query->GetExposedName(fieldRef);
      if (fieldText.empty()) return false;
    } else {
      CZVFieldInfo* field = source->GetFieldInfoBySrcName(fieldRef);
      if (!field) return false;
      fieldText = field->GetName();
    }
    tableText = written;
    return true;
  };
  std::u16string written;
  if (!tableRef.empty()) {
    CZVSourceInfo* source = SourceForRef(tableRef, &written);
    return source && fromSource(source, written);
  }
  // Each key goes back through SourceForRef so that `written` carries the alias or target name
  // that belongs to that source.
  for (const auto& [key, id] : Sources) {
    CZVSourceInfo* source = SourceForRef(key, &written);
    if (!source) return false;
    if (fromSource(source, written)) return true;
  }
  return false;
}

// Gives the name under which a source query offers a column, or an empty text. For "a AS x, b",
// asking for "x" gives "x", asking for "b" gives the resolved name of b, and asking for "a" gives
// nothing. ResolveColumn calls this on source queries in turn, hence the guard.
std::u16string CZVQueryInfo::GetExposedName(const std::u16string& srcName) const {
  const BusyGuard guard(m_inExposed);
  if (!guard.Entered()) return CutByCycle(std::u16string());
  for (const auto& item : SelectList) {
    if (!item) continue;
    if (IsAlias(*item)) {
      const SelectItem* alias = item->Children.size() > 1 ? item->Children[1].get() : nullptr;
      const std::u16string name = alias ? alias->GetText() : std::u16string();
      if (zv::EqualsNoCase(name, srcName)) return name;
      // An aliased item is known by its alias alone, so its inner column is not tried.
      continue;
    }
    // An expression without an alias has no name that an outer query could use.
    if (item->FieldRef.empty() || !item->Operator.empty()) continue;
    std::u16string tableText, fieldText;
    if (item->FieldRef == u"*") {
      const std::u16string table = item->TableRef;
      if (ResolveColumn(table, srcName, tableText, fieldText)) return fieldText;
    } else if (zv::EqualsNoCase(item->FieldRef, srcName) &&
               ResolveColumn(item->TableRef, item->FieldRef, tableText, fieldText)) {
      return fieldText;
    }
  }
  return std::u16string();
}

// Fills in the texts of an item and everything below it. A qualified column that cannot be
// resolved keeps the texts it had.
void CZVQueryInfo::ResolveItem(SelectItem* item) const {
  if (!item) return;
  if (!item->FieldRef.empty()) {
    std::u16string tableText, fieldText;
    if (ResolveColumn(item->TableRef, item->FieldRef, tableText, fieldText)) {
      item->FieldText = fieldText;
      if (!tableText.empty()) item->TableText = tableText;
    } else if (item->TableRef.empty()) {
      // An unqualified name that no source has, such as the constant Yes, is written as it stands.
      // TableRef is empty here, so the second assignment clears a table text left from an earlier
      // resolution.
      item->FieldText = item->FieldRef;
      item->TableText = item->TableRef;
    }
  } else if (!item->TableRef.empty()) {
    std::u16string written;
    if (SourceForRef(item->TableRef, &written)) item->TableText = written;
  }
  for (const auto& child : item->Children) ResolveItem(child.get());
}

// Meant for a query with the same structure as `from`, such as its clone: items and sub-queries
// are paired by position after leaving out nulls, and no names are compared.
void CZVQueryInfo::TakeResolvedTexts(const CZVQueryInfo& from) {
  TakeListTexts(from.SelectList, SelectList);
  TakeListTexts(from.FromList, FromList);
  TakeListTexts(from.OrderByList, OrderByList);
  TakeListTexts(from.GroupByList, GroupByList);
  if (from.Where && Where) TakeTexts(*from.Where, *Where);
  size_t j = 0;
  for (const auto& query : from.SubQueries) {
    if (!query) continue;
    while (j < SubQueries.size() && !SubQueries[j]) ++j;
    if (j == SubQueries.size()) return;
    SubQueries[j++]->TakeResolvedTexts(*query);
  }
}

// Covers this query's own lists only; sub-queries are not visited and need their own call.
void CZVQueryInfo::ResolveNames() {
  for (const auto& item : SelectList) ResolveItem(item.get());
  for (const auto& item : FromList) ResolveItem(item.get());
  for (const auto& item : OrderByList) ResolveItem(item.get());
  if (Where) {
    for (const auto& item : Where->Children) ResolveItem(item.get());
  }
  for (const auto& item : GroupByList) ResolveItem(item.get());
}

// Refreshes the identifiers from the source names. An entry whose key neither lookup knows, as
// with an alias, keeps its old identifier. Sub-queries come before the database test because each
// uses its own DatabaseInfo.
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
    // A missing column is excused when the name is defined by this query or a source query. A
    // column that exists but is not selected was already reported above, whether or not the name
    // is defined.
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

// The answer is remembered by `fieldRef` alone, which is enough because `tableRef` is only passed
// down and never affects it. A change that makes it matter must also change the key given to Find
// and Keep.
bool CZVQueryInfo::IsDefinedName(std::u16string tableRef, std::u16string fieldRef) const {
  zv::CheckState* checks = Checks();
  std::intptr_t kept = 0;
  if (checks && checks->Find(zv::CheckState::kQueryDefines, this, 0, fieldRef, &kept)) {
    return kept != 0;
  }
  const BusyGuard guard(m_inDefined);
  if (!guard.Entered()) return CutByCycle(false);
  const zv::CheckState::Mark mark = checks ? checks->Begin() : zv::CheckState::Mark{};
  bool defined = DefinedNames.count(fieldRef) != 0;
  for (auto it = Sources.begin(); !defined && it != Sources.end(); ++it) {
    // The cast gives null for a table and for a source that was not found, so only source queries
    // can add defined names.
    const auto* query = dynamic_cast<const CZVQueryInfo*>(GetSourceByID(it->second));
    defined = query && query->IsDefinedName(tableRef, fieldRef);
  }
  if (checks) checks->Keep(zv::CheckState::kQueryDefines, this, 0, fieldRef, mark, defined);
  return defined;
}

// Shares m_inCorrect with GetCorrect, so calling it while that check runs on the same query counts
// as a cycle. A source that is missing and one that is not selected give the same error here,
// whereas CheckCorrect tells them apart.
ZVTypeErrors CZVQueryInfo::CheckSources() const {
  const BusyGuard guard(m_inCorrect);
  if (!guard.Entered()) return CutByCycle(zv::kErrorNotFound);
  ZVTypeErrors result = zv::kCorrect;
  for (const auto& [srcName, id] : Sources) {
    CZVSourceInfo* source = GetSourceByID(id);
    if (!source || !source->GetSelected()) return zv::kErrorNotSelected;
    // Warnings stop this check as well: any result other than 0 is reported.
    if ((result = source->GetCorrectSource(0))) return result;
  }
  return result;
}

// Returns 1 when a used column is missing or not selected, and 0 when all are found and selected.
// Constants and defined names get no exemption here, unlike in CheckUsedFields.
int CZVQueryInfo::CheckUsedFieldsSelected() const {
  for (const auto& [key, used] : UsedFields) {
    if (!used) continue;
    CZVFieldInfo* field = FindField(used->TableRef, used->FieldRef);
    if (!field || !field->GetSelected()) return 1;
  }
  return 0;
}
