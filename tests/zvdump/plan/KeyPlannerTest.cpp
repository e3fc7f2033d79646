#include "zvdump/plan/KeyPlanner.h"

#include <gtest/gtest.h>

#include "support/PlanBuilder.h"

namespace zvdump {
namespace {

using Level = Notice::Level;
using zvtest::Int;
using zvtest::PlanBuilder;
using zvtest::Text;

std::string Chars(int count) {
  return std::string(static_cast<size_t>(count), 'x');
}

PlanOptions Engine(const std::string& engine) {
  PlanOptions options;
  options.engine = engine;
  return options;
}

TEST(KeyPlannerTest, WholeKeyColumnsGetTheRoomOfTheirKey) {
  PlanBuilder db;
  db.Table("t");
  db.Column("code", "TEXT", {Text(Chars(20)), Text("a")});
  db.Column("blob", "BLOB", {zvtest::Blob(Chars(7))});
  db.Index("u", true, {"code", "blob"});
  const DatabasePlan plan = db.Plan();
  const TablePlan& table = plan.tables[0];
  // 3072 bytes shared by the two: 384 characters of four bytes, 1536 bytes.
  EXPECT_EQ(table.columns[0].type.TypeText(), "VARCHAR(384)");
  EXPECT_EQ(table.columns[0].modifiers, "COLLATE utf8mb4_nopad_bin");
  EXPECT_EQ(table.columns[1].type.TypeText(), "VARBINARY(1536)");
  EXPECT_EQ(table.indexes[0].parts[0].subPart, 0);
  EXPECT_FALSE(plan.HasErrors());
}

TEST(KeyPlannerTest, KeyColumnsHaveRoomForNewValues) {
  static const struct {
    const char* label;
    const char* type;
    std::vector<zvtest::StoredValue> values;
    bool primary;
    const char* expected;
  } kRows[] = {
      {"empty table's text primary key", "TEXT", {}, true, "VARCHAR(768)"},
      {"short codes in a unique key", "TEXT", {Text("ABCDEFGH")}, false, "VARCHAR(768)"},
      {"declared length the data fits", "VARCHAR(12)", {Text("ab")}, true, "VARCHAR(12)"},
      {"untyped column", "", {Text("x")}, false, "VARCHAR(768)"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    PlanBuilder db;
    db.Table("t");
    db.Column("code", row.type, row.values);
    if (row.primary) {
      db.PrimaryKey({"code"}, false);
    } else {
      db.Index("u", true, {"code"});
    }
    const DatabasePlan plan = db.Plan();
    EXPECT_EQ(plan.tables[0].columns[0].type.TypeText(), row.expected);
    EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
  }
}

TEST(KeyPlannerTest, TwoColumnForeignKeysShareTheRoomInsteadOfShrinkingToTheirValues) {
  PlanBuilder db;
  db.Table("unit");
  db.Column("auth", "TEXT", {Text("EPSG")});
  db.Column("code", "TEXT", {Text("9001")});
  db.PrimaryKey({"auth", "code"});
  db.Index("by_code", true, {"code"});  // gives code a key of its own
  db.Table("ellipsoid");
  db.Column("uom_auth", "TEXT", {Text("EPSG")});
  db.Column("uom_code", "TEXT", {Text("9001")});
  db.ForeignKey({"uom_auth", "uom_code"}, "unit", {"auth", "code"});
  const DatabasePlan plan = db.Plan();
  EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
  for (const auto& table : plan.tables) {
    int64_t cost = 0;
    for (const auto& column : table.columns) {
      SCOPED_TRACE(table.name + "." + column.name);
      EXPECT_EQ(column.type.keyword, "VARCHAR");
      EXPECT_GE(column.type.length, 383);  // room for new values, not 4 characters
      cost += KeyBytes(column.type, plan.charset);
    }
    EXPECT_LE(cost, 3072) << table.name;
  }
}

// MySQL takes a foreign key only to a primary or unique key of its parent,
// in that key's order: one over the same columns in another order is
// written in the key's order, one to other columns is dropped.
TEST(KeyPlannerTest, ForeignKeysForMySqlNameAUniqueKeyOfTheirParent) {
  PlanBuilder db;
  db.Table("parent");
  db.Column("a", "INTEGER", {Int(1)});
  db.Column("b", "INTEGER", {Int(2)});
  db.Column("c", "INTEGER", {Int(3)});
  db.Index("ab", true, {"a", "b"});
  db.Table("child");
  db.Column("x", "INTEGER", {Int(2)});
  db.Column("y", "INTEGER", {Int(1)});
  db.Column("z", "INTEGER", {Int(3)});
  db.ForeignKey({"x", "y"}, "parent", {"b", "a"});
  db.ForeignKey({"z"}, "parent", {"c"});
  PlanOptions options;
  options.target = Target::kMySql;
  const DatabasePlan mysql = db.Plan(options);
  EXPECT_FALSE(mysql.HasErrors()) << zvtest::NoticesOf(mysql, Level::kError);
  const TablePlan& child = mysql.tables.at(1);
  ASSERT_EQ(child.foreignKeys.size(), 1u);
  EXPECT_EQ(child.foreignKeys[0].columns, (std::vector<int>{1, 0}));
  EXPECT_EQ(child.foreignKeys[0].parentColumns, (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(zvtest::NoticesOf(mysql, Level::kWarning)
                .find("the foreign key to 'parent' is dropped: its columns are no primary or "
                      "unique key there"),
            std::string::npos);
  // MariaDB keeps both as SQLite declared them.
  const DatabasePlan maria = db.Plan();
  ASSERT_EQ(maria.tables.at(1).foreignKeys.size(), 2u);
  EXPECT_EQ(maria.tables.at(1).foreignKeys[0].parentColumns, (std::vector<std::string>{"b", "a"}));
}

// MySQL's InnoDB counts 40 bytes and a length byte of every column of
// variable length: no type fits more than 196 of them in a row.
TEST(KeyPlannerTest, MySqlCountsEveryVariableColumnAtItsPrefix) {
  const CharsetInfo mysql = LookupCharset("utf8mb4", Target::kMySql);
  const CharsetInfo maria = LookupCharset("utf8mb4", Target::kMariaDb);
  MySqlType varchar;
  varchar.kind = MySqlKind::kText;
  varchar.keyword = "VARCHAR";
  varchar.length = 64;
  EXPECT_EQ(InlineBytes(varchar, mysql), 41);
  EXPECT_EQ(InlineBytes(varchar, maria), 21);  // off the page beyond 255 bytes
  varchar.length = 5;
  EXPECT_EQ(InlineBytes(varchar, mysql), 21);
  EXPECT_EQ(InlineBytes(varchar, maria), 21);

  PlanBuilder db;
  db.Table("wide");
  for (int i = 0; i < 200; ++i) db.Column("c" + std::to_string(i), "TEXT", {Text("v")});
  PlanOptions options;
  options.target = Target::kMySql;
  EXPECT_NE(zvtest::NoticesOf(db.Plan(options), Level::kError)
                .find("more than MySQL allows in "
                      "InnoDB"),
            std::string::npos);
  EXPECT_FALSE(db.Plan().HasErrors());
}

TEST(KeyPlannerTest, ManyTextKeysGiveBackTheirRoomSoTheRowFits) {
  PlanBuilder db;
  db.Table("t");
  // 25 unique columns of 768 characters would need 76,850 bytes a row.
  for (int i = 0; i < 25; ++i) {
    const std::string name = "c" + std::to_string(i);
    db.Column(name, "TEXT", {Text("v")});
    db.Index("u" + std::to_string(i), true, {name});
  }
  const DatabasePlan plan = db.Plan();
  EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
  int64_t rowBytes = 0;
  for (const auto& column : plan.tables[0].columns) {
    EXPECT_EQ(column.type.keyword, "VARCHAR");
    rowBytes += RowBytes(column.type, plan.charset);
  }
  EXPECT_LE(rowBytes, kMaxRowBytes);
}

TEST(KeyPlannerTest, PlainIndexesShareTheKeyLengthAsPrefixes) {
  static const struct {
    const char* label;
    std::vector<const char*> types;  // one column each, all in one plain index
    std::vector<int> subParts;
  } kRows[] = {
      {"one TEXT", {"TEXT"}, {768}},
      {"two TEXT", {"TEXT", "TEXT"}, {384, 384}},
      {"short VARCHAR kept whole", {"VARCHAR(10)", "TEXT"}, {0, 758}},
      {"BIGINT takes its 8 bytes", {"BIGINT", "TEXT"}, {0, 766}},
      {"long VARCHAR cut", {"VARCHAR(1000)"}, {768}},
      {"BLOB counts bytes", {"BLOB"}, {3072}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    PlanBuilder db;
    db.Table("t");
    std::vector<std::string> names;
    for (size_t i = 0; i < row.types.size(); ++i) {
      names.push_back("c" + std::to_string(i));
      const std::string type = row.types[i];
      db.Column(names.back(), type,
                {type == "BIGINT"              ? Int(1)
                 : type.starts_with("VARCHAR") ? Text("a")
                                               : Text(Chars(5000))});
    }
    db.Index("ix", false, names);
    const DatabasePlan plan = db.Plan();
    std::vector<int> subParts;
    for (const auto& part : plan.tables[0].indexes[0].parts) subParts.push_back(part.subPart);
    EXPECT_EQ(subParts, row.subParts);
  }
}

TEST(KeyPlannerTest, CompositeUniqueKeysShrinkToTheirLongestValues) {
  PlanBuilder db;
  db.Table("t");
  db.Column("name", "VARCHAR(800)", {Text(Chars(10))});
  db.Column("n", "INT", {Int(1)});
  db.Index("u", true, {"name", "n"});
  const DatabasePlan plan = db.Plan();
  EXPECT_EQ(plan.tables[0].columns[0].type.TypeText(), "VARCHAR(10)");
  EXPECT_NE(zvtest::NoticesOf(plan, Level::kNote).find("VARCHAR(10)"), std::string::npos);
}

TEST(KeyPlannerTest, TooLongUniqueKeysFallBackToAHash) {
  PlanBuilder db;
  db.Table("t");
  db.Column("long", "TEXT", {Text(Chars(1000))});
  db.Index("u", true, {"long"});
  db.Table("p");
  db.Column("long", "TEXT", {Text(Chars(1000))});
  db.PrimaryKey({"long"});
  const DatabasePlan plan = db.Plan();
  EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
  EXPECT_EQ(plan.tables[0].columns[0].type.TypeText(), "LONGTEXT");
  EXPECT_TRUE(plan.tables[0].indexes[0].unique);
  EXPECT_EQ(plan.tables[0].indexes[0].parts[0].subPart, 0);  // a prefix would change what is unique
  // A primary key cannot be a hash: it becomes a unique key.
  EXPECT_FALSE(plan.tables[1].indexes[0].primary);
  EXPECT_TRUE(plan.tables[1].indexes[0].unique);
  EXPECT_EQ(plan.tables[1].columns[0].type.TypeText(), "LONGTEXT");
  EXPECT_NE(zvtest::NoticesOf(plan, Level::kWarning, "p").find("unique key"), std::string::npos);
}

TEST(KeyPlannerTest, KeysAForeignKeyNeedsMustFit) {
  PlanBuilder db;
  db.Table("parent");
  db.Column("code", "TEXT", {Text(Chars(1000))});
  db.PrimaryKey({"code"});
  db.Table("child");
  db.Column("code", "TEXT", {Text(Chars(5))});
  db.ForeignKey({"code"}, "parent", {"code"});
  const DatabasePlan plan = db.Plan();
  EXPECT_TRUE(plan.HasErrors());
  EXPECT_NE(zvtest::NoticesOf(plan, Level::kError, "parent").find("foreign key"),
            std::string::npos);
}

TEST(KeyPlannerTest, EnginesHaveTheirOwnKeyLimits) {
  static const struct {
    const char* engine;
    const char* type;
  } kRows[] = {
      {"InnoDB", "VARCHAR(768)"},  // all of 3072 bytes
      {"Aria", "VARCHAR(500)"},    // of 2000
      {"MyISAM", "LONGTEXT"},      // more than 1000: kept unique by a hash
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.engine);
    PlanBuilder db;
    db.Table("t");
    db.Column("code", "TEXT", {Text(Chars(300))});
    db.Index("u", true, {"code"});
    EXPECT_EQ(db.Plan(Engine(row.engine)).tables[0].columns[0].type.TypeText(), row.type);
  }
}

TEST(KeyPlannerTest, ForeignKeyEndsGetOneType) {
  static const struct {
    const char* label;
    const char* parentType;
    std::vector<zvtest::StoredValue> parentValues;
    const char* childType;
    std::vector<zvtest::StoredValue> childValues;
    const char* type;  // of both ends afterwards
  } kRows[] = {
      {"INT to INTEGER", "INTEGER", {Int(1)}, "INT", {Int(1)}, "BIGINT"},
      {"SMALLINT to INT", "INT", {Int(1)}, "SMALLINT", {Int(1)}, "INT"},
      {"unsigned to signed", "INT", {Int(1)}, "INT UNSIGNED", {Int(1)}, "BIGINT"},
      {"integer texts to INTEGER", "INTEGER", {Int(1)}, "TEXT", {Text("1"), Text("22")}, "BIGINT"},
      {"texts to INTEGER", "INTEGER", {Int(1)}, "TEXT", {Text("one"), Text("1")}, "VARCHAR(768)"},
      {"VARCHAR to VARCHAR", "VARCHAR(10)", {Text("a")}, "VARCHAR(20)", {Text("a")}, nullptr},
      {"DECIMALs", "DECIMAL(10,2)", {}, "DECIMAL(8,4)", {}, "DECIMAL(12,4)"},
      {"DECIMALs of one precision", "DECIMAL(10,2)", {}, "DECIMAL(10,3)", {}, "DECIMAL(11,3)"},
      {"DECIMALs of one scale", "DECIMAL(10,2)", {}, "DECIMAL(12,2)", {}, "DECIMAL(12,2)"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    PlanBuilder db;
    db.Table("parent");
    db.Column("id", row.parentType, row.parentValues);
    db.PrimaryKey({"id"}, std::string(row.parentType) == "INTEGER");
    db.Table("child");
    db.Column("ref", row.childType, row.childValues);
    db.ForeignKey({"ref"}, "parent", {"id"});
    const DatabasePlan plan = db.Plan();
    EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
    const MySqlType& parent = plan.tables[0].columns[0].type;
    const MySqlType& child = plan.tables[1].columns[0].type;
    if (row.type) {
      EXPECT_EQ(parent.TypeText(), row.type);
      EXPECT_EQ(child.TypeText(), row.type);
      EXPECT_EQ(parent.isUnsigned, child.isUnsigned);
    } else {
      // Lengths may differ; kind and character set may not.
      EXPECT_EQ(parent.TypeText(), "VARCHAR(10)");
      EXPECT_EQ(child.TypeText(), "VARCHAR(20)");
    }
  }
}

// A parent that one child's texts make a string stays one: another child's
// integers follow it, instead of taking the parent back to BIGINT and leaving
// the first child's key between a string and an integer (which the server
// refuses to create).
TEST(KeyPlannerTest, AParentMadeAStringByOneChildStaysOneForTheOthers) {
  for (const bool textChildFirst : {true, false}) {
    SCOPED_TRACE(textChildFirst ? "text child first" : "integer child first");
    PlanBuilder db;
    db.Table("parent");
    db.Column("id", "INTEGER", {Int(1), Int(2)});
    db.PrimaryKey({"id"}, true);
    const auto addChild = [&db](const char* name, const char* type,
                                std::vector<zvtest::StoredValue> values) {
      db.Table(name);
      db.Column("ref", type, std::move(values));
      db.ForeignKey({"ref"}, "parent", {"id"});
    };
    if (textChildFirst) addChild("named", "TEXT", {Text("1"), Text("zz")});
    addChild("counted", "INT", {Int(2)});
    addChild("also", "INTEGER", {Int(1)});
    if (!textChildFirst) addChild("named", "TEXT", {Text("1"), Text("zz")});
    const DatabasePlan plan = db.Plan();
    EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
    const MySqlType& parent = plan.tables[0].columns[0].type;
    EXPECT_TRUE(parent.IsString()) << parent.TypeText();
    for (size_t t = 1; t < plan.tables.size(); ++t) {
      SCOPED_TRACE(plan.tables[t].name);
      const MySqlType& child = plan.tables[t].columns[0].type;
      EXPECT_EQ(child.kind, parent.kind) << child.TypeText() << " against " << parent.TypeText();
      EXPECT_EQ(child.charset, parent.charset);
      EXPECT_EQ(child.collation, parent.collation);
    }
  }
}

// A two-column foreign key onto a parent whose text column fills the key
// limit by itself: the parent's columns shrink with the child's, so that the
// parent's index covers them whole (a prefix cannot back a foreign key).
TEST(KeyPlannerTest, AParentsColumnsFitTheKeyTheirForeignKeyNeeds) {
  PlanBuilder db;
  db.Table("parent");
  db.Column("id", "INTEGER", {Int(1)});
  db.PrimaryKey({"id"}, true);
  db.Column("n", "INT", {Int(5)});
  db.Table("named");
  db.Column("ref", "TEXT", {Text("zz")});
  db.ForeignKey({"ref"}, "parent", {"id"});
  db.Table("pair");
  db.Column("a", "INT", {});
  db.Column("b", "INT", {});
  db.ForeignKey({"a", "b"}, "parent", {"id", "n"});
  const DatabasePlan plan = db.Plan();
  EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
  const TablePlan& parent = plan.tables[0];
  bool covered = false;
  for (const IndexPlan& index : parent.indexes) {
    for (const IndexPartPlan& part : index.parts) {
      EXPECT_EQ(part.subPart, 0) << index.name << " " << parent.columns[part.column].name;
    }
    covered = covered ||
              (index.parts.size() >= 2 && index.parts[0].column == 0 && index.parts[1].column == 1);
  }
  EXPECT_TRUE(covered);
  EXPECT_EQ(plan.tables[2].columns[0].type.kind, parent.columns[0].type.kind);
}

// Keys find their parent by its name in any case, each list in the order of
// the tables that hold the keys, a table's own keys onto itself among them.
TEST(KeyPlannerTest, KeysAreFoundByTheTableTheyReference) {
  DatabasePlan plan;
  const struct {
    const char* table;
    std::vector<const char*> parents;
  } kTables[] = {
      {"child", {"PARENT", "missing", "Other"}},
      {"Parent", {"parent"}},
      {"other", {}},
      {"late", {"Parent", "other"}},
  };
  for (const auto& row : kTables) {
    TablePlan table;
    table.name = row.table;
    for (const char* parent : row.parents) {
      ForeignKeyPlan key;
      key.parentTable = parent;
      table.foreignKeys.push_back(key);
    }
    plan.tables.push_back(std::move(table));
  }
  const ReferencingKeys referencing = KeysByParent(plan);
  ASSERT_EQ(referencing.size(), 4u);
  const auto key = [&](size_t table, size_t k) { return &plan.tables[table].foreignKeys[k]; };
  EXPECT_TRUE(referencing[0].empty());
  EXPECT_EQ(referencing[1], (std::vector<const ForeignKeyPlan*>{key(0, 0), key(1, 0), key(3, 0)}));
  EXPECT_EQ(referencing[2], (std::vector<const ForeignKeyPlan*>{key(0, 2), key(3, 1)}));
  EXPECT_TRUE(referencing[3].empty());
}

TEST(KeyPlannerTest, AutoIncrementGivesWayToATextForeignKey) {
  PlanBuilder db;
  db.Table("parent");
  db.Column("id", "INTEGER", {Int(1)});
  db.PrimaryKey({"id"}, true);
  db.Table("child");
  db.Column("ref", "TEXT", {Text("one")});
  db.ForeignKey({"ref"}, "parent", {"id"});
  const DatabasePlan plan = db.Plan();
  EXPECT_FALSE(plan.tables[0].columns[0].autoIncrement);
  EXPECT_EQ(plan.tables[0].columns[0].extra, "");
  EXPECT_NE(zvtest::NoticesOf(plan, Level::kWarning, "parent").find("AUTO_INCREMENT"),
            std::string::npos);
}

TEST(KeyPlannerTest, ParentsGetAnIndexForTheirForeignKeys) {
  PlanBuilder db;
  db.Table("parent");
  db.Column("id", "INTEGER", {Int(1)});
  db.Column("code", "INT", {Int(5)});
  db.PrimaryKey({"id"}, true);
  db.Table("child");
  db.Column("byId", "INTEGER", {Int(1)});
  db.Column("byCode", "INT", {Int(5)});
  db.ForeignKey({"byId"}, "parent", {"id"});
  db.ForeignKey({"byCode"}, "parent", {"code"});
  const DatabasePlan plan = db.Plan();
  const TablePlan& parent = plan.tables[0];
  ASSERT_EQ(parent.indexes.size(), 2u);  // the primary key serves the first
  EXPECT_FALSE(parent.indexes[1].unique);
  EXPECT_EQ(parent.indexes[1].parts[0].column, 1);
  EXPECT_EQ(parent.indexes[1].name, "code");
}

// The numbers of columns at which MariaDB 10.11 (InnoDB, utf8mb4, nullable
// columns) refuses a table with error 1118, as measured on the server: the
// planner must keep `fits` columns and change something at one more.
TEST(KeyPlannerTest, RowLimitsMatchMariaDb) {
  static const struct {
    const char* type;
    int fits;
    bool convertible;  // one more column is mended by turning VARCHARs into LONGTEXT
  } kRows[] = {
      {"VARCHAR(63)", 32, true},   // 252 bytes each, kept inline: 8126-byte limit
      {"VARCHAR(16)", 124, true},  // 64 bytes each
      {"VARCHAR(64)", 253, true},  // 256 bytes, off the page: 65535-byte limit
      {"VARCHAR(400)", 40, true}, {"LONGTEXT", 383, false}, {"BIGINT", 997, false},
  };
  for (const auto& row : kRows) {
    for (int count : {row.fits, row.fits + 1}) {
      SCOPED_TRACE(testing::Message() << count << " x " << row.type);
      PlanBuilder db;
      db.Table("wide");
      for (int i = 0; i < count; ++i) db.Column("c" + std::to_string(i), row.type);
      const DatabasePlan plan = db.Plan();
      int changed = 0;
      for (const auto& column : plan.tables[0].columns)
        changed += column.type.TypeText() != row.type;
      if (count == row.fits) {
        EXPECT_FALSE(plan.HasErrors());
        EXPECT_EQ(changed, 0);
      } else if (row.convertible) {
        EXPECT_FALSE(plan.HasErrors()) << zvtest::NoticesOf(plan, Level::kError);
        EXPECT_GT(changed, 0);
      } else {
        EXPECT_TRUE(plan.HasErrors());
      }
    }
  }
}

TEST(KeyPlannerTest, RowSizeSparesKeyColumns) {
  PlanBuilder db;
  db.Table("t");
  for (int i = 0; i < 33; ++i) db.Column("c" + std::to_string(i), "VARCHAR(63)", {Text("a")});
  db.Index("u", true, {"c0"});
  const DatabasePlan plan = db.Plan();
  EXPECT_FALSE(plan.HasErrors());
  // All are alike; the first that may change is c1, as c0 is in a unique key.
  EXPECT_EQ(plan.tables[0].columns[0].type.TypeText(), "VARCHAR(63)");
  EXPECT_EQ(plan.tables[0].columns[1].type.TypeText(), "LONGTEXT");
}

}  // namespace
}  // namespace zvdump
