// A whole script of schema changes through every writer, compared byte for
// byte with quoted names on and off.
#include <gtest/gtest.h>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "support/ZVTempDir.h"
#include "writers/ZVSchemaChangeScenario.h"

namespace {

// Every space and line break in the raw string counts. A missing default or extra leaves its
// separator behind, hence two spaces before AUTO_INCREMENT and one before the semicolon in
// "DEFAULT 0 ;". The first statement takes NO_BACKSLASH_ESCAPES out of the SQL mode, since text
// literals are escaped with backslashes. Commas are put round the list so that the word matches at
// either end too: 'A,NO_BACKSLASH_ESCAPES' becomes ',A,NO_BACKSLASH_ESCAPES,', then ',A,', and
// TRIM leaves 'A'. The last statement puts the saved mode back.
constexpr const char kQuoted[] =
    R"(SET @ZV_SCRIPT_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=TRIM(BOTH ',' FROM REPLACE(CONCAT(',',@@SQL_MODE,','),',NO_BACKSLASH_ESCAPES,',','));
DROP DATABASE IF EXISTS `zv_writer_sample`;
CREATE DATABASE `zv_writer_sample`;
USE `zv_writer_sample`;

CREATE TABLE `customer` (
  `id` INT(11) NOT NULL  AUTO_INCREMENT,
  `name` VARCHAR(40) NULL DEFAULT NULL,
  PRIMARY KEY (`id` ASC)
) DEFAULT CHARSET=utf8 ENGINE=InnoDB;
CREATE TABLE `orders` (
  `id` INT(11) NOT NULL  AUTO_INCREMENT,
  `customer_id` INT(11) NULL DEFAULT NULL,
  `code` VARCHAR(20) NOT NULL DEFAULT '',
  `note` TEXT NULL,
  `due date` DATE NULL  DEFAULT '2020-01-01',
  `portion` INT(11) NULL DEFAULT NULL,
  PRIMARY KEY (`id` ASC),
  KEY `ix_customer` (`customer_id` ASC),
  CONSTRAINT `fk_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE NO ACTION ON UPDATE NO ACTION
) DEFAULT CHARSET=utf8 ENGINE=InnoDB;
ALTER TABLE `orders` ADD COLUMN `amount` DECIMAL(10,2) NOT NULL DEFAULT 0 ;
ALTER TABLE `orders` CHANGE COLUMN `amount` `amount` DECIMAL(12,3) NOT NULL DEFAULT 0 ;
ALTER TABLE `orders` CHANGE COLUMN `amount` `amount` DECIMAL(12,3) NOT NULL DEFAULT 1.5 ;
ALTER TABLE `orders` CHANGE COLUMN `amount` `amount` DECIMAL(12,3) NULL DEFAULT 1.5 ;
ALTER TABLE `orders` CHANGE COLUMN `amount` `total` DECIMAL(12,3) NULL DEFAULT 1.5 ;
ALTER TABLE `orders` CHANGE COLUMN `code` `order_code` VARCHAR(20) NOT NULL DEFAULT '' ;
ALTER TABLE `orders` DROP COLUMN `note`;
ALTER TABLE `orders` CHANGE COLUMN `due date` `due date` DATE NOT NULL  DEFAULT '2020-01-01';
ALTER TABLE `orders` ADD KEY `ix_code` (`order_code` ASC);
ALTER TABLE `orders` DROP INDEX `ix_code`, ADD KEY `ix_order_code` (`order_code` ASC);
ALTER TABLE `orders` DROP INDEX `ix_order_code`, ADD UNIQUE KEY `ix_order_code` (`order_code` ASC);
ALTER TABLE `orders` DROP INDEX `ix_order_code`, ADD UNIQUE KEY `ix_order_code` (`order_code`(8) ASC);
ALTER TABLE `orders` DROP PRIMARY KEY, ADD PRIMARY KEY (`id` ASC);
ALTER TABLE `orders` DROP INDEX `ix_customer`, ADD KEY `ix_customer_ref` (`customer_id` ASC);
ALTER TABLE `orders` DROP FOREIGN KEY `fk_customer`;
ALTER TABLE `orders` ADD CONSTRAINT `fk_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE CASCADE ON UPDATE NO ACTION;
ALTER TABLE `orders` DROP FOREIGN KEY `fk_customer`;
ALTER TABLE `orders` DROP INDEX `ix_customer_ref`;
ALTER TABLE `orders` ADD CONSTRAINT `fk_order_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE SET NULL ON UPDATE CASCADE;
RENAME TABLE `orders` TO `purchase`;
TRUNCATE TABLE `purchase`;
SET SQL_MODE=@ZV_SCRIPT_OLD_SQL_MODE;
)";

// Without the switch only names that are no plain identifiers keep their
// backquotes, besides the key clauses and the statements adding foreign keys.
constexpr const char kPlain[] =
    R"(SET @ZV_SCRIPT_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=TRIM(BOTH ',' FROM REPLACE(CONCAT(',',@@SQL_MODE,','),',NO_BACKSLASH_ESCAPES,',','));
DROP DATABASE IF EXISTS zv_writer_sample;
CREATE DATABASE zv_writer_sample;
USE zv_writer_sample;

CREATE TABLE customer (
  id INT(11) NOT NULL  AUTO_INCREMENT,
  name VARCHAR(40) NULL DEFAULT NULL,
  PRIMARY KEY (`id` ASC)
) DEFAULT CHARSET=utf8 ENGINE=InnoDB;
CREATE TABLE orders (
  id INT(11) NOT NULL  AUTO_INCREMENT,
  customer_id INT(11) NULL DEFAULT NULL,
  code VARCHAR(20) NOT NULL DEFAULT '',
  note TEXT NULL,
  `due date` DATE NULL  DEFAULT '2020-01-01',
  `portion` INT(11) NULL DEFAULT NULL,
  PRIMARY KEY (`id` ASC),
  KEY `ix_customer` (`customer_id` ASC),
  CONSTRAINT `fk_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE NO ACTION ON UPDATE NO ACTION
) DEFAULT CHARSET=utf8 ENGINE=InnoDB;
ALTER TABLE orders ADD COLUMN amount DECIMAL(10,2) NOT NULL DEFAULT 0 ;
ALTER TABLE orders CHANGE COLUMN amount amount DECIMAL(12,3) NOT NULL DEFAULT 0 ;
ALTER TABLE orders CHANGE COLUMN amount amount DECIMAL(12,3) NOT NULL DEFAULT 1.5 ;
ALTER TABLE orders CHANGE COLUMN amount amount DECIMAL(12,3) NULL DEFAULT 1.5 ;
ALTER TABLE orders CHANGE COLUMN amount total DECIMAL(12,3) NULL DEFAULT 1.5 ;
ALTER TABLE orders CHANGE COLUMN code order_code VARCHAR(20) NOT NULL DEFAULT '' ;
ALTER TABLE orders DROP COLUMN note;
ALTER TABLE orders CHANGE COLUMN `due date` `due date` DATE NOT NULL  DEFAULT '2020-01-01';
ALTER TABLE orders ADD KEY `ix_code` (`order_code` ASC);
ALTER TABLE orders DROP INDEX ix_code, ADD KEY `ix_order_code` (`order_code` ASC);
ALTER TABLE orders DROP INDEX ix_order_code, ADD UNIQUE KEY `ix_order_code` (`order_code` ASC);
ALTER TABLE orders DROP INDEX ix_order_code, ADD UNIQUE KEY `ix_order_code` (`order_code`(8) ASC);
ALTER TABLE orders DROP PRIMARY KEY, ADD PRIMARY KEY (`id` ASC);
ALTER TABLE orders DROP INDEX ix_customer, ADD KEY `ix_customer_ref` (`customer_id` ASC);
ALTER TABLE orders DROP FOREIGN KEY fk_customer;
ALTER TABLE `orders` ADD CONSTRAINT `fk_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE CASCADE ON UPDATE NO ACTION;
ALTER TABLE orders DROP FOREIGN KEY fk_customer;
ALTER TABLE orders DROP INDEX ix_customer_ref;
ALTER TABLE `orders` ADD CONSTRAINT `fk_order_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`) ON DELETE SET NULL ON UPDATE CASCADE;
RENAME TABLE orders TO purchase;
TRUNCATE TABLE purchase;
SET SQL_MODE=@ZV_SCRIPT_OLD_SQL_MODE;
)";

// One script: two tables, then a change through every writer.
TEST(CZVMySQLDumpTableTest, WritesEveryKindOfSchemaChangeByteForByte) {
  // Initialisation runs once, ahead of both cases, and must answer 1. ASSERT ends the test here
  // otherwise, so that no script is compared after a failed start.
  ASSERT_EQ(ZVMySQLDumpInit(u""), 1);
  zvtest::ZVTempDir dir;
  // The same scenario is run for both settings, so the two texts may differ in backquotes only.
  // With 0, orders loses them, while `due date` keeps them for its space and `portion` because it
  // is a reserved word. One statement can mix both forms: DROP INDEX ix_code is bare, and the ADD
  // KEY `ix_order_code` beside it is quoted.
  static const struct {
    int quoteNames;
    const char* script;
  } kCases[] = {{1, kQuoted}, {0, kPlain}};
  // Both rounds write to the same file name, so the second script has to replace the first; if it
  // were appended, the comparison with kPlain would fail.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.quoteNames);
    // Each change restates the whole column as the changes before it left it: amount starts as
    // DECIMAL(10,2) NOT NULL DEFAULT 0, and by its fifth statement it is total DECIMAL(12,3) NULL
    // DEFAULT 1.5. An index change drops and adds in a single ALTER TABLE, whereas a new foreign
    // key action takes two statements, a drop and an add. The final 0 keeps comment lines out of
    // the script, and the expected texts have none.
    zvtest::WriteSchemaChangeScript(dir.WideFile("changes.sql"), c.quoteNames, 0);
    // The file is read only after the call has returned and its local connection is gone, so the
    // closing SET statement is part of what is compared. Reading raw bytes makes a CR before a
    // line feed, or a different encoding, count as a difference.
    EXPECT_EQ(zvtest::ReadFileBytes(dir.File("changes.sql")), c.script);
  }
}

}  // namespace
