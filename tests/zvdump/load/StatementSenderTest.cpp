// What the server says of the statements a sender runs, on both servers: a
// value it changes in a row stops the load with the row named, a warning on
// any other statement reaches the summary, and the notes of a DROP ... IF
// EXISTS that finds nothing pass unseen.
#include "zvdump/load/StatementSender.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/MariaDbClient.h"
#include "tests/zvdump/load/LoadServers.h"
#include "zvdump/load/ServerScript.h"
#include "zvdump/load/ServerSession.h"

namespace zvtest {
namespace {

using zvdump::Notice;

class StatementSenderTest : public testing::TestWithParam<size_t> {
 protected:
  const ServerCase& Server() const { return kServers[GetParam()]; }
};

INSTANTIATE_TEST_SUITE_P(Servers, StatementSenderTest,
                         testing::Range<size_t>(0, std::size(kServers)),
                         [](const testing::TestParamInfo<size_t>& param) {
                           return std::string(kServers[param.param].name);
                         });

// The statements as a writing connection puts them into the pipe, each
// ended by the sender's NUL.
void WriteStatements(int fd, const std::vector<std::string_view>& statements) {
  std::string stream;
  for (const std::string_view statement : statements) {
    stream += statement;
    stream += '\0';
  }
  ASSERT_EQ(write(fd, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
}

TEST_P(StatementSenderTest, AChangedRowValueFailsAndOtherWarningsAreNoticed) {
  ZV_REQUIRE_SERVER_OF(client, Server());
  const std::string database = std::string("zv_ld_warned_") + Server().suffix;
  ASSERT_EQ(
      client->Run("DROP DATABASE IF EXISTS " + database + "; CREATE DATABASE " + database + ";")
          .exitCode,
      0);
  zvdump::LoadOptions options;
  options.socket = client->Socket();
  options.user = "root";
  options.noDefaults = true;
  zvdump::ServerSession session(options, database);
  std::optional<zvdump::SendFailure> failure;
  std::vector<Notice> notices;
  {
    zvdump::StatementSender sender(session);
    sender.MarkFrom(0, {"table 't'", 3, "t", Notice::Object::kTable});
    // Not strict, so that the server warns where a load's session would
    // refuse; the decimal's rounding is a note even in a strict session.
    WriteStatements(sender.Descriptor(),
                    {"SET SQL_MODE='';", "DROP TABLE IF EXISTS nothing_here;",
                     "CREATE TABLE t (id INT PRIMARY KEY, d DECIMAL(3,1));",
                     "DO CAST('12abc' AS SIGNED);", "INSERT INTO t (id,d) VALUES (1,1.5),(2,1.5);",
                     "INSERT INTO t (id,d) VALUES (3,1.5),(4,1.25),(5,1.5);",
                     "INSERT INTO t (id,d) VALUES (6,1.5);"});
    failure = sender.Finish();
    notices = sender.Notices();
  }
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->error.GetKind(), zvdump::ServerError::Kind::kWarning);
  EXPECT_EQ(failure->error.Number(), 1265u);
  EXPECT_EQ(failure->place.chunk, std::optional<size_t>(3));
  EXPECT_EQ(zvdump::DescribeFailure(*failure, 10),
            "table 't', row 14: the server warned: Note 1265: Data truncated for column 'd' at "
            "row 2");
  // The warning of DO, and not the note of the DROP.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].level, Notice::Level::kWarning);
  EXPECT_EQ(notices[0].table, "t");
  EXPECT_TRUE(
      notices[0].text.starts_with("the server warned: Warning 1292: Truncated incorrect "
                                  "INTEGER value: '12abc'"))
      << notices[0].text;
  // Nothing ran after the statement that warned.
  EXPECT_EQ(client->Run("SELECT COUNT(*) FROM t;", database).output, "5\n");
  client->Run("DROP DATABASE " + database + ";");
}

}  // namespace
}  // namespace zvtest
