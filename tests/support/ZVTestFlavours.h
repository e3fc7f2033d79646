// Small concrete flavours of the core descriptions for tests: factories,
// clones, a settable validity result and a stubbed column interface, plus
// builders that append members with their owner links.
#pragma once

#include <initializer_list>
#include <string>

#include "core/ZVDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVForeignKeyInfo.h"
#include "core/ZVIndexInfo.h"
#include "core/ZVTableInfo.h"
#include "core/query/ZVQueryInfo.h"

namespace zvtest {

// An index entry that adds a position to the field ID kept by the base. Equality looks at the
// position alone: entries for two different fields with Order 1 are equal, and an entry of another
// class never is.
class CTestIndexFieldInfo : public CZVIndexFieldInfo {
 public:
  explicit CTestIndexFieldInfo(std::u16string fieldID = {}, int order = 1)
      : CZVIndexFieldInfo(std::move(fieldID)), Order(order) {}
  CTestIndexFieldInfo(const CTestIndexFieldInfo& other) = default;
  // Here and in the other flavours, Clone returns a new object that the caller must take over. The
  // narrower return type spares tests a cast.
  CTestIndexFieldInfo* Clone() const override { return new CTestIndexFieldInfo(*this); }
  bool operator==(const CZVIndexFieldInfo& other) const override {
    auto* x = dynamic_cast<const CTestIndexFieldInfo*>(&other);
    return x && x->Order == Order;
  }
  int Order;
};

// Adds nothing but Clone, so it is built with the base's own constructors.
class CTestForeignKeyFieldInfo : public CZVForeignKeyFieldInfo {
 public:
  using CZVForeignKeyFieldInfo::CZVForeignKeyFieldInfo;
  CTestForeignKeyFieldInfo* Clone() const override { return new CTestForeignKeyFieldInfo(*this); }
};

// A column whose type answers are constants, so tests can exercise names, links and validity
// without a real type system. Only `Correct` and what the base stores can vary.
class CTestFieldInfo : public CZVFieldInfo {
 public:
  CTestFieldInfo() = default;
  CTestFieldInfo(const CTestFieldInfo& other) = default;
  ZVTypeErrors GetCorrect() const override { return Correct; }
  // The flag is ignored, and the copy takes `Correct` along.
  CTestFieldInfo* Clone(int) const override { return new CTestFieldInfo(*this); }
  // Only names count: two fields named alike are equal even when their `Correct` or source names
  // differ.
  bool operator==(const CZVObjectInfo& other) const override {
    return GetName() == other.GetName();
  }
  bool operator!=(const CZVObjectInfo& other) const override { return !(*this == other); }
  int HaveLength() const override { return 0; }
  int NeedLength() const override { return 0; }
  int HaveScale() const override { return 0; }
  int HaveDefault() const override { return 0; }
  std::u16string GetSQLTypeString() const override { return {}; }
  std::u16string GetSrcTypeString() const override { return {}; }
  void SetSrcTypeString(std::u16string) override {}
  DataTypes GetDataType() const override { return zv::kDataTypeText; }
  std::u16string GetSQLType() const override { return {}; }
  int GetSQLLength() const override { return 0; }
  int GetSQLScale() const override { return 0; }
  CZVVariant* GetDefault() const override { return nullptr; }
  int GetNULLable() const override { return 1; }
  int GetUnsigned() const override { return 0; }
  int GetAutoIncrement() const override { return 0; }
  // The setters from here on drop their argument. After SetSQLLength(10), GetSQLLength still
  // answers 0, so a test cannot use this class to see whether a length was carried over.
  void SetSQLType(std::u16string) override {}
  void SetSQLLength(int) override {}
  void SetSQLScale(int) override {}
  void SetDefault(std::u16string) override {}
  void SetDefault(CZVVariant*) override {}
  void SetNULLable(int) override {}
  void SetUnsigned(int) override {}
  void SetAutoIncrement(int) override {}
  // What GetCorrect answers.
  ZVTypeErrors Correct = 0;
};

// Keeps its two flags as plain, independent fields: setting PrimaryKey leaves Unique as it was, so
// a test that wants both must set both.
class CTestIndexInfo : public CZVIndexInfo {
 public:
  CTestIndexInfo() = default;
  CTestIndexInfo(const CTestIndexInfo& other) = default;
  ZVTypeErrors GetCorrect() const override { return Correct; }
  CTestIndexInfo* Clone(int) const override { return new CTestIndexInfo(*this); }
  int GetPrimaryKey() const override { return PrimaryKey; }
  int GetUnique() const override { return Unique; }
  void SetPrimaryKey(int value) override { PrimaryKey = value; }
  void SetUnique(int value) override { Unique = value; }
  int PrimaryKey = 0;
  int Unique = 0;
  ZVTypeErrors Correct = 0;
};

// Both actions start at 0 and are stored unchecked, so a test gets back exactly the value it set.
class CTestForeignKeyInfo : public CZVForeignKeyInfo {
 public:
  CTestForeignKeyInfo() = default;
  CTestForeignKeyInfo(const CTestForeignKeyInfo& other) = default;
  ZVTypeErrors GetCorrect() const override { return Correct; }
  CTestForeignKeyInfo* Clone(int) const override { return new CTestForeignKeyInfo(*this); }
  ForeignActions GetActionUpdate() const override { return ActionUpdate; }
  ForeignActions GetActionDelete() const override { return ActionDelete; }
  void SetActionUpdate(ForeignActions action) override { ActionUpdate = action; }
  void SetActionDelete(ForeignActions action) override { ActionDelete = action; }
  ForeignActions ActionUpdate = 0;
  ForeignActions ActionDelete = 0;
  ZVTypeErrors Correct = 0;
};

// The table flavour. Unlike the field, index and key flavours it passes the clone flag on, so the
// base constructor decides which members the copy gets.
class CTestTableInfo : public CZVTableInfo {
 public:
  CTestTableInfo() = default;
  // The base knows nothing of `Correct`, so it has to be copied here; otherwise a clone of a table
  // marked faulty would answer 0.
  CTestTableInfo(const CTestTableInfo& other, int selectedOnly)
      : CZVTableInfo(other, selectedOnly), Correct(other.Correct) {}
  ZVTypeErrors GetCorrect() const override { return Correct; }
  CTestTableInfo* Clone(int selectedOnly) const override {
    return new CTestTableInfo(*this, selectedOnly);
  }
  // Current UpdateDepth, which is 0 whenever no setter runs.
  int32_t Depth() const { return UpdateDepth; }
  ZVTypeErrors Correct = 0;

 protected:
  // Members created through these three hooks are the test flavours, so a test may cast them to
  // reach `Correct` and the other public fields.
  CZVFieldInfo* NewFieldInfo() override { return new CTestFieldInfo; }
  CZVIndexInfo* NewIndexInfo() override { return new CTestIndexInfo; }
  CZVForeignKeyInfo* NewForeignKeyInfo() override { return new CTestForeignKeyInfo; }
};

// The database flavour, which has no settable validity: GetCorrect is 0 whatever its tables
// answer.
class CTestDatabaseInfo : public CZVDatabaseInfo {
 public:
  CTestDatabaseInfo() = default;
  CTestDatabaseInfo(const CTestDatabaseInfo& other, int selectedOnly)
      : CZVDatabaseInfo(other, selectedOnly) {}
  ZVTypeErrors GetCorrect() const override { return 0; }
  CTestDatabaseInfo* Clone(int selectedOnly) const override {
    return new CTestDatabaseInfo(*this, selectedOnly);
  }
  // Lets a test read the base's UpdateGuard, for instance to compare it before and after a call.
  int Guard() const { return UpdateGuard; }

 protected:
  CZVTableInfo* NewTableInfo() override { return new CTestTableInfo; }
  // Queries have no flavour of their own; the core class is concrete and is used as it is.
  CZVQueryInfo* NewQueryInfo() override { return new CZVQueryInfo; }
};

// Builders: each appends a new member named `name` (source name the same
// unless given) with its owner link, and returns it (owned by the container).
inline CTestFieldInfo* AddField(CZVTableInfo& table, std::u16string name,
                                std::u16string srcName = {}) {
  // The container holds pointers, so the returned one stays good when later calls make the list
  // grow. It ends when the container drops the member.
  auto* field = new CTestFieldInfo;
  field->SetName(name);
  // With no source name the field looks unrenamed: AddField(t, u"a") gives a/a, AddField(t, u"b",
  // u"a") a field b that comes from a.
  field->SetSrcName(srcName.empty() ? name : srcName);
  field->SetTableInfo(&table);
  table.Fields.emplace_back(field);
  return field;
}

inline CTestIndexInfo* AddIndex(CZVTableInfo& table, std::u16string name,
                                std::initializer_list<CZVFieldInfo*> fields = {}) {
  auto* index = new CTestIndexInfo;
  index->SetName(name);
  index->SetSrcName(name);
  index->SetTableInfo(&table);
  // Entries follow the order of the list. The fields are only read for their ID and name, so they
  // must be set up first, and a rename made later is not passed on from here.
  for (CZVFieldInfo* field : fields) {
    // The order argument is left out, so each entry has Order 1 and they all compare equal; a test
    // that needs distinct positions sets Order itself.
    auto* entry = new CTestIndexFieldInfo(field->GetID());
    entry->SetFieldName(field->GetName());
    index->FieldList.emplace_back(entry);
  }
  table.Indexes.emplace_back(index);
  return index;
}

inline CTestForeignKeyInfo* AddForeignKey(CZVTableInfo& table, std::u16string name,
                                          const CZVTableInfo* foreign = nullptr) {
  auto* key = new CTestForeignKeyInfo;
  key->SetName(name);
  key->SetSrcName(name);
  key->SetTableInfo(&table);
  // Without a foreign table both its name and its ID keep their initial state. With one, the two
  // are set together from the same table. Column pairs are not added in either case.
  if (foreign) {
    key->SetForeignTableName(foreign->GetName());
    key->SetForeignTableID(foreign->GetID());
  }
  table.ForeignKeys.emplace_back(key);
  return key;
}

inline CTestTableInfo* AddTable(CZVDatabaseInfo& database, std::u16string name,
                                std::u16string srcName = {}) {
  auto* table = new CTestTableInfo;
  table->SetName(name);
  table->SetSrcName(srcName.empty() ? name : srcName);
  // The link back to the database is a plain address, so the database must stay where it is while
  // the table uses it.
  table->SetDatabaseInfo(&database);
  database.Tables.emplace_back(table);
  return table;
}

inline CZVQueryInfo* AddQuery(CZVDatabaseInfo& database, std::u16string name,
                              std::u16string srcName = {}) {
  // The core class itself, matching what NewQueryInfo creates in the test database.
  auto* query = new CZVQueryInfo;
  query->SetName(name);
  query->SetSrcName(srcName.empty() ? name : srcName);
  query->SetDatabaseInfo(&database);
  database.Querys.emplace_back(query);
  return query;
}

}  // namespace zvtest
