// The program's text on standard output, with the reason when it could not
// be written: a script that asked for it must learn that it got nothing.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/platform/posix_write.h"

namespace colordemo {

// What a shell script sees when standard output did not take the text.
constexpr int kOutputFailedStatus = 3;

// Empty when all of `text` was written, else why not.
inline std::optional<std::string> WriteStandardOutput(std::string_view text) {
  if (const int error = posix::WriteAll(STDOUT_FILENO, text.data(), text.size())) {
    return std::strerror(error);
  }
  return std::nullopt;
}

// Why standard output can take nothing at all (closed, or open for reading
// only), before anything is asked of the user; empty when it may.
inline std::optional<std::string> StandardOutputRefuses() {
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return std::strerror(EBADF);
  return std::nullopt;
}

}  // namespace colordemo
