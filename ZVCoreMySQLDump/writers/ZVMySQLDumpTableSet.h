// The dump target's table set: adding a table writes its structure block,
// dropping and renaming write their statements, and the cursor walks the
// tables recorded in the connection's database description.
#pragma once

#include <cstddef>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "core/ZVTableSet.h"
#include "platform/ZVExport.h"

class CZVDatabaseInfo;
class CZVTableInfo;

class ZV_EXPORT CZVMySQLDumpTableSet : public CZVTableSet {
 public:
  CZVMySQLDumpTableSet() = default;
  CZVMySQLDumpTableSet(const CZVMySQLDumpTableSet&) = delete;
  CZVMySQLDumpTableSet& operator=(const CZVMySQLDumpTableSet&) = delete;
  ~CZVMySQLDumpTableSet() override = default;

  // Takes the connection (not owned) and its database description, and puts the
  // cursor on the first table. Run it again after the connection's SelectDB or
  // NewDB, which replace the description. Throws 1 without a connection.
  void Create(CZVMySQLDumpDatabaseConnection* connection);

  std::u16string GetTableName() override;
  // Writes the structure banner (when comments are on) and CREATE TABLE with
  // the selected columns, keys and foreign keys, then records a copy of
  // `table` holding only those members. Throws 5 for a table without columns,
  // 2 for a description that is not MySQL's, 20 for a selected key whose
  // clause would come out broken (ZVKeyClause.h); nothing is written then.
  int AddTableEx(CZVTableInfo* table, int refresh) override;
  int RemoveTable(int refresh) override;
  // Writes DROP TABLE IF EXISTS and forgets the first table of that exact name,
  // if any. Throws 6 for an empty name.
  int RemoveTable(std::u16string name, int refresh) override;
  int RenameTable(std::u16string newName, int refresh) override;
  // Writes RENAME TABLE and renames the recorded table. Equal names do
  // nothing; throws 8 for an empty name and 9 for an unknown table.
  int RenameTable(std::u16string oldName, std::u16string newName, int refresh) override;
  int GetEOF() override;
  int MoveFirst() override;
  int MoveNext() override;
  int MovePrev() override;
  // Leaves the cursor on the first table when the name is not found.
  int MoveTo(std::u16string name) override;
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;
  // Not offered: throws 1.
  virtual int AddTable(std::u16string name, std::u16string type, int refresh);

 private:
  static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

  void Refresh(int refresh);

  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
  CZVDatabaseInfo* m_databaseInfo = nullptr;
  CZVTableInfo* m_current = nullptr;
  // Index in the table list of the table after the current one.
  std::size_t m_next = kNoPosition;
};
