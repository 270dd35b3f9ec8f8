// Draws the chooser's first screen, as the end-to-end harness reads it back
// from a pseudo-terminal, as an SVG picture: docs/make-screenshot.sh runs it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "console/screen/cp437.h"
#include "support/pty_session.h"

using colordemo::test_support::EmulatedCell;
using colordemo::test_support::PtySession;

namespace {

// Indexed directly by a cell's colour number, so the order must stay: adding 1 brings in blue, 2
// green, 4 red and 8 the bright half, with 6 as brown.
constexpr const char* kRgb[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                  "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                  "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
constexpr int kCellWidth = 9, kCellHeight = 18;

// Makes one character fit for SVG text: the three that XML reads as markup become entities, the
// rest plain UTF-8.
std::string Escaped(char32_t ch) {
  switch (ch) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    default: {
      std::string out;
      colordemo::AppendUtf8(out, ch);
      return out;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: screenshot COLORDEMO OUT.svg\n";
    return 2;
  }
  PtySession session({argv[1]});
  bool ready =
      session.WaitFor([](const auto& e) { return e.RowText(24, 58, 72) == " ENTER Selects "; });
  if (!ready) {
    std::cerr << "the chooser did not draw its screen\n";
    return 1;
  }
  session.Settle();
  const auto& screen = session.Screen();
  std::ofstream svg(argv[2]);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << 80 * kCellWidth << "\" height=\""
      << 25 * kCellHeight << "\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" "
      << "font-size=\"15\">\n<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      EmulatedCell cell = screen.At(r, c);
      // A negative colour is the terminal's default. As background it becomes 0, which the
      // full-size black rectangle already covers, so such cells need no rectangle of their own.
      int bg = cell.bg < 0 ? 0 : cell.bg;
      int x = (c - 1) * kCellWidth, y = (r - 1) * kCellHeight;
      if (bg != 0) {
        svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << kCellWidth << "\" height=\""
            << kCellHeight << "\" fill=\"" << kRgb[bg] << "\"/>\n";
      }
      // Skipped only after the background is drawn, since a blank cell can still be coloured.
      if (cell.ch == U' ') continue;
      int fg = cell.fg < 0 ? 7 : cell.fg;
      // Frame characters start at the cell's left edge and are stretched to its full 9 units, so
      // that neighbouring lines join up; other glyphs are set in by 1.
      bool box = cell.ch >= 0x2500 && cell.ch <= 0x257F;
      svg << "<text x=\"" << x + (box ? 0 : 1) << "\" y=\"" << y + 14 << "\" fill=\"" << kRgb[fg]
          << "\"" << (box ? " textLength=\"9\" lengthAdjust=\"spacingAndGlyphs\"" : "") << ">"
          << Escaped(cell.ch);
      // The animation has to sit inside the text element it blinks, hence before the closing tag.
      if (cell.blink) {
        svg << "<animate attributeName=\"opacity\" values=\"1;0\" calcMode=\"discrete\" "
               "dur=\"1s\" repeatCount=\"indefinite\"/>";
      }
      svg << "</text>\n";
    }
  }
  svg << "</svg>\n";
  // A failed open keeps the stream in its failed state through all the writes, so it shows up here
  // as 1.
  return svg ? 0 : 1;
}
