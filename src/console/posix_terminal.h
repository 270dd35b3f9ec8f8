// The real terminal: standard input and output through termios, poll and
// write, and the signals that must not leave the terminal broken.
#pragma once

#include <termios.h>

#include "console/terminal.h"

namespace colordemo {

class PosixTerminal : public Terminal {
 public:
  PosixTerminal();
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  TerminalInfo Info() const override;
  void Write(std::string_view bytes) override;
  ReadStatus Read(std::string& into) override;
  void Wait(std::optional<std::chrono::milliseconds> timeout) override;
  TerminalEvents TakeEvents() override;
  std::chrono::steady_clock::time_point Now() const override;
  void SetModeSequences(std::string_view enter, std::string_view leave) override;
  void RestoreModes() override;

 private:
  TerminalInfo info_;
  bool gone_ = false;
};

}  // namespace colordemo
