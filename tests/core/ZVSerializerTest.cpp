// What every settings store promises, checked against the in-memory store of
// the tests and the plan file store of zvdump.
#include "core/ZVSerializer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/ZVVariant.h"
#include "platform/ZVString.h"
#include "support/ZVMemorySerializer.h"
#include "support/ZVTempDir.h"
#include "zvdump/planfile/ZVJsonSerializer.h"

namespace {

using Names = std::vector<std::u16string>;

// The in-memory store is its own saved state: a load reads the same object.
class MemoryStore {
 public:
  CZVSerializer& Saver() { return m_store; }
  // Returns the very object that was written to, so sections left open by a save would still be
  // open for the reads that follow.
  CZVSerializer& Reload() { return m_store; }

 private:
  CZVMemorySerializer m_store;
};

// The plan file store: a load is a fresh store reading the file just saved.
class JsonStore {
 public:
  CZVSerializer& Saver() { return *m_store; }
  // Destroys the store handed out before, so a reference from an earlier Saver or Reload must not
  // be used after this call. Called before any write, it saves and loads an empty plan.
  CZVSerializer& Reload() {
    // Has to come before the replacement, since the file is the only thing that carries the
    // content over.
    m_store->Save(m_path);
    m_store = std::make_unique<CZVJsonSerializer>();
    m_store->Load(m_path);
    return *m_store;
  }

 private:
  // Declared before `m_path`, whose initialiser calls it.
  zvtest::ZVTempDir m_dir;
  std::string m_path = m_dir.File("plan.json");
  std::unique_ptr<CZVJsonSerializer> m_store = std::make_unique<CZVJsonSerializer>();
};

template <typename Store>
class CZVSerializerTest : public testing::Test {
 protected:
  Store m_store;
};

using StoreKinds = testing::Types<MemoryStore, JsonStore>;
class StoreKindNames {
 public:
  // gtest calls this for each store type and puts the result into the test's name; the index it
  // passes is not needed.
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryStore> ? "Memory" : "Json";
  }
};
TYPED_TEST_SUITE(CZVSerializerTest, StoreKinds, StoreKindNames);

void SaveTables(CZVSerializer& s, int count) {
  // Flag 1 starts the section afresh, so saving fewer tables than before leaves none of the
  // surplus behind.
  s.OpenSection(u"Tables", 1);
  for (int i = 0; i < count; ++i) {
    s.OpenSection(u"Table" + zv::FromInt(i), 1);
    s.OpenSection(u"Common", 1);
    s.WriteString(u"Name", u"t" + zv::FromInt(i), 0);
    s.CloseSection();
    s.CloseSection();
  }
  s.CloseSection();
}

Names SubSectionsOf(CZVSerializer& s, std::u16string section) {
  s.OpenSection(std::move(section), 0);
  // The list is copied while the section is still open, so the result does not depend on what the
  // pointer refers to after closing.
  Names names = *s.GetSubSections();
  s.CloseSection();
  return names;
}

TYPED_TEST(CZVSerializerTest, EmptyStoreGivesDefaultsAndReadingMakesNoSections) {
  // `this->` is required because the base class depends on the template parameter, and a bare
  // `m_store` would not be looked up there.
  CZVSerializer& s = this->m_store.Reload();
  EXPECT_EQ(s.ReadInt(u"Selected", 7), 7);
  EXPECT_TRUE(s.GetSubSections()->empty());
  EXPECT_EQ(s.ExistSection(u"Options"), 0);
  s.OpenSection(u"Options", 0);
  // Opening a section that does not exist still counts as opening it: reads inside give their
  // defaults, and each level needs its own CloseSection.
  s.OpenSection(u"Deeper", 0);
  EXPECT_EQ(s.ReadInt(u"Selected", -3), -3);
  EXPECT_EQ(s.ReadString(u"Name", u"fallback", 0), u"fallback");
  EXPECT_EQ(s.ReadString(u"Password", u"pw", 1), u"pw");
  EXPECT_TRUE(s.GetSubSections()->empty());
  s.CloseSection();
  s.CloseSection();
  EXPECT_EQ(s.ExistSection(u"Options"), 0);
  // The reload writes the store out once more after those reads, so a section made by reading
  // would show up in the result.
  CZVSerializer& again = this->m_store.Reload();
  EXPECT_TRUE(again.GetSubSections()->empty());
}

TYPED_TEST(CZVSerializerTest, IntegersAndStringsComeBackExactly) {
  // Includes both ends of the int range and both neighbours of zero.
  static const int kInts[] = {0, -1, 1, 42, INT_MIN, INT_MAX};
  // Texts with control characters, zero units or lone surrogates are written and read with flag 1.
  // The string with a zero inside is built with length 3, as it would otherwise end after the `a`.
  static const struct {
    const char* label;
    std::u16string text;
    int flag;
  } kStrings[] = {
      {"empty", u"", 0},
      {"plain", u"Orders", 0},
      {"latin", u"caf\u00e9", 0},
      {"astral", u"\U0001F600 smile", 0},
      {"line feed characters", u"\r\n", 1},
      {"control characters", u"\t\x01\x1f\x7f\x1a", 1},
      {"quotes and backslashes", u"p\"a\\ss'word", 1},
      {"zero unit inside", std::u16string(u"a\0b", 3), 1},
      {"lone surrogate", u"\xd800x", 1},
      {"empty verbatim", u"", 1},
  };
  CZVSerializer& s = this->m_store.Saver();
  s.OpenSection(u"Common", 1);
  for (int i : kInts) s.WriteInt(u"Int" + zv::FromInt(i), i);
  int k = 0;
  // Keys are numbered by row, Str0 for the first, and the reading loop restarts `k` at 0 to meet
  // the same keys. The flag used for reading must match the one used for writing.
  for (const auto& row : kStrings) s.WriteString(u"Str" + zv::FromInt(k++), row.text, row.flag);
  s.CloseSection();

  CZVSerializer& l = this->m_store.Reload();
  l.OpenSection(u"Common", 0);
  for (int i : kInts) EXPECT_EQ(l.ReadInt(u"Int" + zv::FromInt(i), 5), i);
  k = 0;
  for (const auto& row : kStrings) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(l.ReadString(u"Str" + zv::FromInt(k++), u"default", row.flag), row.text);
  }
  // A key of the other kind reads as missing.
  EXPECT_EQ(l.ReadInt(u"Str1", 9), 9);
  // Int42 holds the integer 42, yet a string read does not convert it to "42" but returns the
  // default.
  EXPECT_EQ(l.ReadString(u"Int42", u"d", 0), u"d");
  l.CloseSection();
}

TYPED_TEST(CZVSerializerTest, SubsectionsKeepTheirWritingOrder) {
  // Sorted neither by letter nor by number, with Table10 before Table9, so a store that keeps its
  // sections in a sorted map would fail.
  const Names order = {u"Zeta", u"Alpha", u"Table10", u"Table9", u"caf\u00e9", u"Mid"};
  CZVSerializer& s = this->m_store.Saver();
  s.OpenSection(u"Tables", 1);
  for (const auto& name : order) {
    s.OpenSection(name, 1);
    s.WriteString(u"Name", name, 0);
    s.CloseSection();
  }
  s.CloseSection();

  CZVSerializer& l = this->m_store.Reload();
  EXPECT_EQ(*l.GetSubSections(), Names{u"Tables"});
  EXPECT_EQ(SubSectionsOf(l, u"Tables"), order);
  l.OpenSection(u"Tables", 0);
  for (const auto& name : order) {
    EXPECT_EQ(l.ExistSection(name), 1);
    l.OpenSection(name, 0);
    EXPECT_EQ(l.ReadString(u"Name", u"", 0), name);
    l.CloseSection();
  }
  l.CloseSection();
}

TYPED_TEST(CZVSerializerTest, FlagOneDropsWhatAnEarlierLargerSaveWrote) {
  CZVSerializer& first = this->m_store.Saver();
  SaveTables(first, 5);
  first.OpenSection(u"Common", 1);
  first.WriteInt(u"Old", 1);
  first.CloseSection();

  // For the plan file store this call destroys the object behind `first`, which is why everything
  // below uses the new reference.
  CZVSerializer& second = this->m_store.Reload();
  SaveTables(second, 2);
  second.OpenSection(u"Common", 1);
  second.WriteInt(u"New", 2);
  second.CloseSection();

  CZVSerializer& l = this->m_store.Reload();
  // The first save wrote Table0 to Table4 and the second only Table0 and Table1. Without flag 1 on
  // `Tables` the other three would still be listed.
  EXPECT_EQ(SubSectionsOf(l, u"Tables"), (Names{u"Table0", u"Table1"}));
  l.OpenSection(u"Tables", 0);
  EXPECT_EQ(l.ExistSection(u"Table4"), 0);
  // Reads below a dropped section must behave as if it had never existed, at every level.
  l.OpenSection(u"Table4", 0);
  l.OpenSection(u"Common", 0);
  EXPECT_EQ(l.ReadString(u"Name", u"gone", 0), u"gone");
  l.CloseSection();
  l.CloseSection();
  l.CloseSection();
  l.OpenSection(u"Common", 0);
  EXPECT_EQ(l.ReadInt(u"Old", -1), -1);
  EXPECT_EQ(l.ReadInt(u"New", -1), 2);
  l.CloseSection();
}

TYPED_TEST(CZVSerializerTest, FlagZeroAddsToASectionOfTheSameSave) {
  CZVSerializer& s = this->m_store.Saver();
  s.OpenSection(u"Options", 1);
  s.WriteInt(u"Selected", 0);
  s.CloseSection();
  s.OpenSection(u"Options", 0);
  s.WriteInt(u"LowerCase", 1);
  s.CloseSection();
  // A section first opened with flag 0 is made by its first write.
  s.OpenSection(u"Late", 0);
  // Nothing has been written to `Late` yet, so the write inside `Inner` has to create both levels.
  // The value with the same key in `Late` must then stay apart from it.
  s.OpenSection(u"Inner", 0);
  s.WriteInt(u"Depth", 2);
  s.CloseSection();
  s.WriteInt(u"Depth", 1);
  s.CloseSection();

  CZVSerializer& l = this->m_store.Reload();
  // Reopening `Options` with flag 0 neither lists it twice nor moves it behind `Late`.
  EXPECT_EQ(*l.GetSubSections(), (Names{u"Options", u"Late"}));
  l.OpenSection(u"Options", 0);
  EXPECT_EQ(l.ReadInt(u"Selected", 1), 0);
  EXPECT_EQ(l.ReadInt(u"LowerCase", 0), 1);
  l.CloseSection();
  l.OpenSection(u"Late", 0);
  EXPECT_EQ(l.ReadInt(u"Depth", 0), 1);
  EXPECT_EQ(*l.GetSubSections(), Names{u"Inner"});
  l.OpenSection(u"Inner", 0);
  EXPECT_EQ(l.ReadInt(u"Depth", 0), 2);
  l.CloseSection();
  l.CloseSection();
}

TYPED_TEST(CZVSerializerTest, CarriesTypedValues) {
  // The literal with the unpaired surrogates is split in two because `b` is a hex digit and would
  // otherwise become part of the `\xd800` escape.
  std::vector<CZVVariant> values;
  values.emplace_back(u"caf\u00e9 \U0001F600 'quoted'\r\n", 2);
  values.emplace_back(12.5, 3);
  values.emplace_back(CZVDateTime(2024, 2, 29, 10, 0, 0), 5);
  values.emplace_back("1", 7, 4);
  values.emplace_back(u"", 2);
  // Surrogates without their pair, which a UTF-8 store cannot write as text.
  values.emplace_back(
      u"a\xd800"
      u"b\xdc00",
      2);
  // The bytes ed a0 80 are a surrogate in three-byte form, which strict UTF-8 does not allow, so
  // this value cannot be stored as ordinary text either.
  values.emplace_back("a\xed\xa0\x80", 1, 2);
  // A null that has been given a type, to show that being null survives the store.
  CZVVariant null;
  null.SetType(3);
  values.push_back(null);

  CZVSerializer& s = this->m_store.Saver();
  s.OpenSection(u"Values", 1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    s.OpenSection(u"Value" + zv::FromInt(static_cast<long long>(i)), 1);
    values[i].Serialize(&s);
    s.CloseSection();
  }
  s.CloseSection();

  CZVSerializer& l = this->m_store.Reload();
  l.OpenSection(u"Values", 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    l.OpenSection(u"Value" + zv::FromInt(static_cast<long long>(i)), 0);
    CZVVariant loaded;
    loaded.UnSerialize(&l);
    l.CloseSection();
    EXPECT_EQ(loaded.IsNULL(), values[i].IsNULL());
    EXPECT_EQ(loaded == values[i], 1);
    // For a null only the null state and equality are compared; its type and text are left open.
    if (!values[i].IsNULL()) {
      EXPECT_EQ(loaded.GetType(), values[i].GetType());
      EXPECT_EQ(std::u16string(loaded.GetWideString()), values[i].GetWideString());
    }
  }
  l.CloseSection();
}

}  // namespace
