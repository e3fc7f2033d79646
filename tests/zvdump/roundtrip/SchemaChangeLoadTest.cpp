// The writers' schema-change script (zv_writer_script_sample) in the server:
// every statement taken, with no warning and no note but those of
// DROP ... IF EXISTS, whatever the switches.
#include <gtest/gtest.h>

#include "support/MariaDbClient.h"
#include "support/ProgramRun.h"
#include "support/RoundTrip.h"
#include "support/ZVTempDir.h"

namespace zvtest {
namespace {

TEST(SchemaChangeScriptServerTest, LoadsWithoutAWordInEveryMode) {
  ZV_REQUIRE_MARIADB(client);
#ifndef ZV_WRITER_SAMPLE_PATH
  FAIL() << "zv_writer_script_sample is not part of this build";
#else
  static const struct {
    const char* label;
    std::vector<std::string> options;
  } kModes[] = {
      {"quoted names", {}},
      {"plain names", {"--plain-names"}},
      {"comments", {"--comments"}},
      {"plain names and comments", {"--plain-names", "--comments"}},
  };
  // The sample always writes the database zv_writer_sample, so the modes
  // take turns within this one test.
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.label);
    ZVTempDir dir;
    const std::string path = dir.File("changes.sql");
    std::vector<std::string> argv = {ZV_WRITER_SAMPLE_PATH, path};
    argv.insert(argv.end(), mode.options.begin(), mode.options.end());
    const ProgramResult written = RunProgram(argv);
    ASSERT_EQ(written.exitCode, 0) << written.output;
    EXPECT_TRUE(LoadsSilently(*client, path));
    // What the changes leave: customer, and orders renamed to purchase.
    const ProgramResult tables = client->Run(
        "SELECT TABLE_NAME FROM information_schema.TABLES"
        " WHERE TABLE_SCHEMA = 'zv_writer_sample' ORDER BY TABLE_NAME;");
    EXPECT_EQ(tables.output, "customer\npurchase\n");
  }
#endif
}

}  // namespace
}  // namespace zvtest
