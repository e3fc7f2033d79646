// The output file: cause codes of failures, truncation, locking, whole writes
// and the write-fault test hook.
#include "platform/ZVFile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ZVString.h"
#include "support/ZVTempDir.h"

namespace {

// Lies outside the cause codes used here, which are positive, so it cannot be mistaken for one.
constexpr int kNothingThrown = -100;

// The cause of the CZVFileException* that `action` throws (and frees), or
// kNothingThrown.
template <typename Action>
int CauseOf(Action&& action) {
  try {
    action();
  } catch (CZVFileException* error) {
    // The exception is thrown as a pointer, so the catcher has to delete it; the owner does so
    // after the cause has been read.
    std::unique_ptr<CZVFileException> owned(error);
    return owned->GetCause();
  }
  return kNothingThrown;
}

class CZVFileTest : public testing::Test {
 protected:
  std::u16string Wide(const std::string& path) { return zv::Utf8ToUtf16(path); }

  zvtest::ZVTempDir m_dir;
};

TEST_F(CZVFileTest, ErrnoValuesMapToCauseCodes) {
  // Several errors share a cause, and values without one of their own, such as EINVAL or 0, fall
  // back to 1.
  static const struct {
    int err;
    int cause;
  } kRows[] = {
      {ENOSPC, 13}, {EDQUOT, 13},      {EFBIG, 13}, {EACCES, 5},  {EPERM, 5},
      {EROFS, 5},   {EISDIR, 5},       {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3},
      {ELOOP, 3},   {EMFILE, 4},       {ENFILE, 4}, {EBADF, 6},   {ESPIPE, 9},
      {EIO, 10},    {EWOULDBLOCK, 11}, {EINVAL, 1}, {EEXIST, 1},  {0, 1},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.err);
    EXPECT_EQ(zv::FileCauseFromErrno(row.err), row.cause);
  }
}

TEST_F(CZVFileTest, FailedOpensReportTheirCause) {
  ASSERT_TRUE(zvtest::WriteFileBytes(m_dir.File("plain.txt"), "x"));
  ASSERT_EQ(symlink("loop", m_dir.File("loop").c_str()), 0);
  ASSERT_EQ(symlink("missing/target", m_dir.File("dangling").c_str()), 0);
  // A missing folder and a dangling link both make open(2) fail with ENOENT, yet the first is a
  // bad path and the second a file not found, so the cause of a failed open takes more than the
  // errno table above. The long name has 304 bytes, over the usual limit of 255.
  static const struct {
    const char* label;
    std::string name;  // inside the temporary folder
    int cause;
  } kRows[] = {
      {"missing folder", "nowhere/out.sql", zv::kFileBadPath},
      {"missing folders", "a/b/c/out.sql", zv::kFileBadPath},
      {"folder itself", "", zv::kFileAccessDenied},
      {"file used as folder", "plain.txt/out.sql", zv::kFileBadPath},
      {"name too long", std::string(300, 'n') + ".sql", zv::kFileBadPath},
      {"symbolic link loop", "loop", zv::kFileBadPath},
      {"link to a missing target", "dangling", zv::kFileNotFound},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    CZVFile file;
    const std::string path = row.name.empty() ? m_dir.Path() : m_dir.File(row.name);
    EXPECT_EQ(CauseOf([&] { file.Open(Wide(path), CZVFile::kCreateTruncate); }), row.cause);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(CZVFileTest, NamesThatNameNoFileAreBadPaths) {
  CZVFile file;
  EXPECT_EQ(CauseOf([&] { file.Open(u"", CZVFile::kCreateTruncate); }), zv::kFileBadPath);
  // A NUL would cut the name short and open another file.
  const std::u16string withNul = Wide(m_dir.File("cut")) + std::u16string(1, u'\0') + u".sql";
  EXPECT_EQ(CauseOf([&] { file.Open(withNul, CZVFile::kCreateTruncate); }), zv::kFileBadPath);
  // The name must be refused before anything is opened: no file may exist under the part in front
  // of the NUL.
  EXPECT_NE(access(m_dir.File("cut").c_str(), F_OK), 0);
}

TEST_F(CZVFileTest, TruncateEmptiesAndKeepAppendsAfterSeek) {
  const std::string path = m_dir.File("out.sql");
  ASSERT_TRUE(zvtest::WriteFileBytes(path, "old\n"));
  {
    // The inner braces close the file before it is read back.
    CZVFile file;
    file.Open(Wide(path), CZVFile::kCreateKeep);
    // Returns the new position, here the 4 bytes of old and its line feed.
    EXPECT_EQ(file.SeekToEnd(), 4);
    file.Write("more\n");
  }
  EXPECT_EQ(zvtest::ReadFileBytes(path), "old\nmore\n");
  {
    CZVFile file;
    file.Open(Wide(path), CZVFile::kCreateTruncate);
    // The explicit length of 5 keeps the NUL, at which a plain literal would end.
    file.Write(std::string_view("new\0\n", 5));
  }
  EXPECT_EQ(zvtest::ReadFileBytes(path), std::string("new\0\n", 5));
}

TEST_F(CZVFileTest, KeepCreatesAMissingFileWithUtf8Name) {
  const std::string path = m_dir.File("\xd0\xb4\xd0\xb0\xd0\xbc\xd0\xbf.sql");
  CZVFile file;
  file.Open(Wide(path), CZVFile::kCreateKeep);
  EXPECT_EQ(file.SeekToEnd(), 0);
  file.Write("x");
  file.Close();
  EXPECT_EQ(zvtest::ReadFileBytes(path), "x");
}

TEST_F(CZVFileTest, AnOpenFileIsNotSharedNorEmptiedByASecondOpen) {
  const std::string path = m_dir.File("locked.sql");
  CZVFile first;
  first.Open(Wide(path), CZVFile::kCreateTruncate);
  first.Write("kept\n");
  CZVFile second;
  // The lock works between two objects in one process, not only between processes.
  EXPECT_EQ(CauseOf([&] { second.Open(Wide(path), CZVFile::kCreateTruncate); }),
            zv::kFileSharingViolation);
  EXPECT_EQ(CauseOf([&] { second.Open(Wide(path), CZVFile::kCreateKeep); }),
            zv::kFileSharingViolation);
  EXPECT_FALSE(second.IsOpen());
  // The refused truncating open must not have emptied the file, so truncation can happen only once
  // the lock is held.
  EXPECT_EQ(zvtest::ReadFileBytes(path), "kept\n");
  first.Close();
  second.Open(Wide(path), CZVFile::kCreateKeep);
  EXPECT_TRUE(second.IsOpen());
}

TEST_F(CZVFileTest, WriteToAFullDeviceReportsDiskFull) {
  CZVFile file;
  // /dev/full is a Linux device on which every write fails with ENOSPC.
  file.Open(u"/dev/full", CZVFile::kCreateTruncate);
  try {
    file.Write("INSERT INTO t VALUES (1);\r\n");
    FAIL() << "nothing was thrown";
  } catch (CZVFileException* error) {
    std::unique_ptr<CZVFileException> owned(error);
    EXPECT_EQ(owned->GetCause(), zv::kFileDiskFull);
    EXPECT_EQ(owned->GetOsError(), ENOSPC);
  }
  // A failed write does not close the file; that stays with the owner.
  EXPECT_TRUE(file.IsOpen());
}

TEST_F(CZVFileTest, AClosedFileIsAnInvalidHandle) {
  CZVFile file;
  EXPECT_EQ(CauseOf([&] { file.Write("x"); }), zv::kFileInvalidHandle);
  EXPECT_EQ(CauseOf([&] { file.SeekToEnd(); }), zv::kFileInvalidHandle);
  file.Close();  // closing twice is harmless
  EXPECT_EQ(file.GetHandle(), -1);
}

TEST_F(CZVFileTest, SeekOnAPipeFails) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  CZVFile file;
  // Opening the pipe through /proc gives the file a descriptor of its own, so closing it leaves
  // fds[1] open. A pipe has no position, so the seek fails while writing still works.
  file.Open(Wide("/proc/self/fd/" + std::to_string(fds[1])), CZVFile::kCreateKeep);
  EXPECT_EQ(CauseOf([&] { file.SeekToEnd(); }), zv::kFileBadSeek);
  file.Write("through\n");
  file.Close();
  char got[16] = {};
  EXPECT_EQ(read(fds[0], got, sizeof got), 8);
  EXPECT_STREQ(got, "through\n");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(CZVFileTest, LargeWritesArriveWhole) {
  const std::string path = m_dir.File("big.sql");
  std::string bytes(3 << 20, 'x');
  // Puts a letter at the start of each 4096 bytes, a at 0, o at 4096, c at 8192, so a lost or
  // swapped piece of the 3 MiB is noticed.
  for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<char>('a' + i % 26);
  CZVFile file;
  file.Open(Wide(path), CZVFile::kCreateTruncate);
  file.Write(bytes);
  file.Close();
  EXPECT_EQ(zvtest::ReadFileBytes(path), bytes);
}

// The test hook: the nth call of write(2) and those after it fail as a full
// or broken disk would, on a real file.
class CZVFileFaultTest : public CZVFileTest {
 protected:
  // The fault is shared by the process and would otherwise hit the tests that follow.
  void TearDown() override { zv::SetWriteFault({}); }
};

TEST_F(CZVFileFaultTest, TheNthWriteFailsWithItsCause) {
  static const struct {
    const char* label;
    zv::WriteFault::Kind kind;
    int cause;
    const char* kept;  // what reaches the file
  } kRows[] = {
      {"no space", zv::WriteFault::kNoSpace, zv::kFileDiskFull, "first;"},
      {"I/O error", zv::WriteFault::kIoError, zv::kFileHardIO, "first;"},
      {"short write", zv::WriteFault::kShortWrite, zv::kFileDiskFull, "first;sec"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    const std::string path = m_dir.File("fault.txt");
    CZVFile file;
    file.Open(Wide(path), CZVFile::kCreateTruncate);
    // Set after Open; counting starts here, so 2 means the second write(2) call from now.
    zv::SetWriteFault({row.kind, 2});
    EXPECT_EQ(CauseOf([&] { file.Write("first;"); }), kNothingThrown);
    // The short write takes sec, 3 of the 6 bytes; the loop then calls again for ond and that call
    // fails. So the calls are first, second, ond and third, which makes 4, against 3 for the other
    // kinds.
    EXPECT_EQ(CauseOf([&] { file.Write("second"); }), row.cause);
    EXPECT_EQ(CauseOf([&] { file.Write("third"); }), row.cause);  // the disk stays bad
    file.Close();
    EXPECT_EQ(zvtest::ReadFileBytes(path), row.kept);
    // A short write is the loop's to finish; the fault then counts its calls.
    EXPECT_EQ(zv::WriteCallCount(), row.kind == zv::WriteFault::kShortWrite ? 4u : 3u);
  }
}

TEST_F(CZVFileFaultTest, TheNthFlushFailsApartFromTheWrites) {
  const std::string path = m_dir.File("synced.txt");
  CZVFile file;
  file.Open(Wide(path), CZVFile::kCreateTruncate);
  // The 2 counts flushes here, not writes, so the Write and the first SyncToDisk succeed.
  zv::SetWriteFault({zv::WriteFault::kSyncError, 2});
  file.Write("written");
  EXPECT_EQ(zv::SyncToDisk(file.GetHandle()), 0);
  // Cleared so that EIO can stem only from the failing flush.
  errno = 0;
  EXPECT_EQ(zv::SyncToDisk(file.GetHandle()), -1);
  EXPECT_EQ(errno, EIO);
  file.Close();
  EXPECT_EQ(zvtest::ReadFileBytes(path), "written");
}

TEST_F(CZVFileFaultTest, UnsetItChangesNothingAndAttachedFilesWriteWhereTheyStand) {
  const std::string path = m_dir.File("attached.txt");
  ASSERT_TRUE(zvtest::WriteFileBytes(path, "kept "));
  // O_APPEND puts the new bytes after the existing ones, since the file is attached without a
  // seek.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  {
    // The inner scope destroys the CZVFile first, to show that Attach leaves the descriptor to its
    // caller.
    CZVFile file;
    file.Attach(fd);
    for (int i = 0; i < 100; ++i) file.Write("x");
  }
  EXPECT_EQ(write(fd, "!", 1), 1);  // the caller's descriptor stays open
  close(fd);
  EXPECT_EQ(zvtest::ReadFileBytes(path), "kept " + std::string(100, 'x') + "!");
  EXPECT_EQ(CauseOf([] { CZVFile().Attach(-1); }), zv::kFileInvalidHandle);
}

}  // namespace
