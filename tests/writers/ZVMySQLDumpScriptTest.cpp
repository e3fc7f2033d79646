// The whole script of a conversion as the host drives it: connection, table
// set, table and row writers, and a view, compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQuery.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "core/ZVVariant.h"
#include "mysql/ZVMySQLBuilders.h"
#include "platform/ZVString.h"
#include "support/ZVTempDir.h"

namespace {

using zvtest::AddMySQLField;
using zvtest::AddMySQLForeignKey;
using zvtest::AddMySQLIndex;
using zvtest::AddMySQLTable;

// One run of the conversion: the switches given to the connection and the script they have to
// produce. The label is for readers; test names are made elsewhere.
struct ScriptCase {
  const char* label;
  int quoteNames;
  int comments;
  const char16_t* lineFeed;
  // Lines ended by LF; "{FILE}" stands for the output file name.
  const char* expected;
};

// The script first saves the SQL mode and takes NO_BACKSLASH_ESCAPES out of it, because its
// strings use backslash escapes, and restores the mode at the end. The commas put around the list
// let the mode match as a whole word: ANSI_QUOTES,NO_BACKSLASH_ESCAPES becomes ,ANSI_QUOTES, and,
// trimmed, ANSI_QUOTES.
constexpr ScriptCase kCommentedQuotedCrLf = {"comments, quoted names, CR LF", 1, 1, u"\r\n",
                                             R"(-- File name: {FILE}
-- Created by Velmora https://zorvane.example/mysqldump

SET @ZV_SCRIPT_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=TRIM(BOTH ',' FROM REPLACE(CONCAT(',',@@SQL_MODE,','),',NO_BACKSLASH_ESCAPES,',','));
DROP DATABASE IF EXISTS `shop`;
CREATE DATABASE `shop`;
USE `shop`;

DROP TABLE IF EXISTS `customer`;

--
-- Table structure for table `customer`
--

CREATE TABLE `customer` (
  `id` INT(11) NOT NULL  AUTO_INCREMENT,
  `name` VARCHAR(40) NULL DEFAULT NULL,
  `photo` BLOB NULL,
  PRIMARY KEY (`id` ASC),
  UNIQUE KEY `ux_name` (`name`(10) ASC)
) DEFAULT CHARSET=utf8 ENGINE=InnoDB;

--
-- Dumping data for table `customer`
--

INSERT INTO `customer` (`id`,`name`,`photo`) VALUES (1,'O\'Neil \"Jr\"',0x00ff27);
INSERT INTO `customer` (`id`,`name`,`photo`) VALUES (2,NULL,NULL);
DROP TABLE IF EXISTS `orders`;

--
-- Table structure for table `orders`
--

CREATE TABLE `orders` (
  `id` INT(11) NOT NULL DEFAULT 0,
  `customer_id` INT(11) NULL DEFAULT NULL,
  `total` DECIMAL(10,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id` ASC),
  KEY `ix_customer` (`customer_id` ASC),
  CONSTRAINT `fk_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE CASCADE ON UPDATE RESTRICT
) DEFAULT CHARSET=latin1 ENGINE=MyISAM;

--
-- Dumping data for table `orders`
--

INSERT INTO `orders` (`id`,`customer_id`,`total`) VALUES (10,1,12.50);
INSERT INTO `orders` (`id`,`customer_id`,`total`) VALUES (11,NULL,0);
CREATE VIEW `big_orders` AS (SELECT id,total FROM orders WHERE total > 100);
SET SQL_MODE=@ZV_SCRIPT_OLD_SQL_MODE;
)"};

// With the switch off, DROP, CREATE TABLE, USE and the column definitions lose their backquotes.
// Key clauses, INSERT statements and the name of the view keep them, so this text is not the first
// one with all quotes removed.
constexpr ScriptCase kPlainLf = {
    "no comments, plain names, LF", 0, 0, u"\n",
    R"(SET @ZV_SCRIPT_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=TRIM(BOTH ',' FROM REPLACE(CONCAT(',',@@SQL_MODE,','),',NO_BACKSLASH_ESCAPES,',','));
DROP DATABASE IF EXISTS shop;
CREATE DATABASE shop;
USE shop;

DROP TABLE IF EXISTS customer;
CREATE TABLE customer (
  id INT(11) NOT NULL  AUTO_INCREMENT,
  name VARCHAR(40) NULL DEFAULT NULL,
  photo BLOB NULL,
  PRIMARY KEY (`id` ASC),
  UNIQUE KEY `ux_name` (`name`(10) ASC)
) DEFAULT CHARSET=utf8 ENGINE=InnoDB;
INSERT INTO `customer` (`id`,`name`,`photo`) VALUES (1,'O\'Neil \"Jr\"',0x00ff27);
INSERT INTO `customer` (`id`,`name`,`photo`) VALUES (2,NULL,NULL);
DROP TABLE IF EXISTS orders;
CREATE TABLE orders (
  id INT(11) NOT NULL DEFAULT 0,
  customer_id INT(11) NULL DEFAULT NULL,
  total DECIMAL(10,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id` ASC),
  KEY `ix_customer` (`customer_id` ASC),
  CONSTRAINT `fk_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE CASCADE ON UPDATE RESTRICT
) DEFAULT CHARSET=latin1 ENGINE=MyISAM;
INSERT INTO `orders` (`id`,`customer_id`,`total`) VALUES (10,1,12.50);
INSERT INTO `orders` (`id`,`customer_id`,`total`) VALUES (11,NULL,0);
CREATE VIEW `big_orders` AS (SELECT id,total FROM orders WHERE total > 100);
SET SQL_MODE=@ZV_SCRIPT_OLD_SQL_MODE;
)"};

// An item with nothing but a suffix is written as that text. It serves for select list, table list
// and condition alike, which is why names in the view carry no backquotes.
std::unique_ptr<SelectItem> Literal(std::u16string text) {
  auto item = std::make_unique<SelectItem>();
  item->Suffix = std::move(text);
  return item;
}

// Builds the plan in SetUp and plays the host in Convert; the parameter changes the switches and
// not the calls, so both scripts come from the same sequence.
class CZVMySQLDumpScriptTest : public testing::TestWithParam<ScriptCase> {
 protected:
  // The host's plan: customer and orders with keys and a foreign key, and the
  // query big_orders.
  void SetUp() override {
    // Comes before anything else of the module is used. A failure here is fatal, and the test body
    // is then not run.
    ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
    m_customer = AddMySQLTable(m_plan, u"customer");
    CZVMySQLDumpFieldInfo* id = AddMySQLField(*m_customer, u"id", u"int(11)", u"auto_increment");
    id->SetNULLable(0);
    CZVMySQLDumpFieldInfo* name = AddMySQLField(*m_customer, u"name", u"varchar(40)");
    name->SetDefault(static_cast<CZVVariant*>(nullptr));
    AddMySQLField(*m_customer, u"photo", u"blob");
    AddMySQLIndex(*m_customer, u"PRIMARY", {{id}}, 1);
    // The triple gives column, direction and prefix length and comes out as `name`(10) ASC. The
    // last two arguments say not primary, but unique.
    AddMySQLIndex(*m_customer, u"ux_name", {{name, 1, 10}}, 0, 1);
    m_customer->SetCharSet(u"utf8");
    m_customer->SetTableType(u"InnoDB");

    m_orders = AddMySQLTable(m_plan, u"orders");
    CZVMySQLDumpFieldInfo* orderId = AddMySQLField(*m_orders, u"id");
    orderId->SetNULLable(0);
    CZVMySQLDumpFieldInfo* ref = AddMySQLField(*m_orders, u"customer_id");
    ref->SetDefault(static_cast<CZVVariant*>(nullptr));
    AddMySQLField(*m_orders, u"total", u"decimal(10,2)")->SetNULLable(0);
    AddMySQLIndex(*m_orders, u"PRIMARY", {{orderId}}, 1);
    AddMySQLIndex(*m_orders, u"ix_customer", {{ref}});
    // The pair names the column of orders first and the column of customer it refers to second.
    // Customer must be in the plan by now, since both its table and its id are needed.
    CZVMySQLDumpForeignKeyInfo* key =
        AddMySQLForeignKey(*m_orders, u"fk_customer", *m_customer, {{ref, id}});
    key->SetActionDelete(zv::kActionCascade);
    key->SetActionUpdate(zv::kActionRestrict);

    m_view.SetName(u"big_orders");
    m_view.SelectList.push_back(Literal(u"id"));
    m_view.SelectList.push_back(Literal(u"total"));
    m_view.FromList.push_back(Literal(u"orders"));
    m_view.Where->Children.push_back(Literal(u"total > 100"));
  }

  // Steps 3 to 6 and 8 of a conversion.
  void Convert(const ScriptCase& c, const std::u16string& file) {
    // Local on purpose: it ends with this function, after the writers declared below it, so the
    // script is complete when the test reads the file.
    CZVMySQLDumpDatabaseConnection connection;
    connection.Create(u"", file, c.lineFeed, c.quoteNames, c.comments);
    connection.DeleteDB(u"shop");
    connection.NewDB(u"shop");

    CZVMySQLDumpTableSet tableSet;
    tableSet.Create(&connection);

    // The table set holds no customer yet. The call still writes DROP TABLE IF EXISTS, which lets
    // the script run on a database that has the table.
    tableSet.RemoveTable(u"customer", 1);
    // Customer is added ahead of orders because the foreign key of orders refers to it.
    tableSet.AddTableEx(m_customer, 1);
    {
      // The block ends both writers before the next table begins. The row writer is declared
      // second and so goes first, while its table writer still exists.
      CZVMySQLDumpTable table;
      table.Create(&tableSet, u"customer");
      CZVMySQLDumpRecordset rows;
      rows.Create(&table, 0);
      // Includes a zero byte, which would cut the value short without the explicit length, and
      // 0x27, the apostrophe, which needs no escape in the hex form.
      const unsigned char photo[] = {0x00, 0xff, 0x27};
      CZVVariant id(1, zv::kDataTypeNumber);
      CZVVariant name(u"O'Neil \"Jr\"", zv::kDataTypeText);
      CZVVariant bytes(photo, 3, zv::kDataTypeBinary);
      rows.AddNew();
      rows.SetFieldValue(u"id", &id);
      rows.SetFieldValue(u"name", &name);
      rows.SetFieldValue(u"photo", &bytes);
      rows.Update(1);
      CZVVariant second(2, zv::kDataTypeNumber);
      // An empty variant set explicitly gives NULL. The photo of this row is not set at all and
      // comes out as NULL too.
      CZVVariant null;
      rows.AddNew();
      rows.SetFieldValue(0, &second);
      rows.SetFieldValue(1, &null);
      rows.Update(1);
    }

    tableSet.RemoveTable(u"orders", 1);
    tableSet.AddTableEx(m_orders, 1);
    {
      CZVMySQLDumpTable table;
      table.Create(&tableSet, u"orders");
      CZVMySQLDumpRecordset rows;
      rows.Create(&table, 0);
      CZVVariant id(10, zv::kDataTypeNumber);
      CZVVariant customer(1, zv::kDataTypeNumber);
      // Given as text, so the script keeps the digits as they stand: 12.50 with its final zero.
      CZVVariant total(u"12.50", zv::kDataTypeNumber);
      rows.AddNew();
      rows.SetFieldValue(0, &id);
      rows.SetFieldValue(1, &customer);
      rows.SetFieldValue(2, &total);
      rows.Update(1);
      CZVVariant next(11, zv::kDataTypeNumber);
      // Sets nothing but the id. The other cells fall back to the defaults: NULL for customer_id
      // and 0 for total, which takes no NULL.
      rows.AddNew();
      rows.SetFieldValue(0, &next);
      rows.Update(1);
    }

    CZVMySQLDumpQuery view(m_view);
    // The query was built from the plan and knows no output until now, so this has to come before
    // Write.
    view.SetDBConnection(&connection);
    view.Write();
  }

  CZVMySQLDumpDatabaseInfo m_plan;
  // Null until SetUp has run; Convert passes both on to the table set.
  CZVMySQLDumpTableInfo* m_customer = nullptr;
  CZVMySQLDumpTableInfo* m_orders = nullptr;
  CZVMySQLDumpQueryInfo m_view;
};

TEST_P(CZVMySQLDumpScriptTest, WritesTheWholeConversion) {
  const ScriptCase& c = GetParam();
  zvtest::ZVTempDir dir;
  const std::string file = dir.File("shop.sql");
  Convert(c, zv::Utf8ToUtf16(file));

  std::string expected = c.expected;
  const std::string marker = "{FILE}";
  // The path is known only at run time, so it is filled in here. The script without comments has
  // no file name line and stays as it is.
  if (auto at = expected.find(marker); at != std::string::npos) {
    expected.replace(at, marker.size(), file);
  }
  // Compared as a view because the member is a pointer, and comparing pointers would not look at
  // the characters.
  if (std::u16string_view(c.lineFeed) == u"\r\n") {
    std::string crlf;
    for (char ch : expected) {
      // Puts a carriage return before each line feed, turning A, LF, B into A, CR, LF, B. This
      // holds for the whole text because no value in the script contains a raw line feed.
      if (ch == '\n') crlf.push_back('\r');
      crlf.push_back(ch);
    }
    expected = crlf;
  }
  // Compares raw bytes, so a wrong line end shows up as a difference.
  EXPECT_EQ(zvtest::ReadFileBytes(file), expected);
}

INSTANTIATE_TEST_SUITE_P(Switches, CZVMySQLDumpScriptTest,
                         testing::Values(kCommentedQuotedCrLf, kPlainLf),
                         [](const testing::TestParamInfo<ScriptCase>& param) {
                           // GoogleTest allows letters, digits and underscores in these names, so
                           // the label with its spaces and commas cannot serve. The comments
                           // switch tells the two cases apart; a further case with the same
                           // setting would get a duplicate name.
                           return param.param.comments ? "CommentedQuotedCrLf" : "PlainLf";
                         });

}  // namespace
