/*
 * Builds the colour changes and glyphs as bytes appended to the caller's string. AppendSgr
 * compares the old pen with the new one and writes a single sequence holding only the parameters
 * that differ, in the form the colour style asks for. GlyphLength mirrors AppendGlyph, so the two
 * must stay in step for cost estimates to hold.
 */
#include "console/render/render_sequences.h"

#include "console/render/render.h"
#include "console/screen/cp437.h"
#include "console/sequences/colours.h"
#include "console/sequences/escape.h"

namespace colordemo {

namespace {

constexpr int kPcGrey = 7, kPcBlack = 0;

int ForegroundSgr(int pc) {
  // Bright colours have their own range: a swapped value of 9 gives 90 + 9 - 8 = 91.
  int ansi = SwapRedBlue(pc);
  return ansi < 8 ? 30 + ansi : 90 + ansi - 8;
}

int BackgroundSgr(int pc) {
  return 40 + SwapRedBlue(pc & 7);
}

// 38;2;r;g;b or 48;2;r;g;b.
void AppendDirect(std::string& out, int selector, int pc) {
  Rgb rgb = kPcRgb[static_cast<std::size_t>(pc)];
  AppendNumber(out, selector);
  for (int value : {2, int{rgb.r}, int{rgb.g}, int{rgb.b}}) {
    out += ';';
    AppendNumber(out, value);
  }
}

}  // namespace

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
  // No code page 437 character lies above U+FFFF, so three bytes are the most.
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
}

void AppendSgr(std::string& out, const std::optional<Pen>& from, Pen to, const ColourStyle& style) {
  // Equal pens leave the parameter list empty, which terminals read as a full reset.
  out += kCsi;
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  auto add = [&](int n) {
    separate();
    AppendNumber(out, n);
  };
  // A reset leaves the default colours, which may be the wanted ones.
  bool defaultFg = style.defaultColours && to.fg == kPcGrey;
  bool defaultBg = style.defaultColours && to.bg == kPcBlack;
  // With the old pen unknown, the reset gives a known start, and only what differs from the
  // defaults follows.
  if (!from) add(0);
  if (from ? from->fg != to.fg : !defaultFg) {
    if (defaultFg) {
      add(39);
    } else if (style.directColour) {
      separate();
      AppendDirect(out, 38, to.fg);
    } else {
      add(ForegroundSgr(to.fg));
    }
  }
  if (from ? from->bg != to.bg : !defaultBg) {
    if (defaultBg) {
      add(49);
    } else if (style.directColour) {
      separate();
      AppendDirect(out, 48, to.bg);
    } else {
      add(BackgroundSgr(to.bg));
    }
  }
  if (from ? from->blink != to.blink : to.blink) add(to.blink ? 5 : 25);
  out += 'm';
}

int CursorColourFor(const Cell& under) {
  int fg = under.fg & 15, bg = under.bg & 7;
  if (fg != bg) return fg;
  // Text hidden by its own background gets 15, or black on grey: 1 on 1 gives 15, 7 on 7 gives 0.
  return bg == kPcGrey ? kPcBlack : 15;
}

}  // namespace colordemo
