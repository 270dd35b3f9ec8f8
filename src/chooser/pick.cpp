// Pick on the controlling terminal. The console draws on standard input and
// output, so for the run those two are the terminal itself and the caller's
// own descriptors wait aside, to be put back on every way out of here.
#include "chooser/pick.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/platform/posix_terminal.h"

namespace colordemo {
namespace {

class TerminalAsStandardStreams {
 public:
  TerminalAsStandardStreams() {
    std::fflush(stdout);
    savedIn_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    savedOut_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0 && tty <= STDERR_FILENO) {  // a standard stream was closed: keep it free
      const int high = ::fcntl(tty, F_DUPFD_CLOEXEC, 3);
      ::close(tty);
      tty = high;
    }
    if (tty < 0) {
      const int error = errno;
      PutBack();
      throw NoTerminal(error);
    }
    const bool moved = ::dup2(tty, STDIN_FILENO) >= 0 && ::dup2(tty, STDOUT_FILENO) >= 0;
    const int error = errno;
    ::close(tty);
    if (!moved) {
      PutBack();
      throw NoTerminal(error);
    }
  }
  ~TerminalAsStandardStreams() { PutBack(); }
  TerminalAsStandardStreams(const TerminalAsStandardStreams&) = delete;
  TerminalAsStandardStreams& operator=(const TerminalAsStandardStreams&) = delete;

 private:
  // A descriptor that was closed before stays closed after.
  static void Restore(int& saved, int target) {
    if (saved >= 0) {
      ::dup2(saved, target);
      ::close(saved);
    } else {
      ::close(target);
    }
    saved = -1;
  }
  void PutBack() {
    Restore(savedIn_, STDIN_FILENO);
    Restore(savedOut_, STDOUT_FILENO);
  }

  int savedIn_ = -1;
  int savedOut_ = -1;
};

}  // namespace

std::optional<Choice> Pick(const PickOptions& options) {
  return PickWithOutcome(options).choice;
}

PickOutcome PickWithOutcome(const PickOptions& options) {
  CheckPickOptions(options);
  TerminalAsStandardStreams streams;
  PosixTerminal terminal;
  return PickOnWithOutcome(terminal, options);
}

}  // namespace colordemo
