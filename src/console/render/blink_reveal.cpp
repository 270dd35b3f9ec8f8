/*
 * Keeps a ready string of escape bytes that redraws the blinking cells as shown, comparing row
 * versions and drawing options with those of the last build to decide when to make it again.
 */
#include "console/render/blink_reveal.h"

#include <algorithm>
#include <optional>

#include "console/render/glyphs.h"
#include "console/render/render_cost.h"
#include "console/sequences/csi.h"
#include "console/sequences/sgr.h"

namespace colordemo {

void AppendShownBlinking(const Screen& screen, const RenderOptions& options, std::string& out) {
  ColourStyle style = options.colours;
  style.brightIsBold = options.linuxConsole;
  // An empty pen equals no cell's pen, so the first blinking cell is sure to get its SGR; later
  // cells, on other rows too, get one only where the pen changes.
  std::optional<Pen> pen;
  bool any = false;
  for (int r = 1; r <= std::min(kRows, options.terminalRows); ++r) {
    bool atCell = false;  // the cursor stands where the next cell goes
    for (int c = 1; c <= kColumns; ++c) {
      const Cell cell = DrawnCell(screen.At(r, c), BlinkDrawing::kShown);
      if (!screen.At(r, c).blink) {
        atCell = false;
        continue;
      }
      if (!atCell) out += CursorPosition(r, c);
      atCell = true;
      any = true;
      if (pen != PenOf(cell)) AppendSgr(out, pen, PenOf(cell), style);
      pen = PenOf(cell);
      AppendGlyph(out, cell.ch, options.utf8);
    }
  }
  if (any) out += kSgrReset;
}

bool BlinkReveal::Update(const Screen& screen, const RenderOptions& options) {
  bool rebuild = !known_ || utf8_ != options.utf8 || linuxConsole_ != options.linuxConsole ||
                 rows_ != options.terminalRows || colours_ != options.colours;
  // Only a row that holds blinking text, or held it, changes the bytes:
  // typing on the other rows builds nothing.
  for (int r = 1; r <= kRows; ++r) {
    // The loop runs on after rebuild is set, because each changed row's version and blink flag
    // must be recorded for the next call.
    auto slot = static_cast<std::size_t>(r - 1);
    std::uint32_t version = screen.Changes().RowVersion(r);
    if (known_ && versions_[slot] == version) continue;
    versions_[slot] = version;
    const auto row = screen.Row(r);
    bool blinks = std::any_of(row.begin(), row.end(), [](const Cell& cell) { return cell.blink; });
    // rowBlinks_ still holds the previous scan here, so a row that just lost its blinking text
    // also rebuilds and its old text leaves the bytes.
    rebuild = rebuild || blinks || rowBlinks_[slot];
    rowBlinks_[slot] = blinks;
  }
  if (!rebuild) return false;
  known_ = true;
  utf8_ = options.utf8;
  linuxConsole_ = options.linuxConsole;
  rows_ = options.terminalRows;
  colours_ = options.colours;
  bytes_.clear();
  AppendShownBlinking(screen, options, bytes_);
  return true;
}

}  // namespace colordemo
