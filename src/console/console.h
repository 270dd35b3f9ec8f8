// The text console: one screen model, one keyboard queue and one terminal
// for the whole run. The console operations below work on the console that
// the program's entry installed (RunProgram).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/input/mouse.h"
#include "console/screen/fatal_error.h"
#include "console/terminal/terminal.h"

namespace colordemo {

// Thrown to end the program as a normal end does (end of input, Break).
struct ProgramEnd {};

// A key string, or a mouse button pressed over a cell, or nothing yet.
struct Input {
  std::string key;
  std::optional<Mouse> mouse;  // presses only: releases and motion are not passed on
};

// The colours the console draws in.
enum class Palette {
  kPc,        // the PC's own, set while the program runs; the user's given back
  kTerminal,  // the terminal's own sixteen, none set: PC colour n is ANSI SwapRedBlue(n)
};

struct ConsoleOptions {
  Palette palette = Palette::kPc;
  // At the end the terminal shows what it showed before, with the cursor
  // where it was (the alternate screen); otherwise the last screen stays on
  // view with the shell's prompt below it.
  bool restoreScreen = false;
};

// Runs `program` on a console over `terminal`: reports a fatal error, hands
// the terminal back at every end. Returns the exit status, always 0.
int RunProgram(Terminal& terminal, const std::function<void()>& program,
               const ConsoleOptions& options = {});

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
