// The common part of every description: defaults, identifiers, the
// lower-cased name, configuring, and the "Options"/"Common" sections.
#include "core/ZVObjectInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ZVString.h"
#include "support/ZVMemorySerializer.h"

namespace {

// The base alone, with the abstract slots filled.
class CPlainInfo : public CZVObjectInfo {
 public:
  CPlainInfo() = default;
  // Declaring a copy constructor suppresses the implicit default one, so both are spelled out.
  // Clone relies on this one.
  CPlainInfo(const CPlainInfo& other) = default;
  ZVTypeErrors GetCorrect() const override { return 0; }
  // Returns a new object that the caller has to delete.
  CPlainInfo* Clone(int) const override { return new CPlainInfo(*this); }
  // A fixed answer that only fills the abstract slot, so objects of this class cannot be compared
  // in a meaningful way.
  bool operator==(const CZVObjectInfo&) const override { return false; }
  bool operator!=(const CZVObjectInfo& other) const override { return !(*this == other); }
};

bool IsBracedGuid(const std::u16string& id) {
  // Two braces, 32 digits and four dashes make 38 characters. The size is tested first, so `front`
  // and `back` are never called on an empty string.
  if (id.size() != 38 || id.front() != u'{' || id.back() != u'}') return false;
  for (size_t i = 1; i < 37; ++i) {
    // Counting the opening brace as index 0, groups of 8, 4, 4, 4 and 12 digits put the dashes at
    // 9, 14, 19 and 24. Lower-case digits are refused.
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    const char16_t c = id[i];
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    if (dash ? c != u'-' : !hex) return false;
  }
  return true;
}

TEST(CZVObjectInfoTest, NewObjectHasDefaultsAndItsOwnIdentifier) {
  CPlainInfo a, b;
  EXPECT_EQ(a.GetSelected(), 1);
  EXPECT_EQ(a.GetLowerCase(), 0);
  EXPECT_EQ(a.GetName(), u"");
  EXPECT_EQ(a.GetSrcName(), u"");
  EXPECT_EQ(a.GetDBType(), 0);
  EXPECT_TRUE(IsBracedGuid(a.GetID())) << zv::Utf16ToUtf8(a.GetID());
  EXPECT_NE(a.GetID(), b.GetID());
}

TEST(CZVObjectInfoTest, CopyKeepsIdentifierUntilGenerated) {
  CPlainInfo a;
  a.SetName(u"Orders");
  a.SetSrcName(u"tblOrders");
  a.SetSelected(0);
  a.SetLowerCase(1);
  CPlainInfo copy(a);
  EXPECT_EQ(copy.GetID(), a.GetID());
  // The lower-case flag is copied along with the name, so the copy delivers its name in lower case
  // as well.
  EXPECT_EQ(copy.GetName(), u"orders");
  EXPECT_EQ(copy.GetSrcName(), u"tblOrders");
  EXPECT_EQ(copy.GetSelected(), 0);
  // Copying alone leaves two objects with one identifier; a copy that is to count as a separate
  // object needs this call.
  copy.GenerateID();
  EXPECT_TRUE(IsBracedGuid(copy.GetID()));
  EXPECT_NE(copy.GetID(), a.GetID());
  copy.SetID(u"x");
  EXPECT_EQ(copy.GetID(), u"x");
}

TEST(CZVObjectInfoTest, LowerCaseChangesOnlyWhatGetNameDelivers) {
  CPlainInfo a;
  a.SetName(u"OrderLines");
  a.SetSrcName(u"Src");
  a.SetLowerCase(1);
  EXPECT_EQ(a.GetName(), u"orderlines");
  CZVMemorySerializer store;
  a.Serialize(&store);
  // Depth 0 means that Serialize closed every section it opened.
  EXPECT_EQ(store.GetOpenDepth(), 0);
  // The name is stored as it was set, with the flag beside it, so switching the flag off after a
  // load can bring the capitals back. The identifier is not stored.
  EXPECT_EQ(store.Dump(),
            "[Options]\n"
            "  Selected = 1\n"
            "  LowerCase = 1\n"
            "[Common]\n"
            "  Name = \"OrderLines\"\n"
            "  SrcName = \"Src\"\n");
}

TEST(CZVObjectInfoTest, LoadsDefaultsFromEmptyStoreAndKeepsIdentifier) {
  CPlainInfo a;
  // Every property gets a value other than its default, so one that UnSerialize failed to reset
  // would be noticed.
  a.SetName(u"n");
  a.SetSrcName(u"s");
  a.SetSelected(0);
  a.SetLowerCase(1);
  const std::u16string id = a.GetID();
  CZVMemorySerializer store;
  a.UnSerialize(&store);
  EXPECT_EQ(store.GetOpenDepth(), 0);
  EXPECT_EQ(a.GetSelected(), 1);
  EXPECT_EQ(a.GetLowerCase(), 0);
  EXPECT_EQ(a.GetName(), u"");
  EXPECT_EQ(a.GetSrcName(), u"");
  EXPECT_EQ(a.GetID(), id);
}

TEST(CZVObjectInfoTest, SaveThenLoadRestoresNamesAndFlags) {
  CPlainInfo a;
  a.SetName(u"Kunden");
  a.SetSrcName(u"Customers");
  a.SetSelected(0);
  a.SetLowerCase(1);
  CZVMemorySerializer store;
  a.Serialize(&store);
  CPlainInfo b;
  b.UnSerialize(&store);
  EXPECT_EQ(b.GetName(), u"kunden");
  EXPECT_EQ(b.GetSrcName(), u"Customers");
  EXPECT_EQ(b.GetSelected(), 0);
  EXPECT_EQ(b.GetLowerCase(), 1);
  // The identifier does not travel through the store: the loaded object keeps the one it was made
  // with.
  EXPECT_NE(b.GetID(), a.GetID());
}

TEST(CZVObjectInfoTest, ReadsSourceNameFromOlderOptionsLocation) {
  static const struct {
    const char* label;
    const char16_t* underOptions;  // null: no value there
    const char16_t* underCommon;
    const char16_t* expected;
  } kCases[] = {
      {"only under Options", u"A", nullptr, u"A"},
      {"under both, Common wins", u"A", u"B", u"B"},
      {"only under Common", nullptr, u"B", u"B"},
      {"nowhere", nullptr, nullptr, u""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    CZVMemorySerializer store;
    store.OpenSection(u"Options", 1);
    // A null leaves the key out altogether, which is different from storing an empty string.
    if (c.underOptions) store.WriteString(u"SrcName", c.underOptions, 0);
    store.CloseSection();
    store.OpenSection(u"Common", 1);
    if (c.underCommon) store.WriteString(u"SrcName", c.underCommon, 0);
    store.CloseSection();
    CPlainInfo a;
    a.UnSerialize(&store);
    EXPECT_EQ(a.GetSrcName(), c.expected);
  }
}

TEST(CZVObjectInfoTest, ConfigureTakesDeliveredNameAndFlagsOnly) {
  CPlainInfo source;
  source.SetName(u"OrderLines");
  source.SetSrcName(u"other");
  source.SetSelected(0);
  source.SetLowerCase(1);
  CPlainInfo target;
  target.SetSrcName(u"mine");
  const std::u16string id = target.GetID();
  // Configure takes the name through GetName, so the source's flag has already turned it into
  // lower case.
  target.Configure(&source);
  EXPECT_EQ(target.GetName(), u"orderlines");
  target.SetLowerCase(0);
  EXPECT_EQ(target.GetName(), u"orderlines");  // the lower-cased name was stored
  EXPECT_EQ(target.GetSelected(), 0);
  EXPECT_EQ(target.GetSrcName(), u"mine");
  EXPECT_EQ(target.GetID(), id);
}

// Writers keep names between statements while the epoch stands still; every
// way a name can change must move it, and reading must not.
TEST(CZVObjectInfoTest, NameEpochMovesWithEveryNameChange) {
  CPlainInfo info;
  CPlainInfo other;
  other.SetName(u"Other");
  // Lives on the heap so that one step can destroy it at a chosen moment.
  auto held = std::make_unique<CPlainInfo>();
  CZVMemorySerializer store;
  // Filled before the steps start, so that the UnSerialize step has something to load.
  info.Serialize(&store);
  // The steps run in this order on the same objects, each changing what the one before left
  // behind. `made` and `copied` also destroy their local object before the epoch is read again, so
  // they test creation and destruction together.
  const struct {
    const char* label;
    std::function<void()> change;
    bool moves;
  } kSteps[] = {
      {"SetName", [&] { info.SetName(u"a"); }, true},
      {"SetLowerCase", [&] { info.SetLowerCase(1); }, true},
      {"UnSerialize", [&] { info.UnSerialize(&store); }, true},
      {"Configure", [&] { info.Configure(&other); }, true},
      {"made", [] { CPlainInfo made; }, true},
      {"copied", [&] { CPlainInfo copy(info); }, true},
      {"destroyed", [&] { held.reset(); }, true},
      {"read", [&] { (void)info.GetName(), (void)info.GetLowerCase(); }, false},
      {"source name and flag", [&] { info.SetSrcName(u"s"), info.SetSelected(0); }, false},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.label);
    // The epoch is static and shared by all descriptions, so a change to one object moves it for
    // every reader. Only inequality is tested, not the size of the step.
    const std::uint64_t before = CZVObjectInfo::GetNameEpoch();
    step.change();
    EXPECT_EQ(CZVObjectInfo::GetNameEpoch() != before, step.moves);
  }
}

}  // namespace
