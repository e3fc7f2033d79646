// The load command: its password, its thread, and the signals.
#include "zvdump/load/LoadCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "zvdump/load/LiveLoad.h"
#include "zvdump/load/ServerScript.h"
#include "zvdump/output/Interrupts.h"
#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/run/ConversionError.h"

namespace zvdump {
namespace {

constexpr char kPrompt[] = "Enter password: ";
// How often the waiting thread looks for a signal and for the load's end.
constexpr int kWaitMilliseconds = 100;

ConversionResult Failure(std::string text) {
  ConversionResult result;
  result.error = std::move(text);
  return result;
}

void Say(int fd, const char* text) {
  [[maybe_unused]] const ssize_t written = write(fd, text, std::strlen(text));
}

// Asks for the password on the terminal, not shown as it is typed. False
// when the process has no terminal; a signal meanwhile stops the asking and
// is kept in `signal`.
bool AskPassword(std::string& password, int& signal) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  termios before;
  if (tcgetattr(fd, &before) != 0) {
    close(fd);
    return false;
  }
  termios hidden = before;
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  Say(fd, kPrompt);
  tcsetattr(fd, TCSAFLUSH, &hidden);
  password.clear();
  for (;;) {
    pollfd wait = {fd, POLLIN, 0};
    const int ready = poll(&wait, 1, kWaitMilliseconds);
    signal = WaitForInterrupt(0);
    if (signal != 0 || (ready < 0 && errno != EINTR)) break;
    if (ready <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1 || c == '\n' || c == '\r') break;
    password.push_back(c);
  }
  // The echo comes back whatever ended the asking.
  tcsetattr(fd, TCSAFLUSH, &before);
  Say(fd, "\n");
  close(fd);
  return true;
}

}  // namespace

std::string ReadPasswordFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw ConversionError("cannot read the password file '" + path + "': " + std::strerror(errno));
  }
  std::string password;
  std::getline(file, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (file.bad()) throw ConversionError("cannot read the password file '" + path + "'");
  return password;
}

std::string ReadConnectionSecrets(LoadOptions& load) {
  try {
    // The client library passes over a file it cannot read.
    if (!load.defaultsFile.empty() && !std::ifstream(load.defaultsFile)) {
      throw ConversionError("cannot read the option file '" + load.defaultsFile +
                            "': " + std::strerror(errno));
    }
    if (!load.passwordFile.empty()) {
      load.password = ReadPasswordFile(load.passwordFile);
      load.passwordGiven = true;
    } else if (load.promptPassword) {
      int signal = 0;
      if (!AskPassword(load.password, signal)) {
        return "--password without a value asks on a terminal, and there is none; "
               "give --password-file FILE or set MYSQL_PWD";
      }
      if (signal != 0) _exit(128 + signal);
      load.passwordGiven = true;
    }
  } catch (const ConversionError& error) {
    return error.what();
  }
  return {};
}

ConversionResult LoadDatabase(const ConvertOptions& given, LoadOptions load, Progress& progress,
                              int& signal) {
  signal = 0;
  // Every thread of the load starts with the signals held back, so that
  // only this one takes them, and none breaks off a statement.
  InterruptsHeld held;
  if (std::string error = ReadConnectionSecrets(load); !error.empty()) {
    return Failure(std::move(error));
  }

  ConvertOptions options = given;
  LiveLoad live(options, load, progress);
  ConversionResult result;
  std::atomic<bool> finished{false};
  std::thread loading([&] {
    try {
      const ServerFound found = live.Connect();
      options.target = found.target;
      options.cluster = found.cluster;
      if (!options.quiet) progress.Note(found.description);
      if (!LookupEngine(options.engine, options.target).known) {
        throw LoadError("the engine '" + options.engine + "' is not one of the engines of " +
                        std::string(InfoOf(options.target).server) + ": " +
                        KnownEngines(options.target));
      }
      result = ConvertThrough(
          options, progress,
          [&live](const DirectoryInput& input, RunTotals& totals, std::vector<Notice>& notices) {
            live.Write(input, totals, notices);
          });
    } catch (const std::bad_alloc&) {
      result = Failure("out of memory");
    } catch (const std::exception& error) {
      result = Failure(error.what());
    }
    finished = true;
  });
  while (!finished) {
    const int taken = WaitForInterrupt(kWaitMilliseconds);
    if (taken == 0) continue;
    if (signal == 0) {
      signal = taken;
      if (live.Abandon()) {
        Say(STDERR_FILENO, "zvdump: interrupted; nothing was loaded\n");
        _exit(128 + taken);
      }
      live.Stop(taken);
      continue;
    }
    Say(STDERR_FILENO, "zvdump: interrupted again; what the load made may be left on the server\n");
    _exit(128 + taken);
  }
  loading.join();
  return result;
}

}  // namespace zvdump
