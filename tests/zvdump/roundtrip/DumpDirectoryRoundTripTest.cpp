// A dump directory judged by the loader it is written for: myloader loads it
// on several threads into each test server (Debian's myloader reaches MySQL
// 9 over its socket as it reaches MariaDB), and the stock client loads the
// same files one by one; both databases must hold every cell of the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/MariaDbClient.h"
#include "support/ProgramRun.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"
#include "support/SqliteFixture.h"
#include "support/ZVTempDir.h"
#include "support/ZvdumpRun.h"

namespace zvtest {
namespace {

// Tables of several chunks each, one whose rows point at another table's
// (their chunks load in any order), names that a file name cannot hold as
// they are, a table without rowid, an empty one, and a view that reads a
// view named after it (myloader takes view files in folder order), and a
// trigger of two statements.
const char kSource[] = R"(
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, photo BLOB, score REAL);
CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers(id),
                     note TEXT);
CREATE TABLE "line.items-2024@x" (id INTEGER PRIMARY KEY, qty INTEGER);
CREATE TABLE tags (tag TEXT PRIMARY KEY, n INTEGER UNIQUE) WITHOUT ROWID;
CREATE TABLE empty_one (id INTEGER PRIMARY KEY, v TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700)
INSERT INTO customers
SELECT i, CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN 'O''Neil \ ;' || char(10) || ';'
                     WHEN 2 THEN 'Zoë ' || i WHEN 3 THEN '' ELSE 'plain ' || i END,
       CASE WHEN i % 3 = 0 THEN NULL ELSE randomblob(i % 17) END, i * 0.25 - 3 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)
INSERT INTO orders SELECT i, 700 - i % 700, 'order;' || char(13) || char(10) || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250)
INSERT INTO "line.items-2024@x" SELECT i * 7, i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
INSERT INTO tags SELECT 'tag-' || i, i FROM n;
CREATE TRIGGER orders_touch AFTER UPDATE ON orders BEGIN
  UPDATE customers SET score = score + 1 WHERE id = NEW.customer;
  UPDATE customers SET name = name WHERE id = OLD.customer;
END;
CREATE VIEW z_base AS SELECT id, customer FROM orders WHERE id % 2 = 0;
CREATE VIEW a_top AS SELECT id, customer FROM z_base WHERE customer > 100;
)";

const std::vector<TableCheck> kChecks = {
    {"customers", "id"}, {"orders", "id"},    {"line.items-2024@x", "id"},
    {"tags", "n"},       {"empty_one", "id"}, {"z_base", "id"},
    {"a_top", "id"},
};

std::vector<std::string> Differences(const MariaDbClient& client, const std::string& source,
                                     const std::string& database) {
  std::vector<std::string> all;
  for (const TableCheck& check : kChecks) {
    for (std::string& line : CompareTable(client, source, database, check, "")) {
      all.push_back(std::move(line));
    }
  }
  return all;
}

// The files of the dump in the order the stock client must take them: the
// tables (and the views' stand-ins), the rows, the triggers, the views.
std::vector<std::string> LoadOrder(const std::vector<std::string>& names) {
  static const std::regex kSchema(R"(.*-schema\.sql)"), kChunk(R"(.*\.[0-9]+\.sql)"),
      kTriggers(R"(.*-schema-triggers\.sql)"), kView(R"(.*-schema-view\.sql)");
  std::vector<std::string> order;
  for (const std::regex* kind : {&kSchema, &kChunk, &kTriggers, &kView}) {
    for (const std::string& name : names) {
      if (std::regex_match(name, *kind)) order.push_back(name);
    }
  }
  return order;
}

class DumpDirectoryRoundTripTest : public testing::TestWithParam<ServerCase> {};

INSTANTIATE_TEST_SUITE_P(Servers, DumpDirectoryRoundTripTest, testing::ValuesIn(kServers),
                         ServerCaseName);

TEST_P(DumpDirectoryRoundTripTest, MyloaderAndTheStockClientLoadEveryCell) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  SqliteFixture db("shop.db");
  ASSERT_TRUE(db.Execute(kSource));
  db.Close();
  const std::string dump = db.Dir().File("shop.dump");
  const ProgramResult run = RunZvdump(WithTarget({"convert", db.Path(), "--dir", dump, "--database",
                                                  "zv_dir_loader", "--chunk-rows", "100", "-q"},
                                                 GetParam()));
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const std::vector<std::string> names = FolderNames(dump);
  for (const char* expected :
       {"metadata", "zv_dir_loader-schema-create.sql", "zv_dir_loader.customers-schema.sql",
        "zv_dir_loader.customers.00000.sql", "zv_dir_loader.customers.00006.sql",
        "zv_dir_loader.orders.00014.sql", "zv_dir_loader.line@002eitems@002d2024@0040x-schema.sql",
        "zv_dir_loader.tags.00000.sql", "zv_dir_loader.empty_one-schema.sql",
        "zv_dir_loader.a_top-schema.sql", "zv_dir_loader.a_top-schema-view.sql",
        "zv_dir_loader.orders-schema-triggers.sql"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
  EXPECT_EQ(std::find(names.begin(), names.end(), "zv_dir_loader.orders.00015.sql"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "zv_dir_loader.empty_one.00000.sql"),
            names.end());

  ASSERT_EQ(client->Run("DROP DATABASE IF EXISTS zv_dir_loader;").exitCode, 0);
  const ProgramResult loaded =
      RunProgram({"myloader", "-d", dump, "-S", client->Socket(), "-u", "root", "-t", "8"});
  ASSERT_EQ(loaded.exitCode, 0) << "myloader (Debian's mydumper package) failed:\n"
                                << loaded.output;
  EXPECT_EQ(loaded.output, "");
  const std::vector<std::string> fromLoader = Differences(*client, db.Path(), "zv_dir_loader");
  EXPECT_TRUE(fromLoader.empty()) << JoinLines(fromLoader);

  ASSERT_EQ(
      client->Run("DROP DATABASE IF EXISTS zv_dir_stock; CREATE DATABASE zv_dir_stock;").exitCode,
      0);
  const std::vector<std::string> order = LoadOrder(names);
  EXPECT_EQ(order.size() + 2, names.size());  // all but metadata and the database's file
  for (const std::string& name : order) {
    if (!name.ends_with("-schema-triggers.sql")) {
      ASSERT_TRUE(LoadsSilently(*client, dump + "/" + name, "zv_dir_stock")) << name;
      continue;
    }
    // As the README loads them: the client's other delimiter at each line's end.
    const std::string text = "DELIMITER ;;\n" + std::regex_replace(ReadFileBytes(dump + "/" + name),
                                                                   std::regex(";\n"), ";;\n");
    const MariaDbClient::Result result = client->Run(text, "zv_dir_stock");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(LoadComplaints(result.output).empty()) << result.output;
  }
  const std::vector<std::string> fromClient = Differences(*client, db.Path(), "zv_dir_stock");
  EXPECT_TRUE(fromClient.empty()) << JoinLines(fromClient);

  // The trigger came through both ways and fires as SQLite's did.
  for (const char* database : {"zv_dir_loader", "zv_dir_stock"}) {
    SCOPED_TRACE(database);
    const MariaDbClient::Result fired =
        client->Run(std::string("UPDATE orders SET note = 'x' WHERE id = 3; "
                                "SELECT score FROM customers WHERE id = 697;"),
                    database);
    ASSERT_EQ(fired.exitCode, 0) << fired.output;
    EXPECT_NE(fired.output.find("172.25"), std::string::npos) << fired.output;
  }
}

// A source in WAL mode (read on several connections while no writer commits)
// loads the same; a dump made again over an earlier one replaces it; and
// myloader loads it again over its own first load.
TEST_P(DumpDirectoryRoundTripTest, AWalSourceAndADumpMadeAgainLoadTheSame) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  SqliteFixture db("wal.db");
  ASSERT_TRUE(db.Execute(std::string("PRAGMA journal_mode=WAL;") + kSource));
  const std::string dump = db.Dir().File("wal.dump");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const ProgramResult run =
        RunZvdump(WithTarget({"convert", db.Path(), "--dir", dump, "--chunk-rows", "300",
                              "--database", "zv_dir_wal", "-q"},
                             GetParam()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  const std::vector<std::string> names = FolderNames(dump);
  EXPECT_NE(std::find(names.begin(), names.end(), "zv_dir_wal.orders.00004.sql"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "zv_dir_wal.orders.00005.sql"), names.end());
  for (const std::string& name : FolderNames(db.Dir().Path())) {
    EXPECT_FALSE(name.ends_with(".partial")) << name;
  }
  ASSERT_EQ(client->Run("DROP DATABASE IF EXISTS zv_dir_wal;").exitCode, 0);
  // The second load, without -o, finds the tables and views of the first.
  for (const char* load : {"into a new database", "again over the first load"}) {
    SCOPED_TRACE(load);
    const ProgramResult loaded =
        RunProgram({"myloader", "-d", dump, "-S", client->Socket(), "-u", "root", "-t", "4"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    const std::vector<std::string> differences = Differences(*client, db.Path(), "zv_dir_wal");
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }
}

}  // namespace
}  // namespace zvtest
