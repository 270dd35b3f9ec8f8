// The glyphs the renderer writes, and their lengths for weighing one way of
// drawing against another without building it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace colordemo {

// A code page 437 character as UTF-8, or its ASCII stand-in.
void AppendGlyph(std::string& out, std::uint8_t ch, bool utf8);
std::size_t GlyphLength(std::uint8_t ch, bool utf8);

}  // namespace colordemo
