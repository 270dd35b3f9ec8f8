// The sixteen PC text colours as RGB, and colour values as the
// terminal's colour sequences write them ("rgb:rr/gg/bb" and the like).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen/requires_cxx20.h"  // first: says so below C++20

namespace colordemo {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// By PC colour number.
inline constexpr std::array<Rgb, 16> kPcRgb = {{{0x00, 0x00, 0x00},
                                                {0x00, 0x00, 0xaa},
                                                {0x00, 0xaa, 0x00},
                                                {0x00, 0xaa, 0xaa},
                                                {0xaa, 0x00, 0x00},
                                                {0xaa, 0x00, 0xaa},
                                                {0xaa, 0x55, 0x00},
                                                {0xaa, 0xaa, 0xaa},
                                                {0x55, 0x55, 0x55},
                                                {0x55, 0x55, 0xff},
                                                {0x55, 0xff, 0x55},
                                                {0x55, 0xff, 0xff},
                                                {0xff, 0x55, 0x55},
                                                {0xff, 0x55, 0xff},
                                                {0xff, 0xff, 0x55},
                                                {0xff, 0xff, 0xff}}};

// PC colour numbers swap bits 0 and 2 of the ANSI ones, and the other way
// round: the swap is its own inverse.
constexpr int SwapRedBlue(int colour) {
  return (colour & 0b1010) | ((colour & 1) << 2) | ((colour & 4) >> 2);
}

// Lower-case hex digits: one for 0-15, two for a byte, six for a colour.
char HexDigitFor(int value);
void AppendHex(std::string& out, std::uint8_t value);
void AppendHexRgb(std::string& out, Rgb colour);

// "rgb:rr/gg/bb", which every terminal that takes colour sequences reads.
std::string RgbValue(Rgb colour);
void AppendRgbValue(std::string& out, Rgb colour);

// The colour that a reply names: "rgb:" with one to four hex digits per
// component, or "#" with one to four per component; none for anything else.
std::optional<Rgb> ParseColourValue(std::string_view value);

// A reported value in the form every terminal takes back as the same
// colour: "rgb:" becomes "#rrrrggggbbbb", each component scaled to 16 bits
// as "rgb:" scales its digits (exact for one, two and four). Konsole resets
// an entry set in the "rgb:" form. Anything else as it came.
std::string GiveBackValue(std::string_view reported);

// Whether a reported colour value can be sent back as it came: printable,
// without the separators of the sequence it goes into, not overlong.
bool SendableColour(std::string_view value);

}  // namespace colordemo
