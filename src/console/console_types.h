// What the console operations take and give: the run's options, a poll's
// input, the end of the program. Apart from console.h so that the console
// behind the operations can name them without the operations.
#pragma once

#include <optional>
#include <string>

#include "console/input/mouse.h"
#include "console/render/blink_style.h"
#include "console/screen/requires_cxx20.h"  // first: says so below C++20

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
  // Blinking text (colours 16-31) is made to blink by the console itself
  // by default: terminals disagree on SGR 5, and some hide such text.
  BlinkStyle blink = BlinkStyle::kConsole;
};

}  // namespace colordemo
