// The Windows console: key records in, the console's cells out (played from
// the console's bytes by CellConsole), waits on the input handle, and the
// console's modes, cursor, colour table and screen buffer given back on
// every way out. Standard input and output where they are not the console
// are read and written as bytes.
#pragma once

#include <memory>

#include "console/terminal/terminal.h"

namespace colordemo {

namespace windows {
struct Session;
}

struct WindowsTerminalOptions {
  // Talk to the console itself (CONIN$ and CONOUT$) rather than standard
  // input and output, so standard output stays free for a result.
  bool consoleDevices = false;
};

class WindowsTerminal : public Terminal {
 public:
  // Throws NoTerminal where consoleDevices is asked for and there is no console.
  explicit WindowsTerminal(WindowsTerminalOptions options = {});
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  TerminalInfo Info() const override;
  void Write(std::string_view bytes) override;
  ReadStatus Read(std::string& into, std::size_t most) override;
  void Wait(std::optional<std::chrono::milliseconds> timeout) override;
  bool OutputPending() const override { return false; }
  void WaitForOutput(std::optional<std::chrono::milliseconds>) override {}
  TerminalEvents TakeEvents() override;
  std::chrono::steady_clock::time_point Now() const override;
  void SetModeSequences(std::string_view enter, std::string_view leave) override;
  bool SetRevealSequence(std::string_view bytes) override;
  void RestoreModes() override;

 private:
  std::unique_ptr<windows::Session> session_;
};

}  // namespace colordemo
