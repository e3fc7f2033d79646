// The key and constraint clauses as the writers put them into statements:
// the clauses of the descriptions, refused when they would come out broken.
#pragma once

#include <string>

#include "platform/ZVExport.h"

class CZVMySQLDumpForeignKeyInfo;
class CZVMySQLDumpIndexInfo;
class CZVIndexInfo;

namespace zv {

// The index's BuildQuery. Throws CZVMySQLDumpException(20) when the index
// has no columns, names a column the host left out (GetCorrect 4), or its
// clause comes out empty (no owning table, or a column its table lacks).
ZV_EXPORT std::u16string IndexClause(const CZVMySQLDumpIndexInfo& index);

// The foreign key's MySQLBuildQuery. Throws CZVMySQLDumpException(20) when
// the key has no column pairs, an action outside 0 to 4 (no clause word), or
// its clause comes out empty (no owning table or database, no referenced
// table, or a column either table lacks).
ZV_EXPORT std::u16string ForeignKeyClause(const CZVMySQLDumpForeignKeyInfo& foreignKey);

// The drop clause of the index, after "ALTER TABLE name": " DROP PRIMARY KEY"
// for a primary key, whatever its description's name (the server names it
// PRIMARY), else " DROP INDEX " and the name under the quote-names switch.
ZV_EXPORT std::u16string DropIndexClause(const CZVIndexInfo& index, int quoteNames);

}  // namespace zv
