/*
 * Checks at three levels how a refused name is turned into an accepted one. MendName repairs a
 * single name under the NameRules it is given, NameSpace hands out names that stay apart once case
 * is ignored, and PlanNames combines both over a list and explains each rename. Driver supplies
 * the rules. A NameSpace remembers what it has handed out, so within a test the order of Claim and
 * Take calls decides the numbers.
 */
#include "zvdump/plan/Renamer.h"

#include <gtest/gtest.h>

#include "zvdump/plan/NameCheck.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

NameRules Driver() {
  NameRules rules;
  rules.refusedChars = "|'\"\\:/*<>";
  return rules;
}

TEST(RenamerTest, MendsEachFaultToTheNearestName) {
  static const struct {
    const char* label;
    std::string name;
    std::string mended;
  } kRows[] = {
      {"accepted as is", "Straße 1", "Straße 1"},
      {"every refused character", "a|b'c\"d\\e:f/g*h<i>j", "a_b_c_d_e_f_g_h_i_j"},
      {"trailing blanks", "name  ", "name"},
      {"only blanks", "   ", "fallback"},
      {"empty", "", "fallback"},
      {"NUL", std::string("a\0b", 3), "a_b"},
      {"beyond U+FFFF", "smile\xf0\x9f\x98\x80", "smile_"},
      {"not UTF-8", "caf\xe9", "caf_"},
      {"a cut sequence", "ab\xe2\x82", "ab__"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(MendName(row.name, "fallback", Driver()), row.mended);
  }
}

TEST(RenamerTest, LongNamesAreCutWithATailThatKeepsThemApart) {
  // The two names differ in their 71st character alone, so a plain cut to 64 would make them
  // equal.
  const std::string a = std::string(70, 'x') + "a";
  const std::string b = std::string(70, 'x') + "b";
  const std::string mendedA = MendName(a, "f", Driver());
  const std::string mendedB = MendName(b, "f", Driver());
  EXPECT_EQ(ScanUtf8(mendedA).chars, 64);
  // 57 letters, an underscore and six characters of tail make the 64.
  EXPECT_EQ(mendedA.substr(0, 58), std::string(57, 'x') + "_");
  EXPECT_NE(mendedA, mendedB);
  EXPECT_EQ(MendName(a, "f", Driver()), mendedA);  // the same name, the same tail
  // Characters, not bytes: 70 two-byte letters are cut to 57 of them.
  std::string wide;
  for (int i = 0; i < 70; ++i) wide += "\xc3\xa9";
  EXPECT_EQ(ScanUtf8(MendName(wide, "f", Driver())).chars, 64);
  EXPECT_EQ(CheckName(MendName(wide, "f", Driver())), NameFault::kNone);
}

TEST(RenamerTest, TheScriptsCodePageDecidesBeyondAscii) {
  NameRules rules = Driver();
  // The predicate accepts a single é and nothing longer, so the check holds only if MendName asks
  // about each character apart; t and the blank stay because ASCII is not put to it.
  rules.fitsScript = [](std::string_view text) { return text == "\xc3\xa9"; };
  EXPECT_EQ(MendName("\xc3\xa9t\xc3\xa9 \xe4\xb8\xad", "f", rules), "\xc3\xa9t\xc3\xa9 _");
}

TEST(RenamerTest, NamesThatMeetWithoutCaseGetNumbers) {
  NameSpace names;
  EXPECT_EQ(names.Claim("Code"), "Code");
  EXPECT_EQ(names.Claim("CODE"), "CODE_2");
  // code_2 is taken by CODE_2, so the number moves on to 3.
  EXPECT_EQ(names.Claim("code"), "code_3");
  // PRIMARY belongs to the primary key in MySQL, so it counts as taken from the start.
  EXPECT_EQ(names.Claim("primary"), "primary_2");
  EXPECT_FALSE(names.Take("code_2"));
  EXPECT_TRUE(names.Take("other"));
  // A suffix never makes a name too long.
  const std::string full(64, 'n');
  EXPECT_EQ(names.Claim(full), full);
  EXPECT_EQ(names.Claim(full), std::string(62, 'n') + "_2");
}

// A list of names: sound names keep themselves wherever they stand, names
// taken already (another kind's, such as tables' for views) are not handed
// out, and each rename says why.
TEST(RenamerTest, PlannedNamesKeepTheSoundOnesAndStayApartFromTakenNames) {
  NameSpace space;
  ASSERT_TRUE(space.Take("Orders"));
  const std::vector<std::string> names = {"a ", "A", "orders", "x|y", "", "x_y"};
  std::vector<std::string> whys;
  // Sound names win over mended ones: 'a ' mends to a and meets A, x|y mends to x_y and meets the
  // last name. The empty name takes the prefix and its position counted from 1.
  EXPECT_EQ(PlanNames(names, "view_", Driver(), false, space, whys),
            (std::vector<std::string>{"a_2", "A", "orders_2", "x_y_2", "view_5", "x_y"}));
  static const char* const kWhys[] = {
      "renamed from 'a ': the name ends in a blank",
      "",
      "renamed from 'orders': the name meets another name once case is ignored",
      "renamed from 'x|y': the name holds one of the characters",
      "renamed from '': the name ",
      "",
  };
  ASSERT_EQ(whys.size(), std::size(kWhys));
  for (size_t i = 0; i < whys.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(whys[i].rfind(kWhys[i], 0), 0u) << whys[i];
    EXPECT_EQ(whys[i].empty(), kWhys[i][0] == '\0');
  }
  EXPECT_FALSE(space.Take("VIEW_5"));

  // Strict: every name keeps itself, and nothing is said.
  NameSpace strictSpace;
  // whys still holds the texts of the first call, so this also shows them cleared.
  EXPECT_EQ(PlanNames(names, "view_", Driver(), true, strictSpace, whys), names);
  for (const std::string& why : whys) EXPECT_EQ(why, "");
}

}  // namespace
}  // namespace zvdump
