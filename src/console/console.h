// The text console: one screen model, one keyboard queue and one terminal
// for the whole run. The console operations below work on the console that
// the program's entry installed (RunProgram).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/input/key_input.h"
#include "console/input/keys.h"
#include "console/screen/fatal_error.h"
#include "console/screen/screen.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_session.h"

namespace colordemo {

// Thrown to end the program as a normal end does (end of input, Break).
struct ProgramEnd {};

// A key string, or a mouse button pressed over a cell, or nothing yet.
struct Input {
  std::string key;
  std::optional<Mouse> mouse;  // presses only: releases and motion are not passed on
};

class Console {
 public:
  explicit Console(Terminal& terminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const Screen& Model() const { return screen_; }
  Screen& MutableModel() { return screen_; }

  // Key input.
  std::string PollKey();
  // PollKey that also gives mouse presses, once ReportMouse(true) asked the
  // terminal for them.
  Input PollInput();
  void IdleUntilInput();
  // Mouse reports on or off; never on a terminal that is not interactive,
  // or after AllowMouse(false).
  void ReportMouse(bool on);
  void AllowMouse(bool allowed) { mouseAllowed_ = allowed; }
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
  // Takes replies until the attributes reply ends them, or the wait runs out.
  void AwaitAttributes();
  // Reads at most `most` bytes (default: what the queue has room for).
  void ReadInput(std::optional<std::size_t> most = std::nullopt);
  void WaitForInput();
  void WaitForNewKeyPress(std::uint64_t before);
  Keystroke NextLineKey();
  void ShowLine(const std::string& line, std::size_t cursor, std::size_t& shownLength,
                int& startRow, int startColumn);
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
  Screen screen_;
  std::string readBuffer_;  // kept between reads: no allocation per key
  bool bell_ = false;
  bool handedBack_ = false;
  bool mouseAllowed_ = true;
  bool mouseOn_ = false;
  bool quitOnCtrlC_ = false;
  bool endedByCtrlC_ = false;
};

// Runs `program` on a console over `terminal`: reports a fatal error, hands
// the terminal back at every end. Returns the exit status, always 0.
int RunProgram(Terminal& terminal, const std::function<void()>& program);

// The console that the operations below use; set for the run by RunProgram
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

// Console operations.
void SetTextMode(CallSite site = CallSite::Here());
void ClearScreen(CallSite site = CallSite::Here());
void SetColor(std::optional<int> fg, std::optional<int> bg, CallSite site = CallSite::Here());
void Locate(std::optional<int> row, std::optional<int> column, CallSite site = CallSite::Here());
void PutText(std::string_view text, CallSite site = CallSite::Here());
void PutLine(std::string_view text = {}, CallSite site = CallSite::Here());
std::string PollKey();
Input PollInput();
// Sleeps until a key may be waiting; the pause between two empty polls.
void IdleUntilInput();
void PutNumber(int value, int lineBreak, CallSite site = CallSite::Here());
void WaitAnyKey();
std::string AskLine(std::string_view prompt);

// Mouse reports for as long as it lives (where the console allows them).
class MouseReports {
 public:
  MouseReports();
  ~MouseReports();
  MouseReports(const MouseReports&) = delete;
  MouseReports& operator=(const MouseReports&) = delete;
};

}  // namespace colordemo
