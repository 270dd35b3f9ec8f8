// What `colordemo pick` prints: the choice in the chosen format, and the
// sequence that puts text on the clipboard.
#pragma once

#include <string>
#include <string_view>

#include "chooser/pick.h"
#include "console/sequences/colours.h"
#include "demo/command_line.h"

namespace colordemo {

// PC colour numbers 0-15: the name people use and the standard palette's value.
std::string_view ColourName(int colour);
Rgb StandardRgb(int colour);
// WCAG 2 contrast ratio, 1 to 21.
double ContrastRatio(Rgb a, Rgb b);

// Sets exactly these colours (and blink) on an xterm-compatible terminal.
std::string SgrSequence(const Choice& choice);
std::string FormatChoice(const Choice& choice, OutputFormat format);

std::string Base64(std::string_view bytes);
// OSC 52: the terminal puts `text` on the clipboard.
std::string ClipboardSequence(std::string_view text);

}  // namespace colordemo
