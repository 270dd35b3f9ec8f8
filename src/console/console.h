// The text console: one screen model, one keyboard queue and one terminal
// for the whole run. The console operations below work on the console that
// the program's entry installed (RunProgram).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/fatal_error.h"
#include "console/key_queue.h"
#include "console/keys.h"
#include "console/render.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace colordemo {

// Thrown to end the program as a normal end does (end of input, Break).
struct ProgramEnd {};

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
  void IdleUntilInput();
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
  static bool TooSmall(const TerminalInfo& info);
  void TakeOver();
  void QueryTerminal();
  void TakeReply(std::string_view reply);
  void ReadInput();
  void DecodePending(bool noMoreBytes);
  void Accept(Keystroke keystroke);
  void WaitForInput();
  Keystroke NextLineKey();
  void ShowLine(const std::string& line, std::size_t cursor, std::size_t& shownLength,
                int& startRow, int startColumn);
  [[noreturn]] void Break(int row, int column);
  void HitAnyKeyToReturn();
  [[noreturn]] void EndProgram();

  Terminal& terminal_;
  TerminalInfo info_;
  RenderOptions renderOptions_;
  DecodeOptions decodeOptions_;
  Screen screen_;
  Display display_;
  KeyQueue queue_;
  std::string frame_;
  std::string pending_;  // input bytes not yet decoded
  std::optional<std::chrono::steady_clock::time_point> pendingDeadline_;
  std::uint64_t keyPresses_ = 0;
  bool closed_ = false;
  bool bell_ = false;
  bool handedBack_ = false;
  std::string modes_;  // output modes, set again on every repaint
  std::string enter_;  // the modes and the keyboard flags, set once
  std::string restore_;
  bool repaintPending_ = false;
  bool tooSmall_ = false;
  bool shapeRestored_ = false;
  std::optional<std::pair<int, int>> cursorReport_;
  bool deviceAttributesSeen_ = false;
  bool kittyKeyboard_ = false;
  bool synchronizedOutput_ = false;
  std::optional<std::string> cursorShape_;  // as the terminal reported it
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
// Sleeps until a key may be waiting; the pause between two empty polls.
void IdleUntilInput();
void PutNumber(int value, int lineBreak, CallSite site = CallSite::Here());
void WaitAnyKey();
std::string AskLine(std::string_view prompt);

}  // namespace colordemo
