// The glyphs the renderer writes, and their lengths for weighing one way of
// drawing against another without building it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen/cp437.h"

namespace colordemo {

// Every character's UTF-8 bytes, made once: a frame writes hundreds.
struct Utf8Glyph {
  char bytes[3];
  std::uint8_t length;
};
extern const std::array<Utf8Glyph, 256> kUtf8Glyphs;

// A code page 437 character as UTF-8, or its ASCII stand-in.
inline void AppendGlyph(std::string& out, std::uint8_t ch, bool utf8) {
  if (!utf8) {
    out += Cp437AsciiStandIn(ch);
    return;
  }
  const Utf8Glyph& glyph = kUtf8Glyphs[ch];
  if (glyph.length == 1) {
    out += glyph.bytes[0];
  } else {
    out.append(glyph.bytes, glyph.length);
  }
}

inline std::size_t GlyphLength(std::uint8_t ch, bool utf8) {
  return utf8 ? kUtf8Glyphs[ch].length : 1;
}

}  // namespace colordemo
