/*
 * Answers for standard output on POSIX: whether it is a terminal, whether it can be written to,
 * and the writing itself, with a failure returned as strerror text and success as nullopt.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/platform/posix_controlling_terminal.h"
#include "console/platform/posix_write.h"
#include "console/terminal/standard_output.h"

namespace colordemo {

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

std::optional<std::string> StandardOutputRefuses() {
  // F_GETFL fails on a closed descriptor, and one open only for reading would refuse every write,
  // so both are found before any output is made.
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return std::strerror(EBADF);
  return std::nullopt;
}

std::optional<std::string> WriteStandardOutput(std::string_view text) {
  if (const int error = posix::WriteAll(STDOUT_FILENO, text.data(), text.size())) {
    return std::strerror(error);
  }
  return std::nullopt;
}

void WriteToControllingTerminal(std::string_view bytes) {
  const int tty = posix::OpenControllingTerminal(O_WRONLY);
  // No controlling terminal: the bytes are dropped without an error.
  if (tty < 0) return;
  posix::WriteAll(tty, bytes.data(), bytes.size());
  ::close(tty);
}

}  // namespace colordemo
