// The foreign key writer: answers from its key, rewrites it (drop, then add)
// for every change, and never refers to a key that the drop destroyed.
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpForeignKey.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ZVExpectDumpError.h"
#include "writers/ZVSchemaChangeFixture.h"

namespace {

// The recorded child table starts with a single foreign key, fk_parent, which links parent_id to
// the id of parent.
class CZVMySQLDumpForeignKeyTest : public zvtest::SchemaChangeFixture {
 protected:
  // The names are joined in list order, each followed by a blank, so one comparison checks the
  // number of keys and their order.
  std::string KeyNames() {
    std::string names;
    for (const auto& key : Child().ForeignKeys) names += zv::Utf16ToUtf8(key->GetName()) + " ";
    return names;
  }
};

TEST_F(CZVMySQLDumpForeignKeyTest, AnswersFromItsKey) {
  Record(1);
  // The update action is set straight on the recorded key so that it differs from the delete
  // action. Getters that mixed up the two would otherwise pass.
  Child().ForeignKeys[0]->SetActionUpdate(zv::kActionRestrict);
  CZVMySQLDumpForeignKey& key = *m_table.GetForeignKey(0);
  EXPECT_EQ(key.GetForeignKeyName(), u"fk_parent");
  EXPECT_EQ(key.GetActionUpdate(), zv::kActionRestrict);
  EXPECT_EQ(key.GetActionDelete(), zv::kActionNone);
  EXPECT_EQ(key.GetFieldCount(), 1);
  EXPECT_EQ(key.GetForeignKeyFieldInfo(0), Child().ForeignKeys[0]->GetField(0));
  // A column position outside the key gives a null pointer here, whereas the index writer throws
  // for the same mistake.
  EXPECT_EQ(key.GetForeignKeyFieldInfo(1), nullptr);
  EXPECT_EQ(key.GetForeignKeyFieldInfo(-1), nullptr);
  EXPECT_EQ(key.GetForeignKeyInfo(), Child().ForeignKeys[0].get());
  EXPECT_EQ(key.GetTable(), &m_table);
  EXPECT_EQ(key.GetTableSet(), &m_tableSet);
  EXPECT_EQ(key.GetDatabaseConnection(), &m_connection);
}

// The drop follows the quote-names switch; the add always quotes.
TEST_F(CZVMySQLDumpForeignKeyTest, EverySetterDropsAndAddsTheKey) {
  using Key = CZVMySQLDumpForeignKey;
  // Each expected constraint spells out both actions, so a setter that lost the other action would
  // be caught. An action of none is written as NO ACTION, and setting the name the key already has
  // still rewrites it.
  static const struct {
    const char* label;
    void (*change)(Key&);
    const char* constraint;
  } kCases[] = {
      {"same name", [](Key& k) { k.SetForeignKeyName(u"fk_parent", 1); },
       "CONSTRAINT `fk_parent` FOREIGN KEY (`parent_id`) REFERENCES `parent` (`id`) "
       "ON DELETE NO ACTION ON UPDATE NO ACTION"},
      {"new name", [](Key& k) { k.SetForeignKeyName(u"fk_up", 1); },
       "CONSTRAINT `fk_up` FOREIGN KEY (`parent_id`) REFERENCES `parent` (`id`) "
       "ON DELETE NO ACTION ON UPDATE NO ACTION"},
      {"update action", [](Key& k) { k.SetActionUpdate(zv::kActionSetNull, 1); },
       "CONSTRAINT `fk_parent` FOREIGN KEY (`parent_id`) REFERENCES `parent` (`id`) "
       "ON DELETE NO ACTION ON UPDATE SET NULL"},
      {"delete action", [](Key& k) { k.SetActionDelete(zv::kActionCascade, 1); },
       "CONSTRAINT `fk_parent` FOREIGN KEY (`parent_id`) REFERENCES `parent` (`id`) "
       "ON DELETE CASCADE ON UPDATE NO ACTION"},
  };
  for (int quoteNames : {1, 0}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.label) + (quoteNames ? " quoted" : " plain"));
      m_plan.Tables.clear();
      Record(quoteNames);
      CZVMySQLDumpForeignKey& key = *m_table.GetForeignKey(0);
      // The id is copied out before the change, because the drop destroys the description it is
      // read from.
      const std::u16string id = key.GetForeignKeyInfo()->GetID();
      c.change(key);
      // The drop has to come first: a constraint with the same name cannot be added while the old
      // one exists.
      EXPECT_EQ(Written(),
                std::string(quoteNames ? "ALTER TABLE `child` DROP FOREIGN KEY `fk_parent`;\n"
                                       : "ALTER TABLE child DROP FOREIGN KEY fk_parent;\n") +
                    "ALTER TABLE `child` ADD " + c.constraint + ";\n");
      ASSERT_EQ(Child().ForeignKeys.size(), 1u);
      // The writer must refer to the newly added key. That is a new object, but it keeps the id of
      // the old one and belongs to the same table.
      EXPECT_EQ(key.GetForeignKeyInfo(), Child().ForeignKeys[0].get());
      EXPECT_EQ(key.GetForeignKeyInfo()->GetID(), id);
      EXPECT_EQ(key.GetForeignKeyInfo()->GetTableInfo(), &Child());
    }
  }
}

TEST_F(CZVMySQLDumpForeignKeyTest, RewrittenKeyMovesToTheEndOfTheList) {
  Record(1);
  auto second = MakeForeignKey(u"fk_second", u"parent_id", zv::kActionRestrict);
  m_table.AddForeignKeyEx(second.get(), 1);
  CZVMySQLDumpForeignKey& key = *m_table.GetForeignKey(0);
  // The drop takes fk_parent from position 0, fk_second moves up into its place, and the changed
  // key is added at position 1. Going back to the old position would leave the writer on
  // fk_second.
  key.SetActionDelete(zv::kActionSetDefault, 1);
  EXPECT_EQ(KeyNames(), "fk_second fk_parent ");
  EXPECT_EQ(key.GetActionDelete(), zv::kActionSetDefault);
  EXPECT_EQ(m_table.GetForeignKeyName(1), key.GetForeignKeyName());
}

TEST_F(CZVMySQLDumpForeignKeyTest, WithoutRefreshTheWriterRefersToNoKey) {
  Record(1);
  CZVMySQLDumpForeignKey& key = *m_table.GetForeignKey(0);
  // With the refresh flag 0 the key is still rewritten, but the writer is not pointed at the new
  // one.
  key.SetActionDelete(zv::kActionCascade, 0);
  (void)Written();
  EXPECT_EQ(key.GetForeignKeyInfo(), nullptr);
  EXPECT_EQ(key.GetForeignKeyName(), u"");
  EXPECT_EQ(key.GetActionDelete(), zv::kActionNone);
  EXPECT_EQ(key.GetFieldCount(), 0);
  EXPECT_EQ(key.GetForeignKeyFieldInfo(0), nullptr);
  // The earlier change cleared the writer's key, so asking for a refresh now does not help: the
  // setter fails with 19 before it writes anything.
  EXPECT_DUMP_ERROR(key.SetActionUpdate(zv::kActionCascade, 1), 19);
  EXPECT_EQ(Written(), "");
  // The table itself did keep the change, and a new lookup through the table writer finds it.
  EXPECT_EQ(m_table.GetForeignKey(0)->GetActionDelete(), zv::kActionCascade);
}

TEST_F(CZVMySQLDumpForeignKeyTest, WriterThatFoundNoKeyAnswersEmptyAndRefusesChanges) {
  Record(1);
  CZVMySQLDumpForeignKey byPosition;
  // Position 1 is one past the only key, and the name below differs from fk_parent in case alone.
  // Together with the writer that was never opened, these are three ways to have no key, and they
  // must behave alike.
  byPosition.Create(&m_table, 1);
  CZVMySQLDumpForeignKey byName;
  byName.Create(&m_table, std::u16string(u"FK_PARENT"));
  CZVMySQLDumpForeignKey unopened;
  for (CZVMySQLDumpForeignKey* key : {&byPosition, &byName, &unopened}) {
    EXPECT_EQ(key->GetForeignKeyInfo(), nullptr);
    EXPECT_EQ(key->GetForeignKeyName(), u"");
    EXPECT_EQ(key->GetActionUpdate(), zv::kActionNone);
    EXPECT_DUMP_ERROR(key->SetForeignKeyName(u"x", 1), 19);
    EXPECT_DUMP_ERROR(key->SetActionDelete(zv::kActionCascade, 0), 19);
  }
  EXPECT_EQ(unopened.GetTableSet(), nullptr);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(KeyNames(), "fk_parent ");
}

}  // namespace

namespace {

// A key that could not be added again (its referenced table is gone) is not
// dropped either: the rewrite is refused before its first statement.
TEST_F(CZVMySQLDumpForeignKeyTest, ARewriteThatCannotAddDropsNothing) {
  Record(1);
  // No recorded table has this id, so the REFERENCES part cannot be written.
  Child().ForeignKeys[0]->SetForeignTableID(u"{nowhere}");
  CZVMySQLDumpForeignKey& key = *m_table.GetForeignKey(0);
  EXPECT_DUMP_ERROR(key.SetActionDelete(zv::kActionCascade, 1), 20);
  EXPECT_EQ(Written(), "");
  ASSERT_EQ(Child().ForeignKeys.size(), 1u);
  // The writer still refers to the same object. Had the key been dropped before the check failed,
  // both the key and this pointer would be lost.
  EXPECT_EQ(key.GetForeignKeyInfo(), Child().ForeignKeys[0].get());
}

}  // namespace
