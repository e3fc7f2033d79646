// The dump target's table set: adding a table writes its structure block,
// dropping and renaming write their statements, and the cursor walks the
// tables recorded in the connection's database description.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "core/ZVTableSet.h"
#include "platform/ZVExport.h"

class CZVDatabaseInfo;
class CZVTableInfo;

/// Finds a recorded table by its exact name, the first in list order, without
/// walking the list: the positions of each name, kept in step with the table
/// set's own adds, drops and renames. Tables appended to the list by others
/// are taken in at the next lookup; a shorter list, a replaced last table or a
/// position that no longer holds its name has the whole list read again.
class CZVRecordedTableIndex {
 public:
  /// What Find gives for a name no recorded table has.
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

  /// Forgets what was read; the next lookup reads the list of `database`.
  void Reset(CZVDatabaseInfo* database);
  /// The position of the first recorded table named `name`, or kNotFound.
  std::size_t Find(const std::u16string& name);
  /// After the table at `position`, named `name`, left the list.
  void Erased(std::size_t position, const std::u16string& name);
  /// After the table at `position` was renamed.
  void Renamed(std::size_t position, const std::u16string& oldName, const std::u16string& newName);

 private:
  void Rebuild();
  void TakeInAppended();
  std::size_t FirstOf(const std::u16string& name) const;
  void Drop(const std::u16string& name, std::size_t position);

  CZVDatabaseInfo* m_database = nullptr;
  std::size_t m_read = 0;                ///< list entries taken in
  const CZVTableInfo* m_last = nullptr;  ///< the last of them
  std::unordered_map<std::u16string, std::vector<std::size_t>> m_positions;
};

/// Writes the tables of the script: CREATE TABLE from a description, DROP
/// and RENAME TABLE, and records each table it made in the connection's
/// database description, which owns the recorded copies. It never owns the
/// connection. Failures are thrown as CZVMySQLDumpException.
class ZV_EXPORT CZVMySQLDumpTableSet : public CZVTableSet {
 public:
  CZVMySQLDumpTableSet() = default;
  CZVMySQLDumpTableSet(const CZVMySQLDumpTableSet&) = delete;
  CZVMySQLDumpTableSet& operator=(const CZVMySQLDumpTableSet&) = delete;
  ~CZVMySQLDumpTableSet() override = default;

  /// Takes the connection (not owned) and its database description, and puts the
  /// cursor on the first table. Run it again after the connection's SelectDB or
  /// NewDB, which replace the description, and after renaming, replacing or
  /// reordering recorded tables other than through this set (tables appended
  /// to the list are seen without it). Throws 1 without a connection.
  void Create(CZVMySQLDumpDatabaseConnection* connection);

  std::u16string GetTableName() override;
  /// Writes the structure banner (when comments are on) and CREATE TABLE with
  /// the selected columns, keys and foreign keys, then records a copy of
  /// `table` holding only those members. Throws 5 for a table without columns,
  /// 2 for a description that is not MySQL's, 20 for a selected key whose
  /// clause would come out broken (ZVKeyClause.h); nothing is written then.
  int AddTableEx(CZVTableInfo* table, int refresh) override;
  int RemoveTable(int refresh) override;
  /// Writes DROP TABLE IF EXISTS and forgets the first table of that exact name,
  /// if any. Throws 6 for an empty name.
  int RemoveTable(std::u16string name, int refresh) override;
  int RenameTable(std::u16string newName, int refresh) override;
  /// Writes RENAME TABLE and renames the recorded table. Equal names do
  /// nothing; throws 8 for an empty name and 9 for an unknown table.
  int RenameTable(std::u16string oldName, std::u16string newName, int refresh) override;
  int GetEOF() override;
  int MoveFirst() override;
  int MoveNext() override;
  int MovePrev() override;
  /// Leaves the cursor on the first table when the name is not found.
  int MoveTo(std::u16string name) override;
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;
  /// Not offered: throws 1.
  virtual int AddTable(std::u16string name, std::u16string type, int refresh);
  /// The first table of exactly that name recorded in `database`, or null;
  /// without walking the list when `database` is the one this set works on.
  CZVTableInfo* FindTable(const CZVDatabaseInfo* database, const std::u16string& name);

 private:
  static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

  void Refresh(int refresh);

  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
  CZVDatabaseInfo* m_databaseInfo = nullptr;
  CZVTableInfo* m_current = nullptr;
  CZVRecordedTableIndex m_index;
  /// Index in the table list of the table after the current one.
  std::size_t m_next = kNoPosition;
};
