// Core query description: a SELECT statement held as expression items, the
// sources it reads and the source columns it uses, resolved to target names
// and checked against the database description.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ZVSourceInfo.h"
#include "core/query/ZVSelectItem.h"

class CZVDatabaseInfo;
class CZVTableInfo;
namespace zv {
class CheckState;
}

/// The query owns its tokens, items, sub-queries and used-field records and
/// destroys them with itself; the objects of DefinedNames and the database are
/// not owned. The lists and maps are public: the host fills them directly.
class ZV_EXPORT CZVQueryInfo : public CZVSourceInfo {
 public:
  /// An empty structure with an empty Where item and no database.
  CZVQueryInfo();
  /// A deep copy of the structure (items, tokens, records, sub-queries); the
  /// maps of names are copied entry by entry. The copy has no database, and
  /// its items are resolved again before they are written. `unused` is ignored.
  CZVQueryInfo(const CZVQueryInfo& other, int unused);
  CZVQueryInfo(const CZVQueryInfo&) = delete;

  /// 0, or the first reason why the query cannot be carried into the target.
  ZVTypeErrors GetCorrect() const override;
  using CZVSourceInfo::Configure;
  /// A copy by the copy constructor; the caller owns it.
  CZVQueryInfo* Clone(int unused) const override;
  /// Two query descriptions always compare equal.
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;
  ~CZVQueryInfo() override;

  /// Lookups among the used columns, resolved through the sources, ignoring
  /// case. The column belongs to some table.
  CZVFieldInfo* GetFieldInfoByID(std::u16string id) const override;
  CZVFieldInfo* GetFieldInfoByName(std::u16string name) const override;
  CZVFieldInfo* GetFieldInfoBySrcName(std::u16string srcName) const override;
  /// The query's own GetCorrect; `allFields` is ignored.
  ZVTypeErrors GetCorrectSource(int allFields) const override;
  /// The statement text; empty here, a flavour builds it.
  virtual std::u16string BuildQuerySQL() const;
  /// Name and flags only.
  virtual void Configure(const CZVQueryInfo* other);

  /// The query's text as SetSQL stored it.
  std::u16string GetSQL() const { return SQL; }
  /// Stores the text with each CR LF pair made one blank and trailing white
  /// space removed.
  void SetSQL(std::u16string sql);
  /// The LIMIT clause: SetLimit sets its offset and count (and marks the query
  /// as having one), GetLimit reads them, GetHasLimit is 1 once set.
  ///@{
  void SetLimit(int32_t offset, int32_t count);
  void GetLimit(int32_t& offset, int32_t& count) const;
  int GetHasLimit() const { return HasLimit; }
  ///@}
  /// Values kept for the host and copied; not read here.
  ///@{
  int32_t GetExtraValue1() const { return ExtraValue1; }
  void SetExtraValue1(int32_t value) { ExtraValue1 = value; }
  int32_t GetExtraValue2() const { return ExtraValue2; }
  void SetExtraValue2(int32_t value) { ExtraValue2 = value; }
  ///@}
  /// The database the sources refer to; not owned. Without one every source
  /// lookup finds nothing.
  ///@{
  CZVDatabaseInfo* GetDatabaseInfo() const { return DatabaseInfo; }
  void SetDatabaseInfo(CZVDatabaseInfo* database) { DatabaseInfo = database; }
  ///@}

  /// The database's table, else its query, by ID or source name (ignoring case);
  /// GetTableBySrcName and GetQueryBySrcName look among one kind only. Null
  /// when none matches; the source stays owned by the database.
  ///@{
  CZVSourceInfo* GetSourceByID(std::u16string id) const;
  CZVSourceInfo* GetSourceBySrcName(std::u16string srcName) const;
  CZVTableInfo* GetTableBySrcName(std::u16string srcName) const;
  CZVQueryInfo* GetQueryBySrcName(std::u16string srcName) const;
  ///@}
  /// The column a (table, column) reference in source names stands for; with
  /// an empty table reference the sources are searched in map order.
  CZVFieldInfo* FindField(std::u16string tableRef, std::u16string fieldRef) const;
  /// Fills TableText and FieldText of every item with target names. A table
  /// reference may be a key of Sources that is not its source's own source
  /// name (an alias in FROM): its items then write the alias. A column read
  /// through a source query is written by the name that query exposes, with
  /// that query's (or alias's) name as the table part.
  void ResolveNames();
  /// The name under which the query's view exposes the column that other
  /// queries reference by `srcName`: the alias of an "as" item whose alias is
  /// `srcName`, else the target name of a selected column whose source name is
  /// `srcName` (directly or through "*"). Empty when the query exposes none,
  /// and when the queries name each other in a cycle.
  std::u16string GetExposedName(const std::u16string& srcName) const;
  /// Takes the resolved texts of `from`, which has the same structure (this
  /// query is its copy), item by item, sub-queries included.
  void TakeResolvedTexts(const CZVQueryInfo& from);
  /// Refreshes the identifiers of Sources from the database by source name.
  void RelinkSources();

  /// Steps of GetCorrect: the used columns, whether the query selects "*",
  /// whether a reference names something the query defines, the sources.
  ///@{
  ZVTypeErrors CheckUsedFields() const;
  int UsesStar() const;
  bool IsDefinedName(std::u16string tableRef, std::u16string fieldRef) const;
  ZVTypeErrors CheckSources() const;
  ///@}
  /// 1 when some used column cannot be found or is not selected.
  int CheckUsedFieldsSelected() const;

  /// The query text's tokens as the host supplies them; owned by the query.
  std::vector<std::unique_ptr<SimpleToken>> Tokens;
  /// Kept for the host and copied; not read here.
  std::array<unsigned char, 2> ExtraFlags;
  /// Names the query defines, each with an object the host keeps owning.
  std::map<std::u16string, void*> DefinedNames;
  /// Source name of each table or query read -> its ID in the database.
  std::map<std::u16string, std::u16string> Sources;
  /// The source columns the query mentions, under the host's keys.
  std::map<std::u16string, std::unique_ptr<CFieldObject>> UsedFields;
  /// The sub-queries and the items of the select list, FROM, ORDER BY and
  /// GROUP BY, in order; owned by the query.
  ///@{
  std::vector<std::unique_ptr<CZVQueryInfo>> SubQueries;
  std::vector<std::unique_ptr<SelectItem>> SelectList;
  std::vector<std::unique_ptr<SelectItem>> FromList;
  std::vector<std::unique_ptr<SelectItem>> OrderByList;
  std::vector<std::unique_ptr<SelectItem>> GroupByList;
  ///@}
  /// Container item: its children are the parts of the WHERE condition. May
  /// be null in a copy of a query that had none.
  std::unique_ptr<SelectItem> Where;

 protected:
  /// The database the sources refer to; not owned.
  CZVDatabaseInfo* DatabaseInfo;
  /// The stored values behind the accessors.
  ///@{
  std::u16string SQL;
  int32_t ExtraValue1;
  int HasLimit;
  int32_t LimitOffset;
  int32_t LimitCount;
  int32_t ExtraValue2;
  ///@}

 private:
  void ResolveItem(SelectItem* item) const;
  /// The source a table reference stands for, through Sources (aliases
  /// included) first, then by source name; `written` gets the name to write.
  CZVSourceInfo* SourceForRef(const std::u16string& tableRef, std::u16string* written) const;
  /// The texts to write for a (table, column) reference; false when no source
  /// knows the column.
  bool ResolveColumn(const std::u16string& tableRef, const std::u16string& fieldRef,
                     std::u16string& tableText, std::u16string& fieldText) const;
  /// Set while an operation that may reach this query again through its
  /// sources runs: a query that is its own source (directly or through
  /// others) then ends the walk instead of recursing without end.
  mutable bool m_inCorrect = false;
  mutable bool m_inLookup = false;
  mutable bool m_inDefined = false;
  mutable bool m_inExposed = false;
  /// FindField over every source, in map order, by column source name.
  CZVFieldInfo* FindFieldInSources(const std::u16string& fieldRef) const;
  // The work of GetCorrect and GetFieldInfoBySrcName, whose results an open
  // CZVCheckScope keeps.
  ZVTypeErrors CheckCorrect() const;
  CZVFieldInfo* FindFieldBySrcName(const std::u16string& srcName) const;
  // The state of the scope open on the database, or null.
  zv::CheckState* Checks() const;
  // `result`, for an operation cut short by a cycle of sources, told to the
  // open scope so that it keeps nothing that depended on it.
  template <class T>
  T CutByCycle(T result) const;
};
