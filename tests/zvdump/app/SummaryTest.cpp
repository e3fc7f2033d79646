/*
 * Tests how a run's notices and totals become readable text and JSON. Each test builds its input
 * by hand and calls the summary functions directly, with no database, no files and no state passed
 * from test to test. Notices go through NoticeLine one at a time, or through NoticeLines, which
 * merges those of one kind unless its second argument asks for the verbose form; SummaryText puts
 * the totals above the notice lines. Many expected strings are compared whole, so a change of
 * wording, order or punctuation in the summary has to be made here too.
 */
#include "zvdump/app/Summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zvdump {
namespace {

using Level = Notice::Level;

// Gives `count` notes whose texts differ in the length alone, t0 with 700, t1 with 701 and so on,
// so that they count as one kind and each number tells which place it belongs to.
std::vector<Notice> Widenings(int count) {
  std::vector<Notice> notices;
  for (int i = 0; i < count; ++i) {
    notices.push_back(
        {Level::kNote, "t" + std::to_string(i), "code",
         "made VARCHAR(" + std::to_string(700 + i) + ") so that it can be a key column"});
  }
  return notices;
}

TEST(SummaryTest, NoticesOfOneKindShareALine) {
  std::vector<Notice> notices = Widenings(5);
  // The object kind decides the noun: these two are counted as "2 views", while the notes that
  // name a column are counted as columns.
  notices.push_back(
      {Level::kWarning, "v", "", "is a view, which is not converted yet", Notice::Object::kView});
  notices.push_back(
      {Level::kWarning, "w", "", "is a view, which is not converted yet", Notice::Object::kView});
  notices.push_back({Level::kNote, "u", "x", "made VARCHAR(9) so that it can be a key column"});
  // An error among the input shows that neither form prints it.
  notices.push_back({Level::kError, "e", "", "errors stop before the summary"});
  // Widenings gives five places and u.x is the sixth; three are spelled out, so "3 more" stands
  // for the rest, and the 9 of u.x is hidden behind the closing dots.
  EXPECT_EQ(NoticeLines(notices, false),
            "note: 6 columns (t0.code, t1.code, t2.code and 3 more (--verbose lists all)): "
            "made VARCHAR(...) so that it can be a key column (t0.code: 700; t1.code: 701; "
            "t2.code: 702; ...)\n"
            "warning: 2 views (v, w): is a view, which is not converted yet\n");
  // One of a kind keeps its own line; --verbose gives every notice its own.
  EXPECT_EQ(NoticeLines(Widenings(1), false),
            "note: table 't0', column 'code': made VARCHAR(700) so that it can be a key column\n");
  const std::string verbose = NoticeLines(notices, true);
  // Five widenings, two views and u.x make 8 lines; the error is the ninth notice and adds none.
  EXPECT_EQ(std::count(verbose.begin(), verbose.end(), '\n'), 8);
  EXPECT_NE(verbose.find("warning: view 'w': is a view"), std::string::npos);
  EXPECT_EQ(verbose.find("errors stop"), std::string::npos);
}

// Several notices of one table name it once; the count stays theirs.
TEST(SummaryTest, APlaceIsNamedOnce) {
  std::vector<Notice> notices;
  for (const char* column : {"a", "b", "c"}) {
    // The quotes belong to the part that differs: 'a', 'b' and 'c' move to the end whole, and no
    // quotes stay around the dots.
    notices.push_back({Level::kNote, "p", "", std::string("gets an index on '") + column + "'"});
  }
  EXPECT_EQ(NoticeLines(notices, false),
            "note: 1 table (p), 3 notices: gets an index on ... (p: 'a', 'b', 'c')\n");
}

// A shared line keeps every value that differs between its places, and
// writes once what they share.
TEST(SummaryTest, MergedNoticesKeepWhatDiffers) {
  // The texts of a row are split into what both share and holes for what differs. "key 'p' holds 3
  // rows" beside "key 'q' holds 4 rows" leaves two holes, and each place lists its values in the
  // order of the holes.
  static const struct {
    const char* label;
    std::vector<Notice> notices;
    const char* line;
  } kRows[] = {
      {"one number differs",
       {{Level::kNote, "a", "", "continues the AUTOINCREMENT counter at 7"},
        {Level::kNote, "b", "", "continues the AUTOINCREMENT counter at 6"}},
       "note: 2 tables (a, b): continues the AUTOINCREMENT counter at ... (a: 7; b: 6)\n"},
      {"a shared name stays, the lengths differ",
       {{Level::kNote, "a", "x", "made VARCHAR(12) for key 'k'"},
        {Level::kNote, "b", "y", "made VARCHAR(40) for key 'k'"}},
       "note: 2 columns (a.x, b.y): made VARCHAR(...) for key 'k' (a.x: 12; b.y: 40)\n"},
      {"two holes differ",
       {{Level::kWarning, "a", "", "key 'p' holds 3 rows"},
        {Level::kWarning, "b", "", "key 'q' holds 4 rows"}},
       "warning: 2 tables (a, b): key ... holds ... rows (a: 'p' 3; b: 'q' 4)\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(NoticeLines(row.notices, false), row.line);
  }
}

TEST(SummaryTest, KindsOfNotices) {
  static const struct {
    const char* text;
    const char* kind;
  } kRows[] = {
      {"renamed from 'a|b': the name holds ...", "rename"},
      {"TEXT holds text that is not valid UTF-8; made LONGBLOB", "type"},
      {"default 'abc' dropped: not a number", "default"},
      {"1 infinite or NaN values become NULL", "value"},
      {"is a view, which is not converted yet", "not converted"},
      {"index 'i' repeats the columns of key 'j'; written once", "key"},
      {"continues the AUTOINCREMENT counter at 5", "other"},
  };
  // Level, table and column are the same for each row, so only the text can decide the kind;
  // rewording a notice may therefore change its kind.
  for (const auto& row : kRows) {
    EXPECT_EQ(NoticeKind({Level::kNote, "t", "", row.text}), row.kind) << row.text;
  }
}

TEST(SummaryTest, JsonHoldsTotalsTablesAndEveryNotice) {
  RunTotals totals;
  totals.tables = 2;
  totals.rows = 10;
  totals.bytes = 2048;
  totals.seconds = 0.5;
  totals.views = 1;
  // The byte 0xff never occurs in valid UTF-8, and the parser takes only UTF-8, so the parse below
  // would fail if the column name were copied as it is.
  const std::string text =
      SummaryJson(true, "", totals, {{"odd_name", "odd|name", 7}, {"t", "t", 3}}, {},
                  {{Level::kWarning, "odd_name", "", "renamed from 'odd|name': the name holds"},
                   {Level::kNote, "t", "c\xff", "made BIGINT"}});
  const auto json = nlohmann::json::parse(text);
  EXPECT_TRUE(json["ok"]);
  EXPECT_EQ(json["rows"], 10);
  EXPECT_EQ(json["views"], 1);
  EXPECT_EQ(json["bytes"], 2048);
  EXPECT_EQ(json["tableList"][0]["source"], "odd|name");
  EXPECT_EQ(json["tableList"][1]["rows"], 3);
  // Stops on a wrong count, since indexing a const json array past its end is undefined.
  ASSERT_EQ(json["notices"].size(), 2u);
  EXPECT_EQ(json["notices"][0]["kind"], "rename");
  EXPECT_EQ(json["notices"][0]["level"], "warning");
  EXPECT_EQ(json["notices"][0]["object"], "table");
  EXPECT_EQ(json["notices"][1]["column"], "c\xef\xbf\xbd");  // not UTF-8: replaced
}

TEST(SummaryTest, NoticeLinesNameTableAndColumn) {
  EXPECT_EQ(NoticeLine({Notice::Level::kWarning, "orders", "total", "default dropped"}),
            "warning: table 'orders', column 'total': default dropped");
  EXPECT_EQ(NoticeLine({Notice::Level::kError, "t", "", "is empty"}), "error: table 't': is empty");
  EXPECT_EQ(NoticeLine({Notice::Level::kNote, "t", "c", "made BIGINT"}),
            "note: table 't', column 'c': made BIGINT");
}

TEST(SummaryTest, NoticeLinesShowControlCharactersEscaped) {
  // The expected text holds a backslash, an x and two hex digits for each control byte, so an
  // escape sequence in a table name does not act on the terminal that shows the line.
  EXPECT_EQ(NoticeLine({Notice::Level::kWarning, "x\x1b]0;t\x07", "c\n", "dropped"}),
            "warning: table 'x\\x1b]0;t\\x07', column 'c\\x0a': dropped");
}

TEST(SummaryTest, SummaryGivesTotalsAndEveryChange) {
  RunTotals totals;
  totals.tables = 4;
  totals.rows = 1;
  // 12588 bytes are 12.29 KiB, printed as 12.3; the 0.256 s below round to 0.26.
  totals.bytes = 12 * 1024 + 300;
  totals.seconds = 0.256;
  totals.nulledValues = 2;
  const std::vector<Notice> notices = {
      {Notice::Level::kNote, "a", "x", "made BIGINT"},
      {Notice::Level::kError, "b", "", "not shown: errors stop before the summary"},
      {Notice::Level::kWarning, "v", "", "is a view, which is not converted yet"},
  };
  // A single row is written "1 row", and the view is called a table because its notice leaves the
  // object kind at the default.
  EXPECT_EQ(SummaryText(totals, notices),
            "Converted 4 tables, 1 row, 12.3 KiB in 0.26 s.\n"
            "2 NaN or infinite values were written as NULL.\n"
            "note: table 'a', column 'x': made BIGINT\n"
            "warning: table 'v': is a view, which is not converted yet\n");
}

TEST(SummaryTest, ByteTexts) {
  EXPECT_EQ(ByteText(0), "0 B");
  EXPECT_EQ(ByteText(1023), "1023 B");
  EXPECT_EQ(ByteText(1024), "1.0 KiB");
  EXPECT_EQ(ByteText(5 * 1024 * 1024), "5.0 MiB");
  // The value is made 64 bits wide before the shift, since shifting a 32-bit int by 40 is
  // undefined.
  EXPECT_EQ(ByteText(int64_t{3} << 40), "3.0 TiB");
}

}  // namespace
}  // namespace zvdump
