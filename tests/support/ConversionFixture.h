// A SQLite source made by the test and a conversion of it into a script in the
// same temporary folder, with the driver library's texts loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"
#include "support/SqliteFixture.h"
#include "zvdump/app/Program.h"
#include "zvdump/write/Converter.h"

namespace zvtest {

class ConversionFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zvdump::InitDriverLibrary(), 1);
    m_options.source = m_db.Path();
    m_options.output = Out();
    m_options.quiet = true;
    FixScriptTime();
  }

  // The script's path, and the partial file's while it is written.
  std::string Out() const { return m_db.Dir().File("out.sql"); }
  std::string Partial() const { return Out() + ".partial"; }

  // Converts with m_options (the source closed first).
  zvdump::ConversionResult Convert() {
    m_db.Close();
    zvdump::Progress silent(stderr, false);
    return zvdump::Convert(m_options, silent);
  }
  std::string Script() const { return ReadFileBytes(Out()); }

  // The lines a script of Out() starts with when comments are on.
  std::string Header() const {
    return "-- File name: " + Out() +
           "\n-- Created by Velmora https://zorvane.example/mysqldump\n"
           "-- Written by zvdump " ZV_ZVDUMP_VERSION "\n-- Source: " +
           m_db.Path() + "\n-- Target: " + std::string(zvdump::InfoOf(m_options.target).server) +
           "\n-- Date: " + kScriptTime + "\n\n";
  }

  SqliteFixture m_db;
  zvdump::ConvertOptions m_options;
};

// The frame the host writes around the tables of a UTF-8 script for MariaDB.
inline const char kMariaDbGuard[] =
    "SET SQL_MODE=IF(VERSION() LIKE '%MariaDB%', @@SQL_MODE, 'This script was written for "
    "MariaDB 10.6 or later: for MySQL 8.0.16 or later convert again with --target mysql');";
inline const char kUtf8Settings[] =
    "SET SQL_MODE=IF(VERSION() LIKE '%MariaDB%', @@SQL_MODE, 'This script was written for "
    "MariaDB 10.6 or later: for MySQL 8.0.16 or later convert again with --target mysql');\n"
    "SET NAMES utf8mb4;\n"
    "SET @ZV_OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00';\n"
    "SET @ZV_OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;\n"
    "SET @ZV_OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0;\n"
    "SET @ZV_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='STRICT_ALL_TABLES,NO_AUTO_VALUE_ON_ZERO,"
    "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';\n";
inline const char kRestoredSettings[] =
    "SET SQL_MODE=@ZV_OLD_SQL_MODE;\n"
    "SET UNIQUE_CHECKS=@ZV_OLD_UNIQUE_CHECKS;\n"
    "SET FOREIGN_KEY_CHECKS=@ZV_OLD_FOREIGN_KEY_CHECKS;\n"
    "SET TIME_ZONE=@ZV_OLD_TIME_ZONE;\n"
    "-- Conversion completed on 2026-01-01 00:00:00 UTC\n";

}  // namespace zvtest
