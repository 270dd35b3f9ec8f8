#include "console/posix_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace colordemo {

namespace {

// Everything the signal handlers need, prepared in advance: they may only
// make async-signal-safe calls.
struct SignalState {
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  int ownFd = -1;  // the controlling terminal when we opened it
  int ttyFd = -1;  // the input terminal whose modes we changed, or -1
  termios saved{};
  termios raw{};
  int savedInFlags = 0;
  int savedOutFlags = 0;
  char enter[512] = {};
  std::size_t enterLength = 0;
  char leave[512] = {};
  std::size_t leaveLength = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t interrupt = 0;
  volatile sig_atomic_t repaint = 0;
  volatile sig_atomic_t hangUp = 0;
  volatile sig_atomic_t restored = 1;
};

SignalState gState;

// Writes every byte, riding out interrupts, short writes and a descriptor
// left non-blocking by someone else. False when nobody reads any more.
// Signal-safe; `waitMs` bounds each wait for room (-1: no bound).
bool WriteAll(int fd, const char* data, std::size_t length, int waitMs) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, waitMs) == 0) return true;  // gave up waiting: not gone
    } else {
      return false;  // EIO, EPIPE
    }
  }
  return true;
}

void Wake() {
  if (gState.wakeWrite >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(gState.wakeWrite, &byte, 1);
  }
}

// Output modes first, then the input modes and file flags as they were.
void RestoreSignalSafe() {
  if (gState.restored) return;
  gState.restored = 1;
  WriteAll(gState.outFd, gState.leave, gState.leaveLength, 1000);
  if (gState.ttyFd >= 0) ::tcsetattr(gState.ttyFd, TCSANOW, &gState.saved);
  ::fcntl(gState.inFd, F_SETFL, gState.savedInFlags);
  ::fcntl(gState.outFd, F_SETFL, gState.savedOutFlags);
}

void EnterSignalSafe() {
  if (gState.ttyFd >= 0) ::tcsetattr(gState.ttyFd, TCSANOW, &gState.raw);
  WriteAll(gState.outFd, gState.enter, gState.enterLength, 1000);
  gState.restored = 0;
}

void OnFatalSignal(int sig) {
  int savedErrno = errno;
  RestoreSignalSafe();
  // The handler was reset on entry: the signal, raised again, ends the
  // process as it would have, so a parent sees the true cause.
  ::raise(sig);
  errno = savedErrno;
}

void OnInterrupt(int) {
  int savedErrno = errno;
  gState.interrupt = 1;
  Wake();
  errno = savedErrno;
}

void OnWindowChange(int) {
  int savedErrno = errno;
  gState.repaint = 1;
  Wake();
  errno = savedErrno;
}

// Our own descriptors stay off 0, 1 and 2, whatever is closed there.
int AboveStandard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

termios MakeRaw(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  modes.c_iflag &=
      ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK | IGNBRK);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

void OnStop(int);

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(sig, &action, nullptr);
}

void OnStop(int) {
  int savedErrno = errno;
  RestoreSignalSafe();
  Install(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  // Continued: the user may have changed the modes meanwhile; keep those.
  if (gState.ttyFd >= 0 && ::tcgetattr(gState.ttyFd, &gState.saved) == 0) {
    gState.raw = MakeRaw(gState.saved);
  }
  Install(SIGTSTP, OnStop, SA_RESTART);
  EnterSignalSafe();
  gState.repaint = 1;
  Wake();
  errno = savedErrno;
}

void OnContinue(int) {
  // A stop by SIGSTOP bypasses OnStop; the terminal may have been changed.
  int savedErrno = errno;
  if (gState.ttyFd >= 0 && !gState.restored) ::tcsetattr(gState.ttyFd, TCSANOW, &gState.raw);
  gState.repaint = 1;
  Wake();
  errno = savedErrno;
}

constexpr int kHandled[] = {SIGTERM, SIGHUP, SIGQUIT,  SIGSEGV, SIGBUS,  SIGILL, SIGFPE,
                            SIGABRT, SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE};
struct sigaction gPrevious[std::size(kHandled)];

bool Ignored(int sig) {
  struct sigaction old {};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void InstallHandlers() {
  for (std::size_t i = 0; i < std::size(kHandled); ++i) {
    ::sigaction(kHandled[i], nullptr, &gPrevious[i]);
  }
  // A signal the program was started with ignored (nohup, a background
  // job) stays ignored.
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    if (!Ignored(sig)) Install(sig, OnFatalSignal, SA_RESETHAND);
  }
  static char alternateStack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    Install(sig, OnFatalSignal, SA_RESETHAND | SA_ONSTACK);
  }
  if (!Ignored(SIGINT)) Install(SIGINT, OnInterrupt, SA_RESTART);
  Install(SIGWINCH, OnWindowChange, SA_RESTART);
  Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGPIPE, SIG_IGN, 0);
}

void RemoveHandlers() {
  for (std::size_t i = 0; i < std::size(kHandled); ++i) {
    ::sigaction(kHandled[i], &gPrevious[i], nullptr);
  }
}

void CopySequence(std::string_view bytes, char* buffer, std::size_t capacity, std::size_t& length) {
  length = std::min(bytes.size(), capacity);
  if (length > 0) std::memcpy(buffer, bytes.data(), length);
}

}  // namespace

PosixTerminal::PosixTerminal(PosixTerminalOptions options) {
  if (options.controllingTerminal) {
    int fd = AboveStandard(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (fd < 0) {
      throw NoTerminal(std::string("no terminal to talk to: /dev/tty: ") + std::strerror(errno));
    }
    gState.ownFd = gState.inFd = gState.outFd = fd;
  }

  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  info_.utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
  const char* term = std::getenv("TERM");
  info_.linuxConsole = term && std::strcmp(term, "linux") == 0;
  info_.inputIsTerminal = ::isatty(gState.inFd) == 1;
  info_.outputIsTerminal = ::isatty(gState.outFd) == 1;
  winsize size{};
  if (info_.outputIsTerminal && ::ioctl(gState.outFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    info_.rows = size.ws_row;
    info_.columns = size.ws_col;
  }

  gState.savedInFlags = ::fcntl(gState.inFd, F_GETFL);
  gState.savedOutFlags = ::fcntl(gState.outFd, F_GETFL);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) == 0) {
    gState.wakeRead = pipeFds[0];
    gState.wakeWrite = pipeFds[1];
  }
  if (info_.inputIsTerminal && ::tcgetattr(gState.inFd, &gState.saved) == 0) {
    gState.ttyFd = gState.inFd;
    gState.raw = MakeRaw(gState.saved);
    // TCSANOW: keys typed before the start stay queued.
    ::tcsetattr(gState.inFd, TCSANOW, &gState.raw);
  }
  gState.restored = 0;
  InstallHandlers();
}

PosixTerminal::~PosixTerminal() {
  RestoreModes();
  RemoveHandlers();
  if (gState.wakeRead >= 0) ::close(gState.wakeRead);
  if (gState.wakeWrite >= 0) ::close(gState.wakeWrite);
  gState.wakeRead = gState.wakeWrite = -1;
  if (gState.ownFd >= 0) ::close(gState.ownFd);
  gState.ownFd = -1;
  gState.inFd = STDIN_FILENO;
  gState.outFd = STDOUT_FILENO;
}

TerminalInfo PosixTerminal::Info() const {
  TerminalInfo info = info_;
  winsize size{};
  if (info.outputIsTerminal && ::ioctl(gState.outFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    info.rows = size.ws_row;
    info.columns = size.ws_col;
  }
  return info;
}

void PosixTerminal::Write(std::string_view bytes) {
  if (gone_) return;
  // A terminal that stopped reading (flow control) makes this wait: no
  // output is lost.
  if (!WriteAll(gState.outFd, bytes.data(), bytes.size(), -1)) {
    gone_ = true;
    gState.hangUp = 1;
  }
}

ReadStatus PosixTerminal::Read(std::string& into) {
  ReadStatus status = ReadStatus::kNothing;
  for (int round = 0; round < 16; ++round) {
    pollfd p{gState.inFd, POLLIN, 0};
    int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(gState.inFd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      status = ReadStatus::kData;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of file, or EIO from a terminal that hung up.
    return status == ReadStatus::kData ? status : ReadStatus::kClosed;
  }
  return status;
}

void PosixTerminal::Wait(std::optional<std::chrono::milliseconds> timeout) {
  if (gState.interrupt || gState.repaint || gState.hangUp) return;
  pollfd fds[2] = {{gState.inFd, POLLIN, 0}, {gState.wakeRead, POLLIN, 0}};
  int ms = timeout ? static_cast<int>(std::max<std::int64_t>(0, timeout->count())) : -1;
  ::poll(fds, gState.wakeRead >= 0 ? 2 : 1, ms);
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(gState.wakeRead, drain, sizeof drain) > 0) {
    }
  }
}

TerminalEvents PosixTerminal::TakeEvents() {
  TerminalEvents events;
  events.interrupt = gState.interrupt;
  events.repaint = gState.repaint;
  events.hangUp = gState.hangUp;
  gState.interrupt = 0;
  gState.repaint = 0;
  return events;
}

void PosixTerminal::SetModeSequences(std::string_view enter, std::string_view leave) {
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  CopySequence(enter, gState.enter, sizeof gState.enter, gState.enterLength);
  CopySequence(leave, gState.leave, sizeof gState.leave, gState.leaveLength);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void PosixTerminal::RestoreModes() {
  // The console writes its own hand-back bytes; only the modes remain.
  gState.leaveLength = 0;
  RestoreSignalSafe();
}

}  // namespace colordemo
