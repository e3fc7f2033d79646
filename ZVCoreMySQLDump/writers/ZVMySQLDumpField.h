// The dump target's column writer: answers questions about one column of a
// table writer's table and turns changes into ALTER TABLE ... CHANGE COLUMN.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "core/ZVField.h"
#include "platform/ZVExport.h"

class CZVFieldInfo;
class CZVMySQLDumpFieldInfo;
class CZVMySQLDumpTable;
class CZVVariant;

/// Writes one column's changes as ALTER TABLE ... CHANGE COLUMN through its
/// table writer. Owns nothing: the table writer, its connection and the
/// column description belong to others. Failures are thrown as
/// CZVMySQLDumpException.
class ZV_EXPORT CZVMySQLDumpField : public CZVField {
 public:
  CZVMySQLDumpField() = default;
  /// A copy refers to the same column.
  ///@{
  CZVMySQLDumpField(const CZVMySQLDumpField&) = default;
  CZVMySQLDumpField& operator=(const CZVMySQLDumpField&) = default;
  ///@}
  ~CZVMySQLDumpField() override = default;

  /// Takes the column at `position` of the table writer's description (neither
  /// owned). When there is none the description stays as it was, and the
  /// getters answer empty texts, zeros and null.
  void Create(CZVMySQLDumpTable* table, int position);
  /// The same for the first column of exactly that name.
  void Create(CZVMySQLDumpTable* table, std::u16string name);

  std::u16string GetFieldName() override;
  std::u16string GetSQLType() override;
  std::int32_t GetSQLLength() override;
  std::int32_t GetSQLScale() override;
  CZVVariant* GetDefault() override;
  int GetNullable() override;
  int GetAutoIncrement() override;
  int GetUnsigned() override;
  CZVFieldInfo* GetFieldInfo() override;
  /// Each writes one CHANGE COLUMN statement restating the whole column with the
  /// new property, then changes the description. Throw 17 for a writer without
  /// a column.
  ///@{
  int SetFieldName(std::u16string name, int refresh) override;
  int SetDefault(CZVVariant* value, int refresh) override;
  int SetSQLType(std::u16string type, std::int32_t length, std::int32_t scale,
                 int refresh) override;
  int SetSQLLength(std::int32_t length, std::int32_t scale, int refresh) override;
  int SetNullable(int nullable, int refresh) override;
  ///@}
  /// Throws 2 for a description that is not MySQL's.
  int SetFieldInfo(CZVFieldInfo* field, int refresh) override;
  CZVMySQLDumpDatabaseConnection* GetDatabaseConnection() override;
  CZVTableSet* GetTableSet() override;
  CZVTable* GetTable() override;

  /// The full type text, as a column definition writes it.
  std::u16string GetSQLTypeString();
  /// The type's modifiers, its value list and its extra clauses, as the
  /// column's description holds them (CZVMySQLDumpFieldInfo's
  /// GetSQLTypeModifiers, GetSQLTypeValues, GetSQLTypeExtra); empty without a
  /// column.
  ///@{
  std::u16string GetSQLTypeModifiers();
  std::u16string GetSQLTypeValues();
  std::u16string GetExtra();
  ///@}

  /// Called by the table writer as it destroys `field`: a writer that refers to
  /// it refers to none from then on, and its setters throw 17.
  void ForgetFieldInfo(const CZVFieldInfo* field);

 protected:
  /// The settings a CHANGE COLUMN statement puts in place of the column's own;
  /// an absent one keeps the column's.
  struct FieldChange {
    /// The column's name, type, type modifiers, value list, NULL clause, extra
    /// clauses, length and scale in the statement.
    ///@{
    std::optional<std::u16string> name;
    std::optional<std::u16string> type;
    std::optional<std::u16string> modifiers;
    std::optional<std::u16string> values;
    std::optional<std::u16string> nullText;
    std::optional<std::u16string> extra;
    std::optional<std::int32_t> length;
    std::optional<std::int32_t> scale;
    ///@}
    /// Not owned; null keeps the column's default.
    const CZVVariant* defaultValue = nullptr;
  };

  /// The CHANGE COLUMN statement for `field` of `table` with `change` applied to
  /// a working copy of its description; nothing is written or changed.
  static std::u16string MakeChangeFieldQuery(CZVMySQLDumpTable* table, CZVMySQLDumpField* field,
                                             const FieldChange& change);

 private:
  /// The description as the MySQL column it must be, or null.
  CZVMySQLDumpFieldInfo* MySQLField();
  void Refresh(int refresh);

  CZVMySQLDumpDatabaseConnection* m_connection = nullptr;
  CZVMySQLDumpTable* m_table = nullptr;
  CZVFieldInfo* m_fieldInfo = nullptr;
  int m_position = -1;
};
