// The dump target's index writer: answers questions about one index of a table
// writer's table and changes it by dropping it and adding it again in one
// statement.
#pragma once

#include <cstdint>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "core/ZVIndex.h"
#include "platform/ZVExport.h"

class CZVIndexFieldInfo;
class CZVIndexInfo;
class CZVMySQLDumpIndexFieldInfo;
class CZVMySQLDumpIndexInfo;
class CZVMySQLDumpTable;

/// Owns nothing: the table writer, its connection and the index description
/// (an entry of the table description's index list) belong to others. Every
/// setter writes "ALTER TABLE ... DROP INDEX ..., ADD ...;" (DROP PRIMARY KEY
/// for a primary key) through the table writer's ReplaceIndexEx, which moves
/// the index to the end of its list. The setter's description is destroyed by
/// the rewrite, so afterwards the writer
/// refers to the re-added index when the refresh flag is set and to none when
/// it is 0; a writer without an index answers empty getters, throws -3 for
/// column lookups and 18 for setters.
class ZV_EXPORT CZVMySQLDumpIndex : public CZVIndex {
 public:
  CZVMySQLDumpIndex() = default;
  /// A copy refers to the same index.
  ///@{
  CZVMySQLDumpIndex(const CZVMySQLDumpIndex&) = default;
  CZVMySQLDumpIndex& operator=(const CZVMySQLDumpIndex&) = default;
  ///@}
  ~CZVMySQLDumpIndex() override = default;

  /// Takes the index at `position` of the table writer's description (neither
  /// owned). When there is none the description stays as it was.
  void Create(CZVMySQLDumpTable* table, int position);
  /// The same for the first index of exactly that name.
  void Create(CZVMySQLDumpTable* table, std::u16string name);

  std::u16string GetIndexName() override;
  int GetPrimaryKey() override;
  int GetUnique() override;
  int GetFieldCount() override;
  /// The index column at `index`, owned by the description; throws -3 when
  /// there is none.
  CZVIndexFieldInfo* GetField(int index) override;
  CZVIndexInfo* GetIndexInfo() override;
  /// Each rewrites the index with the one property changed; returns 1. Errors
  /// of ReplaceIndexEx (18, 2, 20) pass through; nothing is written or
  /// changed then.
  ///@{
  int SetIndexName(std::u16string name, int refresh) override;
  int SetPrimaryKey(int primaryKey, int refresh) override;
  int SetUnique(int unique, int refresh) override;
  ///@}
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;
  CZVTableSet* GetTableSet() override;
  CZVTable* GetTable() override;

  /// The nullability and prefix length of the index column at `index`;
  /// throw -3 when there is none.
  ///@{
  int GetNullable(int index);
  std::int32_t GetSubPart(int index);
  ///@}
  /// The full-text flag and the packed option of the index description; 0 and
  /// empty without an index.
  ///@{
  int GetFullText();
  std::u16string GetPacked();
  ///@}
  /// Rewrites the index with the prefix length of its column at `index`;
  /// throws -3 and writes nothing when there is no such column.
  int SetSubPart(int index, std::int32_t length, int refresh);
  /// Rewrite the index with the full-text flag or the packed option changed,
  /// as the other setters do.
  ///@{
  int SetFullText(int fullText, int refresh);
  int SetPacked(std::u16string packed, int refresh);
  ///@}

  /// Called by the table writer as it destroys `index`: a writer that refers
  /// to it refers to none from then on.
  void ForgetIndexInfo(const CZVIndexInfo* index);

 private:
  /// The description as the MySQL index it must be; throws 18 without one and
  /// 2 for an index of another database.
  CZVMySQLDumpIndexInfo& RequireIndex();
  /// The MySQL index column at `index`, or null.
  CZVMySQLDumpIndexFieldInfo* FieldAt(int index);
  /// Applies `change` to a copy of the index and puts the copy in its place.
  template <typename Change>
  int Rewrite(Change change, int refresh);

  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
  CZVMySQLDumpTable* m_table = nullptr;
  CZVIndexInfo* m_indexInfo = nullptr;
  int m_position = -1;
};
