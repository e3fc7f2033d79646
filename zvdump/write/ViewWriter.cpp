// Views into the script.
#include "zvdump/write/ViewWriter.h"

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h"
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQuery.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"

namespace zvdump {

int WriteViews(const std::vector<CZVQueryInfo*>& views, CZVMySQLDumpDatabaseConnection& connection,
               CZVMySQLDumpCommand& command, bool drop) {
  int written = 0;
  // Views are written in the order given, so the caller must put each one after the views it
  // reads.
  for (CZVQueryInfo* view : views) {
    const auto* info = dynamic_cast<const CZVMySQLDumpQueryInfo*>(view);
    // A null entry or another kind of query info is passed over and not counted, so the result can
    // be less than views.size().
    if (!info) continue;
    if (drop)
      command.ExecuteSQL(u"DROP VIEW IF EXISTS " + zv::QuoteIdentifier(info->GetName()) + u";");
    // The writer keeps a copy that carries the resolved names.
    CZVMySQLDumpQuery writer(*info);
    // The writer gets its connection before Write.
    writer.SetDBConnection(&connection);
    writer.Write();
    ++written;
  }
  return written;
}

}  // namespace zvdump
