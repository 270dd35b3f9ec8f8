#include "console/platform/posix_output.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/platform/posix_signals.h"
#include "console/sequences/csi.h"

namespace colordemo::posix {
namespace {

// Input held while a write waits; beyond it, input waits in the terminal.
constexpr std::size_t kHoldLimit = 4096;

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The descriptor non-blocking for the life of the object: a blocking write
// to a terminal that does not read would return only once it reads again.
class NonBlocking {
 public:
  explicit NonBlocking(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {
    if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlocking() {
    if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) ::fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

}  // namespace

void TerminalOutput::NoteInput(std::string_view bytes) {
  // Ctrl+C as a byte, or as the kitty keyboard protocol reports it.
  if (bytes.find('\x03') != std::string_view::npos ||
      bytes.find(kKittyCtrlC) != std::string_view::npos) {
    gState.interruptSeen = 1;
  }
}

TerminalOutput::Result TerminalOutput::Write(std::string_view bytes) {
  if (bytes.empty()) return Result::kWritten;  // says nothing of the terminal
  NonBlocking nonBlocking(gState.outFd);
  inputClosed_ = false;
  const bool interruptedBefore = gState.interruptSeen;
  while (!bytes.empty()) {
    const ssize_t n = ::write(gState.outFd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return Result::kGone;  // EIO, EPIPE
    if (!Wait()) return Result::kDropped;
  }
  // The terminal reads: an interrupt before this write has had its way.
  if (interruptedBefore) gState.interruptSeen = 0;
  deadline_ = -1;
  dropping_ = false;
  return Result::kWritten;
}

bool TerminalOutput::Wait() {
  for (;;) {
    if (gState.interruptSeen && deadline_ < 0) {
      gState.interruptSeen = 0;
      deadline_ = NowMs() + kHandlerWriteBudgetMs;
    }
    int timeout = -1;
    if (deadline_ >= 0) {
      const std::int64_t left = deadline_ - NowMs();
      if (dropping_ || left <= 0) {
        dropping_ = true;
        return false;
      }
      timeout = static_cast<int>(left);
    }
    pollfd fds[3] = {{gState.outFd, POLLOUT, 0},
                     {held_.size() < kHoldLimit && !inputClosed_ ? gState.inFd : -1, POLLIN, 0},
                     {gState.wakeRead, POLLIN, 0}};
    if (::poll(fds, 3, timeout) < 0 && errno != EINTR) return false;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) HoldInput();
    if (fds[2].revents & POLLIN) {
      // The handler's wake-up; its flags stay for the next look at events.
      char drain[64];
      while (::read(gState.wakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLOUT | POLLHUP | POLLERR)) return true;
  }
}

void TerminalOutput::HoldInput() {
  char buffer[1024];
  const std::size_t room = std::min(sizeof buffer, kHoldLimit - held_.size());
  const ssize_t n = ::read(gState.inFd, buffer, room);
  if (n <= 0) {
    inputClosed_ = n == 0 || (errno != EINTR && errno != EAGAIN);  // for the next read to see
    return;
  }
  const std::string_view read(buffer, static_cast<std::size_t>(n));
  NoteInput(read);
  held_ += read;
}

}  // namespace colordemo::posix
