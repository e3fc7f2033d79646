// The type texts a plan file may give a column, read and written back, and
// the check of a type against what a scan counted.
#include "zvdump/planfile/PlanTypes.h"

#include <gtest/gtest.h>

namespace zvdump {
namespace {

// Each text goes through ReadPlanType, and the type it fills in is turned back into text and
// compared with the canonical spelling: case and blanks are normalised and a bare "decimal" gains
// its default (10,0). Refused texts have a null spelling and must leave the output type as it was.
TEST(PlanTypesTest, TypeTextsReadBackAsTheyAreWritten) {
  static const struct {
    const char* text;
    const char* written;  // TypeText and UNSIGNED; null when the text is refused
  } kRows[] = {
      {"BIGINT", "BIGINT"},
      {"int unsigned", "INT UNSIGNED"},
      {" varchar( 40 ) ", "VARCHAR(40)"},
      {"DECIMAL(10,2)", "DECIMAL(10,2)"},
      {"decimal", "DECIMAL(10,0)"},
      {"DATETIME(3)", "DATETIME(3)"},
      {"TINYINT(1)", "TINYINT(1)"},
      {"LONGBLOB", "LONGBLOB"},
      {"VARCHAR", nullptr},
      {"TEXT(10)", nullptr},
      {"VARCHAR(10) UNSIGNED", nullptr},
      {"INT(11) ZEROFILL", nullptr},
      {"INT; DROP TABLE t", nullptr},
      {"INT) DEFAULT 1 -- (", nullptr},
      {"ENUM('a')", nullptr},
      {"VARCHAR(9999999999)", nullptr},
      {"", nullptr},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    MySqlType type;
    // A marker no type text could produce, so a refusal that still wrote to the output shows up.
    type.keyword = "KEPT";
    const bool read = ReadPlanType(row.text, type);
    // ASSERT rather than EXPECT: a text read against expectation must not reach the comparison
    // below with a null spelling.
    ASSERT_EQ(read, row.written != nullptr);
    if (!read) {
      EXPECT_EQ(type.keyword, "KEPT");
      continue;
    }
    // TypeText leaves the sign out, so "int unsigned" is checked as "INT" plus " UNSIGNED".
    EXPECT_EQ(type.TypeText() + (type.isUnsigned ? " UNSIGNED" : ""), row.written);
  }
}

TEST(PlanTypesTest, ATypeFitsTheDataOrSaysWhyNot) {
  ColumnStats integers;
  integers.AddInteger(-5);
  integers.AddInteger(300);
  ColumnStats texts;
  texts.AddText("abcdef");
  // Two bytes but one character; the longest value stays "abcdef", so VARCHAR(6) is the tightest
  // fit.
  texts.AddText("\xc3\xa9");  // é
  ColumnStats longText;
  // 300 bytes is more than the 255 that TINYTEXT holds.
  longText.AddText(std::string(300, 'x'));
  ColumnStats times;
  times.AddText("2001-01-01 10:00:00.123");
  const CharsetInfo utf8 = LookupCharset("utf8mb4", Target::kMariaDb);
  // DECIMAL(4,2) leaves 4 - 2 = 2 digits before the point, too few for 300, while DECIMAL(3,0) has
  // exactly the 3 it needs.
  static const struct {
    const char* type;
    const ColumnStats* stats;
    const char* why;  // empty when it fits
  } kRows[] = {
      {"SMALLINT", &integers, ""},
      {"TINYINT", &integers, "the column holds integers from -5 to 300, beyond TINYINT"},
      {"INT UNSIGNED", &integers, "the column holds integers from -5 to 300, beyond INT UNSIGNED"},
      {"DECIMAL(3,0)", &integers, ""},
      {"DECIMAL(4,2)", &integers,
       "the column holds numbers with 3 digits before and 0 after the point"},
      {"VARCHAR(6)", &texts, ""},
      {"VARCHAR(5)", &texts, "the column holds values of 6 characters"},
      {"INT", &texts, "the column holds values that are not integers"},
      {"DATETIME(3)", &times, ""},
      {"DATETIME", &times, "the column holds texts whose fraction digits DATETIME changes"},
      {"DATE", &times, "the column holds texts that DATE changes"},
      {"VARBINARY(6)", &texts, ""},
      {"TINYTEXT", &texts, ""},
      {"TINYTEXT", &longText, "the column holds values of 300 bytes"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.type);
    MySqlType type;
    ASSERT_TRUE(ReadPlanType(row.type, type));
    EXPECT_EQ(DataMisfit(type, *row.stats, utf8, nullptr), row.why);
  }
  // A set that lacks a character, and one that may lack it unless the probe says.
  MySqlType text;
  // LONGTEXT has room for both texts, so only the character set can cause a misfit below.
  ASSERT_TRUE(ReadPlanType("LONGTEXT", text));
  EXPECT_EQ(DataMisfit(text, texts, LookupCharset("ascii", Target::kMariaDb), nullptr),
            "the column holds characters that ascii lacks");
  EXPECT_EQ(DataMisfit(text, texts, LookupCharset("latin1", Target::kMariaDb), nullptr),
            "the column holds characters that latin1 lacks");
  // The probe accepts every text, which turns the refusal just above into a fit for the same set
  // and data.
  EXPECT_EQ(DataMisfit(text, texts, LookupCharset("latin1", Target::kMariaDb),
                       [](const std::string&) { return true; }),
            "");
}

}  // namespace
}  // namespace zvdump
