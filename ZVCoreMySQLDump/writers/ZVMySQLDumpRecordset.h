// The dump target's row writer: every AddNew / SetFieldValue / Update (1)
// becomes one INSERT INTO statement of the table writer's table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "core/ZVRecordset.h"
#include "core/ZVVariant.h"
#include "platform/ZVExport.h"

class CZVFieldInfo;
class CZVTableInfo;

class ZV_EXPORT CZVMySQLDumpRecordset : public CZVRecordset {
 public:
  CZVMySQLDumpRecordset() = default;
  CZVMySQLDumpRecordset(const CZVMySQLDumpRecordset&) = delete;
  CZVMySQLDumpRecordset& operator=(const CZVMySQLDumpRecordset&) = delete;
  ~CZVMySQLDumpRecordset() override = default;

  // Opens the writer on `table` (not owned): one NULL cell per column, typed
  // like the column, and the data banner when comments are on. The int is not
  // used. Throws 3, writing nothing, when the table writer found no table.
  void Create(CZVMySQLDumpTable* table, int options);

  // Always 0: the script gives no rows back.
  std::int32_t GetRecordCount() override;
  int SetSort(std::u16string fieldName, int ascending) override;
  int SetSort(int fieldIndex, int ascending) override;
  int GetFieldCount() override;
  // Moving, editing and deleting are refused with error 1.
  int MoveOffset(std::int32_t offset) override;
  int MoveNext() override;
  int MovePrev() override;
  int MoveFirst() override;
  // Always 1.
  int GetEOF() override;
  int Edit() override;
  int IsEditMode() override;
  int DeleteRecord() override;
  // Opens a new row holding the column defaults.
  int AddNew() override;
  // Closes the open row (error 4 when there is none); with a nonzero flag it
  // writes the row and returns 1, else returns 0. An infinite or NaN number
  // is written NULL in a column that takes NULL; in another it throws 22.
  // Throws 21 once the table has fewer columns than Create found. Nothing is
  // written when it throws.
  int Update(int write) override;
  // Null for a column that is not there.
  CZVVariant* GetFieldValue(std::u16string fieldName) override;
  CZVVariant* GetFieldValue(int fieldIndex) override;
  // Copies `value` into the open row (error 4 when there is none); 0 and
  // nothing stored for a column that is not there or a null value.
  int SetFieldValue(std::u16string fieldName, CZVVariant* value) override;
  int SetFieldValue(int fieldIndex, CZVVariant* value) override;
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;
  CZVMySQLDumpTableSet* GetTableSet() override;
  CZVMySQLDumpTable* GetTable() override;

 private:
  enum Mode { kNoRow = 0, kNewRow = 2 };

  // What the statements take from the table's names: the opening
  // "INSERT INTO `t` (`a`,...) VALUES (" and the column names for the lookups
  // by name, with what they were made from. They hold while the table writer
  // has the same table with the same column descriptions, no name changed
  // (the name epoch) and no other statement reached the script since (every
  // writer writes its statement before it changes a description).
  struct TableNames {
    std::u16string insertOpening;
    std::vector<std::u16string> columnNames;
    const CZVTableInfo* table = nullptr;
    std::vector<const CZVFieldInfo*> columns;
    // Whether the column at that position takes NULL (for non-finite numbers).
    std::vector<bool> nullable;
    std::uint64_t nameEpoch = 0;
    std::uint64_t writtenQueries = 0;
    bool made = false;
  };

  // m_names, made again from the table writer unless it still holds.
  const TableNames& CurrentNames();
  bool NamesHold() const;
  // The table writer's GetFieldIndexByName, answered from m_names.
  int FieldIndexByName(const std::u16string& name);
  // Fills m_statement with the INSERT INTO statement of the open row.
  void BuildInsert();

  int m_mode = kNoRow;
  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
  CZVMySQLDumpTable* m_table = nullptr;
  int m_fieldCount = 0;
  // The cells of the open row, one per column in column order.
  std::vector<CZVVariant> m_values;
  // Reused for every row so that its capacity is kept.
  std::u16string m_statement;
  TableNames m_names;
};
