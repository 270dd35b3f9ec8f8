// SGR, the colours and blink of the text that follows: CSI p ; ... m, with
// the PC colour numbers as SGR's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace colordemo {

// The colours (PC numbers) and blink that text is drawn in.
struct Pen {
  std::uint8_t fg = 7, bg = 0;
  bool blink = false;
  bool operator==(const Pen&) const = default;
};

// How colours become SGR parameters.
struct ColourStyle {
  // The PC's grey on black are drawn as the terminal's default colours.
  bool defaultColours = false;
  // The palette did not take: the PC colours go as 24-bit colour instead.
  bool directColour = false;
  // Bright foregrounds (90-97) are bold ones, and 30-37 and 39 leave the
  // bold on (the Linux console): a dark one after a bright one ends it.
  bool brightIsBold = false;
  // The palette did not take and 24-bit colour is not known to work: the
  // nearest of the 256-colour indexes, whose colours are fixed.
  bool indexed256 = false;

  bool operator==(const ColourStyle&) const = default;
};

// Back to the terminal's default colours, no blink.
inline constexpr std::string_view kSgrReset = "\x1b[0m";

// 30-37 and 90-97 for the sixteen foreground colours, 40-47 for the eight
// background ones, by way of the ANSI colour numbers.
int ForegroundSgr(int pc);
int BackgroundSgr(int pc);

// The 256-colour index nearest to a PC colour: of the fixed ones (the 6x6x6
// cube, 16-231, and the greys, 232-255; 0-15 are the terminal's own), the
// one at the least squared distance in RGB, the lower index on a tie.
int Nearest256(int pc);

// The colour sequence that turns `from` (unknown: reset first) into `to`.
void AppendSgr(std::string& out, const std::optional<Pen>& from, Pen to,
               const ColourStyle& style = {});

// All of `pen` after a reset, blink first, each colour a palette number:
// the form a script puts in front of text of its own.
std::string FullSgr(Pen pen);

}  // namespace colordemo
