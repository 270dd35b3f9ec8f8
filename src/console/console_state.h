// The console itself: the screen model, the keyboard queue and the
// terminal session behind the console operations, and the installation that
// makes one console the current one. For the console's own code, the chooser
// and the tests; a program sees only the operations (console.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_types.h"
#include "console/input/key_input.h"
#include "console/input/keys.h"
#include "console/screen/fatal_error.h"
#include "console/screen/screen.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_session.h"

namespace colordemo {

class Console {
 public:
  explicit Console(Terminal& terminal, const ConsoleOptions& options = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const Screen& Model() const { return screen_; }
  // What the terminal said so far, late replies included.
  const Capabilities& TerminalCapabilities() const { return capabilities_; }
  Screen& MutableModel() { return screen_; }

  // Key input.
  std::string PollKey();
  // PollKey that also gives mouse presses, once ReportMouse(true) asked the
  // terminal for them.
  Input PollInput();
  void IdleUntilInput();
  // Mouse reports on or off; never on a terminal that is not interactive,
  // or after AllowMouse(false).
  void ReportMouse(bool on) { session_.ReportMouse(on); }
  void AllowMouse(bool allowed) { session_.AllowMouse(allowed); }
  // Ctrl+C and Break end the program at once, as the end of input does,
  // wherever keys are read; EndedByCtrlC then says so.
  void QuitOnCtrlC(bool on) { quitOnCtrlC_ = on; }
  bool EndedByCtrlC() const { return endedByCtrlC_; }
  void WaitAnyKey();
  std::string AskLine(std::string_view prompt);

  void PutNumber(int value, int lineBreak, CallSite site);
  void Beep() { bell_ = true; }

  // Sends what changed to the terminal in one write.
  void Flush();

  void ReportFatalError(const FatalError& error);
  // Puts the terminal back as it was found; the last screen stays on view.
  void HandBack();

 private:
  void AskTerminal();
  void DropWaitingAnswers();
  // Takes replies until the attributes reply ends them, or `deadline`.
  void AwaitAttributes(std::chrono::steady_clock::time_point deadline);
  // Takes the replies read into what the terminal said, and on to the
  // session.
  void TakeAnswers();
  // Reads at most `most` bytes (default: what the queue has room for).
  void ReadInput(std::optional<std::size_t> most = std::nullopt);
  void WaitForInput();
  // How long a wait may last before a pending Esc counts as the key.
  std::optional<std::chrono::milliseconds> WakeTimeout() const;
  // Flush, unless keys wait or the terminal is behind.
  void FlushUnlessBehind();
  void WaitForNewKeyPress(std::uint64_t before);
  Keystroke NextLineKey();
  [[noreturn]] void Break(int row, int column);
  void HitAnyKeyToReturn();
  Input Poll(bool withMouse);
  // Ends the program at Ctrl+C or Break where asked, or while the notice shows.
  void CheckCtrlC(const Keystroke& key);
  [[noreturn]] void EndProgram();

  Terminal& terminal_;
  TerminalSession session_;
  KeyInput input_;
  // What the terminal said: at start-up, then whatever comes late, taken in
  // as it is read so that no reply is ever typed or lost.
  Capabilities capabilities_;
  std::chrono::steady_clock::time_point askedAt_;
  // The start-up answers may still come: their attributes reply has not,
  // and the window for them is open.
  bool awaitingAnswers_ = false;
  Screen screen_;
  std::string readBuffer_;  // kept between reads: no allocation per key
  bool bell_ = false;
  bool handedBack_ = false;
  bool quitOnCtrlC_ = false;
  bool endedByCtrlC_ = false;
};

// The console that the operations of console.h use; set for the run by RunProgram
// (or by a test).
class ConsoleInstallation {
 public:
  explicit ConsoleInstallation(Console& console);
  ~ConsoleInstallation();
  ConsoleInstallation(const ConsoleInstallation&) = delete;
  ConsoleInstallation& operator=(const ConsoleInstallation&) = delete;

 private:
  Console* previous_;
};

Console& CurrentConsole();

}  // namespace colordemo
