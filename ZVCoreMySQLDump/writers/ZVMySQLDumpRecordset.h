// The dump target's row writer: every AddNew / SetFieldValue / Update (1)
// becomes one INSERT INTO statement of the table writer's table, or, with
// extended INSERTs on, one row of a statement that gathers several.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVRecordset.h"
#include "core/ZVVariant.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVExport.h"

class CZVFieldInfo;
class CZVTableInfo;

/// Writes a table's rows as INSERT statements: one a row, or gathered into
/// multi-row statements once the host opts in (SetExtendedInsert). It owns
/// the open row's cells and the rows gathered, never the table writer or the
/// connection. Failures are thrown as CZVMySQLDumpException.
class ZV_EXPORT CZVMySQLDumpRecordset : public CZVRecordset {
 public:
  CZVMySQLDumpRecordset();
  CZVMySQLDumpRecordset(const CZVMySQLDumpRecordset&) = delete;
  CZVMySQLDumpRecordset& operator=(const CZVMySQLDumpRecordset&) = delete;
  /// Writes the rows still gathered (a failure is lost then: call Flush).
  ~CZVMySQLDumpRecordset() override;

  /// Opens the writer on `table` (not owned): one NULL cell per column, typed
  /// like the column, and the data banner when comments are on. Rows gathered
  /// for a previous table are written first. The int is not used. Throws 3,
  /// writing nothing, without a table writer or when it found no table.
  void Create(CZVMySQLDumpTable* table, int options);

  /// Extended INSERTs, off by default (one statement a row). With `maxBytes`
  /// above 0, the rows of Update (1) gather into one
  /// INSERT INTO `t` (`a`,...) VALUES (...),(...); of at most `maxBytes`
  /// bytes in the script, line feed aside (kept below the 16 MiB packet
  /// limit), and at most `maxRows` rows (0: any number); a row larger than
  /// that is a statement of its own. The statement is written when the next
  /// row does not fit, by Flush, by Create, before any other statement reaches
  /// the connection and at Flush or Close of the connection; a write error
  /// comes from the call that writes. Rows already gathered are written first.
  void SetExtendedInsert(std::size_t maxBytes, std::size_t maxRows = 0);
  /// The statement size SetExtendedInsert set; 0 when every row is a statement.
  std::size_t GetExtendedInsertBytes() const { return m_maxBytes; }
  /// Writes the rows gathered so far as one statement. Throws as WriteQuery.
  void Flush();
  /// For hosts that make the rows' text on threads of their own: appends to
  /// `out` the "(...)" that Update (1) writes for `cells` (one per column, in
  /// column order) in `page` (the code page in force when written); an
  /// infinite or NaN number is NULL in the columns `nullable` marks (one flag
  /// a column; none: every column refuses it). Uses nothing of a writer, so
  /// any thread may call it. Throws CZVMySQLDumpException(-3) when `out`
  /// cannot grow, and 22 for a non-finite number it may not write NULL; `out`
  /// is then as it was.
  static void AppendRowValues(const CZVVariant* cells, std::size_t count, std::string& out,
                              zv::AnsiCodePage page, const std::vector<bool>* nullable = nullptr);
  /// A cell by its parts, for hosts that hold no typed value: NULL when
  /// `bytes` is null, else raw bytes (type 1) or UTF-8 text of `type`, as the
  /// parts form of AppendEncodedSQLValue reads them.
  struct RowCell {
    /// The value's type (zv::kDataTypeNone with a null `bytes`: NULL).
    DataTypes type = zv::kDataTypeNone;
    /// The value's bytes, not owned; null for NULL.
    const char* bytes = nullptr;
    /// How many bytes `bytes` holds.
    std::size_t length = 0;
    /// What the caller knows of the bytes (see zv::TextBytes).
    zv::TextBytes text = zv::TextBytes::kUnchecked;
  };
  /// AppendRowValues for cells given by their parts.
  static void AppendRowValues(const RowCell* cells, std::size_t count, std::string& out,
                              zv::AnsiCodePage page, const std::vector<bool>* nullable = nullptr);
  /// Writes a row that AppendRowValues made for this table, as Update (1)
  /// writes the open row (gathered with extended INSERTs); the open row and
  /// its cells are neither used nor changed. Error 4 before Create; throws as
  /// Update.
  void WriteMadeRow(std::string_view values);
  /// Writes `count` such rows, one after another in `values`, row r ending at
  /// ends[r] (ascending, the last at most values.size()), as WriteMadeRow
  /// writes each; `written` (when given) counts the rows written, also when a
  /// later one throws.
  void WriteMadeRows(std::string_view values, const std::size_t* ends, std::size_t count,
                     std::size_t* written = nullptr);
  /// The longest statement the writer keeps below the packet limit.
  static constexpr std::size_t kMaxStatementBytes = (std::size_t{16} << 20) - 1024;

  /// Always 0: the script gives no rows back.
  std::int32_t GetRecordCount() override;
  int SetSort(std::u16string fieldName, int ascending) override;
  int SetSort(int fieldIndex, int ascending) override;
  int GetFieldCount() override;
  /// Moving, editing and deleting are refused with error 1.
  int MoveOffset(std::int32_t offset) override;
  int MoveNext() override;
  int MovePrev() override;
  int MoveFirst() override;
  /// Always 1.
  int GetEOF() override;
  int Edit() override;
  int IsEditMode() override;
  int DeleteRecord() override;
  /// Opens a new row holding the column defaults. Error 4 before Create.
  int AddNew() override;
  /// Closes the open row (error 4 when there is none); with a nonzero flag it
  /// writes the row and returns 1, else returns 0. An infinite or NaN number
  /// is written NULL in a column that takes NULL; in another it throws 22.
  /// Throws 21 once the table has fewer columns than Create found. A row that
  /// throws is not written; rows gathered before it stay.
  int Update(int write) override;
  /// Null for a column that is not there.
  CZVVariant* GetFieldValue(std::u16string fieldName) override;
  CZVVariant* GetFieldValue(int fieldIndex) override;
  /// Copies `value` into the open row (error 4 when there is none); 0 and
  /// nothing stored for a column that is not there or a null value.
  int SetFieldValue(std::u16string fieldName, CZVVariant* value) override;
  int SetFieldValue(int fieldIndex, CZVVariant* value) override;
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;
  CZVMySQLDumpTableSet* GetTableSet() override;
  CZVMySQLDumpTable* GetTable() override;

 private:
  enum Mode { kNoRow = 0, kNewRow = 2 };

  /// What the statements take from the table's names: the opening
  /// "INSERT INTO `t` (`a`,...) VALUES (" and the column names for the lookups
  /// by name, with what they were made from. They hold while the table writer
  /// has the same table with the same column descriptions, no name changed
  /// (the name epoch) and no other statement reached the script since (every
  /// writer writes its statement before it changes a description).
  struct TableNames {
    std::u16string insertOpening;
    std::string insertOpeningBytes;  ///< in `page`
    zv::AnsiCodePage page = zv::AnsiCodePage::kUtf8;
    std::vector<std::u16string> columnNames;
    const CZVTableInfo* table = nullptr;
    std::vector<const CZVFieldInfo*> columns;
    /// Whether the column at that position takes NULL (for non-finite numbers).
    std::vector<bool> nullable;
    std::uint64_t nameEpoch = 0;
    std::uint64_t writtenQueries = 0;
    bool made = false;
    /// Made again since WriteMadeRow last compared the gathered rows' opening.
    bool remade = false;
  };

  /// m_names, made again from the table writer unless it still holds.
  const TableNames& CurrentNames();
  bool NamesHold() const;
  /// The table writer's GetFieldIndexByName, answered from m_names.
  int FieldIndexByName(const std::u16string& name);
  /// Writes m_statement's gathered rows as one statement.
  void WriteGathered();
  /// Writes the open row through WriteMadeRow.
  void WriteRow();
  /// Gathers one row's values after `opening` (the names' INSERT opening), or
  /// writes it alone when it makes a statement by itself.
  void GatherRow(std::string_view opening, std::string_view values);

  /// What the connection asks to write the gathered rows before another
  /// statement.
  struct GatheredRows : CZVOpenStatement {
    CZVMySQLDumpRecordset* owner = nullptr;
    void WriteOpenStatement() override { owner->WriteGathered(); }
  };

  int m_mode = kNoRow;
  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
  CZVMySQLDumpTable* m_table = nullptr;
  int m_fieldCount = 0;
  /// The cells of the open row, one per column in column order.
  std::vector<CZVVariant> m_values;
  /// The statement in the script's bytes: the row's (one a row) or the rows
  /// gathered so far; reused so that its capacity is kept.
  std::string m_statement;
  std::size_t m_gatheredRows = 0;
  std::string m_row;           ///< the open row's values, reused
  std::size_t m_maxBytes = 0;  ///< 0: one statement a row
  std::size_t m_maxRows = 0;
  GatheredRows m_gathered;
  TableNames m_names;
};
