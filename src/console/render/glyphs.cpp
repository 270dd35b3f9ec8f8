#include "console/render/glyphs.h"

#include "console/screen/cp437.h"

namespace colordemo {

void AppendGlyph(std::string& out, std::uint8_t ch, bool utf8) {
  if (utf8) {
    AppendUtf8(out, Cp437ToUnicode(ch));
  } else {
    out += Cp437AsciiStandIn(ch);
  }
}

std::size_t GlyphLength(std::uint8_t ch, bool utf8) {
  if (!utf8) return 1;
  char32_t cp = Cp437ToUnicode(ch);
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
}

}  // namespace colordemo
