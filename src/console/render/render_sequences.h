// The escape sequences and glyphs the renderer writes, and their lengths
// for weighing one against another without building it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace colordemo {

// ESC, '[' and the final byte of a control sequence.
inline constexpr std::size_t kCsiOverhead = 3;

std::size_t Digits(int n);  // n in 0-999
void AppendNumber(std::string& out, int n);

// CSI n final, where n = 1 is left out.
std::size_t CsiLength(int n);
std::string Csi(int n, char final);

std::size_t CursorPositionLength(int row, int column);
std::string CursorPosition(int row, int column);

// A code page 437 character as UTF-8, or its ASCII stand-in.
void AppendGlyph(std::string& out, std::uint8_t ch, bool utf8);
std::size_t GlyphLength(std::uint8_t ch, bool utf8);

}  // namespace colordemo
