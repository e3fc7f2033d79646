// A scope over one database description in which its lookups by ID and name
// go through an index and the checks of its queries and tables are made once.
#pragma once

#include <memory>

#include "platform/ZVExport.h"

class CZVDatabaseInfo;
namespace zv {
class CheckState;
}

/// While a scope is open on a database, the host promises that the members it
/// lists keep their IDs, names, columns and selection, and that members are
/// only added at the ends of its lists. Then GetTableInfoByID and the other
/// lookups of the database use an index (built as they are first needed), and
/// GetCorrect of a query or GetCorrectSource of a table reached again (by a
/// second query that reads it) gives the result it gave before, so a host that
/// checks many views checks each source once. A query's GetCorrect opens one
/// of its own for its length. Scopes nest: the outermost one keeps the state
/// and the others share it. The database must outlive the scope; results and
/// lookups are those of the same calls made without a scope.
class ZV_EXPORT CZVCheckScope {
 public:
  /// Opens a scope on `database`; a null database gives a scope that does
  /// nothing.
  explicit CZVCheckScope(const CZVDatabaseInfo* database);
  CZVCheckScope(const CZVCheckScope&) = delete;
  CZVCheckScope& operator=(const CZVCheckScope&) = delete;
  /// Closes the scope; the outermost one drops what it kept.
  ~CZVCheckScope();

 private:
  const CZVDatabaseInfo* m_database;
  std::unique_ptr<zv::CheckState> m_state;  // only in the outermost scope
};
