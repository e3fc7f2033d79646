// A whole script made by the writers: two tables, then a change through every
// writer. Shared by the script test and the sample program that hands such a
// script to a real server.
#pragma once

#include <memory>
#include <string>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "core/ZVTableInfo.h"

namespace zvtest {

// A column as the host describes it; `defaultText` is read by the column's
// data kind, and a null `defaultText` gives the NULL default.
std::unique_ptr<CZVMySQLDumpFieldInfo> MakeColumn(std::u16string name, std::u16string type,
                                                  int nullable,
                                                  const char16_t* defaultText = nullptr,
                                                  std::u16string extra = u"");

// Appends `field` to `table` with its owner link; the table owns it.
CZVMySQLDumpFieldInfo* Adopt(CZVTableInfo& table, std::unique_ptr<CZVMySQLDumpFieldInfo> field);

// Writes the script to `path` with the line feed LF: drops and creates the
// database zv_writer_sample, creates customer and orders (InnoDB, utf8), then
// adds, changes, renames and drops columns, indexes and foreign keys of
// orders (its primary key and the index its foreign key needs rewritten
// too), renames it to purchase and truncates it. Throws what the writers
// throw.
void WriteSchemaChangeScript(const std::u16string& path, int quoteNames, int insertComments);

}  // namespace zvtest
