// A script that already holds two tables, parent and child, with a table
// writer open on child, for the tests of the changing writers: what each
// change writes and what it does to the recorded descriptions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "core/ZVVariant.h"
#include "mysql/ZVMySQLBuilders.h"
#include "writers/ZVSchemaChangeScenario.h"
#include "writers/ZVWriterFixture.h"

namespace zvtest {

// parent: id INT NOT NULL AUTO_INCREMENT, primary key.
// child: id INT NOT NULL, parent_id INT NULL DEFAULT NULL, code VARCHAR(20)
// NOT NULL DEFAULT '', note TEXT NULL; PRIMARY (id), ix_code (code),
// ix_parent (parent_id DESC); fk_parent (parent_id) -> parent (id).
class SchemaChangeFixture : public WriterFixture {
 protected:
  // Writes both tables (no comments) with the quote-names switch given and
  // opens m_table on child; Written() starts after the two CREATE TABLEs.
  void Record(int quoteNames) {
    Open(quoteNames, 0);
    CZVMySQLDumpTableInfo* parent = AddMySQLTable(m_plan, u"parent");
    CZVMySQLDumpFieldInfo* parentId =
        Adopt(*parent, MakeColumn(u"id", u"int(11)", 0, u"", u"auto_increment"));
    AddMySQLIndex(*parent, u"PRIMARY", {{parentId}}, 1);
    CZVMySQLDumpTableInfo* child = AddMySQLTable(m_plan, u"child");
    CZVMySQLDumpFieldInfo* id = Adopt(*child, MakeColumn(u"id", u"int(11)", 0, u""));
    CZVMySQLDumpFieldInfo* ref = Adopt(*child, MakeColumn(u"parent_id", u"int(11)", 1));
    CZVMySQLDumpFieldInfo* code = Adopt(*child, MakeColumn(u"code", u"varchar(20)", 0, u""));
    Adopt(*child, MakeColumn(u"note", u"text", 1));
    AddMySQLIndex(*child, u"PRIMARY", {{id}}, 1);
    AddMySQLIndex(*child, u"ix_code", {{code}});
    AddMySQLIndex(*child, u"ix_parent", {{ref, 0}});
    AddMySQLForeignKey(*child, u"fk_parent", *parent, {{ref, parentId}});
    m_tableSet.AddTableEx(parent, 0);
    m_tableSet.AddTableEx(child, 1);
    m_table.Create(&m_tableSet, u"child");
    Written();
  }

  // The recorded child table.
  CZVTableInfo& Child() { return *m_table.GetTableInfo(); }
  CZVFieldInfo* ChildField(const char16_t* name) { return Child().GetFieldInfoByName(name); }

  // A new index of child over its recorded columns, as the host makes one.
  std::unique_ptr<CZVMySQLDumpIndexInfo> MakeIndex(std::u16string name, const char16_t* column,
                                                   int unique = 0) {
    auto index = std::make_unique<CZVMySQLDumpIndexInfo>(std::move(name), 0, unique, 0, u"");
    index->SetTableInfo(&Child());
    auto* entry = new CZVMySQLDumpIndexFieldInfo(ChildField(column)->GetID(), 1, 0, 0);
    entry->SetFieldName(column);
    index->FieldList.emplace_back(entry);
    return index;
  }

  // A new foreign key of child from `column` to parent's id.
  std::unique_ptr<CZVMySQLDumpForeignKeyInfo> MakeForeignKey(std::u16string name,
                                                             const char16_t* column,
                                                             ForeignActions onDelete) {
    CZVTableInfo* parent = m_connection.GetDatabaseInfo()->Tables[0].get();
    auto key = std::make_unique<CZVMySQLDumpForeignKeyInfo>();
    key->SetName(std::move(name));
    key->SetTableInfo(&Child());
    key->SetForeignTableName(parent->GetName());
    key->SetForeignTableID(parent->GetID());
    key->SetActionDelete(onDelete);
    auto* pair = new CZVMySQLDumpForeignKeyFieldInfo(ChildField(column)->GetID(),
                                                     parent->Fields[0]->GetID());
    key->FieldList.emplace_back(pair);
    return key;
  }

  // Makes every later statement fail as a write to a closed file (cause 6).
  void BreakOutput() { m_connection.GetFile()->Close(); }

  CZVMySQLDumpTable m_table;
};

}  // namespace zvtest
