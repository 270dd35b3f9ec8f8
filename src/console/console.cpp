// The console operations on the installed console, and the run that
// installs one.
#include "console/console.h"

#include "console/console_state.h"

namespace colordemo {

// Installs a console for the length of one program call; the free functions below forward to
// whichever console is current, so they need such an installation. A ProgramEnd ends the run
// quietly, while a FatalError is first reported on the console. The result is 0 either way, so a
// caller that must know whether the program finished has to record it itself.
int RunProgram(Terminal& terminal, const std::function<void()>& program,
               const ConsoleOptions& options) {
  Console console(terminal, options);
  ConsoleInstallation installation(console);
  try {
    program();
  } catch (const ProgramEnd&) {
  } catch (const FatalError& error) {
    // The report may itself end with ProgramEnd; catching it here lets HandBack still run.
    try {
      console.ReportFatalError(error);
    } catch (const ProgramEnd&) {
    }
  }
  console.HandBack();
  return 0;
}

void SetTextMode(CallSite) {
  CurrentConsole().MutableModel().SetTextMode();
}
void ClearScreen(CallSite) {
  CurrentConsole().MutableModel().ClearScreen();
}
void SetColor(std::optional<int> fg, std::optional<int> bg, CallSite site) {
  CurrentConsole().MutableModel().SetColor(fg, bg, site);
}
void Locate(std::optional<int> row, std::optional<int> column, CallSite site) {
  CurrentConsole().MutableModel().Locate(row, column, site);
}
void PutText(std::string_view text, CallSite site) {
  CurrentConsole().MutableModel().PutText(text, site);
}
void PutLine(std::string_view text, CallSite site) {
  CurrentConsole().MutableModel().PutLine(text, site);
}
std::string PollKey() {
  return CurrentConsole().PollKey();
}
Input PollInput() {
  return CurrentConsole().PollInput();
}
void IdleUntilInput() {
  CurrentConsole().IdleUntilInput();
}
// Paired with the destructor, so reporting stops on a return or an exception alike; the object
// must go before the console is uninstalled.
MouseReports::MouseReports() {
  CurrentConsole().ReportMouse(true);
}
MouseReports::~MouseReports() {
  CurrentConsole().ReportMouse(false);
}
void PutNumber(int value, int lineBreak, CallSite site) {
  CurrentConsole().PutNumber(value, lineBreak, site);
}
void WaitAnyKey() {
  CurrentConsole().WaitAnyKey();
}
std::string AskLine(std::string_view prompt) {
  return CurrentConsole().AskLine(prompt);
}

}  // namespace colordemo
