// The error for a program that has no terminal to draw on.
#pragma once

#include <stdexcept>
#include <string>

#include "console/screen/requires_cxx20.h"  // first: says so below C++20

namespace colordemo {

// There is no terminal to draw on: /dev/tty cannot be opened (a process with
// no controlling terminal: a daemon, a job started with setsid) or taken as
// standard input and output. what() is "no terminal to draw on: /dev/tty: "
// and the system's reason; Error() is the errno value behind it.
class NoTerminal : public std::runtime_error {
 public:
  explicit NoTerminal(int error);
  // Where the terminal is not /dev/tty: the whole message and the system's code.
  NoTerminal(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
  int Error() const { return error_; }

 private:
  int error_;
};

}  // namespace colordemo
