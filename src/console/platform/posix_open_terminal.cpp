// The POSIX terminal for each use. On the controlling terminal the console
// still draws on standard input and output, so for the run those two are
// the terminal itself and the caller's own descriptors wait aside, to be
// put back on every way out.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/platform/posix_controlling_terminal.h"
#include "console/platform/posix_terminal.h"
#include "console/terminal/open_terminal.h"

namespace colordemo {
namespace {

class TerminalAsStandardStreams {
 public:
  TerminalAsStandardStreams() {
    std::fflush(stdout);
    savedIn_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    savedOut_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    // Above the standard descriptors: one that was closed stays free.
    const int tty = posix::OpenControllingTerminal(O_RDWR);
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

// The streams move before the terminal takes them over and come back after
// it has given them back: the bases are built in this order and destroyed
// in the reverse.
class ControllingTerminal : private TerminalAsStandardStreams, public PosixTerminal {};

}  // namespace

std::unique_ptr<Terminal> OpenTerminal(TerminalOn on) {
  if (on == TerminalOn::kControllingTerminal) return std::make_unique<ControllingTerminal>();
  return std::make_unique<PosixTerminal>();
}

}  // namespace colordemo
