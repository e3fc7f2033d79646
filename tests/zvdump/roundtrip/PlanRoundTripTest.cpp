// A saved plan edited as a user edits it (a table and a column renamed, a
// type changed, a column left out, a table's character set changed), then
// converted with and loaded into each server: the edits are there and every
// other cell came back unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/MariaDbClient.h"
#include "support/RoundTrip.h"
#include "support/ServerCase.h"

namespace zvtest {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kDatabase[] = "zv_rt_plan";

const char kSchema[] = R"(
CREATE TABLE items (id INTEGER PRIMARY KEY, label TEXT NOT NULL, price REAL, qty INTEGER,
  secret TEXT, note VARCHAR(50));
CREATE TABLE tags (id INTEGER PRIMARY KEY, item_id INTEGER REFERENCES items (id), tag TEXT);
CREATE VIEW items_kept AS SELECT id, label, price, qty, note FROM items;
INSERT INTO items VALUES (1, 'Zoë''s lamp', 12.5, 3, 'pw1', NULL),
  (2, 'tab	and \ backslash', -0.25, -7, NULL, 'short'), (3, '', NULL, NULL, 'x', ''),
  (4, 'ünïcödé ✓', 1e300, 2000000000, 's', 'fifty');
INSERT INTO tags VALUES (1, 1, 'light'), (2, 1, NULL), (3, 4, 'Ωmega');
)";

Json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in);
}

void WriteJson(const std::string& path, const Json& json) {
  std::ofstream(path) << json.dump(2);
}

// The member section of `group` ("Tables", "Fields") whose Common/SrcName is `srcName`.
Json& Member(Json& section, const std::string& group, const std::string& srcName) {
  for (auto& [name, member] : section["sections"][group]["sections"].items()) {
    if (member["sections"]["Common"]["values"]["SrcName"] == srcName) return member;
  }
  ADD_FAILURE() << "no member " << srcName << " in " << group;
  static Json none;
  return none;
}

class PlanRoundTripTest : public testing::TestWithParam<ServerCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_db.Execute(kSchema));
    m_db.Close();
    m_plan = m_db.Dir().File("plan.json");
    const ProgramResult run = RunZvdump(WithTarget(
        {"plan", m_db.Path(), "-o", m_plan, "--quiet", "--database", kDatabase}, GetParam()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }

  std::string Query(const MariaDbClient& client, const std::string& sql) const {
    const ProgramResult result = client.Run(sql, kDatabase);
    EXPECT_EQ(result.exitCode, 0) << sql << "\n" << result.output;
    return result.output;
  }

  SqliteFixture m_db;
  std::string m_plan;
};

INSTANTIATE_TEST_SUITE_P(Servers, PlanRoundTripTest, testing::ValuesIn(kServers), ServerCaseName);

// The set the plan gives the items table, and what each server then holds
// of the edited tables: a set named without a collation takes the server's
// default one (MySQL's for utf8mb4 is of the Unicode 9 algorithm), and MySQL
// shows no display width of an integer. (MySQL warns of utf8mb3, so its
// table is given utf16, the other set of MySQL's that holds every text.)
struct PlannedTables {
  const char* charset;
  const char* collations;
  const char* columns;
};
const PlannedTables kMariaDbTables = {
    "utf8mb3", "products\tutf8mb3_general_ci\ntags\tutf8mb4_general_ci\n",
    "id\tbigint(20)\ntitle\tlongtext\nprice\tdouble\nqty\tint(11)\nnote\tvarchar(5)\n"};
const PlannedTables kMySqlTables = {
    "utf16", "products\tutf16_general_ci\ntags\tutf8mb4_0900_ai_ci\n",
    "id\tbigint\ntitle\tlongtext\nprice\tdouble\nqty\tint\nnote\tvarchar(5)\n"};

TEST_P(PlanRoundTripTest, TheEditedPlanIsWhatTheServerHolds) {
  ZV_REQUIRE_SERVER_OF(client, GetParam());
  const PlannedTables& expected = GetParam().mysql ? kMySqlTables : kMariaDbTables;
  Json plan = ReadJson(m_plan);
  Json& database = plan["settings"]["sections"]["Database"];
  Json& items = Member(database, "Tables", "items");
  items["sections"]["Common"]["values"]["Name"] = "products";
  items["sections"]["MySQLDump"]["values"]["CharSet"] = expected.charset;
  Member(items, "Fields", "label")["sections"]["Common"]["values"]["Name"] = "title";
  Json& qty = Member(items, "Fields", "qty")["sections"]["ZVDump"]["values"];
  ASSERT_EQ(qty["Type"], "BIGINT");
  qty["Type"] = "int";
  Member(items, "Fields", "note")["sections"]["ZVDump"]["values"]["Type"] = "VARCHAR(5)";
  Member(items, "Fields", "secret")["sections"]["Options"]["values"]["Selected"] = 0;
  WriteJson(m_plan, plan);

  const std::string script = m_db.Dir().File("out.sql");
  const ProgramResult run =
      RunZvdump(WithTarget({"convert", m_db.Path(), "--plan", m_plan, "-o", script, "--quiet",
                            "--database", kDatabase, "--drop-database", "--no-views"},
                           GetParam()));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(LoadsSilently(*client, script));

  EXPECT_EQ(Query(*client,
                  "SELECT TABLE_NAME, TABLE_COLLATION FROM information_schema.TABLES WHERE "
                  "TABLE_SCHEMA = 'zv_rt_plan' ORDER BY TABLE_NAME;"),
            expected.collations);
  EXPECT_EQ(Query(*client,
                  "SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
                  "TABLE_SCHEMA = 'zv_rt_plan' AND TABLE_NAME = 'products' "
                  "ORDER BY ORDINAL_POSITION;"),
            expected.columns);
  // The foreign key follows the renamed table.
  EXPECT_EQ(Query(*client,
                  "SELECT REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                  "WHERE CONSTRAINT_SCHEMA = 'zv_rt_plan' AND TABLE_NAME = 'tags';"),
            "products\n");

  std::ifstream in(script, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<TableCheck> checks = {
      {"items_kept", "id", "products", {"id", "title", "price", "qty", "note"}},
      {"tags", "id"},
  };
  for (const TableCheck& check : checks) {
    SCOPED_TRACE(check.source);
    const std::vector<std::string> differences =
        CompareTable(*client, m_db.Path(), kDatabase, check, text.str());
    EXPECT_TRUE(differences.empty()) << JoinLines(differences);
  }
}

}  // namespace
}  // namespace zvtest
