// The text console: one screen model, one keyboard queue and one terminal
// for the whole run. The console operations below work on the console that
// the program's entry installed (RunProgram).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_types.h"
#include "console/screen/fatal_error.h"
#include "console/screen/requires_cxx20.h"  // first: says so below C++20
#include "console/terminal/terminal.h"

namespace colordemo {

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
