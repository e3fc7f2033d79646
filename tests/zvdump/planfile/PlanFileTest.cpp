// The plan file as a user meets it: saved by `zvdump plan`, converted with
// `convert --plan` to the same script when nobody edited it, and refused,
// before anything is written and naming what changed, when it no longer fits
// the source or an edit asks for what MySQL or the driver refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/SqliteFixture.h"
#include "zvdump/app/Program.h"

namespace zvdump {
namespace {

using Json = nlohmann::ordered_json;

// Holds what one in-process run leaves behind. The code starts at -1, so a run that never set it
// cannot pass for success (0) or for the refusals the tests expect (1).
struct Ran {
  int code = -1;
  std::string out;
  std::string err;
};

// Takes over the stream: it is closed here, which also deletes a file made by tmpfile, so a caller
// must not use it afterwards. The rewind is needed because writing left the position at the end,
// and C requires a reposition between writing and reading the same stream.
std::string ReadBack(std::FILE* stream) {
  std::string text;
  std::rewind(stream);
  char buffer[4096];
  // Appends exactly the n bytes read, so a NUL byte or a short last block comes through intact. A
  // 5000-byte text arrives as 4096 and then 904 bytes, and the next read of 0 ends the loop.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) text.append(buffer, n);
  std::fclose(stream);
  return text;
}

// Calls the program's entry point directly, without a shell, so paths and arguments need no
// quoting. The two streams stay owned by this function, and ReadBack closes each after the run.
Ran Zvdump(const std::vector<std::string>& arguments) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Ran ran;
  ran.code = RunProgram(arguments, out, err);
  ran.out = ReadBack(out);
  ran.err = ReadBack(err);
  return ran;
}

// Binary mode keeps line ends as written, so scripts compare byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file; tests that care whether a file exists
// ask the filesystem instead.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The script without its first line, which names the file.
std::string Body(const std::string& script) {
  // Without a line break, find gives npos, and npos + 1 wraps to 0, so the whole text comes back
  // rather than an exception.
  return script.substr(script.find('\n') + 1);
}

// Finds a table, field or view by its exact source name, because its key in the plan is only a
// numbered one such as Table1 or Field2. The result refers into the section passed in, so
// assigning through it edits the plan, and calls can be nested: first the table under Tables, then
// its column under Fields. Adding a key to an object that holds the result can move it, so use the
// reference before doing that.
Json& Member(Json& section, const std::string& group, const std::string& srcName) {
  for (auto& [name, member] : section["sections"][group]["sections"].items()) {
    if (member["sections"]["Common"]["values"]["SrcName"] == srcName) return member;
  }
  // Marks the test as failed but does not stop it, so a reference must still be returned. Edits
  // then land in a spare value outside the plan.
  ADD_FAILURE() << "no member " << srcName << " in " << group;
  static Json none;
  return none;
}

// The rows are chosen for the refusals below: amount holds a NULL, code holds texts that are no
// integers, and 'ÿ' lies outside ASCII but inside latin1. The index on the unbounded memo column
// is what makes a key prefix necessary.
const char kSchema[] = R"(
CREATE TABLE parent (id INTEGER PRIMARY KEY, code VARCHAR(8) UNIQUE, amount INTEGER);
CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent (id),
  memo TEXT, said TEXT);
CREATE INDEX child_memo ON child (memo);
INSERT INTO parent VALUES (1, 'A1', 10), (2, 'B22', NULL);
INSERT INTO child VALUES (1, 1, 'first', 'x'), (2, 2, NULL, 'ÿ');
)";

class PlanFileTest : public testing::Test {
 protected:
  // Also called by tests that loop over cases, to get a fresh plan for each. The CREATE TABLE
  // statements then need the old tables dropped first, while the plan file is simply written over.
  void SetUp() override {
    ASSERT_TRUE(m_db.Execute(kSchema));
    m_plan = File("plan.json");
    const Ran ran = Zvdump({"plan", m_db.Path(), "-o", m_plan, "--database", "shop"});
    ASSERT_EQ(ran.code, 0) << ran.err;
  }

  std::string File(const std::string& name) const { return m_db.Dir().File(name); }

  // Hands the caller the Database section to change in place, then writes the whole plan back. The
  // ordered JSON type keeps the order of the names, so nothing but the edit changes in the
  // content.
  void Edit(const std::function<void(Json& database)>& edit) {
    Json plan = Json::parse(ReadFile(m_plan));
    edit(plan["settings"]["sections"]["Database"]);
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the next run reads it.
    std::ofstream(m_plan) << plan.dump(1);
  }

  // The test framework builds a new fixture object for each test, so no source or plan carries
  // over from one test to another; within a test, both persist.
  zvtest::SqliteFixture m_db;
  std::string m_plan;
};

TEST_F(PlanFileTest, AnUneditedPlanConvertsAsWithoutOne) {
  const Json plan = Json::parse(ReadFile(m_plan));
  // The library's part and zvdump's values beside it.
  const Json& parent =
      plan["settings"]["sections"]["Database"]["sections"]["Tables"]["sections"]["Table1"];
  EXPECT_EQ(parent["sections"]["Common"]["values"]["SrcName"], "parent");
  EXPECT_EQ(parent["sections"]["MySQLDump"]["values"]["CharSet"], "utf8mb4");
  const Json& code = parent["sections"]["Fields"]["sections"]["Field2"]["sections"];
  // Selected is a number, not a boolean: 1 keeps the column, and the tests below write 0 to leave
  // something out.
  EXPECT_EQ(code["Options"]["values"]["Selected"], 1);
  EXPECT_EQ(code["ZVDump"]["values"]["Type"], "VARCHAR(8)");
  EXPECT_EQ(
      plan["settings"]["sections"]["Connection"]["sections"]["Common"]["values"]["DatabaseName"],
      "shop");

  const std::string with = File("with.sql");
  const std::string without = File("without.sql");
  const Ran ran =
      Zvdump({"convert", m_db.Path(), "--plan", m_plan, "-o", with, "--database", "shop"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  // Checked apart from the script, since a needless warning would not show in the comparison
  // below.
  EXPECT_EQ(ran.out.find("warning"), std::string::npos) << ran.out;
  ASSERT_EQ(Zvdump({"convert", m_db.Path(), "-o", without, "--database", "shop"}).code, 0);
  EXPECT_EQ(Body(ReadFile(with)), Body(ReadFile(without)));
}

// A plan's types and collations were chosen for one server: a plan for
// MySQL says so, one without a target is for MariaDB, and a conversion holds
// to it.
TEST_F(PlanFileTest, APlanIsConvertedForTheServerItWasMadeFor) {
  // A plan made without --target carries no Target value at all, so its absence has to be read as
  // MariaDB.
  EXPECT_FALSE(
      Json::parse(ReadFile(m_plan))["settings"]["sections"]["ZVDump"]["values"].contains("Target"));
  const std::string mysqlPlan = File("mysql.json");
  ASSERT_EQ(Zvdump({"plan", m_db.Path(), "-o", mysqlPlan, "--target", "mysql"}).code, 0);
  EXPECT_EQ(Json::parse(ReadFile(mysqlPlan))["settings"]["sections"]["ZVDump"]["values"]["Target"],
            "mysql");

  const std::string out = File("out.sql");
  // With no --target the conversion is for MariaDB, which does not match the plan made for MySQL.
  const Ran mismatch = Zvdump({"convert", m_db.Path(), "--plan", mysqlPlan, "-o", out});
  EXPECT_EQ(mismatch.code, 1);
  EXPECT_NE(mismatch.err.find("the plan was made for --target mysql; convert it with --target "
                              "mysql, or make a plan for mariadb"),
            std::string::npos)
      << mismatch.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  // The opposite mismatch: the plan without a Target value is refused for MySQL too.
  EXPECT_EQ(Zvdump({"convert", m_db.Path(), "--plan", m_plan, "-o", out, "--target", "mysql"}).code,
            1);

  const std::string with = File("with.sql");
  const std::string without = File("without.sql");
  ASSERT_EQ(
      Zvdump({"convert", m_db.Path(), "--plan", mysqlPlan, "-o", with, "--target", "mysql"}).code,
      0);
  ASSERT_EQ(Zvdump({"convert", m_db.Path(), "-o", without, "--target", "mysql"}).code, 0);
  EXPECT_EQ(Body(ReadFile(with)), Body(ReadFile(without)));
  // Equal scripts alone would not show that the target took effect; this collation exists in MySQL
  // 8, so finding it does.
  EXPECT_NE(ReadFile(with).find("utf8mb4_0900_bin"), std::string::npos);

  Json plan = Json::parse(ReadFile(mysqlPlan));
  plan["settings"]["sections"]["ZVDump"]["values"]["Target"] = "db2";
  std::ofstream(mysqlPlan) << plan.dump(1);
  // The command line names a valid target here, so the refusal can come only from the value inside
  // the plan.
  const Ran unknown =
      Zvdump({"convert", m_db.Path(), "--plan", mysqlPlan, "-o", out, "--target", "mysql"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("the plan's target 'db2' is none of mariadb, mysql"),
            std::string::npos)
      << unknown.err;
}

TEST_F(PlanFileTest, APlanThatNoLongerFitsIsRefusedBeforeAnythingIsWritten) {
  // Each row breaks one thing, by a change to the source, an edit of the plan, or both. An empty
  // sourceChange means no SQL is run, and a nullptr edit makes an empty std::function, which tests
  // as false. In the row on text length, 'CCCCCCCCC' has 9 characters against the plan's
  // VARCHAR(8).
  static const struct {
    const char* label;
    const char* sourceChange;                  // SQL run on the source after saving the plan
    std::function<void(Json& database)> edit;  // the user's edit of the plan
    const char* message;
  } kCases[] = {
      {"a column gone", "ALTER TABLE child DROP COLUMN said;", nullptr,
       "error: table 'child', column 'said': is in the plan as SQLite column 'said', which the "
       "source table 'child' no longer has"},
      {"a table gone", "DROP TABLE child;", nullptr,
       "error: table 'child': is in the plan as SQLite table 'child', which the source no longer "
       "has"},
      {"a text longer than the type", "INSERT INTO parent VALUES (3, 'CCCCCCCCC', 1);", nullptr,
       "error: table 'parent', column 'code': the plan's type VARCHAR(8) no longer fits the data: "
       "the column holds values of 9 characters"},
      {"a type that is no type", "",
       [](Json& d) {
         // The text would close the column list and start a statement of its own if it were copied
         // into the script. The expected error shows that a type must be one of the forms zvdump
         // writes.
         Member(Member(d, "Tables", "parent"), "Fields",
                "amount")["sections"]["ZVDump"]["values"]["Type"] = "INT); DROP TABLE x; --";
       },
       "error: table 'parent', column 'amount': the plan's type 'INT); DROP TABLE x; --' is none "
       "zvdump writes"},
      {"a type too narrow", "",
       [](Json& d) {
         // Values such as 'A1' and 'B22' in code cannot be stored as integers.
         Member(Member(d, "Tables", "parent"), "Fields",
                "code")["sections"]["ZVDump"]["values"]["Type"] = "INT";
       },
       "the plan's type INT no longer fits the data: the column holds values that are not "
       "integers"},
      {"a length MySQL refuses", "",
       [](Json& d) {
         // DECIMAL has the right form, but MySQL allows at most 65 digits, so 70 is refused
         // whatever the data holds.
         Member(Member(d, "Tables", "parent"), "Fields",
                "amount")["sections"]["ZVDump"]["values"]["Type"] = "DECIMAL(70,2)";
       },
       "error: table 'parent', column 'amount': MySQL refuses the plan's type DECIMAL(70,2)"},
      {"NOT NULL over NULL", "",
       [](Json& d) {
         // The second parent row has NULL in amount, so the data contradicts the edit.
         Member(Member(d, "Tables", "parent"), "Fields",
                "amount")["sections"]["ZVDump"]["values"]["Nullable"] = 0;
       },
       "error: table 'parent', column 'amount': is NOT NULL in the plan, but holds NULL"},
      {"an indexed column left out", "",
       [](Json& d) {
         // The index child_memo stays in the plan while its only column goes, which would leave a
         // key over nothing.
         Member(Member(d, "Tables", "child"), "Fields",
                "memo")["sections"]["Options"]["values"]["Selected"] = 0;
       },
       "error: table 'child': index 'child_memo' uses column 'memo', which the plan leaves out"},
      {"an unknown character set", "",
       [](Json& d) {
         Member(d, "Tables", "child")["sections"]["MySQLDump"]["values"]["CharSet"] = "klingon";
       },
       "error: table 'child': the plan's character set 'klingon' is none of"},
      {"a character the new set lacks", "",
       [](Json& d) {
         // The 'ÿ' in the second child row has no place in ASCII. The character set is given for
         // the table, yet the error names the column whose data does not fit.
         Member(d, "Tables", "child")["sections"]["MySQLDump"]["values"]["CharSet"] = "ascii";
       },
       "error: table 'child', column 'said': the plan's type LONGTEXT no longer fits the data: "
       "the column holds characters that ascii lacks"},
      {"two columns of one name", "",
       [](Json& d) {
         // Column names in MySQL ignore case, so MEMO collides with the untouched memo.
         Member(Member(d, "Tables", "child"), "Fields",
                "said")["sections"]["Common"]["values"]["Name"] = "MEMO";
       },
       "error: table 'child', column 'MEMO': is a second column of that name"},
      {"a name MySQL refuses", "",
       [](Json& d) {
         Member(d, "Tables", "child")["sections"]["Common"]["values"]["Name"] = "child ";
       },
       "error: table 'child ': the table name 'child ' ends in a blank"},
      {"a table named as a view", "CREATE VIEW recent AS SELECT * FROM parent;",
       [](Json& d) {
         // The view is created after the plan was saved, so the plan does not know it; the clash
         // has to be found against the source, and without regard to case.
         Member(d, "Tables", "child")["sections"]["Common"]["values"]["Name"] = "Recent";
       },
       "error: table 'Recent': is the name of a view of the source too"},
      {"a foreign key over types MySQL cannot pair", "",
       [](Json& d) {
         // A foreign key needs integer columns of the same size on both sides. The key parent.id
         // becomes BIGINT, so narrowing only parent_id to INT breaks the pair even though its
         // values would fit.
         Member(Member(d, "Tables", "child"), "Fields",
                "parent_id")["sections"]["ZVDump"]["values"]["Type"] = "INT";
       },
       "foreign key 'fk_child_1' pairs this INT column with parent.id, a BIGINT column"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.label);
    // Clears what the fixture or the previous row left. IF EXISTS is needed because one row has
    // dropped child itself and only one creates the view; child goes before parent because it
    // refers to it.
    ASSERT_TRUE(m_db.Execute(
        "DROP VIEW IF EXISTS recent; DROP TABLE IF EXISTS child; DROP TABLE IF EXISTS parent;"));
    // Saves a new plan before the source is changed, so the plan describes the old state and no
    // edit of an earlier row survives.
    SetUp();
    if (*row.sourceChange) {
      ASSERT_TRUE(m_db.Execute(row.sourceChange));
    }
    if (row.edit) Edit(row.edit);
    const std::string out = File("out.sql");
    const Ran ran =
        Zvdump({"convert", m_db.Path(), "--plan", m_plan, "-o", out, "--database", "shop"});
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.err.find(row.message), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("no script written"), std::string::npos) << ran.err;
    // All rows share this path, so a script written by any of them would be caught here.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// Prefixes of plain indexes fit the engine and character set of the table
// that the plan gives, as they would had the whole script been made for them.
TEST_F(PlanFileTest, IndexPrefixesArePlannedForThePlansEngineAndCharacterSet) {
  // The prefix is the engine's key limit in bytes divided by the bytes a character can take: 4 in
  // utf8mb4, 1 in latin1. Aria's 2000 bytes give 500 or 2000 characters, MyISAM's 1000 give 250,
  // and InnoDB's 3072 give 3072 in latin1.
  static const struct {
    const char* engine;
    const char* charset;
    const char* key;
  } kCases[] = {
      {"Aria", "utf8mb4", "KEY `child_memo` (`memo`(500) ASC)"},
      {"InnoDB", "latin1", "KEY `child_memo` (`memo`(3072) ASC)"},
      {"Aria", "latin1", "KEY `child_memo` (`memo`(2000) ASC)"},
      {"MyISAM", "utf8mb4", "KEY `child_memo` (`memo`(250) ASC)"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(std::string(row.engine) + " " + row.charset);
    // Both tables exist at the start of every round, from the fixture or the round before, so IF
    // EXISTS is not needed. The child goes first because it refers to parent.
    ASSERT_TRUE(m_db.Execute("DROP TABLE child; DROP TABLE parent;"));
    SetUp();
    Edit([&](Json& d) {
      Json& settings = Member(d, "Tables", "child")["sections"]["MySQLDump"]["values"];
      settings["TableType"] = row.engine;
      settings["CharSet"] = row.charset;
    });
    const std::string out = File("out.sql");
    const Ran ran =
        Zvdump({"convert", m_db.Path(), "--plan", m_plan, "-o", out, "--database", "shop"});
    ASSERT_EQ(ran.code, 0) << ran.err;
    const std::string script = ReadFile(out);
    EXPECT_NE(script.find(row.key), std::string::npos) << script;
    EXPECT_NE(script.find(std::string("ENGINE=") + row.engine), std::string::npos);
  }
}

TEST_F(PlanFileTest, WhatTheSourceAddsIsLeftOutWithAWarning) {
  // The plan saved by SetUp is kept on purpose: it predates both additions. Unlike a column or
  // table that has gone, an addition does not stop the conversion.
  ASSERT_TRUE(
      m_db.Execute("ALTER TABLE child ADD COLUMN extra TEXT;"
                   "CREATE TABLE newer (id INTEGER PRIMARY KEY);"));
  const std::string out = File("out.sql");
  const Ran ran =
      Zvdump({"convert", m_db.Path(), "--plan", m_plan, "-o", out, "--database", "shop"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_NE(ran.out.find("warning: table 'child', column 'extra': is not in the plan; left out"),
            std::string::npos)
      << ran.out;
  EXPECT_NE(ran.out.find("warning: table 'newer': is not in the plan; left out"), std::string::npos)
      << ran.out;
  const std::string script = ReadFile(out);
  // Searches the whole script, so neither name may turn up in a definition, a column list or an
  // INSERT.
  EXPECT_EQ(script.find("extra"), std::string::npos);
  EXPECT_EQ(script.find("newer"), std::string::npos);
}

TEST_F(PlanFileTest, AViewThePlanLeavesOutIsNotWrittenNorTheViewsOverIt) {
  ASSERT_TRUE(
      m_db.Execute("CREATE VIEW v1 AS SELECT id, code FROM parent;"
                   "CREATE VIEW v2 AS SELECT id FROM v1;"
                   "CREATE VIEW v3 AS SELECT memo FROM child;"));
  // The plan from SetUp was made before the views existed, so it is made again; otherwise there
  // would be no v1 to edit.
  ASSERT_EQ(Zvdump({"plan", m_db.Path(), "-o", m_plan}).code, 0);
  // Only v1 is deselected. The view v2 reads from it and has to go too, while v3 reads only the
  // table child and must stay.
  Edit([](Json& d) { Member(d, "Querys", "v1")["sections"]["Options"]["values"]["Selected"] = 0; });
  const std::string out = File("out.sql");
  const Ran ran = Zvdump({"convert", m_db.Path(), "--plan", m_plan, "-o", out});
  ASSERT_EQ(ran.code, 0) << ran.err;
  const std::string script = ReadFile(out);
  EXPECT_EQ(script.find("VIEW `v1`"), std::string::npos);
  EXPECT_EQ(script.find("VIEW `v2`"), std::string::npos);
  EXPECT_NE(script.find("CREATE VIEW `v3`"), std::string::npos);
  // The user never deselected v2, so the run has to mention it by name.
  EXPECT_NE(ran.out.find("view 'v2'"), std::string::npos) << ran.out;
}

// One text fails in the JSON parser; the other parses but lacks the section that holds the tables.
// Both must end in the same exit code with no output file.
TEST_F(PlanFileTest, BadPlanFilesAreRefused) {
  static const struct {
    const char* label;
    const char* text;
    const char* message;
  } kCases[] = {
      {"not JSON", "{", "invalid JSON"},
      {"no plan", R"({"planFormat": 1, "settings": {}})", "the plan has no Database section"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.label);
    std::ofstream(m_plan) << row.text;
    const std::string out = File("out.sql");
    const Ran ran = Zvdump({"convert", m_db.Path(), "--plan", m_plan, "-o", out});
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.err.find(row.message), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// Several sources: names are checked across them before anything is
// written, and the output is replaced only when every part succeeded.
// SQLite keeps apart table names that differ in the case of letters beyond
// ASCII; the plan finds each table by its exact source name, so an edit goes
// to the table it names and an unedited plan converts as without one.
TEST(PlanFileNamesTest, TablesWhoseNamesDifferBeyondAsciiCaseKeepTheirOwnPlan) {
  // The two tables differ in their columns, so a mix-up of their plans would change the script.
  zvtest::SqliteFixture db;
  ASSERT_TRUE(
      db.Execute("CREATE TABLE \"Äb\" (id INTEGER PRIMARY KEY);"
                 "CREATE TABLE \"äb\" (id INTEGER PRIMARY KEY, x INTEGER);"
                 "INSERT INTO \"äb\" VALUES (1, 2);"));
  const std::string planPath = db.Dir().File("plan.json");
  ASSERT_EQ(Zvdump({"plan", db.Path(), "-o", planPath}).code, 0);
  const std::string with = db.Dir().File("with.sql");
  const std::string without = db.Dir().File("without.sql");
  const Ran planned = Zvdump({"convert", db.Path(), "--plan", planPath, "-o", with});
  ASSERT_EQ(planned.code, 0) << planned.err;
  ASSERT_EQ(Zvdump({"convert", db.Path(), "-o", without}).code, 0);
  EXPECT_EQ(Body(ReadFile(with)), Body(ReadFile(without)));

  Json plan = Json::parse(ReadFile(planPath));
  // Member compares names byte for byte, so this picks the table with column x and not its capital
  // twin.
  Json& lower = Member(plan["settings"]["sections"]["Database"], "Tables", "äb");
  lower["sections"]["Common"]["values"]["Name"] = "lower_b";
  std::ofstream(planPath) << plan.dump(1);
  const Ran edited = Zvdump({"convert", db.Path(), "--plan", planPath, "-o", with});
  ASSERT_EQ(edited.code, 0) << edited.err;
  const std::string script = ReadFile(with);
  // The column x and its value 2 prove that the new name went to the right table; the check below
  // proves that the other kept its own.
  EXPECT_NE(script.find("INSERT INTO `lower_b` (`id`,`x`) VALUES (1,2);"), std::string::npos)
      << script;
  EXPECT_NE(script.find("CREATE TABLE `Äb`"), std::string::npos) << script;
}

TEST(MultiSourceTest, CollidingNamesAndFailedPartsLeaveTheOutputAsItWas) {
  zvtest::SqliteFixture first("first.db");
  ASSERT_TRUE(first.Execute("CREATE TABLE shared (id INTEGER PRIMARY KEY);"));
  zvtest::SqliteFixture second("second.db");
  ASSERT_TRUE(second.Execute("CREATE TABLE Shared (id INTEGER PRIMARY KEY);"));
  const std::string out = first.Dir().File("all.sql");
  // Known content makes any write to the output visible, even one that only empties the file.
  std::ofstream(out) << "old\n";

  Ran ran = Zvdump({"convert", first.Path(), second.Path(), "-o", out, "--database", "shop"});
  EXPECT_EQ(ran.code, 1);
  // The tables live in separate databases but would meet in one script, where names that differ
  // only in ASCII case count as the same. The error quotes both spellings and both sources.
  EXPECT_NE(ran.err.find("table 'Shared': is in '" + first.Path() + "' (as 'shared') and in '" +
                         second.Path() + "'"),
            std::string::npos)
      << ran.err;
  EXPECT_EQ(ReadFile(out), "old\n");

  // Removes the name clash, so that the next run can fail only because of the broken source.
  ASSERT_TRUE(second.Execute("DROP TABLE Shared; CREATE TABLE other (id INTEGER PRIMARY KEY);"));
  zvtest::SqliteFixture broken("broken.db");
  // The connection is closed before the file is overwritten with text that is no SQLite database.
  // The broken source comes last on the command line, after two that convert, and the old output
  // must still survive.
  broken.Close();
  std::ofstream(broken.Path()) << "not a database";
  ran = Zvdump(
      {"convert", first.Path(), second.Path(), broken.Path(), "-o", out, "--database", "shop"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ReadFile(out), "old\n");

  // One part a source that has tables to convert, each complete.
  const auto parts = [](const std::string& script) {
    // Counts the closing comment of each part. The step of one after a match keeps find from
    // returning the same place again; npos is tested before that step, so it never wraps to 0.
    size_t count = 0;
    for (size_t at = 0; (at = script.find("-- Conversion completed", at)) != std::string::npos;
         ++at) {
      ++count;
    }
    return count;
  };
  // The same two sources without the broken one: now the old content is replaced.
  ran = Zvdump({"convert", first.Path(), second.Path(), "-o", out, "--database", "shop"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  std::string script = ReadFile(out);
  EXPECT_NE(script.find("CREATE TABLE `shared`"), std::string::npos);
  EXPECT_NE(script.find("CREATE TABLE `other`"), std::string::npos);
  EXPECT_EQ(parts(script), 2u) << script;

  // The second source has no table named shared, so it adds no part at all, not even an empty one,
  // and the count falls from 2 to 1.
  ran = Zvdump({"convert", first.Path(), second.Path(), "-o", out, "--database", "shop", "--tables",
                "shared"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  script = ReadFile(out);
  EXPECT_EQ(script.find("CREATE TABLE `other`"), std::string::npos);
  EXPECT_EQ(parts(script), 1u) << script;

  // A name given to --tables may be missing from some sources, as shared was above, but not from
  // all of them.
  ran = Zvdump({"convert", first.Path(), second.Path(), "-o", out, "--database", "shop", "--tables",
                "nowhere"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_NE(ran.err.find("table 'nowhere': is in none of the sources (--tables)"),
            std::string::npos)
      << ran.err;
}

}  // namespace
}  // namespace zvdump
