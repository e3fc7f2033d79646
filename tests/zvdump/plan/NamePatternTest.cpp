// Shell patterns of --tables and --exclude, judged by the C library's
// fnmatch: random patterns and names over a small alphabet must match alike,
// and the cases fnmatch cannot judge (case, code points) by rows.
#include "zvdump/plan/NamePattern.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zvdump {
namespace {

TEST(NamePatternTest, MatchesAsFnmatchDoes) {
  // Few letters, so that patterns often meet names; every pattern character.
  static const char kPatternChars[] = "ab_*?[]!^-\\";
  static const char kNameChars[] = "ab_[]!-\\";
  std::mt19937 random(20270104);
  int matched = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string pattern;
    std::string name;
    const int patternLength = static_cast<int>(random() % 7);
    const int nameLength = static_cast<int>(random() % 7);
    for (int i = 0; i < patternLength; ++i) pattern += kPatternChars[random() % 11];
    for (int i = 0; i < nameLength; ++i) name += kNameChars[random() % 8];
    const bool expected = fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
    ASSERT_EQ(MatchesNamePattern(pattern, name), expected)
        << "pattern '" << pattern << "', name '" << name << "'";
    matched += expected;
  }
  // The alphabet is small enough that the runs judge matches, not misses.
  EXPECT_GT(matched, 5000);
}

TEST(NamePatternTest, CaseAndCodePoints) {
  static const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } kRows[] = {
      {"AUDIT_*", "audit_2024", true},   // ASCII case, as SQLite compares names
      {"audit_[A-C]", "audit_b", true},  // in a set's range too
      {"caf?", "café", true},            // ? is one character, not one byte
      {"caf??", "café", false},
      {"[é]t?", "été", true},  // a set of a character beyond ASCII
      {"ÉTÉ", "été", false},   // case beyond ASCII is not folded
      {"log_*_old", "log_2024_01_old", true},
      {"log_*_old", "log_2024_01_new", false},
      {"a[", "a[", true},  // a set without its end is itself
      {"\\*", "*", true},
      {"\\*", "a", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.pattern) + " / " + row.name);
    EXPECT_EQ(MatchesNamePattern(row.pattern, row.name), row.matches);
  }
  EXPECT_FALSE(IsNamePattern("orders"));
  EXPECT_TRUE(IsNamePattern("ord[er]s"));
}

}  // namespace
}  // namespace zvdump
