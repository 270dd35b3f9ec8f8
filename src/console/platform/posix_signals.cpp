#include "console/platform/posix_signals.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "console/platform/posix_write.h"

namespace colordemo::posix {

SignalState gState;

namespace {

// A handler's write: never blocks, and gives up when the terminal has not
// taken the bytes within the budget. Signal-safe.
void WriteWithin(int fd, const char* data, std::size_t length, int budgetMs) {
  if (length == 0) return;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  WriteAll(fd, data, length, budgetMs);
  ::fcntl(fd, F_SETFL, flags);
}

void Wake() {
  if (gState.wakeWrite >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(gState.wakeWrite, &byte, 1);
  }
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool InForeground() {
  if (gState.controlFd < 0) return true;
  pid_t front = ::tcgetpgrp(gState.controlFd);
  return front < 0 || front == ::getpgrp();
}

// Takes the terminal again after a stop. The user may have changed the
// modes meanwhile: keep those, but never our own raw modes as the user's.
// Signal-safe; called with every handled signal blocked.
void TakeBack() {
  if (gState.owner != kSuspended || !InForeground()) return;
  termios now{};
  if (gState.ttyFd >= 0 && ::tcgetattr(gState.ttyFd, &now) == 0 && !SameModes(now, gState.raw)) {
    gState.found = now;
    gState.raw = MakeRaw(now);
  }
  if (gState.ttyFd >= 0) ::tcsetattr(gState.ttyFd, TCSANOW, &gState.raw);
  gState.owner = kOurs;
  WriteWithin(gState.outFd, gState.enter, gState.enterLength, kHandlerWriteBudgetMs);
  gState.repaint = 1;
  Wake();
}

void OnFatalSignal(int sig) {
  int savedErrno = errno;
  GiveBack(kGivenBack, kHandlerWriteBudgetMs);
  // The handler was reset on entry and the signal is blocked until it
  // returns: raised again, it then ends the process as it would have, so a
  // parent sees the true cause.
  ::raise(sig);
  errno = savedErrno;
}

void OnInterrupt(int) {
  int savedErrno = errno;
  gState.interrupt = 1;
  gState.interruptSeen = 1;
  Wake();
  errno = savedErrno;
}

void OnWindowChange(int) {
  int savedErrno = errno;
  gState.repaint = 1;
  Wake();
  errno = savedErrno;
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No handler interrupts another: each sees the terminal wholly ours or
  // wholly given back.
  sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(sig, &action, nullptr);
}

void OnStop(int) {
  int savedErrno = errno;
  GiveBack(kSuspended, kHandlerWriteBudgetMs);
  // Stop as the default action would: only this one signal is let through,
  // and only while the process stops; everything else waits until the
  // terminal is ours again.
  Install(SIGTSTP, SIG_DFL, 0);
  ::raise(SIGTSTP);
  sigset_t onlyStop, old;
  sigfillset(&onlyStop);
  sigdelset(&onlyStop, SIGTSTP);
  ::sigprocmask(SIG_SETMASK, &onlyStop, &old);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  Install(SIGTSTP, OnStop, SA_RESTART);
  TakeBack();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  if (gState.owner == kOurs) {
    // A stop by SIGSTOP bypasses OnStop; the terminal may have been changed.
    if (gState.ttyFd >= 0) ::tcsetattr(gState.ttyFd, TCSANOW, &gState.raw);
    gState.repaint = 1;
    Wake();
  } else {
    TakeBack();  // continued into the foreground after a stop in the background
  }
  errno = savedErrno;
}

// Signals whose default action ends the process. Those raised by a fault
// are always caught; the others only when not ignored at the start.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kEnding[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                           SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
                           SIGSTKFLT
#endif
};

struct sigaction gPrevious[NSIG];
bool gChanged[NSIG];

bool Ignored(int sig) {
  struct sigaction old {};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void Handle(int sig, void (*handler)(int), int flags) {
  if (sig <= 0 || sig >= NSIG) return;
  if (!gChanged[sig]) {
    ::sigaction(sig, nullptr, &gPrevious[sig]);
    gChanged[sig] = true;
  }
  Install(sig, handler, flags);
}

void HandleUnlessIgnored(int sig, void (*handler)(int), int flags) {
  // A signal the program was started with ignored (nohup, a background
  // job) stays ignored.
  if (!Ignored(sig)) Handle(sig, handler, flags);
}

}  // namespace

termios MakeRaw(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  modes.c_iflag &=
      ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK | IGNBRK);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

void GiveBack(TerminalOwner to, int budgetMs) {
  if (gState.owner != kOurs) {
    if (to == kGivenBack) gState.owner = kGivenBack;
    return;
  }
  gState.owner = to;
  if (gState.ttyFd >= 0) ::tcsetattr(gState.ttyFd, TCSANOW, &gState.found);
  WriteWithin(gState.outFd, gState.reveal, gState.revealLength, budgetMs);
  WriteWithin(gState.outFd, gState.leave, gState.leaveLength, budgetMs);
  ::fcntl(gState.inFd, F_SETFL, gState.savedInFlags);
  ::fcntl(gState.outFd, F_SETFL, gState.savedOutFlags);
}

void TakeTerminal(bool inputIsTerminal, bool outputIsTerminal) {
  // From here the handlers and the raw modes come into being together.
  SignalsBlocked blocked;
  gState.savedInFlags = ::fcntl(gState.inFd, F_GETFL);
  gState.savedOutFlags = ::fcntl(gState.outFd, F_GETFL);
  gState.controlFd = inputIsTerminal ? gState.inFd : outputIsTerminal ? gState.outFd : -1;
  if (inputIsTerminal && ::tcgetattr(gState.inFd, &gState.found) == 0) {
    gState.ttyFd = gState.inFd;
    gState.raw = MakeRaw(gState.found);
  }
  InstallHandlers();
  if (gState.ttyFd >= 0) {
    // A background start stops here until it is brought to the front, as
    // it would without the block; the other signals wait.
    sigset_t allowStop;
    sigemptyset(&allowStop);
    sigaddset(&allowStop, SIGTTOU);
    ::sigprocmask(SIG_UNBLOCK, &allowStop, nullptr);
    // TCSANOW: keys typed before the start stay queued.
    ::tcsetattr(gState.ttyFd, TCSANOW, &gState.raw);
    ::sigprocmask(SIG_BLOCK, &allowStop, nullptr);
  }
  gState.owner = kOurs;
}

void InstallHandlers() {
  static char alternateStack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);
  for (int sig : kFaults) Handle(sig, OnFatalSignal, SA_RESETHAND | SA_ONSTACK);
  for (int sig : kEnding) HandleUnlessIgnored(sig, OnFatalSignal, SA_RESETHAND | SA_ONSTACK);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    HandleUnlessIgnored(sig, OnFatalSignal, SA_RESETHAND | SA_ONSTACK);
  }
  HandleUnlessIgnored(SIGINT, OnInterrupt, SA_RESTART);
  HandleUnlessIgnored(SIGTSTP, OnStop, SA_RESTART);
  Handle(SIGWINCH, OnWindowChange, SA_RESTART);
  Handle(SIGCONT, OnContinue, SA_RESTART);
  Handle(SIGPIPE, SIG_IGN, 0);
}

void RemoveHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (gChanged[sig]) ::sigaction(sig, &gPrevious[sig], nullptr);
    gChanged[sig] = false;
  }
}

int AboveStandard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

void FillClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);
  }
}

void CopySequence(std::string_view bytes, char* buffer, std::size_t capacity, std::size_t& length) {
  length = std::min(bytes.size(), capacity);
  if (length > 0) std::memcpy(buffer, bytes.data(), length);
}

}  // namespace colordemo::posix
