// colordemo: the colour chooser demonstration on the terminal it runs in.
#include "console/console.h"
#include "console/posix_terminal.h"
#include "demo/color_demo.h"

int main() {
  colordemo::PosixTerminal terminal;
  return colordemo::RunProgram(terminal, colordemo::ColorDemo);
}
