// colordemo: the colour chooser demonstration on the terminal it runs in,
// or the chooser alone for scripts (`colordemo pick`).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_state.h"
#include "console/terminal/open_terminal.h"
#include "console/terminal/standard_output.h"
#include "console/terminal/terminal_name.h"
#include "demo/color_demo.h"
#include "demo/command_line.h"
#include "demo/exit_status.h"
#include "demo/pick_command.h"
#include "demo/terminal_check.h"

// The switch settles every action except the demo, which breaks out of it to the terminal check
// and RunProgram; a pick returns RunPickCommand's own status.
int main(int argc, char** argv) {
  using namespace colordemo;
  // With argc 0 the range starts and ends at argv, so it is empty instead of starting past its
  // end.
  const CommandLine line =
      ParseCommandLine(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (line.action) {
    case Action::kHelp:
    case Action::kVersion:
      // The version gets its newline here, while the usage text is printed as it comes. A failed
      // write returns 3, apart from the 1 and 2 used below.
      if (auto problem = WriteStandardOutput(line.action == Action::kHelp ? std::string(UsageText())
                                                                          : VersionText() + "\n")) {
        std::fprintf(stderr, "colordemo: write error: %s\n", problem->c_str());
        return kOutputFailedStatus;
      }
      return 0;
    case Action::kError:
      // %s reads up to a NUL, so the view from UsageHint must lie over a NUL-terminated string.
      std::fprintf(stderr, "colordemo: %s\n%s\n", line.error.c_str(), UsageHint().data());
      return 2;
    case Action::kPick:
      return RunPickCommand(line.pick);
    case Action::kDemo:
      break;
  }
  // Output to a file or a pipe needs no cursor; a terminal does.
  if (StandardOutputIsTerminal() && TerminalNamedByTerm()) {
    // This runs before OpenTerminal, so a refusal is an ordinary line on standard error.
    if (auto problem = TerminalProblem(std::getenv("TERM"))) {
      std::fprintf(stderr, "colordemo: %s\n", problem->c_str());
      return 1;
    }
  }
  const auto terminal = OpenTerminal(TerminalOn::kStandardStreams);
  return RunProgram(*terminal,
                    [&line] {
                      CurrentConsole().AllowMouse(line.pick.options.mouse);
                      ColorDemo();
                    },
                    {.blink = line.pick.options.blink});
}
