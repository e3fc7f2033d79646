// A host of the ZVCoreMySQLDump library, built against the installed package
// only. It drives one conversion the way a host application does: it plans a
// small shop (customers with a primary key and a unique index, orders with a
// foreign key to them), checks the plan, then writes the script: the
// database, both tables, two rows each and a view that joins them.
//
//   zv_example_host OUT.sql
//
// Exit code 0 when the script is complete, 1 with the library's message when
// the library refused something, 2 for a wrong command line.
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h"
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQuery.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "core/ZVVariant.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"

#ifndef ZV_RESOURCE_DIR
#error "ZV_RESOURCE_DIR names the folder of ZVCoreMySQLDump_Res.strings"
#endif

namespace {

constexpr char16_t kDatabase[] = u"zv_example_shop";

// Appends a column to `table` (which owns it) and returns it.
CZVMySQLDumpFieldInfo* AddColumn(CZVMySQLDumpTableInfo& table, std::u16string name,
                                 std::u16string type, std::u16string extra, int nullable) {
  auto column = std::make_unique<CZVMySQLDumpFieldInfo>(name, std::move(type), std::move(extra),
                                                        u"", nullable);
  column->SetSrcName(std::move(name));
  // No DEFAULT clause: a NULL default of the column's kind.
  column->SetDefault(static_cast<CZVVariant*>(nullptr));
  column->SetTableInfo(&table);
  table.Fields.push_back(std::move(column));
  return static_cast<CZVMySQLDumpFieldInfo*>(table.Fields.back().get());
}

// Appends a one-column index (the primary key when `primary` is set).
void AddIndex(CZVMySQLDumpTableInfo& table, std::u16string name, const CZVFieldInfo& column,
              int primary, int unique) {
  auto index = std::make_unique<CZVMySQLDumpIndexInfo>(std::move(name), primary, unique, 0, u"");
  index->SetSrcName(index->GetName());
  auto entry =
      std::make_unique<CZVMySQLDumpIndexFieldInfo>(column.GetID(), 1, column.GetNULLable(), 0);
  entry->SetFieldName(column.GetName());
  index->FieldList.push_back(std::move(entry));
  index->SetTableInfo(&table);
  table.Indexes.push_back(std::move(index));
}

CZVMySQLDumpTableInfo* AddTable(CZVMySQLDumpDatabaseInfo& plan, std::u16string name) {
  auto table = std::make_unique<CZVMySQLDumpTableInfo>();
  table->SetName(name);
  table->SetSrcName(std::move(name));
  table->SetTableType(u"InnoDB");
  table->SetCharSet(u"utf8mb4");
  table->SetDatabaseInfo(&plan);
  plan.Tables.push_back(std::move(table));
  return static_cast<CZVMySQLDumpTableInfo*>(plan.Tables.back().get());
}

// A column reference `table`.`column` by source names, quoted with backquotes.
std::unique_ptr<SelectItem> Column(std::u16string table, std::u16string column) {
  auto item = std::make_unique<SelectItem>();
  item->TableRef = std::move(table);
  item->FieldRef = std::move(column);
  item->QuoteOpen = u"`";
  item->QuoteClose = u"`";
  return item;
}

std::unique_ptr<SelectItem> Infix(std::u16string op, std::unique_ptr<SelectItem> left,
                                  std::unique_ptr<SelectItem> right) {
  auto item = std::make_unique<SelectItem>();
  item->Operator = std::move(op);
  item->Infix = 1;
  item->Children.push_back(std::move(left));
  item->Children.push_back(std::move(right));
  return item;
}

// The plan: customers (id, name unique, email), orders (id, customer_id
// referencing customers.id, total) and the view customer_orders.
std::unique_ptr<CZVMySQLDumpDatabaseInfo> BuildPlan() {
  auto plan = std::make_unique<CZVMySQLDumpDatabaseInfo>();
  plan->SetName(kDatabase);
  plan->SetSrcName(kDatabase);

  CZVMySQLDumpTableInfo* customers = AddTable(*plan, u"customers");
  CZVFieldInfo* customerId = AddColumn(*customers, u"id", u"int(11)", u"AUTO_INCREMENT", 0);
  CZVFieldInfo* name = AddColumn(*customers, u"name", u"varchar(40)", u"", 0);
  AddColumn(*customers, u"email", u"varchar(80)", u"", 1);
  AddIndex(*customers, u"PRIMARY", *customerId, 1, 1);
  AddIndex(*customers, u"customers_name", *name, 0, 1);

  CZVMySQLDumpTableInfo* orders = AddTable(*plan, u"orders");
  CZVFieldInfo* orderId = AddColumn(*orders, u"id", u"int(11)", u"", 0);
  CZVFieldInfo* customer = AddColumn(*orders, u"customer_id", u"int(11)", u"", 0);
  AddColumn(*orders, u"total", u"decimal(10,2)", u"", 0);
  AddIndex(*orders, u"PRIMARY", *orderId, 1, 1);
  AddIndex(*orders, u"orders_customer", *customer, 0, 0);
  auto key = std::make_unique<CZVMySQLDumpForeignKeyInfo>();
  key->SetName(u"orders_customer_fk");
  key->SetSrcName(u"orders_customer_fk");
  key->SetForeignTableName(customers->GetName());
  key->SetForeignTableID(customers->GetID());
  auto pair =
      std::make_unique<CZVMySQLDumpForeignKeyFieldInfo>(customer->GetID(), customerId->GetID());
  pair->SetFieldName(customer->GetName());
  pair->SetForeignFieldName(customerId->GetName());
  key->FieldList.push_back(std::move(pair));
  key->SetActionDelete(zv::kActionCascade);
  key->SetTableInfo(orders);
  orders->ForeignKeys.push_back(std::move(key));

  // SELECT customers.name, orders.total FROM customers, orders
  // WHERE customers.id = orders.customer_id
  auto view = std::make_unique<CZVMySQLDumpQueryInfo>();
  view->SetName(u"customer_orders");
  view->SetSrcName(u"customer_orders");
  view->SetDatabaseInfo(plan.get());
  for (const CZVMySQLDumpTableInfo* source : {customers, orders}) {
    view->Sources[source->GetSrcName()] = source->GetID();
    auto from = std::make_unique<SelectItem>();
    from->TableRef = source->GetSrcName();
    from->QuoteOpen = u"`";
    from->QuoteClose = u"`";
    view->FromList.push_back(std::move(from));
  }
  view->SelectList.push_back(Column(u"customers", u"name"));
  view->SelectList.push_back(Column(u"orders", u"total"));
  view->Where->Children.push_back(
      Infix(u"=", Column(u"customers", u"id"), Column(u"orders", u"customer_id")));
  const std::pair<const char16_t*, const char16_t*> used[] = {{u"customers", u"id"},
                                                              {u"customers", u"name"},
                                                              {u"orders", u"customer_id"},
                                                              {u"orders", u"total"}};
  for (const auto& [table, column] : used) {
    view->UsedFields[std::u16string(table) + u"." + column] =
        std::make_unique<CFieldObject>(table, column);
  }
  plan->Querys.push_back(std::move(view));
  return plan;
}

// The first check of the plan that fails, by name; empty when all pass.
std::string CheckPlan(const CZVMySQLDumpDatabaseInfo& plan) {
  auto failed = [](const CZVObjectInfo& info) { return zv::IsTypeError(info.GetCorrect()); };
  if (failed(plan)) return "database";
  for (const auto& table : plan.Tables) {
    if (failed(*table)) return zv::Utf16ToUtf8(table->GetName());
    for (const auto& column : table->Fields) {
      if (failed(*column)) return zv::Utf16ToUtf8(table->GetName() + u"." + column->GetName());
    }
    for (const auto& index : table->Indexes) {
      if (failed(*index)) return zv::Utf16ToUtf8(index->GetName());
    }
    for (const auto& key : table->ForeignKeys) {
      if (failed(*key)) return zv::Utf16ToUtf8(key->GetName());
    }
  }
  for (const auto& query : plan.Querys) {
    if (failed(*query)) return zv::Utf16ToUtf8(query->GetName());
  }
  return {};
}

struct Row {
  const char* columns[3];
  const char* values[3];
};

// One INSERT a row; NULL for a null value. Text is UTF-8 (the host's own).
void WriteRows(CZVMySQLDumpTableSet& tableSet, const std::u16string& table,
               std::initializer_list<Row> rows) {
  CZVMySQLDumpTable writer;
  writer.Create(&tableSet, table);
  CZVMySQLDumpRecordset recordset;
  recordset.Create(&writer, 0);
  for (const Row& row : rows) {
    recordset.AddNew();
    for (int i = 0; i < 3; ++i) {
      const std::u16string column = zv::Utf8ToUtf16(row.columns[i]);
      // The open row's cell is typed like its column; the value takes that type.
      const CZVVariant* cell = recordset.GetFieldValue(column);
      if (cell == nullptr) throw std::runtime_error(std::string("no column ") + row.columns[i]);
      CZVVariant value(row.values[i], zv::kCharsetUtf8, cell->GetType());
      recordset.SetFieldValue(column, &value);
    }
    recordset.Update(1);
  }
}

void WriteScript(const std::u16string& path) {
  std::unique_ptr<CZVMySQLDumpDatabaseInfo> plan = BuildPlan();
  const std::string refused = CheckPlan(*plan);
  if (!refused.empty()) throw std::runtime_error("the plan is refused at " + refused);

  // The script is UTF-8 and says so, so that any client reads it right.
  zv::SetAnsiCodePage(zv::AnsiCodePage::kUtf8);
  CZVMySQLDumpDatabaseConnection connection;
  connection.Create(u"", path, u"\n", 1, 1);
  CZVMySQLDumpCommand command;
  command.Create(&connection);
  command.ExecuteSQL(u"SET NAMES utf8mb4;");
  connection.DeleteDB(kDatabase);
  connection.NewDB(kDatabase);

  CZVMySQLDumpTableSet tableSet;
  tableSet.Create(&connection);
  for (const auto& table : plan->Tables) {
    tableSet.RemoveTable(table->GetName(), 0);
    tableSet.AddTableEx(table.get(), 0);
  }
  WriteRows(tableSet, u"customers",
            {{{"id", "name", "email"}, {"1", "Ada Lovelace", "ada@example.org"}},
             {{"id", "name", "email"}, {"2", "Zo\xc3\xab O'Brien", nullptr}}});
  WriteRows(tableSet, u"orders",
            {{{"id", "customer_id", "total"}, {"10", "1", "12.50"}},
             {{"id", "customer_id", "total"}, {"11", "2", "7.25"}}});

  for (const auto& query : plan->Querys) {
    // The view is written with the target names its items resolve to.
    query->ResolveNames();
    CZVMySQLDumpQuery view(static_cast<const CZVMySQLDumpQueryInfo&>(*query));
    view.SetDBConnection(&connection);
    view.Write();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.sql\n", argv[0]);
    return 2;
  }
  if (ZVMySQLDumpInit(zv::Utf8ToUtf16(ZV_RESOURCE_DIR)) != 1) {
    std::fprintf(stderr, "no string table in %s\n", ZV_RESOURCE_DIR);
    return 1;
  }
  int status = 0;
  try {
    WriteScript(zv::Utf8ToUtf16(argv[1]));
    std::printf("%s: %s\n", zv::Utf16ToUtf8(ZVMySQLDumpGetVer()).c_str(), argv[1]);
  } catch (CZVException& e) {
    std::fprintf(stderr, "%s\n", zv::Utf16ToUtf8(e.GetErrMessage()).c_str());
    status = 1;
  } catch (std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  ZVMySQLDumpDestroy();
  return status;
}
