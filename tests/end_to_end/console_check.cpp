// A console test program: draws a known pattern, asks a line, and ends in
// the way its argument names. Only the end-to-end tests run it.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/platform/posix_terminal.h"
#include "console/screen/text.h"

using namespace colordemo;

namespace {

void Pattern() {
  SetTextMode();
  SetColor(7, 0);
  ClearScreen();
  for (int fg = 0; fg < 16; ++fg) {
    SetColor(fg, fg % 8 == 0 ? 7 : 0);
    Locate(2, 1 + fg * 5);
    PutText("C" + std::to_string(fg));
  }
  SetColor(20, 3);  // blinking red on cyan
  Locate(4, 1);
  PutText("Blink");
  SetColor(14, 1);
  Locate(6, 10);
  PutText(Join(Join(Chr(213), Repeat(3, 205)), Chr(184)));
  Locate(7, 10);
  PutText(Join(Chr(179), Join(Blanks(3), Chr(179))));
  Locate(8, 10);
  PutText(Join(Join(Chr(212), Repeat(3, 205)), Chr(190)));
  SetColor(7, 0);
  Locate(25, 1);
  PutText("bottom row");
}

std::string gAnswer;

void Body(const std::string& mode) {
  Pattern();
  Locate(10, 1);
  if (mode == "fatal") {
    Locate(26, 1);  // out of range
  }
  if (mode == "scroll") {
    Locate(24, 1);
    for (int i = 0; i < 3; ++i) PutLine("line " + std::to_string(i));
  }
  if (mode == "wait") {
    WaitAnyKey();
    PutLine("waited");
  }
  gAnswer = AskLine("Answer");
  PutText("[" + gAnswer + "]");
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "ask";
  // "tty": draw on the controlling terminal, the answer to standard output.
  if (mode == "tty") {
    try {
      PosixTerminal terminal({.controllingTerminal = true});
      RunProgram(terminal, [&] { Body(mode); });
    } catch (const NoTerminal& e) {
      std::fprintf(stderr, "console_check: %s\n", e.what());
      return 2;
    }
    std::printf("answer=%s\n", gAnswer.c_str());
    return 0;
  }
  PosixTerminal terminal;
  return RunProgram(terminal, [&] { Body(mode); });
}
