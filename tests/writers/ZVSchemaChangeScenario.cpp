/*
 * Builds two tables in memory, has the writers put them into a script file, and then changes the
 * second one step by step through its table, column, index and foreign key writers. MakeColumn and
 * Adopt fill the plan; AddTableEx turns the plan into CREATE TABLE statements and recorded
 * descriptions, and every later step works on those. The steps form one chain: each looks up names
 * and positions that the steps before it left behind, so moving one changes or breaks those after
 * it.
 */
#include "writers/ZVSchemaChangeScenario.h"

#include <utility>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "core/ZVVariant.h"
#include "mysql/ZVMySQLBuilders.h"

namespace zvtest {

std::unique_ptr<CZVMySQLDumpFieldInfo> MakeColumn(std::u16string name, std::u16string type,
                                                  int nullable, const char16_t* defaultText,
                                                  std::u16string extra) {
  auto field = std::make_unique<CZVMySQLDumpFieldInfo>(std::move(name), std::move(type),
                                                       std::move(extra), u"", nullable);
  // A null pointer and an empty text differ: null gives the NULL default, while u"" gives DEFAULT
  // '' for the varchar column code and no DEFAULT clause at all for the int column id.
  if (defaultText != nullptr) {
    field->SetDefault(std::u16string(defaultText));
  } else {
    CZVVariant null;
    field->SetDefault(&null);
  }
  return field;
}

CZVMySQLDumpFieldInfo* Adopt(CZVTableInfo& table, std::unique_ptr<CZVMySQLDumpFieldInfo> field) {
  field->SetTableInfo(&table);
  // The list takes the pointer while field still owns it, so the column is not lost if growing the
  // list throws. Only then does release() give up the first ownership; the returned pointer is
  // borrowed from the table.
  table.Fields.emplace_back(field.get());
  return field.release();
}

void WriteSchemaChangeScript(const std::u16string& path, int quoteNames, int insertComments) {
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", path, u"\n", quoteNames, insertComments);
  // Dropping first lets the script run again on a server that still has the database from an
  // earlier run.
  connection.DeleteDB(u"zv_writer_sample");
  connection.NewDB(u"zv_writer_sample");
  CZVMySQLDumpTableSet tableSet;
  tableSet.Create(&connection);

  CZVMySQLDumpDatabaseInfo plan;
  CZVMySQLDumpTableInfo* customer = AddMySQLTable(plan, u"customer");
  CZVMySQLDumpFieldInfo* customerId =
      Adopt(*customer, MakeColumn(u"id", u"int(11)", 0, u"", u"auto_increment"));
  Adopt(*customer, MakeColumn(u"name", u"varchar(40)", 1));
  AddMySQLIndex(*customer, u"PRIMARY", {{customerId}}, 1);
  CZVMySQLDumpTableInfo* orders = AddMySQLTable(plan, u"orders");
  CZVMySQLDumpFieldInfo* id =
      Adopt(*orders, MakeColumn(u"id", u"int(11)", 0, u"", u"auto_increment"));
  CZVMySQLDumpFieldInfo* customerRef = Adopt(*orders, MakeColumn(u"customer_id", u"int(11)", 1));
  Adopt(*orders, MakeColumn(u"code", u"varchar(20)", 0, u""));
  Adopt(*orders, MakeColumn(u"note", u"text", 1));
  // A default among the extra attributes is the column's only one.
  Adopt(*orders, MakeColumn(u"due date", u"date", 1, u"2020-01-01", u"DEFAULT '2020-01-01'"));
  // A word only MariaDB reserves.
  Adopt(*orders, MakeColumn(u"portion", u"int(11)", 1));
  // The primary key's description has a name of its own.
  AddMySQLIndex(*orders, u"pk_orders", {{id}}, 1);
  AddMySQLIndex(*orders, u"ix_customer", {{customerRef}});
  AddMySQLForeignKey(*orders, u"fk_customer", *customer, {{customerRef, customerId}});
  // Character set and engine must be set before AddTableEx, which writes them at the end of CREATE
  // TABLE.
  for (CZVMySQLDumpTableInfo* table : {customer, orders}) {
    table->SetCharSet(u"utf8");
    table->SetTableType(u"InnoDB");
  }
  // Customer goes first because the foreign key in orders refers to it, and the server wants the
  // referenced table to exist.
  tableSet.AddTableEx(customer, 0);
  tableSet.AddTableEx(orders, 1);

  CZVMySQLDumpTable table;
  table.Create(&tableSet, u"orders");
  // Names and IDs are taken from the recorded table from here on; the plan does not follow the
  // changes, so order_code exists only in the recorded one.
  CZVTableInfo* recorded = table.GetTableInfo();

  // Columns: add one and change each of its properties, then rename, drop
  // and tighten the others.
  auto amount = MakeColumn(u"amount", u"decimal(10,2)", 0, u"0");
  table.AddFieldEx(amount.get(), 1);
  // This column writer serves five changes in a row, and the next GetField call comes only after
  // its last use.
  CZVMySQLDumpField* field = table.GetField(table.GetFieldIndexByName(u"amount"));
  field->SetSQLType(u"DECIMAL", 12, 3, 1);
  CZVVariant price(u"1.5", zv::kDataTypeNumber);
  field->SetDefault(&price, 1);
  field->SetNullable(1, 1);
  field->SetFieldName(u"total", 1);
  table.RenameField(u"code", u"order_code", 1);
  table.RemoveField(u"note", 1);
  table.GetField(table.GetFieldIndexByName(u"due date"))->SetNullable(0, 1);

  // Indexes: add one, rename it, make it unique and index a prefix.
  CZVMySQLDumpIndexInfo byCode(u"ix_code", 0, 0, 0, u"");
  byCode.SetTableInfo(recorded);
  // The lookup has to use the name given by RenameField above: code no longer exists, and the
  // result is dereferenced at once.
  auto* entry =
      new CZVMySQLDumpIndexFieldInfo(recorded->GetFieldInfoByName(u"order_code")->GetID(), 1, 0, 0);
  entry->SetFieldName(u"order_code");
  byCode.FieldList.emplace_back(entry);
  table.AddIndexEx(&byCode, 1);
  CZVMySQLDumpIndex* index = table.GetIndex(table.GetIndexIndexByName(u"ix_code"));
  index->SetIndexName(u"ix_order_code", 1);
  index->SetUnique(1, 1);
  index->SetSubPart(0, 8, 1);
  // The primary key of the AUTO_INCREMENT column and the index the foreign
  // key needs can only be rewritten in one statement each.
  table.GetIndex(table.GetIndexIndexByName(u"pk_orders"))->SetIndexName(u"pk_purchase", 1);
  table.GetIndex(table.GetIndexIndexByName(u"ix_customer"))->SetIndexName(u"ix_customer_ref", 1);

  // Foreign keys: cascade deletes, then replace the key (and the index it
  // used) by another one.
  table.GetForeignKey(0)->SetActionDelete(zv::kActionCascade, 1);
  // The key goes before its index, because InnoDB refuses to drop an index that a foreign key
  // still needs.
  table.RemoveForeignKey(0, 1);
  table.RemoveIndex(table.GetIndexIndexByName(u"ix_customer_ref"), 1);
  CZVTableInfo* parent = connection.GetDatabaseInfo()->GetTableInfoByName(u"customer");
  CZVMySQLDumpForeignKeyInfo byCustomer;
  byCustomer.SetName(u"fk_order_customer");
  byCustomer.SetTableInfo(recorded);
  byCustomer.SetForeignTableName(parent->GetName());
  byCustomer.SetForeignTableID(parent->GetID());
  // SET NULL needs a column that may hold NULL, which customer_id is, having been made with
  // nullable 1.
  byCustomer.SetActionDelete(zv::kActionSetNull);
  byCustomer.SetActionUpdate(zv::kActionCascade);
  byCustomer.FieldList.emplace_back(
      new CZVMySQLDumpForeignKeyFieldInfo(recorded->GetFieldInfoByName(u"customer_id")->GetID(),
                                          parent->GetFieldInfoByName(u"id")->GetID()));
  table.AddForeignKeyEx(&byCustomer, 1);

  // The table itself.
  table.SetTableName(u"purchase");
  // Following the rename, this truncates purchase. The server allows it because the table only
  // refers to customer; a table that others refer to could not be truncated.
  table.ClearAll();
}

}  // namespace zvtest
