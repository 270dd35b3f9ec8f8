/*
 * Puts the colour sequences together from AppendCode's shared opening, a parameter or two and the
 * ending, while the Linux console's palette sequence and the clipboard's are spelled out on their
 * own.
 */
#include "console/sequences/osc.h"

#include "console/sequences/escape.h"

namespace colordemo {

namespace {

// `plus` turns a setting's code into its reset's: kCursor is 12, and with kResetCode added it goes
// out as 112.
void AppendCode(std::string& out, OscColour which, int plus = 0) {
  out += kOsc;
  AppendNumber(out, static_cast<int>(which) + plus);
  out += ';';
}

constexpr int kResetCode = 100;

}  // namespace

std::string SetColour(OscColour which, std::string_view value) {
  std::string out;
  AppendCode(out, which);
  out += value;
  out += kBel;
  return out;
}

void AppendSetColour(std::string& out, OscColour which, Rgb colour) {
  AppendCode(out, which);
  AppendRgbValue(out, colour);
  out += kBel;
}

std::string LinuxPaletteColour(int entry, Rgb colour) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out = "\x1b]P";
  // The mask keeps the index inside the sixteen digits: entry 17 would go out as 1.
  out += kHex[static_cast<std::size_t>(entry & 15)];
  for (std::uint8_t component : {colour.r, colour.g, colour.b}) {
    out += kHex[component >> 4];
    out += kHex[component & 15];
  }
  // No terminator: the console reads exactly seven hex digits after the P, and a BEL here would
  // ring.
  return out;
}

std::string SetPaletteColour(int entry, std::string_view value) {
  std::string out;
  AppendCode(out, OscColour::kPalette);
  AppendNumber(out, entry);
  out += ';';
  out += value;
  out += kBel;
  return out;
}

std::string ResetColour(OscColour which) {
  std::string out;
  AppendCode(out, which, kResetCode);
  out += kBel;
  return out;
}

std::string ResetPaletteColour(int entry) {
  std::string out;
  AppendCode(out, OscColour::kPalette, kResetCode);
  AppendNumber(out, entry);
  out += kBel;
  return out;
}

std::string ClipboardCopy(std::string_view base64) {
  std::string out(kOsc);
  out += "52;c;";
  out += base64;
  out += kSt;
  return out;
}

}  // namespace colordemo
