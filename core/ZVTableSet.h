// The host's table-collection interface: adds, drops and renames tables of the
// target and walks over the tables it holds.
#pragma once

#include <string>

#include "platform/ZVExport.h"

class CZVDatabaseConnection;
class CZVTableInfo;

/// The tables of a connection's database, with a cursor over them: the
/// writer of CREATE, DROP and RENAME TABLE. The driver's is
/// CZVMySQLDumpTableSet.
class ZV_EXPORT CZVTableSet {
 public:
  virtual ~CZVTableSet() = default;

  /// Name of the table under the cursor; empty past the end.
  virtual std::u16string GetTableName() = 0;
  /// Creates a table from its description (the caller keeps `table`). The int is
  /// the refresh flag of every changing operation here.
  virtual int AddTableEx(CZVTableInfo* table, int refresh) = 0;
  /// Drops the table under the cursor.
  virtual int RemoveTable(int refresh) = 0;
  /// Drops the table `name`.
  virtual int RemoveTable(std::u16string name, int refresh) = 0;
  /// Renames the table under the cursor.
  virtual int RenameTable(std::u16string newName, int refresh) = 0;
  /// Renames the table `oldName` to `newName`.
  virtual int RenameTable(std::u16string oldName, std::u16string newName, int refresh) = 0;

  /// Cursor over the tables in the order they were added. GetEOF is 1 past the
  /// end; the moves return 1 when the cursor stands on a table afterwards.
  virtual int GetEOF() = 0;
  /// Move the cursor to the first, the next, the previous table or the table
  /// `name`; 1 when it stands on a table afterwards.
  ///@{
  virtual int MoveFirst() = 0;
  virtual int MoveNext() = 0;
  virtual int MovePrev() = 0;
  virtual int MoveTo(std::u16string name) = 0;
  ///@}

  /// The connection the set was created on; not owned by the caller.
  virtual CZVDatabaseConnection* GetDatabaseConnection() = 0;
};
