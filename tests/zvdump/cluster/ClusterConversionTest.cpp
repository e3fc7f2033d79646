// A conversion for a cluster without a server: what each cluster refuses, the
// key column --add-primary-key adds, and rows committed in parts of at most
// --transaction-bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/ConversionFixture.h"
#include "zvdump/app/OptionParser.h"
#include "zvdump/app/Summary.h"

namespace zvdump {
namespace {

// Converts in this process through the options and paths of ConversionFixture, so a test can set
// m_options directly and read the errors as values instead of printed text.
class ClusterConversionTest : public zvtest::ConversionFixture {
 protected:
  // Every error notice's line, for a message.
  static std::string Errors(const ConversionResult& result) {
    // Joins the general error with one line for each error notice, as a refusal may be told in
    // either place; the tests search the whole.
    std::string lines = result.error;
    for (const Notice& notice : result.errors) lines += "\n" + NoticeLine(notice);
    return lines;
  }
};

TEST_F(ClusterConversionTest, RefusesWhatTheClusterWouldNotTakeBeforeWriting) {
  // Four shapes of key: keyed has a plain one and pairs one of two columns, both of which satisfy
  // a cluster. loose has none, and bare has only a UNIQUE column, which may hold NULL and is no
  // primary key, so these two are the ones to be refused.
  ASSERT_TRUE(m_db.Execute(
      "CREATE TABLE keyed (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO keyed VALUES (1, 'a');"
      "CREATE TABLE loose (a INTEGER, b TEXT); INSERT INTO loose VALUES (1, 'x');"
      "CREATE TABLE bare (c REAL UNIQUE);"
      "CREATE TABLE pairs (p INTEGER, q INTEGER, PRIMARY KEY (p, q)) WITHOUT ROWID;"));
  m_db.Close();
  // The engine rows convert keyed alone, so that a missing key cannot be the reason for the
  // refusal. An empty table list converts all four tables, which gives the "2 tables" of loose and
  // bare.
  static const struct {
    const char* label;
    Cluster cluster;
    Target target;
    const char* engine;
    std::vector<std::string> tables;
    bool addPrimaryKey;
    const char* refusal;  // a part of the error; empty: converted
  } kCases[] = {
      {"Galera takes InnoDB",
       Cluster::kGalera,
       Target::kMariaDb,
       "InnoDB",
       {"keyed", "pairs"},
       false,
       ""},
      {"Galera refuses Aria",
       Cluster::kGalera,
       Target::kMariaDb,
       "Aria",
       {"keyed"},
       false,
       "table 'keyed': the engine Aria is refused for a Galera cluster: Galera replicates"},
      {"Galera refuses MyISAM",
       Cluster::kGalera,
       Target::kMariaDb,
       "MyISAM",
       {"keyed"},
       false,
       "the engine MyISAM is refused"},
      {"Group Replication refuses MyISAM",
       Cluster::kGroupReplication,
       Target::kMySql,
       "MyISAM",
       {"keyed"},
       false,
       "the engine MyISAM is refused for a Group Replication cluster"},
      {"Group Replication is MySQL's",
       Cluster::kGroupReplication,
       Target::kMariaDb,
       "InnoDB",
       {"keyed"},
       false,
       "a Group Replication cluster runs on MySQL 8.0.16 or later"},
      {"every table without a key listed",
       Cluster::kGroupReplication,
       Target::kMySql,
       "InnoDB",
       {},
       false,
       "2 tables have no primary key, which a Group Replication cluster needs (Group "
       "Replication refuses changes to a table without a primary key): loose, bare"},
      {"one table without a key",
       Cluster::kGalera,
       Target::kMariaDb,
       "InnoDB",
       {"keyed", "bare"},
       false,
       "1 table has no primary key, which a Galera cluster needs"},
      {"keys added", Cluster::kGalera, Target::kMariaDb, "InnoDB", {}, true, ""},
      {"keys added for MySQL", Cluster::kGroupReplication, Target::kMySql, "InnoDB", {}, true, ""},
      {"a single server takes anything", Cluster::kNone, Target::kMariaDb, "Aria", {}, false, ""},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.label);
    // Takes away what an earlier row wrote; otherwise the check at the end of the loop would find
    // that file and blame this row for it.
    std::filesystem::remove(Out());
    // m_options lives through the whole loop, so each row sets all five options, or it would
    // inherit them from the row before.
    m_options.cluster = row.cluster;
    m_options.target = row.target;
    m_options.engine = row.engine;
    m_options.tables = row.tables;
    m_options.addPrimaryKey = row.addPrimaryKey;
    const ConversionResult result = Convert();
    const std::string errors = Errors(result);
    // A row without a refusal must convert, and has no message or absent file to check.
    if (*row.refusal == '\0') {
      EXPECT_TRUE(result.ok) << errors;
      continue;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_NE(errors.find(row.refusal), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(Out()));
  }
}

TEST_F(ClusterConversionTest, AddsAnInvisibleKeyNamedApartFromTheColumns) {
  // Two names are taken already: ZV_ROW_ID differs from zv_row_id in case only, which is no
  // difference between column names, and zv_row_id_2 is the next choice. The new column must
  // therefore be zv_row_id_3. The two equal rows show that nothing in the data could serve as a
  // key.
  ASSERT_TRUE(m_db.Execute(
      "CREATE TABLE loose (a INTEGER, ZV_ROW_ID TEXT, zv_row_id_2 TEXT);"
      "INSERT INTO loose VALUES (1, 'x', 'y'), (1, 'x', 'y');"
      "CREATE TABLE keyed (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO keyed VALUES (1, 'a');"));
  m_options.addPrimaryKey = true;
  const ConversionResult result = Convert();
  ASSERT_TRUE(result.ok) << Errors(result);
  const std::string script = Script();
  // In the table as it is made (a server that refuses a table without a
  // primary key takes it), last; the rows give it NULL, which the server
  // numbers; the table with a key keeps it.
  EXPECT_NE(script.find("  `zv_row_id_2` LONGTEXT COLLATE utf8mb4_nopad_bin NULL,\n"
                        "  `zv_row_id_3` BIGINT UNSIGNED NOT NULL  AUTO_INCREMENT INVISIBLE,\n"
                        "  PRIMARY KEY (`zv_row_id_3` ASC)\n"
                        ") DEFAULT CHARSET=utf8mb4 ENGINE=InnoDB;\n"),
            std::string::npos)
      << script;
  // The column list names the added column, and each row has a NULL for it, so the number of
  // values matches the number of names.
  EXPECT_NE(script.find("INSERT INTO `loose` (`a`,`ZV_ROW_ID`,`zv_row_id_2`,`zv_row_id_3`) VALUES "
                        "(1,'x','y',NULL),(1,'x','y',NULL);\n"),
            std::string::npos)
      << script;
  // The key is part of CREATE TABLE, so no later statement may add it.
  EXPECT_EQ(script.find("ALTER TABLE"), std::string::npos);
  // Looks from the second table's definition to the end of the script, so the names in loose
  // before it do not count.
  EXPECT_EQ(script.find("zv_row_id", script.find("CREATE TABLE `keyed`")), std::string::npos);
  // The user has to be told of a column the source does not have; the notice names both the column
  // and its table.
  const auto named = std::find_if(result.notices.begin(), result.notices.end(),
                                  [](const Notice& n) { return n.column == "zv_row_id_3"; });
  ASSERT_NE(named, result.notices.end());
  EXPECT_EQ(named->table, "loose");
}

TEST_F(ClusterConversionTest, GroupReplicationScriptsStopASessionOutsideTheBinaryLog) {
  ASSERT_TRUE(m_db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY);"));
  // With the binary log on, the statement sets SQL_MODE to the value it has. With it off, it tries
  // to set the sentence as a mode, which is no valid one, so the server refuses the statement and
  // shows the sentence in its error.
  const std::string guard =
      "SET SQL_MODE=IF(@@SESSION.SQL_LOG_BIN = 1, @@SQL_MODE, 'Group Replication replicates only "
      "what the binary log holds: load with it on (myloader -e)');\n";
  static const struct {
    Cluster cluster;
    Target target;
    // Only Group Replication gets the guard: the other two rows show that neither another cluster
    // nor MySQL without a cluster brings it in.
    bool guarded;
  } kCases[] = {{Cluster::kGroupReplication, Target::kMySql, true},
                {Cluster::kGalera, Target::kMariaDb, false},
                {Cluster::kNone, Target::kMySql, false}};
  for (const auto& row : kCases) {
    SCOPED_TRACE(InfoOf(row.cluster).name);
    m_options.cluster = row.cluster;
    m_options.target = row.target;
    const ConversionResult result = Convert();
    ASSERT_TRUE(result.ok) << Errors(result);
    const std::string script = Script();
    const size_t at = script.find(guard);
    EXPECT_EQ(at != std::string::npos, row.guarded) << script;
    // Right after the target's guard, before any setting.
    if (row.guarded) {
      // Searches backwards from the guard, so a hit would mean a setting was made before it.
      EXPECT_EQ(script.rfind("SET NAMES", at), std::string::npos);
    }
  }
}

// The rows' bytes of each transaction of `script`: of the INSERTs between
// START TRANSACTION and COMMIT, the values of the rows without the commas
// between them; and the rows of each.
struct Transaction {
  size_t bytes = 0;
  size_t rows = 0;
};
// Walks the script line by line and reports misplaced START TRANSACTION, COMMIT and INSERT lines
// as test failures on the way. It relies on each INSERT being one line, and measures only those
// that begin with `prefix`.
std::vector<Transaction> Transactions(const std::string& script, const std::string& prefix) {
  std::vector<Transaction> found;
  std::istringstream in(script);
  bool open = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "START TRANSACTION;") {
      EXPECT_FALSE(open) << "a transaction begun inside another";
      open = true;
      // The entry is made when the transaction opens, so one without rows would show up with
      // zeros.
      found.emplace_back();
    } else if (line == "COMMIT;") {
      EXPECT_TRUE(open) << "COMMIT outside a transaction";
      open = false;
    } else if (line.starts_with("INSERT")) {
      EXPECT_TRUE(open) << "rows outside a transaction: " << line.substr(0, 60);
      if (!open || !line.starts_with(prefix)) continue;
      // Cuts the prefix in front and the semicolon at the end, which leaves the rows with the
      // commas between them.
      const std::string body = line.substr(prefix.size(), line.size() - prefix.size() - 1);
      size_t rows = 1;
      // Each "),(" separates two rows, so one more than their number is the row count. That holds
      // here because the values are digits only and cannot contain the separator themselves.
      for (size_t at = body.find("),("); at != std::string::npos; at = body.find("),(", at + 1)) {
        ++rows;
      }
      // For "(1,'a'),(2,'b')" the body has 15 bytes and one separating comma, which gives 14 bytes
      // for 2 rows.
      found.back().bytes += body.size() - (rows - 1);
      found.back().rows += rows;
    }
  }
  EXPECT_FALSE(open) << "a transaction left open";
  return found;
}

TEST_F(ClusterConversionTest, CommitsRowsInPartsBelowTheTransactionBytes) {
  // Rows of 112 bytes or so, a few much longer, one longer than a part.
  ASSERT_TRUE(
      m_db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"
                   " INSERT INTO t SELECT i, CASE WHEN i % 97 = 0 THEN printf('%.1500d', i)"
                   " WHEN i = 300 THEN printf('%.5000d', i) ELSE printf('%.100d', i) END FROM n;"));
  // Most rows fit many times into this. The row with id 300 has 5000 digits, and with "(300,'" and
  // "')" it is 5008 bytes, more than the limit, so it must be a transaction alone.
  const size_t limit = 4096;
  static const struct {
    const char* label;
    bool directory;
    bool oneRow;
  } kForms[] = {
      {"script", false, false}, {"one INSERT a row", false, true}, {"dump directory", true, false}};
  for (const auto& form : kForms) {
    SCOPED_TRACE(form.label);
    m_options.transactionBytes = limit;
    // A quarter of the limit, so a transaction holds several INSERTs and has to be measured over
    // all of them, not by one statement.
    m_options.statementBytes = 1024;
    m_options.extendedInsert = !form.oneRow;
    // For the dump directory, 600 rows make chunks of 250, 250 and 100, the three files read
    // below.
    m_options.chunkRows = 250;
    // This form comes last in kForms because it clears the output path, which is not set again for
    // a later one.
    if (form.directory) {
      m_options.output.clear();
      m_options.directory = m_db.Dir().File("out.dump");
      // The database name is the first part of the chunk files' names.
      m_options.database = "shop";
    }
    const ConversionResult result = Convert();
    ASSERT_TRUE(result.ok) << Errors(result);
    std::vector<std::string> scripts;
    if (form.directory) {
      for (const char* chunk : {"shop.t.00000.sql", "shop.t.00001.sql", "shop.t.00002.sql"}) {
        scripts.push_back(zvtest::ReadFileBytes(m_options.directory + "/" + chunk));
      }
    } else {
      scripts.push_back(Script());
    }
    size_t rows = 0;
    for (const std::string& script : scripts) {
      const std::vector<Transaction> parts =
          Transactions(script, "INSERT INTO `t` (`id`,`v`) VALUES ");
      // Even the chunk of 100 rows holds about 12000 bytes and needs three parts, so fewer would
      // mean that the limit had no effect.
      ASSERT_GT(parts.size(), 2u);
      for (size_t p = 0; p < parts.size(); ++p) {
        SCOPED_TRACE("part " + std::to_string(p));
        rows += parts[p].rows;
        // Within the limit, unless one row alone is larger.
        EXPECT_TRUE(parts[p].bytes <= limit || parts[p].rows == 1) << parts[p].bytes;
        // Not cut before the next row would pass it (the longest is 5008
        // bytes); the last part of a script may be short.
        if (p + 1 < parts.size()) {
          EXPECT_GT(parts[p].bytes + 5008, limit) << parts[p].bytes;
        }
      }
    }
    // The sum over all parts, and over all chunks of a directory, shows that no row was lost or
    // written twice at a cut.
    EXPECT_EQ(rows, 600u);
  }
}

TEST(ClusterOptionsTest, ReadsTheClusterAndItsLimits) {
  // The cluster is given with a capital G, so its name is read without regard to case; 2M means 2
  // * 1024 * 1024 bytes.
  const ParsedCommandLine parsed =
      ParseCommandLine({"convert", "a.db", "-o", "a.sql", "--cluster", "Galera",
                        "--transaction-bytes", "2M", "--add-primary-key"});
  ASSERT_EQ(parsed.action, ParsedCommandLine::Action::kConvert) << parsed.error;
  EXPECT_EQ(parsed.options.cluster, Cluster::kGalera);
  EXPECT_EQ(parsed.options.transactionBytes, size_t{2} << 20);
  EXPECT_TRUE(parsed.options.addPrimaryKey);
  const ConvertOptions defaults = ParseCommandLine({"convert", "a.db", "-o", "a.sql"}).options;
  EXPECT_EQ(defaults.cluster, Cluster::kNone);
  // 0 stands for "not set". Without a cluster it stays 0, while the calls below pass the same 0
  // and get a default of the cluster.
  EXPECT_EQ(TransactionBytes(defaults.cluster, defaults.transactionBytes), 0u);
  // A default under each cluster's own limit (2 GiB; 150,000,000 bytes).
  EXPECT_LT(TransactionBytes(Cluster::kGalera, 0), size_t{2} << 30);
  // The defaults must stay strictly below the limits, which leaves a margin.
  EXPECT_LT(TransactionBytes(Cluster::kGroupReplication, 0), size_t{150000000});

  // "none" is refused although Cluster::kNone exists: leaving the option out is the way to have no
  // cluster. Both 0 and 10 are refused as sizes, so 0 cannot be typed to mean the default.
  static const struct {
    std::vector<std::string> arguments;
    const char* error;
  } kRefused[] = {
      {{"--cluster", "ndb"}, "'ndb' is no cluster for --cluster (galera, group-replication)"},
      {{"--cluster", "none"}, "'none' is no cluster for --cluster"},
      {{"--transaction-bytes", "10"}, "'10' is no size for --transaction-bytes"},
      {{"--transaction-bytes", "0"}, "'0' is no size for --transaction-bytes"},
  };
  for (const auto& row : kRefused) {
    SCOPED_TRACE(row.error);
    std::vector<std::string> arguments = {"convert", "a.db", "-o", "a.sql"};
    // Added to a command line that is valid by itself, so the error can come only from the row's
    // own option.
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const ParsedCommandLine refused = ParseCommandLine(arguments);
    EXPECT_EQ(refused.action, ParsedCommandLine::Action::kError);
    EXPECT_NE(refused.error.find(row.error), std::string::npos) << refused.error;
  }
}

}  // namespace
}  // namespace zvdump
