/*
 * Encodes all 256 character codes to UTF-8 during static initialization, for AppendGlyph and
 * GlyphLength to look up.
 */
#include "console/render/glyphs.h"

namespace colordemo {

namespace {

std::array<Utf8Glyph, 256> MakeUtf8Glyphs() {
  std::array<Utf8Glyph, 256> table{};
  std::string bytes;
  for (std::size_t ch = 0; ch < table.size(); ++ch) {
    bytes.clear();
    AppendUtf8(bytes, Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    table[ch].length = static_cast<std::uint8_t>(bytes.size());
    // copy adds no terminator, so a three-byte glyph such as U+2588 fills the array exactly.
    bytes.copy(table[ch].bytes, bytes.size());
  }
  return table;
}

}  // namespace

const std::array<Utf8Glyph, 256> kUtf8Glyphs = MakeUtf8Glyphs();

}  // namespace colordemo
