// Builders of MySQL descriptions for the tests: each appends a member with
// its owner link and returns it (owned by the container).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"

namespace zvtest {

// Builds table, column, index and foreign key descriptions for the tests. Each helper creates a
// member with new, links it to its owner, hands it to the owner's container and returns a plain
// pointer for further changes. That pointer must not be deleted and is good only while the
// container holds the member. Build in order: tables first, then their columns, then the indexes
// and keys, which take ids and names from the columns and tables passed in.
inline CZVMySQLDumpTableInfo* AddMySQLTable(CZVMySQLDumpDatabaseInfo& database,
                                            std::u16string name) {
  auto* table = new CZVMySQLDumpTableInfo;
  table->SetName(name);
  table->SetSrcName(name);
  table->SetDatabaseInfo(&database);
  database.Tables.emplace_back(table);
  return table;
}

inline CZVMySQLDumpFieldInfo* AddMySQLField(CZVTableInfo& table, std::u16string name,
                                            std::u16string type = u"int(11)",
                                            std::u16string extra = u"") {
  auto* field =
      new CZVMySQLDumpFieldInfo(std::move(name), std::move(type), std::move(extra), u"", 1);
  // The link is the address of the table, so the table must stay where it is for as long as the
  // column uses it.
  field->SetTableInfo(&table);
  table.Fields.emplace_back(field);
  return field;
}

// One index column: the column, its order (nonzero ascending) and prefix.
struct IndexColumn {
  // Must not be null, since the index builder reads its id and name. With the defaults below,
  // {field} alone means the whole column in ascending order.
  CZVFieldInfo* field;
  int order = 1;
  int32_t subPart = 0;
};

inline CZVMySQLDumpIndexInfo* AddMySQLIndex(CZVTableInfo& table, std::u16string name,
                                            std::initializer_list<IndexColumn> columns,
                                            int primaryKey = 0, int unique = 0, int fullText = 0) {
  auto* index = new CZVMySQLDumpIndexInfo(std::move(name), primaryKey, unique, fullText, u"");
  // The name was moved into the index above, so it is read back from there. The parameter can no
  // longer be relied on.
  index->SetSrcName(index->GetName());
  index->SetTableInfo(&table);
  for (const IndexColumn& column : columns) {
    // The entry refers to its column by id and, below, by name. Entries follow the order of the
    // list, which is the column order of the index.
    auto* entry =
        new CZVMySQLDumpIndexFieldInfo(column.field->GetID(), column.order, 0, column.subPart);
    entry->SetFieldName(column.field->GetName());
    index->FieldList.emplace_back(entry);
  }
  table.Indexes.emplace_back(index);
  return index;
}

// A foreign key from `table` to `foreign` over the pairs of columns given.
inline CZVMySQLDumpForeignKeyInfo* AddMySQLForeignKey(
    CZVTableInfo& table, std::u16string name, const CZVTableInfo& foreign,
    std::initializer_list<std::pair<CZVFieldInfo*, CZVFieldInfo*>> pairs = {}) {
  auto* key = new CZVMySQLDumpForeignKeyInfo;
  // The name is passed on twice, so it is not moved here.
  key->SetName(name);
  key->SetSrcName(name);
  key->SetTableInfo(&table);
  key->SetForeignTableName(foreign.GetName());
  // The foreign table is recorded by name and id and not by pointer, so it is only read and gets
  // no link back.
  key->SetForeignTableID(foreign.GetID());
  // Without pairs the loop adds nothing and the key has no columns, which suits tests that need
  // only the key itself.
  for (const auto& [field, foreignField] : pairs) {
    auto* pair = new CZVMySQLDumpForeignKeyFieldInfo(field->GetID(), foreignField->GetID());
    pair->SetFieldName(field->GetName());
    pair->SetForeignFieldName(foreignField->GetName());
    key->FieldList.emplace_back(pair);
  }
  table.ForeignKeys.emplace_back(key);
  return key;
}

}  // namespace zvtest
