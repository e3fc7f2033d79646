// How a writer takes a description the host hands it: as the MySQL
// description it claims to be, or refused as one of another database.
#pragma once

#include <type_traits>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "core/ZVTypes.h"

namespace zv {

// `info` (not null) as the MySQL class `MySQL`, keeping its constness. Throws
// CZVMySQLDumpException(2) when it reports another database type or is not of
// that class, so nothing built for MySQL reads a foreign object.
template <typename MySQL, typename Core>
auto AsMySQL(Core* info) -> std::conditional_t<std::is_const_v<Core>, const MySQL*, MySQL*> {
  if (info->GetDBType() != kDBTypeMySQL) throw CZVMySQLDumpException(kErrorWrongDatabaseType);
  auto* mysql = dynamic_cast<std::conditional_t<std::is_const_v<Core>, const MySQL*, MySQL*>>(info);
  if (mysql == nullptr) throw CZVMySQLDumpException(kErrorWrongDatabaseType);
  return mysql;
}

}  // namespace zv
