// What `colordemo pick` prints: the choice in the chosen format, and the
// sequence that puts text on the clipboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chooser/pick.h"
#include "console/sequences/colours.h"
#include "demo/command_line.h"

namespace colordemo {

// PC colour numbers 0-15: the name people use and the standard palette's value.
std::string_view ColourName(int colour);
Rgb StandardRgb(int colour);
// The same colour as the ANSI index 0-15 that terminals, tput, tmux and git
// take, and git's name for it.
int AnsiNumber(int colour);
std::string_view GitColourName(int colour);
// fish's set_color name for it.
std::string_view FishColourName(int colour);
// WCAG 2 contrast ratio, 1 to 21.
double ContrastRatio(Rgb a, Rgb b);

// Sets exactly these colours (and blink) on an xterm-compatible terminal.
std::string SgrSequence(const Choice& choice);

// Where standard output goes: a terminal would obey a sequence instead of
// showing it, so there the sgr format is written out as text.
enum class OutputTo { kCapture, kTerminal };
// `pattern` is kTemplate's text, checked by TemplateProblem.
std::string FormatChoice(const Choice& choice, OutputFormat format,
                         OutputTo to = OutputTo::kCapture, std::string_view pattern = {});
// What is wrong with a template, in a few words; nothing when each of its
// {name} fields is one of json's.
std::optional<std::string> TemplateProblem(std::string_view pattern);
// Control bytes as the octal escapes that printf and a bash prompt read
// (ESC is \033), a backslash doubled.
std::string PrintfEscaped(std::string_view bytes);

std::string Base64(std::string_view bytes);
// OSC 52: the terminal puts `text` on the clipboard.
std::string ClipboardSequence(std::string_view text);
// What to tell the user, in one line, when the clipboard sequence goes to a
// terminal multiplexer that keeps it from the terminal (`tmux` and `sty` are
// the values of TMUX and STY, null when unset; `setClipboard` is what tmux
// said its set-clipboard option is, none when it did not say); nothing
// elsewhere.
std::optional<std::string> ClipboardWarning(const char* tmux, const char* sty,
                                            const std::optional<std::string>& setClipboard);

}  // namespace colordemo
