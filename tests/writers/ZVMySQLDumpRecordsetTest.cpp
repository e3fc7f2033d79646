/*
 * Drives the row writer over small table descriptions and compares the exact SQL it produces.
 * Create opens the writer on a table writer, AddNew starts a row from the column defaults,
 * SetFieldValue changes cells, and Update(1) writes the row or, after SetExtendedInsert, gathers
 * it into a longer statement. Written returns what came out since its previous call, so tests also
 * call it to drop setup output before the part they check. Names are changed between rows in many
 * tests because the writer has to follow the live table description.
 */
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "core/ZVVariant.h"
#include "mysql/ZVMySQLBuilders.h"
#include "support/ZVExpectDumpError.h"
#include "writers/ZVWriterFixture.h"

namespace {

using zvtest::AddMySQLField;
using zvtest::AddMySQLTable;

// shop (id INT DEFAULT 0, name VARCHAR(20) DEFAULT 'n/a', note TEXT, data BLOB)
class CZVMySQLDumpRecordsetTest : public zvtest::WriterFixture {
 protected:
  // Can be called again within a test to start over with other options. The closing Written drops
  // what building the table wrote, so the next call returns the row writer's output alone.
  void OpenShop(int quoteNames, int comments, std::u16string tableName = u"shop") {
    Open(quoteNames, comments);
    CZVMySQLDumpTableInfo* table = AddMySQLTable(m_plan, tableName);
    AddMySQLField(*table, u"id");
    AddMySQLField(*table, u"name", u"varchar(20)")->SetDefault(u"n/a");
    // The cast picks the pointer overload, and a null pointer makes the default NULL. A text
    // column with no default set starts as an empty string instead, as the label column in
    // NamesFollowEveryChangeBetweenRows shows.
    AddMySQLField(*table, u"note", u"text")->SetDefault(static_cast<CZVVariant*>(nullptr));
    AddMySQLField(*table, u"data", u"blob");
    m_tableSet.AddTableEx(table, 1);
    m_table.Create(&m_tableSet, tableName);
    Written();
  }

  // The order of these two members matters: m_rows is destroyed first, and its destructor may
  // still write gathered rows that belong to m_table.
  CZVMySQLDumpTable m_table;
  CZVMySQLDumpRecordset m_rows;
};

TEST_F(CZVMySQLDumpRecordsetTest, WritesTheDataBannerWhenOpened) {
  OpenShop(1, 1);
  m_rows.Create(&m_table, 0);
  EXPECT_EQ(Written(), "\n--\n-- Dumping data for table `shop`\n--\n\n");
  // Opening the same writer again repeats the banner, since it belongs to Create and not to the
  // first row. With comments off, as below, Create writes nothing.
  m_rows.Create(&m_table, 0);
  EXPECT_EQ(Written(), "\n--\n-- Dumping data for table `shop`\n--\n\n");

  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  EXPECT_EQ(Written(), "");
}

TEST_F(CZVMySQLDumpRecordsetTest, BannerNameCannotEndTheComment) {
  // A "--" comment runs to the end of its line. If the newline in the name were kept, the rest of
  // the name would stand on a line of its own and be read as SQL.
  OpenShop(1, 1, u"sh\nop");
  m_rows.Create(&m_table, 0);
  EXPECT_EQ(Written(), "\n--\n-- Dumping data for table `sh op`\n--\n\n");
}

TEST_F(CZVMySQLDumpRecordsetTest, CellsStartNullTypedLikeTheirColumns) {
  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  ASSERT_EQ(m_rows.GetFieldCount(), 4);
  // The cell types come from the declared column types, before a row exists: int gives a number,
  // varchar and text give text, blob gives binary.
  const DataTypes kTypes[] = {zv::kDataTypeNumber, zv::kDataTypeText, zv::kDataTypeText,
                              zv::kDataTypeBinary};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(m_rows.GetFieldValue(i), nullptr);
    EXPECT_EQ(m_rows.GetFieldValue(i)->IsNULL(), 1);
    EXPECT_EQ(m_rows.GetFieldValue(i)->GetType(), kTypes[i]);
  }
  // A lookup by name returns the very cell that the position returns, not a copy. Positions
  // outside 0 to 3 and unknown names give null, not an error.
  EXPECT_EQ(m_rows.GetFieldValue(u"data"), m_rows.GetFieldValue(3));
  EXPECT_EQ(m_rows.GetFieldValue(4), nullptr);
  EXPECT_EQ(m_rows.GetFieldValue(-1), nullptr);
  EXPECT_EQ(m_rows.GetFieldValue(u"missing"), nullptr);
}

TEST_F(CZVMySQLDumpRecordsetTest, WritesOneInsertPerRow) {
  // Name quoting is switched off here, yet the statements below still carry backquotes: INSERT
  // statements quote names whatever that option says.
  OpenShop(0, 0);
  m_rows.Create(&m_table, 0);

  // A row of the column defaults.
  EXPECT_EQ(m_rows.AddNew(), 1);
  EXPECT_EQ(m_rows.IsEditMode(), 1);
  EXPECT_EQ(m_rows.Update(1), 1);
  EXPECT_EQ(m_rows.IsEditMode(), 0);
  EXPECT_EQ(Written(),
            "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES (0,'n/a',NULL,NULL);\n");

  // Values by position and by name; the form follows the value's own type.
  m_rows.AddNew();
  CZVVariant id(7, zv::kDataTypeNumber);
  // Holds the characters that need escaping in a MySQL string: both quotes, carriage return,
  // newline and backslash. Each comes out as a backslash pair.
  CZVVariant name(u"Ann's \"shop\"\r\n\\", zv::kDataTypeText);
  const unsigned char bytes[] = {0x00, 0xff, 0x10};
  // Binary data put into the text column note is still written as hex, 0x00ff10, because the
  // value's type decides and not the column's.
  CZVVariant hexInText(bytes, 3, zv::kDataTypeBinary);
  // A length of 0 makes an empty binary value, which is not NULL. It is written as X'' because 0x
  // with no digits after it is no literal.
  CZVVariant data(bytes, 0, zv::kDataTypeBinary);
  EXPECT_EQ(m_rows.SetFieldValue(0, &id), 1);
  EXPECT_EQ(m_rows.SetFieldValue(u"name", &name), 1);
  EXPECT_EQ(m_rows.SetFieldValue(u"note", &hexInText), 1);
  EXPECT_EQ(m_rows.SetFieldValue(3, &data), 1);
  EXPECT_EQ(m_rows.Update(1), 1);
  EXPECT_EQ(Written(),
            "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES "
            "(7,'Ann\\'s \\\"shop\\\"\\r\\n\\\\',0x00ff10,X'');\n");

  // A cell set in one row does not leak into the next.
  m_rows.AddNew();
  m_rows.Update(1);
  EXPECT_EQ(Written(),
            "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES (0,'n/a',NULL,NULL);\n");
  // The writer keeps no rows to read back, so after three written rows the count is still 0 and
  // the position is at the end.
  EXPECT_EQ(m_rows.GetRecordCount(), 0);
  EXPECT_EQ(m_rows.GetEOF(), 1);
}

TEST_F(CZVMySQLDumpRecordsetTest, NumberTextThatIsNoLiteralIsQuoted) {
  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  // A value typed as number or boolean may carry arbitrary text. Text that reads as a number is
  // written unquoted with its digits untouched, so 12.500000 keeps its zeros; the rest becomes a
  // quoted string, which keeps "1; DROP TABLE x" inside the value.
  static const struct {
    const char16_t* text;
    DataTypes type;
    const char* literal;
  } kCases[] = {
      {u"12.500000", zv::kDataTypeNumber, "12.500000"},
      {u"-1e5", zv::kDataTypeNumber, "-1e5"},
      {u"1; DROP TABLE x", zv::kDataTypeNumber, "'1; DROP TABLE x'"},
      {u"abc", zv::kDataTypeBoolean, "'abc'"},
      {u"1", zv::kDataTypeBoolean, "1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.literal);
    m_rows.AddNew();
    CZVVariant value(c.text, c.type);
    m_rows.SetFieldValue(0, &value);
    m_rows.Update(1);
    EXPECT_EQ(Written(), std::string("INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES (") +
                             c.literal + ",'n/a',NULL,NULL);\n");
  }
}

TEST_F(CZVMySQLDumpRecordsetTest, NamesAreAlwaysQuotedAndBackquotesDoubled) {
  // A backquote inside a name would end the quoted name early, so it is doubled: odd`table becomes
  // `odd``table`. This holds with quoting switched off as well.
  OpenShop(0, 0, u"odd`table");
  m_table.GetTableInfo()->Fields[0]->SetName(u"i`d");
  m_rows.Create(&m_table, 0);
  m_rows.AddNew();
  m_rows.Update(1);
  EXPECT_EQ(Written(),
            "INSERT INTO `odd``table` (`i``d`,`name`,`note`,`data`) VALUES "
            "(0,'n/a',NULL,NULL);\n");
}

TEST_F(CZVMySQLDumpRecordsetTest, NamesAreReadForEveryRow) {
  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  m_rows.AddNew();
  m_rows.Update(1);
  Written();
  // These names are set on the description directly, past the table and column writers, so nothing
  // tells the row writer about the change. It has to notice by itself.
  m_table.GetTableInfo()->Fields[1]->SetName(u"title");
  m_table.GetTableInfo()->SetName(u"store");
  m_rows.AddNew();
  m_rows.Update(1);
  EXPECT_EQ(Written(),
            "INSERT INTO `store` (`id`,`title`,`note`,`data`) VALUES (0,'n/a',NULL,NULL);\n");
}

// The opening of the statements and the lookups by name are kept from row
// to row; every way a name or the column list can change between two rows
// shows in the next row.
TEST_F(CZVMySQLDumpRecordsetTest, NamesFollowEveryChangeBetweenRows) {
  // The steps build on one another: each expected statement includes the changes of the steps
  // before it, so moving or removing a step changes the later expectations.
  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  CZVTableInfo* table = m_table.GetTableInfo();
  // Made before the rows, so that only the change itself can tell.
  CZVMySQLDumpFieldInfo label(u"label", u"varchar(20)", u"", u"", 1);
  CZVMySQLDumpFieldInfo renamed(u"NOTE", u"text", u"", u"", 1);
  renamed.SetDefault(static_cast<CZVVariant*>(nullptr));
  using Change = std::function<void(CZVMySQLDumpTable&)>;
  const struct {
    const char* label;
    Change change;
    const char* insert;  // the next row's statement after INSERT INTO
  } kSteps[] = {
      {"nothing", [](CZVMySQLDumpTable&) {},
       "`shop` (`id`,`name`,`note`,`data`) VALUES (0,'n/a',NULL,NULL)"},
      {"renamed through the column writer",
       [](CZVMySQLDumpTable& t) { t.GetField(1)->SetFieldName(u"title", 0); },
       "`shop` (`id`,`title`,`note`,`data`) VALUES (0,'n/a',NULL,NULL)"},
      {"replaced through the column writer",
       [&](CZVMySQLDumpTable& t) { t.GetField(1)->SetFieldInfo(&label, 0); },
       "`shop` (`id`,`label`,`note`,`data`) VALUES (0,'',NULL,NULL)"},
      {"assigned after a statement, as writers change descriptions",
       [&](CZVMySQLDumpTable& t) {
         // The statement goes out before the assignment, so a check made only when something is
         // written would come too early to see the new name. The assignment overwrites the
         // description in place and its address stays the same, so comparing pointers would not
         // reveal the change either.
         t.GetDatabaseConnection()->WriteQuery(u"-- changed");
         *static_cast<CZVMySQLDumpFieldInfo*>(t.GetTableInfo()->Fields[2].get()) = renamed;
       },
       "`shop` (`id`,`label`,`NOTE`,`data`) VALUES (0,'',NULL,NULL)"},
      {"table renamed", [](CZVMySQLDumpTable& t) { t.SetTableName(u"Store"); },
       "`Store` (`id`,`label`,`NOTE`,`data`) VALUES (0,'',NULL,NULL)"},
      {"lower case passed down", [](CZVMySQLDumpTable& t) { t.GetTableInfo()->SetLowerCase(1); },
       "`store` (`id`,`label`,`note`,`data`) VALUES (0,'',NULL,NULL)"},
      {"configured from another column",
       [](CZVMySQLDumpTable& t) {
         CZVMySQLDumpFieldInfo other(u"key", u"int(11)", u"", u"", 1);
         t.GetTableInfo()->Fields[0]->Configure(&other);
       },
       "`store` (`key`,`label`,`note`,`data`) VALUES (0,'',NULL,NULL)"},
      {"columns swapped on the description",
       [](CZVMySQLDumpTable& t) {
         auto& fields = t.GetTableInfo()->Fields;
         // The values move along with their columns: NULL for data is now first and 0 for key is
         // last. Swapping the names alone would put the defaults under the wrong columns.
         std::swap(fields[0], fields[3]);
       },
       "`store` (`data`,`label`,`note`,`key`) VALUES (NULL,'',NULL,0)"},
      {"column added at the end: the row keeps its columns",
       [](CZVMySQLDumpTable& t) {
         // The open writer holds four cells, the number of columns at Create. A fifth column at
         // the end is left out of the INSERT until the writer is opened again.
         CZVMySQLDumpFieldInfo column(u"extra", u"int(11)", u"", u"", 1);
         t.AddFieldEx(&column, 0);
       },
       "`store` (`data`,`label`,`note`,`key`) VALUES (NULL,'',NULL,0)"},
      {"column put in front on the description",
       [](CZVMySQLDumpTable& t) {
         auto& fields = t.GetTableInfo()->Fields;
         // The list takes ownership of the new column. Inserting into it directly bypasses
         // AddFieldEx, so the owning table is set by hand. The row still has four cells and takes
         // the first four columns, which pushes key out of the statement.
         auto* column = new CZVMySQLDumpFieldInfo(u"first", u"int(11)", u"", u"", 1);
         column->SetTableInfo(t.GetTableInfo());
         fields.emplace(fields.begin(), column);
       },
       "`store` (`first`,`data`,`label`,`note`) VALUES (0,NULL,'',NULL)"},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.label);
    step.change(m_table);
    // Drops what the change itself wrote, such as the "-- changed" line, so that the comparison
    // sees the row alone.
    Written();
    m_rows.AddNew();
    m_rows.Update(1);
    EXPECT_EQ(Written(), std::string("INSERT INTO ") + step.insert + ";\n");
  }
  // All the changes were made within one table description. Had it been replaced, the steps could
  // pass merely because the writer saw a new object.
  EXPECT_EQ(m_table.GetTableInfo(), table);
}

TEST_F(CZVMySQLDumpRecordsetTest, CellsByNameFollowRenamedColumns) {
  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  m_rows.AddNew();
  CZVVariant value(u"x", zv::kDataTypeText);
  EXPECT_EQ(m_rows.SetFieldValue(u"name", &value), 1);
  EXPECT_EQ(m_rows.GetFieldValue(u"name"), m_rows.GetFieldValue(1));
  // The old name must stop working at once, even in the middle of a row: setting by it returns 0
  // and getting by it returns null, while the cell itself stays at position 1.
  m_table.GetField(1)->SetFieldName(u"title", 0);
  EXPECT_EQ(m_rows.SetFieldValue(u"name", &value), 0);
  EXPECT_EQ(m_rows.GetFieldValue(u"name"), nullptr);
  EXPECT_EQ(m_rows.SetFieldValue(u"title", &value), 1);
  EXPECT_EQ(m_rows.GetFieldValue(u"title"), m_rows.GetFieldValue(1));
  // The first column of a name wins, as in the table writer's lookup.
  m_table.GetTableInfo()->Fields[3]->SetName(u"title");
  EXPECT_EQ(m_rows.GetFieldValue(u"title"), m_rows.GetFieldValue(1));
  m_table.GetTableInfo()->Fields[1]->SetName(u"other");
  EXPECT_EQ(m_rows.GetFieldValue(u"title"), m_rows.GetFieldValue(3));
}

// Rows of the column defaults: (0,'n/a',NULL,NULL), 19 bytes; the opening
// INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES takes 55.
TEST_F(CZVMySQLDumpRecordsetTest, ExtendedInsertsGatherRowsUpToTheLimits) {
  const std::string opening = "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES ";
  const std::string row = "(0,'n/a',NULL,NULL)";
  const auto writeRows = [this](int count) {
    for (int i = 0; i < count; ++i) {
      m_rows.AddNew();
      EXPECT_EQ(m_rows.Update(1), 1);
    }
  };
  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  m_rows.SetExtendedInsert(1 << 20);
  // Taken before the rows, so that the check after Flush shows three rows counted as one
  // statement.
  const std::uint64_t statements = m_connection.GetWrittenQueryCount();
  writeRows(3);
  EXPECT_EQ(Written(), "") << "rows wait for the statement to fill";
  m_rows.Flush();
  EXPECT_EQ(Written(), opening + row + "," + row + "," + row + ";\n");
  EXPECT_EQ(m_connection.GetWrittenQueryCount(), statements + 1);

  // Any other statement comes after the rows gathered before it.
  writeRows(2);
  m_connection.WriteQuery(u"COMMIT;");
  writeRows(1);
  // Create writes the row still waiting from before, so reopening a writer loses nothing. Comments
  // are off here, so no banner appears between the statements.
  m_rows.Create(&m_table, 0);
  EXPECT_EQ(Written(), opening + row + "," + row + ";\nCOMMIT;\n" + opening + row + ";\n");

  // 55 + 19 + 1 + 19 + ";" fit 100 bytes, a third row does not.
  m_rows.SetExtendedInsert(100);
  // Five rows at two to a statement make 2 + 2 + 1; the last one waits for Flush because nothing
  // follows to push it out.
  writeRows(5);
  m_rows.Flush();
  const std::string two = opening + row + "," + row + ";\n";
  EXPECT_EQ(Written(), two + two + opening + row + ";\n");

  // At most two rows; a row larger than the limit is a statement alone.
  m_rows.SetExtendedInsert(1 << 20, 2);
  writeRows(3);
  m_rows.AddNew();
  CZVVariant large(std::string(2000, 'x').c_str(), 1, zv::kDataTypeText);
  m_rows.SetFieldValue(2, &large);
  // The limit changes while one row is gathered and another is open, and neither may be lost. The
  // gathered row leaves as its own statement, the row of 2000 letters follows alone although it
  // exceeds 500 bytes, and the last row starts a new statement.
  m_rows.SetExtendedInsert(500);
  m_rows.Update(1);
  writeRows(1);
  m_rows.Flush();
  EXPECT_EQ(Written(), two + opening + row + ";\n" + opening + "(0,'n/a','" +
                           std::string(2000, 'x') + "',NULL);\n" + opening + row + ";\n");

  // The writer's end writes what it holds; back to one statement a row.
  writeRows(1);
  // Turning gathering off must not strand the waiting row or let the next one overtake it. Both
  // come out as separate statements, in order.
  m_rows.SetExtendedInsert(0);
  writeRows(1);
  EXPECT_EQ(Written(), opening + row + ";\n" + opening + row + ";\n");
  {
    // The inner scope ends this writer without a Flush, so the row checked after it can only have
    // been written by the destructor. The table writer must therefore outlive the row writer.
    CZVMySQLDumpRecordset other;
    other.Create(&m_table, 0);
    other.SetExtendedInsert(1 << 20);
    other.AddNew();
    other.Update(1);
    EXPECT_EQ(Written(), "");
  }
  EXPECT_EQ(Written(), opening + row + ";\n");
}

// Rows made by AppendRowValues (on any thread) and written by WriteMadeRow
// come out as the same rows through AddNew, SetFieldValue and Update do.
TEST_F(CZVMySQLDumpRecordsetTest, GatheredRowsEndWhereTheNamesChange) {
  OpenShop(1, 0, u"Shop");
  m_rows.Create(&m_table, 0);
  m_rows.SetExtendedInsert(1 << 20);
  const auto writeRow = [this] {
    m_rows.AddNew();
    EXPECT_EQ(m_rows.Update(1), 1);
  };
  writeRow();
  // Names made again but the same: the rows stay together.
  m_table.GetTableInfo()->SetLowerCase(0);
  writeRow();
  // No statement between the rows: only the names tell.
  m_table.GetTableInfo()->SetLowerCase(1);
  writeRow();
  writeRow();
  m_rows.Flush();
  const std::string row = "(0,'n/a',NULL,NULL)";
  EXPECT_EQ(Written(), "INSERT INTO `Shop` (`id`,`name`,`note`,`data`) VALUES " + row + "," + row +
                           ";\nINSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES " + row + "," +
                           row + ";\n");
}

// Under each limit, every statement holds as many rows as fit and no more:
// none is longer than the limit (its ";" counted), none could take the next.
TEST_F(CZVMySQLDumpRecordsetTest, ExtendedInsertsStayWithinTheirLimit) {
  const std::string opening = "INSERT INTO `t` (`a`) VALUES ";
  // The opening takes 29 bytes and the longest row, five digits in parentheses, 7. With the
  // semicolon that is 37, so a single row fits even the smallest limit and no statement may exceed
  // it.
  for (std::size_t limit = 40; limit <= 90; ++limit) {
    SCOPED_TRACE(limit);
    Open(1, 0);
    CZVMySQLDumpTableInfo* table = AddMySQLTable(m_plan, u"t");
    AddMySQLField(*table, u"a");
    m_tableSet.AddTableEx(table, 1);
    m_table.Create(&m_tableSet, u"t");
    Written();
    m_rows.Create(&m_table, 0);
    m_rows.SetExtendedInsert(limit);
    std::string rows;
    for (int i = 0; i < 40; ++i) {
      // Mixes one-digit and longer numbers so that statements fill up unevenly. The first values
      // are 0, 7919 and 15838: under limit 40 the first two rows take 29 + 3 + 1 + 6 + 1 = 40
      // bytes, an exact fit, and the third starts a new statement.
      const int number = (i * 7919) % (i % 3 == 0 ? 10 : 100000);
      m_rows.AddNew();
      CZVVariant cell(number, zv::kDataTypeNumber);
      m_rows.SetFieldValue(0, &cell);
      ASSERT_EQ(m_rows.Update(1), 1);
      rows += (rows.empty() ? "(" : ",(") + std::to_string(number) + ")";
    }
    m_rows.Flush();
    const std::string script = Written();
    std::vector<std::string> statements;
    for (std::size_t at = 0; at < script.size();) {
      const std::size_t end = script.find('\n', at);
      ASSERT_NE(end, std::string::npos);
      statements.push_back(script.substr(at, end - at));
      at = end + 1;
    }
    std::string joined;
    for (std::size_t k = 0; k < statements.size(); ++k) {
      const std::string& statement = statements[k];
      ASSERT_TRUE(statement.starts_with(opening) && statement.ends_with(";")) << statement;
      EXPECT_LE(statement.size(), limit) << statement;
      const std::string values =
          statement.substr(opening.size(), statement.size() - opening.size() - 1);
      if (k + 1 < statements.size()) {
        const std::string next = statements[k + 1].substr(opening.size());
        // Cutting at the first comma or semicolon yields a whole row because the table has one
        // column, so commas occur only between rows.
        const std::string nextRow = next.substr(0, next.find_first_of(",;"));
        // The semicolon is already in the statement's size, so taking one more row would cost a
        // comma and the row. If that still fitted the limit, the statement was closed too early.
        EXPECT_GT(statement.size() + 1 + nextRow.size(), limit) << statement << " " << nextRow;
      }
      joined += (joined.empty() ? "" : ",") + values;
    }
    EXPECT_EQ(joined, rows);
  }
}

TEST_F(CZVMySQLDumpRecordsetTest, RowsMadeElsewhereAreWrittenAsUpdateWritesThem) {
  const unsigned char bytes[] = {0x00, 0xff};
  const CZVVariant cells[][4] = {
      {CZVVariant(7, zv::kDataTypeNumber), CZVVariant(u"Ann's \u20ac", zv::kDataTypeText),
       CZVVariant(), CZVVariant(bytes, 2, zv::kDataTypeBinary)},
      {CZVVariant("1e5", 1, zv::kDataTypeNumber), CZVVariant("x\ny", 1, zv::kDataTypeText),
       CZVVariant(std::string(3000, 'z').c_str(), 1, zv::kDataTypeText), CZVVariant()},
  };
  // The three limits cover one statement a row, a limit that the row of 3000 letters exceeds by
  // itself, and one large enough to hold all six rows together.
  for (const std::size_t limit : {std::size_t{0}, std::size_t{200}, std::size_t{1} << 20}) {
    SCOPED_TRACE(limit);
    // Through Update, row by row through WriteMadeRow, all at once through
    // WriteMadeRows.
    std::string scripts[3];
    for (int way = 0; way < 3; ++way) {
      OpenShop(1, 0);
      m_rows.Create(&m_table, 0);
      m_rows.SetExtendedInsert(limit);
      std::string batch;
      std::vector<std::size_t> ends;
      for (int repeat = 0; repeat < 3; ++repeat) {
        for (const auto& row : cells) {
          if (way == 0) {
            m_rows.AddNew();
            for (int c = 0; c < 4; ++c) m_rows.SetFieldValue(c, const_cast<CZVVariant*>(&row[c]));
            m_rows.Update(1);
          } else if (way == 1) {
            // The text starts out filled to show that AppendRowValues adds to what is there. The
            // four letters are cut off again before the row is written.
            std::string text = "kept";
            CZVMySQLDumpRecordset::AppendRowValues(row, 4, text, zv::GetAnsiCodePage());
            m_rows.WriteMadeRow(std::string_view(text).substr(4));
          } else {
            CZVMySQLDumpRecordset::AppendRowValues(row, 4, batch, zv::GetAnsiCodePage());
            // The batch has no separators between rows; ends[i] is the offset just past row i, and
            // the writer finds the rows by these offsets.
            ends.push_back(batch.size());
          }
        }
      }
      if (way == 2) {
        std::size_t written = 0;
        m_rows.WriteMadeRows(batch, ends.data(), ends.size(), &written);
        EXPECT_EQ(written, ends.size());
      }
      m_rows.Flush();
      scripts[way] = Written();
    }
    EXPECT_EQ(scripts[1], scripts[0]);
    EXPECT_EQ(scripts[2], scripts[0]);
    // Equal scripts alone would also pass if all three were empty or wrong in the same way, so one
    // known value is looked for as well.
    EXPECT_NE(scripts[0].find("VALUES (7,'Ann\\'s "), std::string::npos) << scripts[0];
  }
  CZVMySQLDumpRecordset unopened;
  EXPECT_DUMP_ERROR(unopened.WriteMadeRow("(1)"), 4);
  const std::size_t end = 3;
  // Starts at 7 to show that the count is set to 0 even when the call throws, so a caller can rely
  // on it after an error.
  std::size_t written = 7;
  EXPECT_DUMP_ERROR(unopened.WriteMadeRows("(1)", &end, 1, &written), 4);
  EXPECT_EQ(written, 0u);
}

TEST_F(CZVMySQLDumpRecordsetTest, KeepsRowsInOrder) {
  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  CZVVariant value(u"x", zv::kDataTypeText);

  // Before AddNew there is no row to change or close, so these calls throw error 4, even
  // Update(0), which would write nothing. The cell checked afterwards is still NULL: a refused
  // value leaves no trace.
  EXPECT_DUMP_ERROR(m_rows.SetFieldValue(0, &value), 4);
  EXPECT_DUMP_ERROR(m_rows.SetFieldValue(u"name", &value), 4);
  EXPECT_DUMP_ERROR(m_rows.Update(1), 4);
  EXPECT_DUMP_ERROR(m_rows.Update(0), 4);
  EXPECT_EQ(m_rows.GetFieldValue(1)->IsNULL(), 1);

  // Update (0) closes the row without writing it.
  m_rows.AddNew();
  EXPECT_EQ(m_rows.Update(0), 0);
  EXPECT_DUMP_ERROR(m_rows.Update(1), 4);

  // One AddNew, one row: the second Update finds no row open.
  m_rows.AddNew();
  EXPECT_EQ(m_rows.Update(1), 1);
  EXPECT_DUMP_ERROR(m_rows.Update(1), 4);

  // AddNew on an open row starts it over.
  m_rows.AddNew();
  m_rows.SetFieldValue(1, &value);
  // The x set before this second AddNew is dropped and the default returns, so the two statements
  // below are alike. The first of them comes from the earlier Update(1).
  m_rows.AddNew();
  m_rows.Update(1);
  EXPECT_EQ(Written(),
            "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES (0,'n/a',NULL,NULL);\n"
            "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES (0,'n/a',NULL,NULL);\n");

  // Cells that are not there take nothing.
  m_rows.AddNew();
  // With a row open, an unknown cell or a null value is answered with 0 and no exception. The same
  // call without an open row throws instead, as checked at the start of this test.
  EXPECT_EQ(m_rows.SetFieldValue(4, &value), 0);
  EXPECT_EQ(m_rows.SetFieldValue(-1, &value), 0);
  EXPECT_EQ(m_rows.SetFieldValue(u"missing", &value), 0);
  EXPECT_EQ(m_rows.SetFieldValue(0, nullptr), 0);
}

TEST_F(CZVMySQLDumpRecordsetTest, RefusesMovingEditingAndSorting) {
  OpenShop(1, 0);
  m_rows.Create(&m_table, 0);
  // A row is opened first so that the loop can check that a refused call leaves it open.
  m_rows.AddNew();
  using Refused = std::function<int(CZVMySQLDumpRecordset&)>;
  static const struct {
    const char* label;
    Refused call;
  } kRefused[] = {
      {"MoveFirst", [](CZVMySQLDumpRecordset& r) { return r.MoveFirst(); }},
      {"MoveNext", [](CZVMySQLDumpRecordset& r) { return r.MoveNext(); }},
      {"MovePrev", [](CZVMySQLDumpRecordset& r) { return r.MovePrev(); }},
      {"MoveOffset", [](CZVMySQLDumpRecordset& r) { return r.MoveOffset(1); }},
      {"Edit", [](CZVMySQLDumpRecordset& r) { return r.Edit(); }},
      {"DeleteRecord", [](CZVMySQLDumpRecordset& r) { return r.DeleteRecord(); }},
      {"SetSort by name", [](CZVMySQLDumpRecordset& r) { return r.SetSort(u"id", 1); }},
      {"SetSort by position", [](CZVMySQLDumpRecordset& r) { return r.SetSort(0, 1); }},
  };
  for (const auto& r : kRefused) {
    SCOPED_TRACE(r.label);
    // The writer goes forward only, so moving, editing, deleting and sorting are refused with
    // error 1 and not ignored, which a caller could mistake for success.
    EXPECT_DUMP_ERROR(r.call(m_rows), 1);
    EXPECT_EQ(m_rows.IsEditMode(), 1);
  }
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(m_rows.GetTable(), &m_table);
  EXPECT_EQ(m_rows.GetTableSet(), &m_tableSet);
  EXPECT_EQ(m_rows.GetDatabaseConnection(), &m_connection);
}

TEST_F(CZVMySQLDumpRecordsetTest, DoesNotReplaceAColumnWriterTheHostHolds) {
  OpenShop(1, 0);
  // The pointer is taken before the row writer opens and used after a row was written. If opening
  // or writing replaced the column writer, this pointer would be left dangling.
  CZVMySQLDumpField* held = m_table.GetField(1);
  m_rows.Create(&m_table, 0);
  m_rows.AddNew();
  m_rows.Update(1);
  EXPECT_EQ(held->GetFieldName(), u"name");
}

}  // namespace

namespace {

// A row writer needs its table's names: without a table it refuses to open,
// and once the table lost a column the rows are refused; nothing is written
// in either case (no INSERT INTO `` () VALUES ()).
TEST_F(CZVMySQLDumpRecordsetTest, RowsWithoutTheirNamesAreRefused) {
  OpenShop(1, 1);
  CZVMySQLDumpTable missing;
  // Creating a table writer for a name that the set does not have raises no error here; the
  // refusal comes when a row writer is opened on it. Comments are on, so the empty output shows
  // that the check precedes the banner.
  missing.Create(&m_tableSet, u"nowhere");
  EXPECT_DUMP_ERROR(m_rows.Create(&missing, 0), 3);
  EXPECT_EQ(Written(), "");

  m_rows.Create(&m_table, 0);
  Written();
  m_table.RemoveField(u"data", 1);
  EXPECT_EQ(Written(), "ALTER TABLE `shop` DROP COLUMN `data`;\n");
  // The writer still has four cells but the table now has three columns. AddNew goes through; the
  // mismatch is found in Update, before a byte is written, and gives error 21.
  m_rows.AddNew();
  EXPECT_DUMP_ERROR(m_rows.Update(1), 21);
  EXPECT_EQ(Written(), "");
  // Opened again, the writer takes the table as it is now.
  m_rows.Create(&m_table, 0);
  Written();
  m_rows.AddNew();
  EXPECT_EQ(m_rows.Update(1), 1);
  EXPECT_EQ(Written(), "INSERT INTO `shop` (`id`,`name`,`note`) VALUES (0,'n/a',NULL);\n");
}

// Infinities and NaN are NULL in a column that takes NULL; in another the
// row is refused and nothing of it is written, in either insert form.
TEST_F(CZVMySQLDumpRecordsetTest, NonFiniteNumbersAreNullOnlyWhereAllowed) {
  OpenShop(1, 0);
  // Makes id refuse NULL while note still accepts it, so the same kind of value can be tried in
  // both sorts of column.
  m_table.GetTableInfo()->Fields[0]->SetNULLable(0);
  for (std::size_t extended : {std::size_t{0}, std::size_t{4096}}) {
    SCOPED_TRACE(extended);
    m_rows.Create(&m_table, 0);
    m_rows.SetExtendedInsert(extended);
    const double kInfinity = std::numeric_limits<double>::infinity();
    CZVVariant infinite(kInfinity, zv::kDataTypeNumber);
    CZVVariant notANumber(std::numeric_limits<double>::quiet_NaN(), zv::kDataTypeNumber);
    // Very large but finite, so it must be written as a number. This guards against a check that
    // rejects by size instead of by being infinite or NaN.
    CZVVariant huge(1e300, zv::kDataTypeNumber);
    m_rows.AddNew();
    m_rows.SetFieldValue(0, &huge);
    m_rows.SetFieldValue(2, &infinite);
    EXPECT_EQ(m_rows.Update(1), 1);
    m_rows.AddNew();
    m_rows.SetFieldValue(0, &notANumber);
    // The refused row must not spoil its neighbours. In the extended form the rows before and
    // after it end up side by side in one statement, with no stray comma or half-written row
    // between them.
    EXPECT_DUMP_ERROR(m_rows.Update(1), 22);
    m_rows.AddNew();
    m_rows.SetFieldValue(2, &notANumber);
    EXPECT_EQ(m_rows.Update(1), 1);
    m_rows.Flush();
    EXPECT_EQ(Written(),
              extended == 0
                  ? "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES "
                    "(1e+300,'n/a',NULL,NULL);\n"
                    "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES (0,'n/a',NULL,NULL);\n"
                  : "INSERT INTO `shop` (`id`,`name`,`note`,`data`) VALUES "
                    "(1e+300,'n/a',NULL,NULL),(0,'n/a',NULL,NULL);\n");
  }
}

}  // namespace

namespace {

// Writers opened on nothing, or used before they are opened, refuse with an
// error instead of following a null pointer, and write nothing.
TEST_F(CZVMySQLDumpRecordsetTest, WritersWithoutWhatTheyWriteOnRefuse) {
  OpenShop(1, 1);
  using Call = std::function<void()>;
  static const struct {
    const char* label;
    Call call;
    int error;
  } kCases[] = {
      {"table set on no connection", [] { CZVMySQLDumpTableSet().Create(nullptr); }, 1},
      {"table writer on no table set", [] { CZVMySQLDumpTable().Create(nullptr, u"shop"); }, 1},
      {"table writer on a table set never created",
       [] {
         // This table set is a real object that was never given a connection, so a check for a
         // null pointer alone would let it through.
         CZVMySQLDumpTableSet unopened;
         CZVMySQLDumpTable().Create(&unopened, u"shop");
       },
       1},
      {"row writer on no table writer", [] { CZVMySQLDumpRecordset().Create(nullptr, 0); }, 3},
      {"row before the row writer is created", [] { CZVMySQLDumpRecordset().AddNew(); }, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // The error number tells which layer refused: 1 for table sets and table writers, 3 for
    // opening a row writer, 4 for using one that is not open.
    EXPECT_DUMP_ERROR(c.call(), c.error);
    EXPECT_EQ(Written(), "");
  }
}

}  // namespace
