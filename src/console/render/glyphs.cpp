#include "console/render/glyphs.h"

#include <array>

#include "console/screen/cp437.h"

namespace colordemo {

namespace {

// Every character's UTF-8 bytes, made once: a frame writes hundreds.
struct Utf8Glyph {
  char bytes[3];
  std::uint8_t length;
};

std::array<Utf8Glyph, 256> MakeUtf8Glyphs() {
  std::array<Utf8Glyph, 256> table{};
  std::string bytes;
  for (std::size_t ch = 0; ch < table.size(); ++ch) {
    bytes.clear();
    AppendUtf8(bytes, Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    table[ch].length = static_cast<std::uint8_t>(bytes.size());
    bytes.copy(table[ch].bytes, bytes.size());
  }
  return table;
}

const std::array<Utf8Glyph, 256> kUtf8Glyphs = MakeUtf8Glyphs();

}  // namespace

void AppendGlyph(std::string& out, std::uint8_t ch, bool utf8) {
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

std::size_t GlyphLength(std::uint8_t ch, bool utf8) {
  return utf8 ? kUtf8Glyphs[ch].length : 1;
}

}  // namespace colordemo
