// The real terminal: standard input and output (or the controlling
// terminal) through termios, poll and write, and the signals that must not
// leave the terminal broken.
#pragma once

#include "console/screen/requires_cxx20.h"  // first: says so below C++20
#include "console/terminal/no_terminal.h"   // NoTerminal, for the callers that found it here
#include "console/terminal/terminal.h"

namespace colordemo {

struct PosixTerminalOptions {
  // Talk to /dev/tty rather than fds 0 and 1, so standard output stays free
  // for a result.
  bool controllingTerminal = false;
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
  bool SetRevealSequence(std::string_view bytes) override;
  void RestoreModes() override;

 private:
  void Sleep(std::optional<std::chrono::milliseconds> timeout, bool untilWritable);

  TerminalInfo info_;
  bool gone_ = false;
};

}  // namespace colordemo
