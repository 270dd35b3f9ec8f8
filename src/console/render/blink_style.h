// Who makes blinking text blink: a choice of the program that runs the
// console, so apart from the blink's timing.
#pragma once

#include "console/screen/requires_cxx20.h"  // first: says so below C++20

namespace colordemo {

// Who makes blinking text blink.
enum class BlinkStyle {
  kConsole,   // the console, by drawing it again each half second
  kTerminal,  // the terminal, told by SGR 5 (where it draws blink at all)
  kNone,      // nobody: blinking text stays still (reduced motion)
};

}  // namespace colordemo
