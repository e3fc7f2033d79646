// The built program with the options users expect of it, and the command
// lines it refuses rather than surprise: each refusal names why, exits as a
// wrong command line (2) or a conversion that cannot be made (1), and leaves
// no file behind.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "support/ZVTempDir.h"
#include "support/ZvdumpRun.h"

#ifdef ZV_ZVDUMP_PATH
namespace {

using zvtest::FolderNames;
using zvtest::ReadFileBytes;
using zvtest::RunProgram;
using Json = nlohmann::json;

// Orders of several shapes: dates and times held as text, a text key, a
// table that refers to it, a view, and a table of blobs.
const char kShop[] = R"(
CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL, placed TEXT, day TEXT, at TEXT,
                     note TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO orders SELECT i, i * 1.5, printf('2024-01-%02d 10:%02d:00', i % 28 + 1, i % 60),
                          printf('2023-12-%02d', i % 31 + 1), printf('%02d:00:00.250', i % 24),
                          'order ' || i FROM n;
CREATE TABLE audit_2023 (id INTEGER PRIMARY KEY, what TEXT);
CREATE TABLE audit_2024 (id INTEGER PRIMARY KEY, what TEXT);
INSERT INTO audit_2023 VALUES (1, 'old');
INSERT INTO audit_2024 VALUES (1, 'new');
CREATE TABLE codes (code TEXT PRIMARY KEY, label TEXT);
INSERT INTO codes VALUES ('a', 'x'), ('A', 'y');
CREATE TABLE files (id INTEGER PRIMARY KEY, body BLOB);
INSERT INTO files VALUES (1, x'00ff');
CREATE VIEW big AS SELECT id, total FROM orders WHERE total > 700;
CREATE TABLE items (id INTEGER PRIMARY KEY, "order" INTEGER REFERENCES orders (id));
INSERT INTO items VALUES (1, 1), (2, 3);
)";

// Writes kShop to a database file and runs the built program on it as a separate process, so the
// tests see what a user sees: exit code, printed text and files. gtest makes a new fixture object
// for each test, while the rows of a table inside one test share the same folder.
class UserOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test judges the program by
    // a half-filled source.
    ASSERT_TRUE(m_db.Execute(kShop));
    // Closed before another process opens the file, so that this connection holds no lock and no
    // unwritten state.
    m_db.Close();
  }

  // zvdump with `arguments`; its folder's names are compared before and after.
  zvtest::ProgramResult Run(std::vector<std::string> arguments) const {
    // The program's path goes first, as the argument vector of a process expects; callers pass
    // only what follows it.
    arguments.insert(arguments.begin(), ZV_ZVDUMP_PATH);
    return RunProgram(arguments);
  }
  std::string File(const std::string& name) const { return m_db.Dir().File(name); }
  const std::string& Source() const { return m_db.Path(); }

  zvtest::SqliteFixture m_db{"shop.db"};
};

// Every refusal before anything is written: the exit code, the reason, and
// no new file in the folder.
TEST_F(UserOptionsTest, RefusalsNameWhyAndWriteNothing) {
  // Some rows lean on the contents of kShop. The longest note, 'order 500', has 9 characters, one
  // more than VARCHAR(8) holds; codes has the keys 'a' and 'A', which a collation that ignores
  // case takes as equal. A change to that data can turn a refusal into a successful conversion.
  static const struct {
    const char* label;
    std::vector<std::string> arguments;  // after "convert SOURCE" unless they start with a command
    int code;
    // Only a part of the message, searched for anywhere in the output, so the words around it may
    // change.
    const char* reason;
  } kRefusals[] = {
      {"a compression zvdump cannot write", {"-o", "out.sql.bz2"}, 2, "cannot compress as '.bz2'"},
      {"an archive", {"-o", "OUT.SQL.XZ"}, 2, "cannot compress as '.xz'"},
      {"a compressed plan", {"plan", "-o", "plan.json.gz"}, 2, "a plan is written plain"},
      {"chunks without a directory",
       {"-o", "x.sql", "--chunk-rows", "10"},
       2,
       "--chunk-rows splits the rows of a dump directory"},
      {"chunk bytes without a directory",
       {"-o", "x.sql", "--chunk-bytes=1M"},
       2,
       "--chunk-bytes splits"},
      {"a statement size beside one INSERT a row",
       {"-o", "x.sql", "--statement-bytes", "64K", "--skip-extended-insert"},
       2,
       "--statement-bytes sizes multi-row INSERTs"},
      {"no drop without create",
       {"-o", "x.sql", "--no-create", "--no-drop-table"},
       2,
       "--no-drop-table keeps tables that --no-create never makes"},
      {"nothing at all to write",
       {"-o", "x.sql", "--no-create", "--no-data"},
       2,
       "leave nothing to write"},
      {"rows selected but none written",
       {"-o", "x.sql", "--no-data", "--where", "orders:id > 1"},
       2,
       "--where selects rows, and --no-data writes none"},
      {"verbose and quiet", {"-o", "x.sql", "-q", "-v"}, 2, "--quiet prints none"},
      {"a where without its table",
       {"-o", "x.sql", "--where", "id > 3"},
       2,
       "--where takes TABLE:CONDITION"},
      {"one table's where twice",
       {"-o", "x.sql", "--where", "orders:id > 3", "--where", "orders:id < 9"},
       2,
       "--where names table 'orders' twice"},
      {"a plan that would hold rows",
       {"plan", "-o", "p.json", "--where", "orders:id > 3"},
       2,
       "a plan holds none"},
      {"an unknown text type",
       {"-o", "x.sql", "--text-type", "TINYBLOB"},
       2,
       "'TINYBLOB' is no text type for --text-type"},
      {"an unknown collation",
       {"-o", "x.sql", "--collation", "utf8mb4_unicode_ci"},
       2,
       "'utf8mb4_unicode_ci' is no --collation for utf8mb4"},
      {"a load that would write nothing",
       {"load", "--database", "d", "--dry-run"},
       2,
       "convert --dry-run plans the same"},
      {"a verify of selected rows",
       {"verify", "--database", "d", "--where", "orders:id > 3"},
       2,
       "--where is for convert and load"},
      // Refused once the source is read.
      {"a where on another table",
       {"-o", "x.sql", "--where", "orders:id IN (SELECT id FROM files)"},
       1,
       "--where for table 'orders': it reads table 'files'"},
      {"a where that changes between reads",
       {"-o", "x.sql", "--where", "orders:random() > 0"},
       1,
       "it calls random()"},
      {"a where on the clock",
       {"-o", "x.sql", "--where", "orders:placed < datetime('now')"},
       1,
       "it calls datetime()"},
      {"a where of two statements",
       {"-o", "x.sql", "--where", "orders:1); DELETE FROM orders; SELECT (1"},
       1,
       "the condition must be one expression"},
      {"a where whose parentheses pair outside it",
       {"-o", "x.sql", "--where", "orders:1) OR (id < 3"},
       1,
       "the condition must be one expression"},
      {"a where with a parameter",
       {"-o", "x.sql", "--where", "orders:id = ?1"},
       1,
       "the condition takes no parameters"},
      {"a where SQLite cannot read",
       {"-o", "x.sql", "--where", "orders:id >"},
       1,
       "the condition is not one SQLite reads"},
      {"a where on a table the source lacks",
       {"-o", "x.sql", "--where", "nothing:1"},
       1,
       "--where names table 'nothing', which the source does not have"},
      {"a where on a table left out",
       {"-o", "x.sql", "--where", "orders:id > 1", "--exclude", "orders"},
       1,
       "is named by --where but not converted"},
      {"a pattern that matches nothing",
       {"-o", "x.sql", "--tables", "zz_*"},
       1,
       "matches no table or view of the source"},
      {"texts longer than the text type",
       {"-o", "x.sql", "--text-type", "VARCHAR(8)"},
       1,
       "column 'note': cannot be VARCHAR(8) (--text-type): the column holds values of 9 "
       "characters"},
      {"MEMORY and a text column",
       {"-o", "x.sql", "--engine", "MEMORY", "--tables", "orders"},
       1,
       "column 'note': needs LONGTEXT, and MEMORY keeps no TEXT or BLOB column"},
      {"MEMORY and a blob column",
       {"-o", "x.sql", "--engine", "MEMORY", "--tables", "files"},
       1,
       "column 'body': needs LONGBLOB"},
      {"a case-insensitive key SQLite keeps apart",
       {"-o", "x.sql", "--collation", "nocase", "--tables", "codes"},
       1,
       "the primary key holds values that --collation utf8mb4_general_nopad_ci takes as equal"},
  };
  // Taken once, after the source is made: as no row may add a name, the same list serves for all
  // of them.
  const std::vector<std::string> before = FolderNames(m_db.Dir().Path());
  for (const auto& row : kRefusals) {
    SCOPED_TRACE(row.label);
    std::vector<std::string> arguments = row.arguments;
    // A row that starts with a command keeps it in front and gets the source second: "plan -o
    // p.json" becomes "plan SOURCE -o p.json". In any other row the source goes first and
    // "convert" is then put before it.
    const bool command =
        arguments[0] == "plan" || arguments[0] == "load" || arguments[0] == "verify";
    arguments.insert(arguments.begin() + (command ? 1 : 0), Source());
    if (!command) arguments.insert(arguments.begin(), "convert");
    for (std::string& argument : arguments) {
      // Takes an argument for a file name when it has a dot but no space and no colon, and moves
      // it into the test's folder: "out.sql.bz2" is changed, "orders:id > 3" is not. The source is
      // already a full path and is left out. A new row with a dotted value that is no file, such
      // as a number like 1.5, would be turned into a path as well.
      if (argument.find('.') != std::string::npos && argument.find(' ') == std::string::npos &&
          argument != Source() && argument.find(':') == std::string::npos) {
        argument = File(argument);
      }
    }
    const zvtest::ProgramResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, row.code) << result.output;
    EXPECT_NE(result.output.find(row.reason), std::string::npos) << result.output;
    // Comparing all names, not just the output's, also catches a temporary or partial file left
    // under another name.
    EXPECT_EQ(FolderNames(m_db.Dir().Path()), before);
  }
}

// --dry-run scans and plans as a conversion does and says what it would
// write; no output is made, even where one is named.
TEST_F(UserOptionsTest, ADryRunWritesNothing) {
  const std::vector<std::string> before = FolderNames(m_db.Dir().Path());
  // No output, a plain one and a compressed one: the last two name files that a real run would
  // create, so the folder check below has something to catch.
  for (const std::vector<std::string>& output :
       {std::vector<std::string>{}, {"-o", File("out.sql")}, {"-o", File("out.sql.gz")}}) {
    std::vector<std::string> arguments = {"convert", Source(), "--dry-run", "--tables",
                                          "orders,big"};
    arguments.insert(arguments.end(), output.begin(), output.end());
    const zvtest::ProgramResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The 500 rows are those of orders alone; the view selects 34 of them (ids 467 to 500) but
    // does not add to the count.
    EXPECT_NE(result.output.find("Dry run (nothing written): would convert 1 table, 1 view, "
                                 "500 rows"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(FolderNames(m_db.Dir().Path()), before);
  }
  // A plan error stops a dry run as it stops a conversion.
  const zvtest::ProgramResult refused =
      Run({"convert", Source(), "-n", "--text-type", "VARCHAR(3)"});
  // Even the shortest note, 'order 1', has 7 characters and cannot be VARCHAR(3).
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
}

// --tables and --exclude take shell patterns; a name without a pattern
// character names one table, as SQLite compares names.
TEST_F(UserOptionsTest, TablesAndExcludeTakePatterns) {
  // The rows cover a star, a range in brackets, a question mark, a negated set and a plain name in
  // another case. In the fourth, "*s" picks orders, codes, files and items, and "[!o]*" then drops
  // each name that does not start with o, which leaves orders: --exclude takes away from what
  // --tables chose.
  static const struct {
    std::vector<std::string> options;
    const char* tables;  // the CREATE TABLE names written, in order
  } kRows[] = {
      {{"--tables", "audit_*"}, "audit_2023 audit_2024"},
      {{"--tables", "AUDIT_202[4-9]"}, "audit_2024"},
      {{"--exclude", "audit_*,orders,f?les"}, "codes items"},
      {{"--tables", "*s", "--exclude", "[!o]*"}, "orders"},
      {{"--tables", "Codes"}, "codes"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tables);
    std::vector<std::string> arguments = {"convert",     Source(), "-o",
                                          File("p.sql"), "-q",     "--no-views"};
    // The row's options follow the common ones. All rows write the same p.sql, so the names read
    // back are right only if each run replaces the script of the one before.
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const zvtest::ProgramResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string script = ReadFileBytes(File("p.sql"));
    std::string names;
    // Collects the table names in the order of their CREATE TABLE statements, so the comparison
    // below checks the order as well as the choice.
    for (size_t at = script.find("CREATE TABLE `"); at != std::string::npos;
         at = script.find("CREATE TABLE `", at + 1)) {
      // 14 is the length of the searched text with its opening backquote, so `from` is the first
      // character of the name and the next backquote ends it.
      const size_t from = at + 14;
      names += (names.empty() ? "" : " ") + script.substr(from, script.find('`', from) - from);
    }
    EXPECT_EQ(names, row.tables);
  }
}

// The rows --where selects are those SQLite's own WHERE selects, in a script
// and in every chunk of a dump directory.
TEST_F(UserOptionsTest, WhereSelectsTheRowsSqliteSelects) {
  // A direct read-only connection serves as the reference: SQLite itself counts the rows, and the
  // program has to agree with it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(Source().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const auto count = [db](const std::string& condition) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT count(*) FROM orders WHERE " + condition;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // lambda that returns a count.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_step(statement);
    const int64_t rows = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return rows;
  };
  // The conditions select very different amounts: "total > 600" takes ids 401 to 500, so 100 rows;
  // the substr one takes 3, as the number starts at the seventh character of a note; "0" takes
  // none. The last begins and ends with parentheses that do not pair with each other, yet is one
  // valid expression, 2 + 10 rows, unlike the refused "1) OR (id < 3".
  for (const char* condition :
       {"total > 600", "id % 7 = 0 AND note LIKE '%3'", "placed >= '2024-01-15'",
        "substr(note, 7) IN ('1', '22', '333')", "0", "(id < 3) OR (id > 490)"}) {
    SCOPED_TRACE(condition);
    const std::string where = std::string("orders:") + condition;
    // --skip-extended-insert gives each row an INSERT of its own, which is what lets the loop
    // below count rows by counting statements.
    const zvtest::ProgramResult script =
        Run({"convert", Source(), "-o", File("w.sql"), "-q", "--tables", "orders",
             "--skip-extended-insert", "--where", where, "--report", File("w.json")});
    ASSERT_EQ(script.exitCode, 0) << script.output;
    const std::string text = ReadFileBytes(File("w.sql"));
    int64_t inserts = 0;
    // The newline in front ties the match to the start of a line, so the same words inside a line
    // are not counted.
    for (size_t at = text.find("\nINSERT INTO `orders`"); at != std::string::npos;
         at = text.find("\nINSERT INTO `orders`", at + 1)) {
      ++inserts;
    }
    const int64_t expected = count(std::string("(") + condition + ")");
    EXPECT_EQ(inserts, expected);
    // The report must agree with the statements really written, not just with the planned number.
    EXPECT_EQ(Json::parse(ReadFileBytes(File("w.json")))["rows"], expected);

    // With 40 rows a chunk, the 100 rows of "total > 600" cannot fit in one, so a condition
    // applied to some chunks and not to others would change the total.
    const zvtest::ProgramResult dump =
        Run({"convert", Source(), "--dir", File("w.dump"), "-q", "--tables", "orders",
             "--chunk-rows", "40", "--where", where, "--report", File("d.json")});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_EQ(Json::parse(ReadFileBytes(File("d.json")))["rows"], expected);
  }
  // The summary says what --where leaves out, and what may then point at it.
  const zvtest::ProgramResult told =
      Run({"convert", Source(), "-n", "--tables", "orders,items", "--where", "orders:id <= 2"});
  // "id <= 2" keeps orders 1 and 2, while the second item refers to order 3; that is why the
  // summary has to speak of items too, though no condition names it.
  ASSERT_EQ(told.exitCode, 0) << told.output;
  EXPECT_NE(told.output.find("table 'orders': --where selects 2 rows of it"), std::string::npos)
      << told.output;
  EXPECT_NE(told.output.find("table 'items': foreign key 'fk_items_1' refers to table 'orders', "
                             "whose rows --where selects"),
            std::string::npos)
      << told.output;
  sqlite3_close(db);
}

// The bytes the summary and the report count are those the output took,
// whatever the output is: the standard output, a FIFO, a file.
TEST_F(UserOptionsTest, TheBytesOfAStreamAreCounted) {
  // An uncompressed run and one for each compression, since the size to report is that of the
  // bytes after compression, not of the SQL text.
  for (const std::vector<std::string>& compression :
       {std::vector<std::string>{}, {"--compress", "gzip"}, {"--compress", "zstd"}}) {
    SCOPED_TRACE(compression.empty() ? "plain" : compression[1]);
    // "-" sends the script to the standard output. -q and a report in a file of its own keep other
    // text out of the captured bytes, whose number is compared exactly.
    std::vector<std::string> toStandardOutput = {
        ZV_ZVDUMP_PATH, "convert", Source(), "-o", "-", "-q", "--report", File("out.json")};
    toStandardOutput.insert(toStandardOutput.end(), compression.begin(), compression.end());
    const pid_t pid = zvtest::StartProgram(toStandardOutput, File("stdout"));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(zvtest::WaitProgram(pid), 0) << ReadFileBytes(File("stdout"));
    const int64_t written = static_cast<int64_t>(ReadFileBytes(File("stdout")).size());
    // Guards the comparison below, which would also hold if nothing were written and 0 were
    // reported.
    EXPECT_GT(written, 1000);
    EXPECT_EQ(Json::parse(ReadFileBytes(File("out.json")))["bytes"], written);

    // Without the header, which names the output, a FIFO (a stream as a
    // device is, that no file tells the size of) takes the bytes a file does.
    const std::string fifo = File("stream.fifo");
    // A FIFO opened for reading waits until a writer opens it, and a writer waits for a reader;
    // the two ends therefore need to be opened at the same time, here by a thread and by the
    // program.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string drained;
    // Reads until the writer closes its end. `drained` belongs to this thread until the join
    // below, so nothing may look at it earlier.
    std::thread reader([&] {
      std::ifstream in(fifo, std::ios::binary);
      drained.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    for (const std::string& output : {fifo, File("file.out")}) {
      // The same command runs on the FIFO and then on the file, each with a report named after its
      // output, so the sizes can be compared. --no-comments matters: with the output's name in the
      // text, the two would differ in length.
      std::vector<std::string> quiet = {"convert", Source(),        "-o",       output,
                                        "-q",      "--no-comments", "--report", output + ".json"};
      quiet.insert(quiet.end(), compression.begin(), compression.end());
      EXPECT_EQ(Run(quiet).exitCode, 0) << output;
    }
    // A reader still waiting (the run never opened the FIFO) is let go.
    if (const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); release >= 0) close(release);
    // Needed before `drained` is read, and it returns only once the reader has seen a writer come
    // and go, which the release above brings about if the program did not.
    reader.join();
    // The next compression makes a FIFO of the same name, and mkfifo fails where one exists.
    ASSERT_EQ(unlink(fifo.c_str()), 0);
    const int64_t fileBytes = static_cast<int64_t>(ReadFileBytes(File("file.out")).size());
    EXPECT_GT(fileBytes, 100);
    // Three numbers have to meet: the bytes drained, the file's size and the count in both
    // reports.
    EXPECT_EQ(static_cast<int64_t>(drained.size()), fileBytes);
    EXPECT_EQ(Json::parse(ReadFileBytes(File("file.out.json")))["bytes"], fileBytes);
    EXPECT_EQ(Json::parse(ReadFileBytes(fifo + ".json"))["bytes"], fileBytes);
  }
}

// Without --database the summary says how to load the script, with the
// target's client and the output's compression.
TEST_F(UserOptionsTest, TheSummarySaysHowToLoadAScriptWithoutADatabase) {
  // The client follows --target and the reader of the file follows its extension: zcat for .gz,
  // and for .zst only the end of the pipe is checked. The last row gives a database and so expects
  // no hint.
  static const struct {
    std::vector<std::string> options;
    const char* line;  // empty: no such line
  } kRows[] = {
      {{"-o", "out.sql"}, "Load it with: mariadb NAME < "},
      {{"-o", "out.sql", "--target", "mysql"}, "Load it with: mysql NAME < "},
      {{"-o", "out.sql.gz"}, "Load it with: zcat "},
      {{"-o", "out.sql.zst", "--target", "mysql"}, "| mysql NAME"},
      {{"-o", "out.sql", "--database", "shop"}, ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.options[1]);
    std::vector<std::string> arguments = {"convert", Source()};
    for (const std::string& option : row.options) {
      // Names starting with "out." are placed in the test's folder; all other options are passed
      // as they stand.
      arguments.push_back(option.starts_with("out.") ? File(option) : option);
    }
    const zvtest::ProgramResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // For an empty line the opening words of the hint are searched for, as finding an empty text
    // would always succeed.
    if (*row.line) {
      EXPECT_NE(result.output.find(row.line), std::string::npos) << result.output;
    } else {
      EXPECT_EQ(result.output.find("Load it"), std::string::npos) << result.output;
    }
  }
}

// Text columns of dates and times: a note without --detect-dates, the
// temporal type with it; --text-type narrows the other text columns.
TEST_F(UserOptionsTest, DetectDatesAndTextType) {
  // -v gives each notice its own line, so the column and its text stand side by side instead of
  // being merged with others.
  const zvtest::ProgramResult plain =
      Run({"convert", Source(), "-o", File("d.sql"), "--tables", "orders", "-v"});
  ASSERT_EQ(plain.exitCode, 0) << plain.output;
  EXPECT_NE(plain.output.find("column 'placed': holds dates with times only; --detect-dates "
                              "makes it DATETIME"),
            std::string::npos)
      << plain.output;
  // The note is only advice: without the option the column stays a text column.
  EXPECT_NE(ReadFileBytes(File("d.sql")).find("`placed` LONGTEXT"), std::string::npos);

  const zvtest::ProgramResult detected =
      Run({"convert", Source(), "-o", File("d.sql"), "--tables", "orders", "-q", "--detect-dates",
           "--text-type", "varchar(20)"});
  ASSERT_EQ(detected.exitCode, 0) << detected.output;
  const std::string script = ReadFileBytes(File("d.sql"));
  // The values in kShop decide the types: `placed` has whole seconds and becomes DATETIME, `day`
  // has no time and becomes DATE, and `at` ends in .250, three digits, hence TIME(3). `note` is no
  // date and takes the type of --text-type, given in lower case and written in upper case.
  for (const char* column : {"`placed` DATETIME NULL", "`day` DATE NULL", "`at` TIME(3) NULL",
                             "`note` VARCHAR(20) COLLATE"}) {
    EXPECT_NE(script.find(column), std::string::npos) << column;
  }
}

// MEMORY keeps a table's rows at their longest within a default of 16 MiB,
// which a load meets with "the table is full": the summary warns first.
TEST_F(UserOptionsTest, MemoryWarnsOfTheRowsItMayNotHold) {
  // A database of its own, as the 500 orders of the shop are too few to pass the limit.
  zvtest::SqliteFixture heap;
  ASSERT_TRUE(
      heap.Execute("CREATE TABLE heap (id INTEGER PRIMARY KEY, s TEXT);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                   " INSERT INTO heap SELECT i, 'x' FROM n;"));
  heap.Close();
  // A VARCHAR(255) in utf8mb4 can take 255 * 4 = 1020 bytes, and MEMORY reserves that for each row
  // although 's' holds one character. 20000 rows need over 20 million bytes, more than 16 MiB
  // (16777216); 100 rows need about 102000.
  for (const char* where : {"heap:1", "heap:id <= 100"}) {
    SCOPED_TRACE(where);
    const zvtest::ProgramResult result = Run({"convert", heap.Path(), "-n", "--engine", "MEMORY",
                                              "--text-type", "VARCHAR(255)", "--where", where});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const bool warned = result.output.find(
                            "more than the 16 MiB of a default "
                            "max_heap_table_size") != std::string::npos;
    // Compares both ways: the full table must bring the warning, and the 100 rows must not.
    EXPECT_EQ(warned, std::string(where) == "heap:1") << result.output;
  }
}

// A plan's renames and type edits: the summary names the new names and
// lists each edit; a copy option the plan cannot apply is refused.
TEST_F(UserOptionsTest, APlansEditsAreListedAndItsCopyOptionsHonouredOrRefused) {
  // Planned with one table only, which makes it Table1 in the path below.
  ASSERT_EQ(Run({"plan", Source(), "-o", File("p.json"), "-q", "--tables", "codes"}).exitCode, 0);
  const Json plan = Json::parse(ReadFileBytes(File("p.json")));
  const Json::json_pointer table(
      "/settings/sections/Database/sections/Tables/sections/Table1/sections");
  // Writes a plan with a single change to e.json. It starts from a copy of the untouched plan each
  // time, so edits of earlier calls do not add up.
  const auto edited = [&](const std::string& pointer, const Json& value) {
    Json copy = plan;
    copy[table / Json::json_pointer(pointer)] = value;
    EXPECT_TRUE(zvtest::WriteFileBytes(File("e.json"), copy.dump()));
  };

  Json renamed = plan;
  // The table codes becomes labels, and Field2, its second column, changes from label to text.
  renamed[table / Json::json_pointer("/Common/values/Name")] = "labels";
  renamed[table / Json::json_pointer("/Fields/sections/Field2/sections/Common/values/Name")] =
      "text";
  ASSERT_TRUE(zvtest::WriteFileBytes(File("e.json"), renamed.dump()));
  const zvtest::ProgramResult run =
      Run({"convert", Source(), "--plan", File("e.json"), "-o", File("e.sql")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("table 'labels': renamed from 'codes' by the plan"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("table 'labels', column 'text': renamed from 'label' by the plan"),
            std::string::npos)
      << run.output;
  // The comma tells the old name in use, as in "table 'codes', column ...", from the rename
  // notice, where 'codes' is followed by "by the plan".
  EXPECT_EQ(run.output.find("'codes',"), std::string::npos) << run.output;

  static const struct {
    const char* option;
    const char* reason;
  } kRefused[] = {
      {"CopyData", "Options/CopyData 0 is not applied"},
      {"CopyIndexes", "Options/CopyIndexes 0 is not applied"},
      {"CopyStructure", "Options/CopyStructure 0 is not applied"},
  };
  // The plan moves the table to an engine that keeps no text column.
  edited("/MySQLDump/values/TableType", "MEMORY");
  // No --engine is given, so the refusal shows that an engine set in the plan meets the same check
  // as one from the command line.
  const zvtest::ProgramResult memory =
      Run({"convert", Source(), "--plan", File("e.json"), "-o", File("r.sql")});
  EXPECT_EQ(memory.exitCode, 1) << memory.output;
  EXPECT_NE(memory.output.find("column 'label': needs LONGTEXT, and MEMORY keeps no TEXT"),
            std::string::npos)
      << memory.output;
  for (const auto& row : kRefused) {
    SCOPED_TRACE(row.option);
    // The option is set to 0, which would switch that part of the copy off; it has to be refused,
    // not quietly ignored.
    edited(std::string("/Options/values/") + row.option, 0);
    const zvtest::ProgramResult refused =
        Run({"convert", Source(), "--plan", File("e.json"), "-o", File("r.sql")});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find(row.reason), std::string::npos) << refused.output;
    // Within this test r.sql is named only by runs that must fail, so any byte in it would come
    // from a refused conversion.
    EXPECT_TRUE(ReadFileBytes(File("r.sql")).empty());
  }
}

}  // namespace
#endif
