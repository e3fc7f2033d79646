// The SQL text of every form of expression item, malformed items, quoting of
// names, and copies that must be resolved again.
#include "core/query/ZVSelectItem.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ZVString.h"

namespace {

using Item = std::unique_ptr<SelectItem>;

// The references decide which parts are written and the texts decide what is written. With an
// empty table reference the table text is skipped, and with an empty field reference the field
// text is. One quote string serves for both sides.
Item Operand(std::u16string tableRef, std::u16string fieldRef, std::u16string tableText,
             std::u16string fieldText, std::u16string quote = u"`") {
  auto item = std::make_unique<SelectItem>();
  item->TableRef = std::move(tableRef);
  item->FieldRef = std::move(fieldRef);
  item->TableText = std::move(tableText);
  item->FieldText = std::move(fieldText);
  item->QuoteOpen = item->QuoteClose = std::move(quote);
  return item;
}

Item Qty() {
  return Operand(u"Orders", u"Qty", u"orders", u"qty");
}

// A literal has no references and no operator, so its whole text is its Suffix, written without
// quotes.
Item Literal(std::u16string text) {
  auto item = std::make_unique<SelectItem>();
  item->Suffix = std::move(text);
  return item;
}

// Children are taken over by moving, since a unique_ptr cannot be copied. The item gets quotes of
// its own because an alias is quoted with those of the alias item and not with those of its child.
Item Op(std::u16string op, int infix, std::vector<Item> children = {}) {
  auto item = std::make_unique<SelectItem>();
  item->Operator = std::move(op);
  item->Infix = infix;
  item->QuoteOpen = item->QuoteClose = u"`";
  for (auto& child : children) item->Children.push_back(std::move(child));
  return item;
}

// These overloads stand in for a braced list of children: the elements of an initializer list are
// const, so unique_ptrs could not be moved out of it.
std::vector<Item> Items(Item a) {
  std::vector<Item> v;
  v.push_back(std::move(a));
  return v;
}
std::vector<Item> Items(Item a, Item b) {
  std::vector<Item> v = Items(std::move(a));
  v.push_back(std::move(b));
  return v;
}
std::vector<Item> Items(Item a, Item b, Item c) {
  std::vector<Item> v = Items(std::move(a), std::move(b));
  v.push_back(std::move(c));
  return v;
}

// The item is passed in and handed back, so calls can be nested inside the case table.
Item WithSuffix(Item item, std::u16string suffix) {
  item->Suffix = std::move(suffix);
  return item;
}

Item Bracketed(Item item) {
  item->Bracketed = true;
  return item;
}

// An infix alias writes the Suffix of its second child in quotes, so Total becomes a quoted name.
// Setting Bracketed turns the same item into an ordinary infix, and Menge is then written bare.
// The operator is matched without regard to case but written as stored, except for BETWEEN, which
// comes out in upper case.
TEST(SelectItemTest, RendersEveryForm) {
  static const struct {
    const char* label;
    Item (*build)();
    const char16_t* expected;
  } kCases[] = {
      {"qualified column", [] { return Qty(); }, u"`orders`.`qty`"},
      {"column only", [] { return Operand(u"", u"Qty", u"ignored", u"qty"); }, u"`qty`"},
      {"table only", [] { return Operand(u"Orders", u"", u"orders", u"ignored"); }, u"`orders`"},
      {"no quotes", [] { return Operand(u"Orders", u"Qty", u"orders", u"qty", u""); },
       u"orders.qty"},
      {"unresolved column writes empty names", [] { return Operand(u"Orders", u"Qty", u"", u""); },
       u"``.``"},
      {"literal", [] { return Literal(u"'abc'"); }, u"'abc'"},
      {"operand with suffix", [] { return WithSuffix(Qty(), u" DESC"); }, u"`orders`.`qty` DESC"},
      {"infix", [] { return Op(u"=", 1, Items(Qty(), Literal(u"5"))); }, u"`orders`.`qty` = 5"},
      {"bracketed infix", [] { return Bracketed(Op(u"=", 1, Items(Qty(), Literal(u"5")))); },
       u"(`orders`.`qty` = 5)"},
      {"infix ignores a third child",
       [] { return Op(u"AND", 1, Items(Literal(u"a"), Literal(u"b"), Literal(u"c"))); },
       u"a AND b"},
      {"infix with suffix",
       [] { return WithSuffix(Op(u"+", 1, Items(Qty(), Literal(u"1"))), u" "); },
       u"`orders`.`qty` + 1 "},
      {"function", [] { return Op(u"Sum", 0, Items(Qty())); }, u"Sum(`orders`.`qty`)"},
      {"function with arguments joined without blank",
       [] { return Op(u"Concat", 0, Items(Literal(u"a"), Literal(u"'-'"), Literal(u"b"))); },
       u"Concat(a,'-',b)"},
      {"function without arguments", [] { return Op(u"Now", 0); }, u"Now()"},
      {"alias", [] { return Op(u"as", 1, Items(Op(u"Sum", 0, Items(Qty())), Literal(u"Total"))); },
       u"Sum(`orders`.`qty`) as `Total`"},
      {"alias operator in upper case, written as stored",
       [] { return Op(u"AS", 1, Items(Qty(), Literal(u"Menge"))); }, u"`orders`.`qty` AS `Menge`"},
      {"bracketed alias is a bracketed infix",
       [] { return Bracketed(Op(u"as", 1, Items(Qty(), Literal(u"Menge")))); },
       u"(`orders`.`qty` as Menge)"},
      {"parenthesis without suffix",
       [] {
         // The exclamation mark is there to be ignored: a parenthesis item does not write its own
         // Suffix, whereas an ordinary infix does.
         return WithSuffix(Op(u"(", 0, Items(Op(u"=", 1, Items(Qty(), Literal(u"5"))))), u"!");
       },
       u"(`orders`.`qty` = 5)"},
      {"between in lower case without suffix",
       [] {
         return WithSuffix(Op(u"between", 0, Items(Qty(), Literal(u"1"), Literal(u"9"))), u"!");
       },
       u"`orders`.`qty` BETWEEN 1 AND 9"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // The item built here lives until the end of the statement, long enough for its text to be
    // taken.
    EXPECT_EQ(zv::Utf16ToUtf8(c.build()->GetText()), zv::Utf16ToUtf8(c.expected));
  }
}

// Separators and keywords are written even if the operands around them are absent, so BETWEEN with
// one child keeps its AND and both blanks. Rendering such an item must neither fail nor read past
// the end of Children.
TEST(SelectItemTest, MalformedItemsWriteMissingChildrenAsEmptyText) {
  static const struct {
    const char* label;
    Item (*build)();
    const char16_t* expected;
  } kCases[] = {
      {"parenthesis without child", [] { return Op(u"(", 0); }, u"()"},
      {"between with one child", [] { return Op(u"BETWEEN", 0, Items(Literal(u"x"))); },
       u"x BETWEEN  AND "},
      {"infix with one child", [] { return Op(u"=", 1, Items(Literal(u"x"))); }, u"x = "},
      {"infix without children", [] { return Op(u"=", 1); }, u" = "},
      {"alias without alias", [] { return Op(u"as", 1, Items(Literal(u"x"))); }, u"x as ``"},
      {"null child",
       [] {
         auto item = Op(u"f", 0);
         // A null entry still takes up its place among the arguments, which is why the comma stays
         // in front of y.
         item->Children.emplace_back(nullptr);
         item->Children.push_back(Literal(u"y"));
         return item;
       },
       u"f(,y)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(zv::Utf16ToUtf8(c.build()->GetText()), zv::Utf16ToUtf8(c.expected));
  }
}

TEST(SelectItemTest, DoublesBackquotesInsideBackquotedNames) {
  // Every backquote in a name is doubled on its own: one in the table name becomes two, and two in
  // the field name become four. The outer quotes are added afterwards.
  EXPECT_EQ(Operand(u"T", u"F", u"a`b", u"c``d")->GetText(), u"`a``b`.`c````d`");
  // A name that already has backquotes is not taken as quoted. Each of its two is doubled and then
  // the outer pair is added, giving three on either side of x.
  EXPECT_EQ(Operand(u"T", u"", u"`x`", u"")->GetText(), u"```x```");
  EXPECT_EQ(Op(u"as", 1, Items(Literal(u"1"), Literal(u"n`m")))->GetText(), u"1 as `n``m`");
  // Other quotes are written as they are.
  EXPECT_EQ(Operand(u"", u"F", u"", u"a`b\"c", u"\"")->GetText(), u"\"a`b\"c\"");
  // The quotes of the item decide about doubling, not the character in the name: between square
  // brackets the backquote stays single.
  auto mixed = Operand(u"", u"F", u"", u"a`b");
  mixed->QuoteOpen = u"[";
  mixed->QuoteClose = u"]";
  EXPECT_EQ(mixed->GetText(), u"[a`b]");
}

// Kind, ExtraFlag and Suffix are set to values other than those of a new item, so a copy that
// skipped them would fail. The references are copied at every depth, the resolved texts are not.
TEST(SelectItemTest, CopyNeedsResolvingAgain) {
  auto source = Op(u"as", 1, Items(Op(u"Sum", 0, Items(Qty())), Literal(u"Total")));
  source->Kind = 4;
  source->ExtraFlag = 0;
  source->Suffix = u" ";
  std::unique_ptr<SelectItem> copy(source->Clone());
  EXPECT_EQ(copy->Operator, u"as");
  EXPECT_EQ(copy->Kind, 4);
  EXPECT_EQ(copy->ExtraFlag, 0);
  EXPECT_EQ(copy->Infix, 1);
  EXPECT_EQ(copy->QuoteClose, u"`");
  ASSERT_EQ(copy->Children.size(), 2u);
  EXPECT_NE(copy->Children[0].get(), source->Children[0].get());
  // This refers to the column inside Sum in the copy, so it stays valid when the source is deleted
  // below.
  SelectItem& operand = *copy->Children[0]->Children[0];
  EXPECT_EQ(operand.GetTableRef(), u"Orders");
  EXPECT_EQ(operand.GetFieldRef(), u"Qty");
  // Both references are present, so both parts are written, but with empty names between the
  // quotes until the item is resolved. The alias Total is unaffected because it lives in Suffix.
  EXPECT_EQ(copy->GetText(), u"Sum(``.``) as `Total` ");
  source.reset();  // the copy owns its own children
  // Setting the texts by hand does the work of name resolution, and the copy then renders in full.
  operand.SetTableText(u"o");
  operand.SetFieldText(u"q");
  EXPECT_EQ(copy->GetText(), u"Sum(`o`.`q`) as `Total` ");
}

// ExtraFlag is the odd one out, starting at 1 where the other numbers start at 0. An item with
// nothing set renders as empty text.
TEST(SelectItemTest, NewItemDefaults) {
  SelectItem item;
  EXPECT_FALSE(item.Bracketed);
  EXPECT_EQ(item.Kind, 0);
  EXPECT_EQ(item.ExtraFlag, 1);
  EXPECT_EQ(item.Infix, 0);
  EXPECT_TRUE(item.Children.empty());
  EXPECT_EQ(item.GetText(), u"");
}

TEST(CFieldObjectTest, CloneCopiesAllFields) {
  CFieldObject field(u"Orders", u"*");
  // The extra value is not a constructor argument, so it is set separately to show that Clone
  // carries it too.
  field.ExtraValue = 9;
  std::unique_ptr<CFieldObject> copy(field.Clone());
  EXPECT_EQ(copy->TableRef, u"Orders");
  EXPECT_EQ(copy->FieldRef, u"*");
  EXPECT_EQ(copy->ExtraValue, 9);
}

}  // namespace
