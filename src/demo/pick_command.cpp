#include "demo/pick_command.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "console/terminal/standard_output.h"
#include "demo/exit_status.h"
#include "demo/pick_output.h"
#include "demo/terminal_check.h"

namespace colordemo {
namespace {

// What a shell reports for a command ended by Ctrl+C: 128 + SIGINT.
constexpr int kCancelledStatus = 130;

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
  if (auto problem = TerminalProblem(std::getenv("TERM"))) {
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
  const std::string output = FormatChoice(*outcome.choice, command.format, to);
  const auto problem = WriteStandardOutput(output);
  if (command.copy) {
    CopyToClipboard(output);
    if (auto warning = ClipboardWarning(std::getenv("TMUX"), std::getenv("STY"))) {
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
