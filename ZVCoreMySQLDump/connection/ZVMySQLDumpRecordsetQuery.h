// The result of a statement written into the script: always empty.
#pragma once

#include <cstdint>
#include <string>

#include "core/ZVRecordsetQuery.h"
#include "core/ZVVariant.h"
#include "platform/ZVExport.h"

class CZVMySQLDumpDatabaseConnection;

/// A statement written into the script as a result without rows; it never
/// owns the connection.
class ZV_EXPORT CZVMySQLDumpRecordsetQuery : public CZVRecordsetQuery {
 public:
  CZVMySQLDumpRecordsetQuery() = default;
  /// Copies the statement and the link to the connection.
  ///@{
  CZVMySQLDumpRecordsetQuery(const CZVMySQLDumpRecordsetQuery& other) = default;
  CZVMySQLDumpRecordsetQuery& operator=(const CZVMySQLDumpRecordsetQuery& other) = default;
  ///@}
  ~CZVMySQLDumpRecordsetQuery() override;

  /// 0 rows, 0 columns, always at the end.
  std::int32_t GetRecordCount() override;
  /// 0 columns.
  int GetFieldCount() override;
  /// The result's own value, made NULL with type 0, for any column; valid as
  /// long as the result.
  CZVVariant* GetFieldValue(int fieldIndex) override;
  /// There are no rows to move to: each throws CZVMySQLDumpException 1.
  int MoveOffset(std::int32_t offset) override;
  /// There are no rows: the moves throw CZVMySQLDumpException 1, and GetEOF
  /// is always 1.
  ///@{
  int MoveNext() override;
  int MovePrev() override;
  int MoveFirst() override;
  int GetEOF() override;
  ///@}
  /// The connection of Create; not owned.
  CZVDatabaseConnection* GetDatabaseConnection() override;

  /// Stores the connection (not owned) and the statement, then writes the
  /// statement through the connection's WriteQuery. `options` is not used.
  /// Throws CZVMySQLDumpException when the write fails, or (-100) for a null
  /// connection.
  void Create(CZVMySQLDumpDatabaseConnection* connection, std::u16string statement, int options);
  /// The statement Create wrote.
  std::u16string GetStatement() const { return m_statement; }

 private:
  CZVDatabaseConnection* m_connection = nullptr;
  CZVVariant m_value;
  std::u16string m_statement;
};
