#include "demo/pick_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "console/terminal/command_output.h"
#include "console/terminal/standard_output.h"
#include "console/terminal/terminal_name.h"
#include "demo/exit_status.h"
#include "demo/pick_output.h"
#include "demo/terminal_check.h"

namespace colordemo {
namespace {

// What a shell reports for a command ended by Ctrl+C: 128 + SIGINT.
constexpr int kCancelledStatus = 130;
// tmux answers at once; a server that does not is taken as not saying.
constexpr std::chrono::seconds kTmuxAnswerTime{2};

// The clipboard is the terminal's, so the sequence goes to the terminal,
// never to standard output.
void CopyToClipboard(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::string sequence = ClipboardSequence(text);
  WriteToControllingTerminal(sequence);
}

}  // namespace

int RunPickCommand(const PickCommand& command) {
  if (auto problem = StandardOutputRefuses()) {
    std::fprintf(stderr, "colordemo: cannot write the choice: %s\n", problem->c_str());
    return kOutputFailedStatus;
  }
  if (auto problem = TerminalNamedByTerm() ? TerminalProblem(std::getenv("TERM")) : std::nullopt) {
    std::fprintf(stderr, "colordemo: %s\n", problem->c_str());
    return 1;
  }
  PickOutcome outcome;
  try {
    outcome = PickWithOutcome(command.options);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "colordemo: %s\n", error.what());
    return 1;
  }
  switch (outcome.end) {
    case PickEnd::kChosen:
      break;
    case PickEnd::kCancelled:
      return kCancelledStatus;
    case PickEnd::kInputEnded:
      std::fputs("colordemo: the terminal's input ended before a colour was chosen\n", stderr);
      return 1;
  }
  const OutputTo to = StandardOutputIsTerminal() ? OutputTo::kTerminal : OutputTo::kCapture;
  const std::string output =
      FormatChoice(*outcome.choice, command.format, to, command.formatTemplate);
  const auto problem = WriteStandardOutput(output);
  if (command.copy) {
    CopyToClipboard(output);
    const char* tmux = std::getenv("TMUX");
    std::optional<std::string> setClipboard;
    if (tmux && *tmux) {  // tmux is asked what it does with the copy
      setClipboard = CommandOutput({"tmux", "show", "-sv", "set-clipboard"}, kTmuxAnswerTime);
    }
    if (auto warning = ClipboardWarning(tmux, std::getenv("STY"), setClipboard)) {
      std::fprintf(stderr, "colordemo: %s\n", warning->c_str());
    }
  }
  if (problem) {
    std::fprintf(stderr, "colordemo: cannot write the choice: %s\n", problem->c_str());
    return kOutputFailedStatus;
  }
  return 0;
}

}  // namespace colordemo
