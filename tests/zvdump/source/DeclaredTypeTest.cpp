/*
 * Checks three functions that work on the text of a column's declared type: AffinityOf picks
 * SQLite's affinity, NormaliseTypeText tidies the blanks, and ReadDeclaredType splits the text
 * into base name, arguments and an unsigned flag. They need no database and share no state.
 */
#include "zvdump/source/DeclaredType.h"

#include <gtest/gtest.h>

#include <vector>

namespace zvdump {
namespace {

// The rules look for parts of the text, and the first match wins. STRING contains none of the
// known parts and so falls through to numeric, while an empty type counts as a blob.
TEST(DeclaredTypeTest, AffinityFollowsSqliteRulesInOrder) {
  static const struct {
    const char* declared;
    Affinity affinity;
  } kRows[] = {
      {"INT", Affinity::kInteger},
      {"TINYINT", Affinity::kInteger},
      {"FLOATING POINT", Affinity::kInteger},  // "INT" is found first
      {"STRING", Affinity::kNumeric},
      {"CHARACTER(20)", Affinity::kText},
      {"varchar(255)", Affinity::kText},
      {"CLOB", Affinity::kText},
      {"BLOB", Affinity::kBlob},
      {"", Affinity::kBlob},
      {"REAL", Affinity::kReal},
      {"DOUBLE", Affinity::kReal},
      {"FLOAT", Affinity::kReal},
      {"DECIMAL(10,5)", Affinity::kNumeric},
      {"BOOLEAN", Affinity::kNumeric},
      {"DATETIME", Affinity::kNumeric},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.declared);
    EXPECT_EQ(AffinityOf(row.declared), row.affinity);
  }
}

// Blanks go at both ends, around commas and inside or before parentheses, and a run between words
// shrinks to one. The blank after a closing parenthesis stays when a word follows, as in "int(11)
// unsigned". Letter case is left alone.
TEST(DeclaredTypeTest, NormalisesBlanksOfTypeTexts) {
  static const struct {
    const char* text;
    const char* normalised;
  } kRows[] = {
      {"decimal( 10 , 2 )", "decimal(10,2)"},
      {"DECIMAL(10, 2)", "DECIMAL(10,2)"},
      {"  double   precision ", "double precision"},
      {"VARCHAR (255)", "VARCHAR(255)"},
      {"int(11) unsigned", "int(11) unsigned"},
      {"\tINT\n", "INT"},
      {"", ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(NormaliseTypeText(row.text), row.normalised);
  }
}

// The base is upper case and free of modifiers, wherever they stand: "UNSIGNED BIG INT" gives "BIG
// INT" with the flag set. The text field keeps the case as written, with only its blanks
// normalised.
TEST(DeclaredTypeTest, ReadsDeclaredTypes) {
  const DeclaredType integer = ReadDeclaredType("int(11) unsigned zerofill");
  EXPECT_EQ(integer.base, "INT");
  EXPECT_EQ(integer.args, std::vector<int>{11});
  EXPECT_TRUE(integer.isUnsigned);

  const DeclaredType big = ReadDeclaredType("UNSIGNED BIG INT");
  EXPECT_EQ(big.base, "BIG INT");
  EXPECT_TRUE(big.isUnsigned);

  const DeclaredType decimal = ReadDeclaredType("decimal(10, 2)");
  EXPECT_EQ(decimal.base, "DECIMAL");
  EXPECT_EQ(decimal.args, (std::vector<int>{10, 2}));
  EXPECT_EQ(decimal.text, "decimal(10,2)");

  // A type without parentheses has no arguments; no default length is made up for it.
  EXPECT_TRUE(ReadDeclaredType("varchar").args.empty());
}

}  // namespace
}  // namespace zvdump
