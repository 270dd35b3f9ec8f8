// The real terminal: standard input and output (or the controlling
// terminal) through termios, poll and write, and the signals that must not
// leave the terminal broken.
#pragma once

#include <stdexcept>

#include "console/terminal/terminal.h"

namespace colordemo {

struct PosixTerminalOptions {
  // Talk to /dev/tty rather than fds 0 and 1, so standard output stays free
  // for a result.
  bool controllingTerminal = false;
};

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

class PosixTerminal : public Terminal {
 public:
  explicit PosixTerminal(PosixTerminalOptions options = {});
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  TerminalInfo Info() const override;
  void Write(std::string_view bytes) override;
  ReadStatus Read(std::string& into, std::size_t most) override;
  void Wait(std::optional<std::chrono::milliseconds> timeout) override;
  bool OutputPending() const override;
  void WaitForOutput(std::optional<std::chrono::milliseconds> timeout) override;
  TerminalEvents TakeEvents() override;
  std::chrono::steady_clock::time_point Now() const override;
  void SetModeSequences(std::string_view enter, std::string_view leave) override;
  void RestoreModes() override;

 private:
  void Sleep(std::optional<std::chrono::milliseconds> timeout, bool untilWritable);

  TerminalInfo info_;
  bool gone_ = false;
};

}  // namespace colordemo
