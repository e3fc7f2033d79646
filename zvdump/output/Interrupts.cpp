// The signal handler and what it undoes.
#include "zvdump/output/Interrupts.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace zvdump {
namespace {

// Keeps one record of what an interrupted run must undo, and a signal handler that undoes it and
// ends the process. The Arm functions store a path or a descriptor in lock-free atomics, and the
// handler reads them using async-signal-safe calls only. Paths are kept as bare pointers, so their
// owner must keep the text alive and unchanged until it disarms. Removal of a file, removal of a
// folder and truncation replace one another; the report's path is armed and disarmed separately.
// InterruptsHeld lets a caller change the disk and the record as one step.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<const char*> g_removal{nullptr};
std::atomic<const char*> g_folderRemoval{nullptr};
std::atomic<const char*> g_reportRemoval{nullptr};
std::atomic<int> g_truncateFd{-1};
std::atomic<off_t> g_truncateSize{0};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<off_t>::is_always_lock_free);

// Removes the files of `path` and then the folder, over again while other
// threads may still be adding files, with async-signal-safe calls only.
void RemoveFolder(const char* path) {
  // rmdir succeeds only on an empty folder, so each failure leads to another sweep, at most 100 of
  // them.
  for (int pass = 0; pass < 100 && rmdir(path) != 0; ++pass) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char entries[4096];
    long size = 0;
    while ((size = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
      for (long at = 0; at < size;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        unlinkat(fd, entry->d_name, 0);  // "." and ".." fail, as they should
        at += entry->d_reclen;
      }
    }
    close(fd);
  }
}

extern "C" void OnInterrupt(int signal) {
  if (const char* path = g_removal.load()) unlink(path);
  if (const char* path = g_folderRemoval.load()) RemoveFolder(path);
  if (const char* path = g_reportRemoval.load()) unlink(path);
  const int fd = g_truncateFd.load();
  if (fd >= 0 && ftruncate(fd, g_truncateSize.load()) == 0) {
    lseek(fd, g_truncateSize.load(), SEEK_SET);
    fsync(fd);
  }
  static const char kMessage[] = "zvdump: interrupted; the output is left as it was\n";
  ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)ignored;
  // Leaves without running destructors or exit handlers, with the shell's usual status: 130 for
  // SIGINT, which is 2.
  _exit(128 + signal);
}

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void HandleInterrupts() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSet();
  for (int signal : kSignals) {
    struct sigaction before = {};
    // A signal ignored from the start, as SIGHUP is under nohup, stays ignored.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

void ArmRemoval(const char* path) {
  g_truncateFd = -1;
  g_folderRemoval = nullptr;
  g_removal = path;
}

void ArmFolderRemoval(const char* path) {
  g_truncateFd = -1;
  g_removal = nullptr;
  g_folderRemoval = path;
}

void ArmTruncation(int fd, off_t size) {
  g_removal = nullptr;
  g_folderRemoval = nullptr;
  // The size is stored before the descriptor, because the handler truncates as soon as it sees a
  // descriptor of 0 or more.
  g_truncateSize = size;
  g_truncateFd = fd;
}

void Disarm() {
  g_removal = nullptr;
  g_folderRemoval = nullptr;
  g_truncateFd = -1;
}

void ArmReportRemoval(const char* path) {
  g_reportRemoval = path;
}

void DisarmReportRemoval() {
  g_reportRemoval = nullptr;
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = InterruptSet();
  pthread_sigmask(SIG_BLOCK, &set, &m_before);
}

InterruptsHeld::~InterruptsHeld() {
  // Restores the earlier mask rather than unblocking, so holds can be nested.
  pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

// The signals must be blocked when this is called, or the handler takes them first. 1500
// milliseconds become 1 second and 500000000 nanoseconds; a timeout or an error returns 0.
int WaitForInterrupt(int milliseconds) {
  const sigset_t set = InterruptSet();
  timespec wait = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  const int signal = sigtimedwait(&set, nullptr, &wait);
  return signal > 0 ? signal : 0;
}

}  // namespace zvdump
