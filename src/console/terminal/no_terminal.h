// The error for a program that has no terminal to draw on.
#pragma once

#include <stdexcept>

namespace colordemo {

// There is no terminal to draw on: /dev/tty cannot be opened (a process with
// no controlling terminal: a daemon, a job started with setsid) or taken as
// standard input and output. what() is "no terminal to draw on: /dev/tty: "
// and the system's reason; Error() is the errno value behind it.
class NoTerminal : public std::runtime_error {
 public:
  explicit NoTerminal(int error);
  int Error() const { return error_; }

 private:
  int error_;
};

}  // namespace colordemo
