/*
 * Writes a whole buffer to a descriptor with write and poll, within an optional time budget
 * measured on the monotonic clock.
 */
#include "console/platform/posix_write.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace colordemo::posix {
namespace {

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int WriteAll(int fd, const char* data, std::size_t length, int budgetMs) {
  const std::int64_t deadline = budgetMs == kNoBudget ? 0 : NowMs() + budgetMs;
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return EIO;
    if (errno != EAGAIN) return errno;  // EIO, EPIPE
    int wait = -1;
    if (budgetMs != kNoBudget) {
      // The budget covers the whole call, not each wait: with 300 ms given and 120 spent, poll
      // gets 180.
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) return EAGAIN;
      wait = static_cast<int>(left);
    }
    pollfd p{fd, POLLOUT, 0};
    // Only a time-out ends here. After a poll error or a hang-up the loop writes again, and that
    // write reports the errno.
    if (::poll(&p, 1, wait) == 0) return EAGAIN;
  }
  return 0;
}

}  // namespace colordemo::posix
