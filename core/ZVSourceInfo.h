// What a query can select from: a description with an alias
// (CZVSourceAliaceInfo) that answers column lookups and a validity check as a
// source (CZVSourceInfo). Tables and queries are sources.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/ZVObjectInfo.h"

class CZVFieldInfo;

/// A description that a query may name by an alias (tables and queries), with
/// a tag the host may keep on it.
class ZV_EXPORT CZVSourceAliaceInfo : public CZVObjectInfo {
 public:
  CZVSourceAliaceInfo();
  /// Copies the common part only: the copy has an empty alias and tag 0.
  CZVSourceAliaceInfo(const CZVSourceAliaceInfo& other);

  ~CZVSourceAliaceInfo() override;
  /// The name a query gives the source; empty for none.
  ///@{
  virtual void SetAlias(std::u16string alias);

  std::u16string GetAlias() const { return Alias; }
  ///@}
  /// Kept for the host; nothing here reads it.
  int32_t GetTag() const { return Tag; }
  /// Stores the host's tag.
  void SetTag(int32_t tag) { Tag = tag; }

 protected:
  /// The stored values behind the accessors.
  ///@{
  std::u16string Alias;
  int32_t Tag;
  ///@}
};

/// A source of a query's columns: a table (CZVTableInfo) or a saved query
/// (CZVQueryInfo).
class ZV_EXPORT CZVSourceInfo : public CZVSourceAliaceInfo {
 public:
  CZVSourceInfo() = default;
  /// Copies the common part, as CZVSourceAliaceInfo's copy does.
  CZVSourceInfo(const CZVSourceInfo& other) = default;

  /// Column lookups by ID, by GetName and by GetSrcName; null when none
  /// matches. The column stays owned by its source.
  ///@{
  virtual CZVFieldInfo* GetFieldInfoByID(std::u16string id) const = 0;
  virtual CZVFieldInfo* GetFieldInfoByName(std::u16string name) const = 0;
  virtual CZVFieldInfo* GetFieldInfoBySrcName(std::u16string srcName) const = 0;
  ///@}
  /// Validity as a query source; `allFields` nonzero when the query selects
  /// every column with "*".
  virtual ZVTypeErrors GetCorrectSource(int allFields) const = 0;
};
