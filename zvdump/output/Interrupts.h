// What a run undoes when SIGINT, SIGTERM or SIGHUP ends it: the partial
// script (or partial dump directory) is removed, or a continued script is cut back to where this
// run began, and the program exits with 128 plus the signal's number (130, 143, 129). The handler
// only calls async-signal-safe functions (unlink, ftruncate, lseek, fsync, write, _exit; open,
// getdents64, unlinkat and rmdir for a folder).
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace zvdump {

// Installs the handlers, once per process; a signal ignored when the program
// started (nohup, a background job) stays ignored. SIGPIPE is ignored, so that
// a reader that goes away is a write error ("Broken pipe") and not a silent
// end.
void HandleInterrupts();

// What the handler undoes; at most one of the two at a time. `path` is the
// caller's and must stay valid until Disarm. Without HandleInterrupts they are
// only recorded.
void ArmRemoval(const char* path);
// A folder of files (no subfolders) to remove with its files, as a partial
// dump directory; excludes the other two.
void ArmFolderRemoval(const char* path);
void ArmTruncation(int fd, off_t size);
void Disarm();
// The report's partial file, removed beside whichever of the above is armed;
// armed and disarmed on its own.
void ArmReportRemoval(const char* path);
void DisarmReportRemoval();

// Holds the three signals back in the calling thread for its lifetime, so that
// a step and the arming or disarming that goes with it (creating the partial
// file, renaming it) happen together; a signal held back is handled at the
// end.
//
// A run that must undo its work itself (a load into a server, which no
// handler can reach) holds the signals back in every thread it starts and
// takes them with WaitForInterrupt instead.
class InterruptsHeld {
 public:
  InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld();

 private:
  sigset_t m_before;  // the mask to restore
};

// With the three signals held back (InterruptsHeld, in every thread of the
// process), takes one that came, waiting up to `milliseconds` for it: its
// number, or 0 when none came.
int WaitForInterrupt(int milliseconds);

}  // namespace zvdump
