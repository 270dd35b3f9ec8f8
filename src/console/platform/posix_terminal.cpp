#include "console/platform/posix_terminal.h"

#include <fcntl.h>
#ifdef __linux__
#include <linux/kd.h>
#endif
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "console/platform/posix_controlling_terminal.h"
#include "console/platform/posix_output.h"
#include "console/platform/posix_signals.h"
#include "console/terminal/terminal_identity.h"

namespace colordemo {

using namespace posix;

namespace {

// Process-wide, as the terminal's state for the signal handlers is: one
// terminal at a time.
TerminalOutput& Output() {
  static TerminalOutput output;
  return output;
}

}  // namespace

namespace {

std::optional<std::string_view> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return value;
}

// The Linux console's default palette, where the terminal is a virtual
// console of this machine: elsewhere the request fails.
std::optional<std::array<std::uint8_t, 48>> ConsoleDefaultPalette(int fd) {
#ifdef GIO_CMAP
  std::array<std::uint8_t, 48> map{};
  if (::ioctl(fd, GIO_CMAP, map.data()) == 0) return map;
#else
  (void)fd;
#endif
  return std::nullopt;
}

}  // namespace

PosixTerminal::PosixTerminal(PosixTerminalOptions options) {
  Output() = TerminalOutput{};
  gState.interruptSeen = 0;
  FillClosedStandardDescriptors();
  if (options.controllingTerminal) {
    int fd = OpenControllingTerminal(O_RDWR);
    if (fd < 0) {
      throw NoTerminal(errno);
    }
    gState.ownFd = gState.inFd = gState.outFd = fd;
  }
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  info_.utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
  info_ = IdentifyTerminal({.term = Variable("TERM"),
                            .tmux = Variable("TMUX"),
                            .sty = Variable("STY"),
                            .colorterm = Variable("COLORTERM"),
                            .alacrittyWindowId = Variable("ALACRITTY_WINDOW_ID")},
                           info_);
  info_.inputIsTerminal = ::isatty(gState.inFd) == 1;
  info_.outputIsTerminal = ::isatty(gState.outFd) == 1;
  if (info_.linuxConsole && info_.outputIsTerminal) {
    info_.consoleDefaultPalette = ConsoleDefaultPalette(gState.outFd);
  }
  winsize size{};
  if (info_.outputIsTerminal && ::ioctl(gState.outFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    info_.rows = size.ws_row;
    info_.columns = size.ws_col;
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) == 0) {
    gState.wakeRead = AboveStandard(pipeFds[0]);
    gState.wakeWrite = AboveStandard(pipeFds[1]);
  }

  TakeTerminal(info_.inputIsTerminal, info_.outputIsTerminal);
}

PosixTerminal::~PosixTerminal() {
  {
    // The modes go back before the handlers do, with nothing in between.
    SignalsBlocked blocked;
    gState.leaveLength = 0;
    gState.revealLength = 0;
    GiveBack(kGivenBack, kHandlerWriteBudgetMs);
    RemoveHandlers();
  }
  if (gState.wakeRead >= 0) ::close(gState.wakeRead);
  if (gState.wakeWrite >= 0) ::close(gState.wakeWrite);
  gState.wakeRead = gState.wakeWrite = -1;
  if (gState.ownFd >= 0) ::close(gState.ownFd);
  gState.ownFd = gState.ttyFd = gState.controlFd = -1;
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
  // Stopped and given back: the resume repaints the whole screen.
  if (gState.owner == kSuspended) return;
  // A terminal that stopped reading (flow control) makes this wait: no
  // output is lost, unless the user interrupts.
  switch (Output().Write(bytes)) {
    case TerminalOutput::Result::kWritten:
      break;
    case TerminalOutput::Result::kDropped:
      gState.repaint = 1;  // what the terminal shows is no longer known
      break;
    case TerminalOutput::Result::kGone:
      gone_ = true;
      gState.hangUp = 1;
      break;
  }
}

ReadStatus PosixTerminal::Read(std::string& into, std::size_t most) {
  ReadStatus status = ReadStatus::kNothing;
  // Input that came while a write waited comes first.
  std::string& held = Output().Held();
  if (!held.empty() && most > 0) {
    std::size_t n = std::min(held.size(), most);
    into.append(held, 0, n);
    held.erase(0, n);
    most -= n;
    status = ReadStatus::kData;
  }
  for (int round = 0; round < 16 && most > 0; ++round) {
    pollfd p{gState.inFd, POLLIN, 0};
    int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(gState.inFd, buffer, std::min(sizeof buffer, most));
    if (n > 0) {
      TerminalOutput::NoteInput(std::string_view(buffer, static_cast<std::size_t>(n)));
      into.append(buffer, static_cast<std::size_t>(n));
      most -= static_cast<std::size_t>(n);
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
  Sleep(timeout, false);
}

bool PosixTerminal::OutputPending() const {
  // Writes are dropped then, so nothing queues.
  if (gone_ || gState.owner == kSuspended) return false;
  // A pty takes output until its buffer is full, so this says "pending" only
  // once a write would block; that buffer bounds what a slow terminal has
  // still to show. A hang-up or an error is not pending: the write finds it.
  pollfd p{gState.outFd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

void PosixTerminal::WaitForOutput(std::optional<std::chrono::milliseconds> timeout) {
  if (OutputPending()) Sleep(timeout, true);
}

void PosixTerminal::Sleep(std::optional<std::chrono::milliseconds> timeout, bool untilWritable) {
  if (gState.interrupt || gState.repaint || gState.hangUp || !Output().Held().empty()) return;
  pollfd fds[3] = {{gState.inFd, POLLIN, 0}, {gState.wakeRead, POLLIN, 0}, {-1, 0, 0}};
  // The wake pipe may be missing: the output then takes its place.
  nfds_t count = gState.wakeRead >= 0 ? 2 : 1;
  if (untilWritable) fds[count++] = {gState.outFd, POLLOUT, 0};
  int ms = timeout ? static_cast<int>(std::max<std::int64_t>(0, timeout->count())) : -1;
  ::poll(fds, count, ms);
  if (gState.wakeRead >= 0 && (fds[1].revents & POLLIN)) {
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

std::chrono::steady_clock::time_point PosixTerminal::Now() const {
  return std::chrono::steady_clock::now();
}

void PosixTerminal::SetModeSequences(std::string_view enter, std::string_view leave) {
  SignalsBlocked blocked;
  CopySequence(enter, gState.enter, sizeof gState.enter, gState.enterLength);
  CopySequence(leave, gState.leave, sizeof gState.leave, gState.leaveLength);
}

bool PosixTerminal::SetRevealSequence(std::string_view bytes) {
  SignalsBlocked blocked;
  if (bytes.size() > sizeof gState.reveal) {
    gState.revealLength = 0;
    return false;
  }
  CopySequence(bytes, gState.reveal, sizeof gState.reveal, gState.revealLength);
  return true;
}

void PosixTerminal::RestoreModes() {
  SignalsBlocked blocked;
  // The console writes its own hand-back bytes; only the modes remain.
  gState.leaveLength = 0;
  gState.revealLength = 0;
  GiveBack(kGivenBack, kHandlerWriteBudgetMs);
}

}  // namespace colordemo
