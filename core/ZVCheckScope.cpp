// The check scope and its state: the index of the database's lists, built as
// lookups need it, and the kept results.
#include "core/ZVCheckScope.h"

#include "core/ZVCheckState.h"
#include "core/ZVDatabaseInfo.h"
#include "core/ZVTableInfo.h"
#include "core/query/ZVQueryInfo.h"
#include "platform/ZVString.h"

// Shares one set of lookup indexes and kept results among the check scopes open on a database. The
// first scope creates the state and publishes it through m_checks; a scope opened while that is
// set leaves m_state empty and works with the existing one. Lookups extend their index to the
// list's present end before searching, while Find and Keep store results under kind, member,
// variant and name.
CZVCheckScope::CZVCheckScope(const CZVDatabaseInfo* database) : m_database(database) {
  if (m_database && !m_database->m_checks) {
    m_state = std::make_unique<zv::CheckState>(*m_database);
    m_database->m_checks = m_state.get();
  }
}

// Only the scope that made the state withdraws the pointer, so that scope must close last and the
// database must outlive it.
CZVCheckScope::~CZVCheckScope() {
  if (m_state) m_database->m_checks = nullptr;
}

namespace zv {

CheckState::CheckState(const CZVDatabaseInfo& database) : m_database(database) {}

CheckState::~CheckState() = default;

// Indexing resumes where the last lookup stopped: with 3 members indexed and 5 in the list, only
// positions 3 and 4 are read. Keys are taken once, so a member renamed afterwards is still found
// under its old name.
template <class T>
T* CheckState::Lookup(const std::vector<std::unique_ptr<T>>& list, ListIndex& index,
                      std::unordered_map<std::u16string, std::size_t> ListIndex::*map,
                      const std::u16string& key) {
  // A list that shrank broke the scope's promise: start the index afresh.
  if (index.indexed > list.size()) index = ListIndex();
  for (; index.indexed < list.size(); ++index.indexed) {
    const T* member = list[index.indexed].get();
    if (!member) continue;
    // emplace leaves an existing key alone, so among members with equal lower-cased keys the
    // earliest in the list wins.
    index.byID.emplace(ToLower(member->GetID()), index.indexed);
    index.byName.emplace(ToLower(member->GetName()), index.indexed);
    index.bySrcName.emplace(ToLower(member->GetSrcName()), index.indexed);
  }
  const auto& positions = index.*map;
  auto found = positions.find(ToLower(key));
  return found == positions.end() ? nullptr : list[found->second].get();
}

CZVTableInfo* CheckState::TableByID(const std::u16string& id) {
  return Lookup(m_database.Tables, m_tables, &ListIndex::byID, id);
}

CZVTableInfo* CheckState::TableByName(const std::u16string& name) {
  return Lookup(m_database.Tables, m_tables, &ListIndex::byName, name);
}

CZVTableInfo* CheckState::TableBySrcName(const std::u16string& srcName) {
  return Lookup(m_database.Tables, m_tables, &ListIndex::bySrcName, srcName);
}

CZVQueryInfo* CheckState::QueryByID(const std::u16string& id) {
  return Lookup(m_database.Querys, m_queries, &ListIndex::byID, id);
}

CZVQueryInfo* CheckState::QueryBySrcName(const std::u16string& srcName) {
  return Lookup(m_database.Querys, m_queries, &ListIndex::bySrcName, srcName);
}

bool CheckState::Find(Kind kind, const void* member, int variant, const std::u16string& name,
                      std::intptr_t* value) {
  auto found = m_kept.find(Key(kind, member, variant, name));
  if (found == m_kept.end()) return false;
  const Kept& kept = found->second;
  // A result that saw a miss holds only while both list sizes are unchanged, since an added member
  // could turn that miss into a hit.
  if (!kept.lasting &&
      (kept.tables != m_database.Tables.size() || kept.queries != m_database.Querys.size())) {
    m_kept.erase(found);
    return false;
  }
  // What relies on a result that saw a miss sees the miss too.
  if (!kept.lasting) NoteMiss();
  *value = kept.value;
  return true;
}

void CheckState::Keep(Kind kind, const void* member, int variant, const std::u16string& name,
                      const Mark& from, std::intptr_t value) {
  // `from` has to be taken before the work starts: a changed cycle count discards the result, and
  // a miss count that went from 4 to 5 makes it non-lasting.
  if (m_cycles != from.cycles) return;
  m_kept[Key(kind, member, variant, name)] =
      Kept{value, m_misses == from.misses, m_database.Tables.size(), m_database.Querys.size()};
}

}  // namespace zv
