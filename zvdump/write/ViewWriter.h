// Writing the planned views into the script: after every table, each view
// after the views it reads, through the library's query writer.
#pragma once

#include <vector>

class CZVMySQLDumpCommand;
class CZVMySQLDumpDatabaseConnection;
class CZVQueryInfo;

namespace zvdump {

// For each view, DROP VIEW IF EXISTS (when `drop`) and its CREATE VIEW.
// Returns how many views were written. Write failures of the connection
// (CZVMySQLDumpException) pass through.
int WriteViews(const std::vector<CZVQueryInfo*>& views, CZVMySQLDumpDatabaseConnection& connection,
               CZVMySQLDumpCommand& command, bool drop);

}  // namespace zvdump
