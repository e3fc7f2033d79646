// The column writer's changes: each restates the whole column in one
// ALTER TABLE ... CHANGE COLUMN statement and changes the description only
// once the statement is in the script.
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpField.h"

#include <memory>
#include <new>
#include <utility>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/writers/ZVColumnDefinition.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDescription.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVVariant.h"
#include "platform/ZVString.h"

namespace {

// The writer's column as the MySQL column it must be; throws 17 for a writer
// without a column and 2 for a column of another database.
CZVMySQLDumpFieldInfo& RequireColumn(CZVMySQLDumpField& writer) {
  if (writer.GetFieldInfo() == nullptr || writer.GetTable() == nullptr ||
      writer.GetDatabaseConnection() == nullptr) {
    throw CZVMySQLDumpException(zv::kErrorNoField);
  }
  // Refers to the listed description itself, not a copy, so assigning through the result changes
  // the column.
  return *zv::AsMySQL<CZVMySQLDumpFieldInfo>(writer.GetFieldInfo());
}

}  // namespace

// Compares addresses only, so the call does nothing for a writer that refers to another column.
// The table and connection stay set; it is the null description that makes RequireColumn throw 17.
void CZVMySQLDumpField::ForgetFieldInfo(const CZVFieldInfo* field) {
  if (field != nullptr && m_fieldInfo == field) m_fieldInfo = nullptr;
}

// Applies the present settings of `change` to a copy of the column and writes the whole definition
// from that copy. The setters call this before anything else, so a refusal here leaves both script
// and description untouched.
std::u16string CZVMySQLDumpField::MakeChangeFieldQuery(CZVMySQLDumpTable* table,
                                                       CZVMySQLDumpField* field,
                                                       const FieldChange& change) {
  if (table == nullptr) throw CZVMySQLDumpException(zv::kErrorNoField);
  const std::u16string currentName = field->GetFieldName();
  // CHANGE COLUMN names the column twice, old name and new; without a new name the current one is
  // repeated.
  const std::u16string& newName = change.name ? *change.name : currentName;

  std::unique_ptr<CZVMySQLDumpFieldInfo> copy;
  try {
    // Only a failed allocation is translated; the 17 or 2 that RequireColumn throws passes through
    // as it is.
    copy = std::make_unique<CZVMySQLDumpFieldInfo>(RequireColumn(*field));
  } catch (const std::bad_alloc&) {
    throw CZVMySQLDumpException(zv::kErrorMemory);
  }
  if (change.type) copy->SetSQLType(*change.type);
  if (change.modifiers) copy->SetSQLTypeModifiers(*change.modifiers);
  if (change.values) copy->SetSQLTypeValues(*change.values);
  // Only NOT NULL, in any case, makes the copy refuse NULL; every other text makes it nullable.
  if (change.nullText) copy->SetNULLable(zv::EqualsNoCase(*change.nullText, u"NOT NULL") ? 0 : 1);
  if (change.extra) copy->SetSQLTypeExtra(*change.extra);
  if (change.length) copy->SetSQLLength(*change.length);
  if (change.scale) copy->SetSQLScale(*change.scale);
  // The column only reads the value it is given.
  if (change.defaultValue) copy->SetDefault(const_cast<CZVVariant*>(change.defaultValue));

  // RequireColumn has run by now, so a writer that reports no connection has already been refused.
  const int quoteNames = field->m_connection->GetQuoteNames();
  std::u16string statement = u"ALTER TABLE ";
  zv::AppendSqlName(statement, table->GetTableName(), quoteNames);
  statement.append(u" CHANGE COLUMN ");
  zv::AppendSqlName(statement, currentName, quoteNames);
  statement.push_back(u' ');
  // The definition comes from the changed copy: renaming a to b gives CHANGE COLUMN a b, followed
  // by the type, null text, default and extra attributes the column already had.
  zv::AppendColumnDefinition(statement, *copy, newName, quoteNames);
  statement.push_back(u';');
  return statement;
}

int CZVMySQLDumpField::SetFieldName(std::u16string name, int refresh) {
  FieldChange change;
  // Copied, not moved, because the description still needs the name after the statement is
  // written.
  change.name = name;
  const std::u16string statement = MakeChangeFieldQuery(m_table, this, change);
  m_connection->WriteQuery(statement);
  // m_fieldInfo is not null here: MakeChangeFieldQuery throws for a writer without a column. An
  // exception from WriteQuery skips this line, so the description keeps the old name.
  m_fieldInfo->SetName(std::move(name));
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpField::SetDefault(CZVVariant* value, int refresh) {
  // No value at all is the NULL default.
  CZVVariant nullValue;
  // A null pointer in FieldChange means that the column's default is kept, so a real NULL value
  // has to stand in for it.
  if (value == nullptr) value = &nullValue;
  FieldChange change;
  change.defaultValue = value;
  const std::u16string statement = MakeChangeFieldQuery(m_table, this, change);
  m_connection->WriteQuery(statement);
  // The value itself, not its text: a NULL default stays NULL in the
  // description as it is in the statement.
  m_fieldInfo->SetDefault(value);
  Refresh(refresh);
  return 1;
}

// Replaces type, length and scale together. The modifiers and the value list are left absent from
// the change, so the statement restates those the column has.
int CZVMySQLDumpField::SetSQLType(std::u16string type, std::int32_t length, std::int32_t scale,
                                  int refresh) {
  FieldChange change;
  change.type = type;
  change.length = length;
  change.scale = scale;
  const std::u16string statement = MakeChangeFieldQuery(m_table, this, change);
  m_connection->WriteQuery(statement);
  m_fieldInfo->SetSQLType(std::move(type));
  m_fieldInfo->SetSQLLength(length);
  m_fieldInfo->SetSQLScale(scale);
  Refresh(refresh);
  return 1;
}

// Length and scale are both written each time; a caller changing just one must pass the current
// value of the other.
int CZVMySQLDumpField::SetSQLLength(std::int32_t length, std::int32_t scale, int refresh) {
  FieldChange change;
  change.length = length;
  change.scale = scale;
  const std::u16string statement = MakeChangeFieldQuery(m_table, this, change);
  m_connection->WriteQuery(statement);
  m_fieldInfo->SetSQLLength(length);
  m_fieldInfo->SetSQLScale(scale);
  Refresh(refresh);
  return 1;
}

// The default is not touched, but its clause may vanish: a column with a NULL default that becomes
// NOT NULL is written without DEFAULT NULL, as AppendDefaultClause leaves it out.
int CZVMySQLDumpField::SetNullable(int nullable, int refresh) {
  FieldChange change;
  change.nullText = nullable ? u"NULL" : u"NOT NULL";
  const std::u16string statement = MakeChangeFieldQuery(m_table, this, change);
  m_connection->WriteQuery(statement);
  m_fieldInfo->SetNULLable(nullable);
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpField::SetFieldInfo(CZVFieldInfo* field, int refresh) {
  // Checked here because AsMySQL reads the description's database type at once and needs a real
  // object.
  if (field == nullptr) throw CZVMySQLDumpException(zv::kErrorMemory);
  const auto* source = zv::AsMySQL<CZVMySQLDumpFieldInfo>(field);
  FieldChange change;
  // The source's name is the new name; the statement still finds the column by the name this
  // writer's description holds, which is not overwritten until the statement is written.
  change.name = source->GetName();
  change.type = source->GetSQLType();
  change.modifiers = source->GetSQLTypeModifiers();
  change.values = source->GetSQLTypeValues();
  change.nullText = source->GetNULLable() ? u"NULL" : u"NOT NULL";
  change.extra = source->GetSQLTypeExtra();
  change.length = source->GetSQLLength();
  change.scale = source->GetSQLScale();
  change.defaultValue = source->GetDefault();
  const std::u16string statement = MakeChangeFieldQuery(m_table, this, change);
  m_connection->WriteQuery(statement);
  // Everything but the owning table, which the assignment keeps.
  RequireColumn(*this) = *source;
  Refresh(refresh);
  return 1;
}
