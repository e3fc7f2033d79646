// What an open CZVCheckScope keeps: the index of the database's lists and the
// results of checks and column lookups already made. Internal to the library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/ZVTypes.h"

class CZVDatabaseInfo;
class CZVFieldInfo;
class CZVQueryInfo;
class CZVSourceInfo;
class CZVTableInfo;

namespace zv {

class CheckState {
 public:
  explicit CheckState(const CZVDatabaseInfo& database);
  CheckState(const CheckState&) = delete;
  CheckState& operator=(const CheckState&) = delete;
  ~CheckState();

  // The lookups of the database (first match in list order, ignoring case)
  // through the index; members added since the last lookup are indexed first.
  CZVTableInfo* TableByID(const std::u16string& id);
  CZVTableInfo* TableByName(const std::u16string& name);
  CZVTableInfo* TableBySrcName(const std::u16string& srcName);
  CZVQueryInfo* QueryByID(const std::u16string& id);
  CZVQueryInfo* QueryBySrcName(const std::u16string& srcName);

  // A lookup found nothing: what was kept while it counted holds only as long
  // as the lists keep their lengths (a member added later may be found).
  void NoteMiss() { ++m_misses; }
  // An operation came back to a query through a cycle of sources and was cut
  // short: nothing kept while it counted, as the result depends on the way in.
  void NoteCycle() { ++m_cycles; }

  // Where a kept result begins: the counts before it is worked out.
  struct Mark {
    std::uint64_t misses;
    std::uint64_t cycles;
  };
  Mark Begin() const { return {m_misses, m_cycles}; }

  // What kind of result a kept entry is.
  enum Kind { kQueryCorrect, kTableCorrect, kQueryField, kQueryDefines };
  // The result kept for (`kind`, `member`, `variant`, `name`), if any.
  bool Find(Kind kind, const void* member, int variant, const std::u16string& name,
            std::intptr_t* value);
  // Keeps `value` as the result worked out since `from`, unless a cycle cut
  // it short.
  void Keep(Kind kind, const void* member, int variant, const std::u16string& name,
            const Mark& from, std::intptr_t value);

 private:
  // The positions of one list's members by lower-cased ID, name and source
  // name; the first member of a key holds it.
  struct ListIndex {
    std::size_t indexed = 0;
    std::unordered_map<std::u16string, std::size_t> byID, byName, bySrcName;
  };
  struct Kept {
    std::intptr_t value;
    bool lasting;  // no lookup missed while it was worked out
    std::size_t tables, queries;
  };
  using Key = std::tuple<int, const void*, int, std::u16string>;

  template <class T>
  T* Lookup(const std::vector<std::unique_ptr<T>>& list, ListIndex& index,
            std::unordered_map<std::u16string, std::size_t> ListIndex::*map,
            const std::u16string& key);

  const CZVDatabaseInfo& m_database;
  ListIndex m_tables;
  ListIndex m_queries;
  std::map<Key, Kept> m_kept;
  std::uint64_t m_misses = 0;
  std::uint64_t m_cycles = 0;
};

}  // namespace zv
