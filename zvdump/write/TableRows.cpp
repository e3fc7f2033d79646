// Writing one table's rows, for the script and the dump directory alike.
#include "zvdump/write/TableRows.h"

#include <memory>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVForeignKeyInfo.h"
#include "core/ZVIndexInfo.h"
#include "platform/ZVString.h"
#include "zvdump/write/RowCopier.h"
#include "zvdump/write/ScriptFrame.h"

namespace zvdump {

void RecordTable(CZVMySQLDumpDatabaseConnection& connection, const CZVMySQLDumpTableInfo& table) {
  CZVDatabaseInfo* recorded = connection.GetDatabaseInfo();
  auto copy = std::make_unique<CZVMySQLDumpTableInfo>(table, 1);
  copy->SetDatabaseInfo(recorded);
  // The copy becomes the last table recorded, which is the one ReleaseRecordedTable takes.
  recorded->Tables.push_back(std::move(copy));
}

void ReleaseMembers(CZVTableInfo& table) {
  // Swapping with an empty temporary gives the storage back as well; clear() could keep it.
  decltype(table.Fields)().swap(table.Fields);
  decltype(table.Indexes)().swap(table.Indexes);
  decltype(table.ForeignKeys)().swap(table.ForeignKeys);
}

void ReleaseRecordedTable(CZVMySQLDumpDatabaseConnection& connection) {
  CZVDatabaseInfo* recorded = connection.GetDatabaseInfo();
  // This must run before the next RecordTable, or it would empty that table's description instead.
  // With nothing recorded it does nothing.
  if (recorded && !recorded->Tables.empty()) ReleaseMembers(*recorded->Tables.back());
}

RowsWritten WriteTableRows(const TableRowsInput& input) {
  CZVMySQLDumpTable writer;
  writer.Create(&input.tableSet, input.table.GetName());
  // Writes the table's banner.
  CZVMySQLDumpRecordset rows;
  rows.Create(&writer, 0);
  if (input.options.extendedInsert) {
    rows.SetExtendedInsert(input.options.statementBytes, input.options.rowsPerStatement);
  }
  for (const std::u16string& statement : input.before) input.execute(statement);
  input.execute(zv::Utf8ToUtf16(BeginRowsStatement()));
  RowCopier copier(input.plan, input.page);
  if (const size_t bytes = TransactionBytes(input.options.cluster, input.options.transactionBytes);
      bytes > 0) {
    // Each call closes the open transaction and starts the next: two calls split the rows into
    // three transactions, the last closed by the final COMMIT.
    copier.CommitEvery(bytes, [&input] {
      input.execute(zv::Utf8ToUtf16(EndRowsStatement()));
      input.execute(zv::Utf8ToUtf16(BeginRowsStatement()));
    });
  }
  // Without rows made ahead, or when their Copy returns false, the rows are read from the source,
  // and only there does the rowid range apply. One copier serves both ways, so the counts returned
  // come from it in either case.
  if (!input.ahead || !input.ahead->Copy(input.aheadIndex, copier, rows, input.progress)) {
    copier.Copy(input.source, rows, input.progress, input.rowids);
  }
  // An exception above skips this COMMIT, so a script cut short leaves its last transaction open,
  // and a transactional engine rolls that back when the session ends.
  input.execute(zv::Utf8ToUtf16(EndRowsStatement()));
  for (const std::u16string& statement : input.after) input.execute(statement);
  return RowsWritten{copier.Rows(), copier.NulledValues()};
}

}  // namespace zvdump
