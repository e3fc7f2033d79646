// A dump connection writing a fresh script into a temporary folder, a host
// plan to take table descriptions from, and reading back what was written.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"
#include "platform/ZVString.h"
#include "support/ZVTempDir.h"

namespace zvtest {

class WriterFixture : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ZVMySQLDumpInit(u""), 1); }

  // Starts the script (no header unless `comments`) and a table set on it.
  // The session statements that frame a script are the connection's own and
  // tested there; here the script holds only what the writers write.
  void Open(int quoteNames, int comments, std::u16string lineFeed = u"\n") {
    m_connection.SetKeepBackslashEscapes(0);
    m_connection.Create(u"", m_dir.WideFile("out.sql"), std::move(lineFeed), quoteNames, comments);
    m_tableSet.Create(&m_connection);
    m_mark = 0;
  }

  std::string Script() const { return ReadFileBytes(m_dir.File("out.sql")); }
  // What was written since the last call (or since Open).
  std::string Written() {
    std::string script = Script();
    std::string since = script.substr(m_mark);
    m_mark = script.size();
    return since;
  }
  // The tables the connection's description records, by name, in order.
  std::string Recorded() {
    std::string names;
    for (const auto& table : m_connection.GetDatabaseInfo()->Tables) {
      if (!names.empty()) names += ",";
      names += zv::Utf16ToUtf8(table->GetName());
    }
    return names;
  }

  ZVTempDir m_dir;
  CZVMySQLDumpDatabaseConnection m_connection;
  CZVMySQLDumpTableSet m_tableSet;
  // The host's plan: the tables handed to AddTableEx live here.
  CZVMySQLDumpDatabaseInfo m_plan;
  std::size_t m_mark = 0;
};

}  // namespace zvtest
