// Lets the user pick a colour once, then prints the choice for the shell:
//   pick_one  ->  "fg bg attribute"
#include <cstdint>
#include <cstdio>
#include <string>

#include "chooser/pick_color.h"
#include "console/console.h"
#include "console/posix_terminal.h"

int main() {
  std::string title = " Pick a prompt colour ";
  std::string subtitle;
  std::int16_t initialFg = 7, initialBg = 0, blinkStage = 0, showValues = 1;
  std::int16_t fg = 0, bg = 0, attribute = 0;
  int status;
  {
    colordemo::PosixTerminal terminal;
    status = colordemo::RunProgram(terminal, [&] {
      colordemo::PickColor(title, subtitle, initialFg, initialBg, blinkStage, showValues, fg, bg,
                           attribute);
    });
  }
  std::printf("%d %d %d\n", fg, bg, attribute);
  return status;
}
