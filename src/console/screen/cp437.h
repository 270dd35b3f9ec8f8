// Code page 437: the character set of the screen's cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace colordemo {

// The glyph a cell byte shows, as a Unicode code point.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 byte of a typed character, if the code page has one.
// Control characters never come from here: they are keys of their own.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// What to show for a byte when the terminal cannot take UTF-8.
char Cp437AsciiStandIn(std::uint8_t code);

void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace colordemo
