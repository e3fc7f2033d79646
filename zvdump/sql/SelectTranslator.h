// The third step for whole statements: a SQLite SELECT tree becomes a MySQL
// query description (CZVMySQLDumpQueryInfo) whose items give the same rows,
// or a Refusal that names the construct. Tables and views are found through a
// catalog the caller supplies; names in the items are source names, resolved
// to the converted names by the library (ResolveNames).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "zvdump/sql/ExprTranslator.h"
#include "zvdump/sql/SqlTree.h"

class CZVDatabaseInfo;

namespace zvdump::sql {

struct SourceColumn {
  std::string name;         // as SQLite names it
  std::u16string fieldRef;  // the source name of the converted column (FieldRef of items)
  ValueType type = ValueType::kAny;
  bool ascii = false;
  // Read as a double: a DECIMAL column holding what SQLite holds as reals,
  // so that arithmetic on it rounds as SQLite's does.
  bool asDouble = false;
  // A text column whose binary collation ignores trailing blanks: read
  // through the dialect's text collation, which counts them as SQLite does.
  bool padded = false;
  // Its texts compare by a collation that is not SQLite's BINARY
  // (TypedItem::collated).
  bool collated = false;
  bool explicitCollation = false;                     // TypedItem::explicitCollation
  bool exactInDouble = false;                         // TypedItem::exactInDouble
  bool bytes = false;                                 // TypedItem::bytes
  NumberBounds bounds;                                // TypedItem::bounds
  OperandAffinity affinity = OperandAffinity::kNone;  // TypedItem::affinity
  std::string holds;                                  // TypedItem::holds
  // SQLite's collation of the column (TypedItem::collation); a column
  // without one is compared by BINARY.
  std::optional<TextRule> collation;
};

// A table or view of the catalog, as its description knows it.
struct CatalogSource {
  std::u16string srcName;  // the description's source name
  std::u16string id;       // the description's ID
  bool isView = false;
  std::vector<SourceColumn> columns;
  std::vector<std::string> primaryKey;  // column names, empty when there is none
};

class Catalog {
 public:
  virtual ~Catalog() = default;
  // The table or view `name` reads (compared as SQLite compares names).
  // Throws Refusal when there is none or it is not converted. Owned by the
  // catalog.
  virtual const CatalogSource& Find(const std::string& name, size_t offset) = 0;
  // The database description that holds the sources; not owned.
  virtual CZVDatabaseInfo* Database() = 0;
  // How the SQL is written for the script's server.
  virtual const SqlDialect& Dialect() const = 0;
  // Whether a text survives the script's code page.
  virtual bool FitsScript(const std::string& text) const = 0;
  // Why MySQL refuses `name` as an alias ("is longer than 64 characters"),
  // or empty when it takes it.
  virtual std::string NameFault(const std::string& name) const = 0;
  // Whether SQLite's sum() adds reals one by one in row order, as MySQL's
  // SUM does (so that sums over rows in the same order are equal).
  virtual bool AddsRealsInRowOrder() const = 0;
};

struct TranslatedView {
  std::unique_ptr<CZVMySQLDumpQueryInfo> query;  // not yet resolved
  std::vector<SourceColumn> columns;             // what the view exposes, in order
};

// The view whose SELECT is `select` (parsed from `sql`), its columns named
// `names` (as SQLite names them) and written as `targetNames`. Throws
// Refusal.
TranslatedView TranslateView(const Select& select, std::string_view sql,
                             const std::vector<std::string>& names,
                             const std::vector<std::string>& targetNames, Catalog& catalog);

}  // namespace zvdump::sql
