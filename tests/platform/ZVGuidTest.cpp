/*
 * Draws GUID texts in three settings (one long run, four threads at once, a forked child) and
 * checks the form of each and that none comes up twice. A std::set finds the repeats: insert
 * answers false in .second when the text is already held. Worker threads and the child only draw;
 * the checks run afterwards on the main thread of the parent, on text handed back through vectors
 * or a pipe.
 */
#include "platform/ZVGuid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// 38 is 32 hex digits, 4 hyphens and 2 braces. The opening brace has index 0, so groups of 8, 4,
// 4, 4 and 12 digits put the hyphens at 9, 14, 19 and 24. Lower-case digits fail. The size test
// comes first and keeps the fixed indexes in range.
bool IsGuidForm(const std::u16string& text) {
  if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return false;
  for (size_t i = 1; i < 37; ++i) {
    const char16_t c = text[i];
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (c != u'-') return false;
    } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
      return false;
    }
  }
  // Version 4, RFC 4122 variant.
  return text[15] == u'4' &&
         (text[20] == u'8' || text[20] == u'9' || text[20] == u'A' || text[20] == u'B');
}

std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());  // the form is ASCII
}

TEST(ZVGuidTest, ManyGuidsHaveTheFormAndNeverRepeat) {
  // Far more than one read of random bytes holds.
  std::set<std::u16string> seen;
  for (int i = 0; i < 5000; ++i) {
    const std::u16string guid = zv::NewGuidText();
    ASSERT_TRUE(IsGuidForm(guid)) << Narrow(guid);
    ASSERT_TRUE(seen.insert(guid).second) << "repeated: " << Narrow(guid);
  }
}

TEST(ZVGuidTest, ThreadsDrawDifferentGuids) {
  std::vector<std::vector<std::u16string>> drawn(4);
  std::vector<std::thread> threads;
  for (auto& list : drawn) {
    // Each thread appends to its own list and `drawn` is not resized meanwhile, so neither a lock
    // nor a copy is needed.
    threads.emplace_back([&list] {
      for (int i = 0; i < 500; ++i) list.push_back(zv::NewGuidText());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::u16string> seen;
  for (const auto& list : drawn) {
    for (const auto& guid : list) {
      ASSERT_TRUE(IsGuidForm(guid)) << Narrow(guid);
      ASSERT_TRUE(seen.insert(guid).second) << "repeated: " << Narrow(guid);
    }
  }
}

TEST(ZVGuidTest, AForkedChildDoesNotRepeatTheParentsNextGuids) {
  zv::NewGuidText();  // the parent holds random bytes not handed out yet
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    std::string out;
    for (int i = 0; i < 8; ++i) out += Narrow(zv::NewGuidText());
    const ssize_t written = write(fds[1], out.data(), out.size());
    // _exit skips the exit handlers and stdio buffers inherited from the parent and keeps the
    // child from running on into the remaining tests.
    _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  // While the parent held this end open, the read loop below would never see end of file.
  close(fds[1]);
  std::string fromChild;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) fromChild.append(buffer, n);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(fromChild.size(), 8u * 38u);

  std::set<std::string> childGuids;
  for (size_t i = 0; i < fromChild.size(); i += 38) {
    const std::string guid = fromChild.substr(i, 38);
    EXPECT_TRUE(IsGuidForm(std::u16string(guid.begin(), guid.end()))) << guid;
    childGuids.insert(guid);
  }
  EXPECT_EQ(childGuids.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const std::string guid = Narrow(zv::NewGuidText());
    EXPECT_EQ(childGuids.count(guid), 0u) << "the child repeated " << guid;
  }
}

}  // namespace
