// The dump target's foreign key writer: answers questions about one foreign
// key of a table writer's table and changes it by dropping it and adding it
// again.
#pragma once

#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "core/ZVForeignKey.h"
#include "platform/ZVExport.h"

class CZVForeignKeyFieldInfo;
class CZVForeignKeyInfo;
class CZVMySQLDumpForeignKeyInfo;
class CZVMySQLDumpTable;

/// Owns nothing: the foreign key description (an entry of the table
/// description's foreign key list), the connection and the table writer belong
/// to others. Every setter writes "ALTER TABLE ... DROP FOREIGN KEY" and
/// "ALTER TABLE ... ADD CONSTRAINT ..." through the table writer, which moves
/// the key to the end of its list. The setter's description is destroyed by
/// the drop, so afterwards the writer refers to the re-added key when the
/// refresh flag is set and to none when it is 0; a writer without a key
/// answers empty getters and throws 19 for setters.
class ZV_EXPORT CZVMySQLDumpForeignKey : public CZVForeignKey {
 public:
  CZVMySQLDumpForeignKey() = default;
  /// A copy refers to the same key.
  ///@{
  CZVMySQLDumpForeignKey(const CZVMySQLDumpForeignKey&) = default;
  CZVMySQLDumpForeignKey& operator=(const CZVMySQLDumpForeignKey&) = default;
  ///@}
  ~CZVMySQLDumpForeignKey() override = default;

  /// Takes the foreign key at `position` of the table writer's description
  /// (neither owned). When there is none the description stays as it was.
  void Create(CZVMySQLDumpTable* table, int position);
  /// The same for the first foreign key of exactly that name.
  void Create(CZVMySQLDumpTable* table, std::u16string name);

  std::u16string GetForeignKeyName() override;
  /// Each rewrites the key with the one property changed. Errors of the drop
  /// (19) and of the add (2) pass through; when the add fails the key stays
  /// dropped in the script and in the description. A changed key whose clause
  /// would come out broken throws 20 before the drop: nothing is written.
  void SetForeignKeyName(std::u16string name, int refresh) override;
  ForeignActions GetActionUpdate() override;
  ForeignActions GetActionDelete() override;
  void SetActionUpdate(ForeignActions action, int refresh) override;
  void SetActionDelete(ForeignActions action, int refresh) override;
  int GetFieldCount() override;
  CZVForeignKeyFieldInfo* GetForeignKeyFieldInfo(int index) override;
  CZVForeignKeyInfo* GetForeignKeyInfo() override;
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;
  CZVTableSet* GetTableSet() override;
  CZVTable* GetTable() override;

  /// Called by the table writer as it destroys `foreignKey`: a writer that
  /// refers to it refers to none from then on.
  void ForgetForeignKeyInfo(const CZVForeignKeyInfo* foreignKey);

 private:
  /// The description as the MySQL foreign key it must be; throws 19 without
  /// one and 2 for a key of another database.
  CZVMySQLDumpForeignKeyInfo& RequireForeignKey();
  /// Drops the key, applies `change` to a copy of it and adds the copy.
  template <typename Change>
  void Rewrite(Change change, int refresh);

  CZVForeignKeyInfo* m_foreignKeyInfo = nullptr;
  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
  CZVMySQLDumpTable* m_table = nullptr;
  int m_position = -1;
};
