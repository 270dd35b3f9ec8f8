#include "console/render/render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/render/glyphs.h"
#include "console/render/render_cost.h"
#include "console/render/render_shift.h"
#include "console/sequences/colours.h"
#include "console/sequences/csi.h"
#include "console/sequences/dec_modes.h"
#include "console/sequences/osc.h"

namespace colordemo {

namespace {

constexpr int kPcBlack = 0, kPcGrey = 7, kPcBrightWhite = 15;

// Cells compared at a time while a row is byte for byte the same.
constexpr int kCompareChunk = 8;
// Writing cells again to get the cursor past them never beats a full cursor
// position, which takes at most this many bytes.
constexpr std::size_t kMaxWriteThrough = 8;
// Blanks in one colour worth one erase instead of writing them: up to the end
// of the row, and elsewhere.
constexpr int kMinEraseToEnd = 4;
constexpr int kMinEraseRun = 6;

// Whether row r needs a closer look: its version moved and its cells are
// not byte for byte what the display holds.
bool RowChanged(const Screen& wanted, const Display& display, int r) {
  if (display.rowsKnown &&
      display.rowVersions[static_cast<std::size_t>(r - 1)] == wanted.Changes().RowVersion(r)) {
    return false;
  }
  static_assert(sizeof(Cell) == 5, "cells compare as bytes");
  return std::memcmp(wanted.Row(r).data(), &display.cells[CellIndex(r, 1)],
                     kColumns * sizeof(Cell)) != 0;
}

// A cursor down from within the scroll region (rows 1-24) stops at its
// bottom margin.
bool CrossesBottomMargin(int from, int to) {
  return from <= kTextAreaRows && to > kTextAreaRows;
}

class Painter {
 public:
  Painter(const Screen& wanted, Display& display, const RenderOptions& options, std::string& out)
      : wanted_(wanted), display_(display), options_(options), out_(out) {}

  void ReplayClear() {
    const Damage& changes = wanted_.Changes();
    if (changes.Clears() == display_.clears) return;
    Cell blank = DrawnCell(changes.ClearCell(), options_.blink);
    if (ErasesIn(PenOf(blank))) {
      SetPen(PenOf(blank));
      out_ += kEraseScreen;  // also blanks whatever lies beside the 80 x 25 screen
      display_.cells.fill(blank);
    } else {
      // Blanks in the terminal's colours: every cell is written.
      out_ += kEraseScreen;
      Cell unknown;
      unknown.foreign = true;
      display_.cells.fill(unknown);
    }
    display_.clears = changes.Clears();
    display_.scrolls = changes.Scrolls();
  }

  void ReplayScrolls() {
    std::uint32_t n = wanted_.Changes().Scrolls() - display_.scrolls;
    display_.scrolls = wanted_.Changes().Scrolls();
    if (n == 0 || n >= static_cast<std::uint32_t>(kTextAreaRows)) return;
    auto row = [this](int r) { return display_.cells.begin() + CellIndex(r, 1); };
    if (!options_.extendedCsi) {
      // No scroll to send: the rows are drawn again where they moved to.
      Cell unknown;
      unknown.foreign = true;
      std::fill(row(1), row(kTextAreaRows + 1), unknown);
      return;
    }
    // The scroll region is rows 1-24, so row 25 stays.
    out_ += Csi(static_cast<int>(n), kScrollUp);
    std::copy(row(static_cast<int>(n) + 1), row(kTextAreaRows + 1), row(1));
    Cell blank;
    if (display_.pen && ErasesIn(*display_.pen)) {
      blank = WithPen(' ', *display_.pen);
    } else {
      blank.foreign = true;
    }
    std::fill(row(kTextAreaRows - static_cast<int>(n) + 1), row(kTextAreaRows + 1), blank);
  }

  void PaintCells() {
    for (int r = 1; r <= std::min(kRows, options_.terminalRows); ++r) {
      if (RowChanged(wanted_, display_, r)) PaintRow(r);
    }
  }

  CursorChanges PlaceCursor() {
    CursorChanges changes;
    bool visible = wanted_.cursorVisible && wanted_.CursorRow() <= options_.terminalRows;
    if (visible) {
      changes.colour = SetCursorColour();
      if (display_.insertShape != wanted_.insertCursor) {
        if (options_.linuxConsole) {
          out_ += LinuxCursor(wanted_.insertCursor ? kLinuxCursorLowerHalf : kLinuxCursorUnderline);
        } else {
          out_ += CursorShape(wanted_.insertCursor ? kShapeSteadyBlock : kShapeSteadyUnderline);
        }
        display_.insertShape = wanted_.insertCursor;
        changes.shape = true;
      }
      int column = std::min(wanted_.CursorColumn(), kColumns);
      MoveTo(wanted_.CursorRow(), column);
    }
    if (visible != display_.cursorVisible) {
      out_ += visible ? DecSet(DecMode::kCursorVisible) : DecReset(DecMode::kCursorVisible);
      display_.cursorVisible = visible;
    }
    return changes;
  }

 private:
  Cell& Shown(int r, int c) { return display_.cells[CellIndex(r, c)]; }
  // The cell as this frame draws it.
  Cell Want(int r, int c) const { return DrawnCell(wanted_.At(r, c), options_.blink); }
  // Whether the row is drawn exactly as the screen holds it.
  bool DrawnAsHeld(int r) const {
    if (options_.blink == BlinkDrawing::kTerminal) return true;
    const auto row = wanted_.Row(r);
    return std::none_of(row.begin(), row.end(), [](const Cell& cell) { return cell.blink; });
  }

  // Whether blanks erased in `pen` look like it: always where the terminal
  // erases in the current background, else only in its default colours.
  bool ErasesIn(const Pen& pen) const {
    return options_.backColourErase ||
           (options_.colours.defaultColours && pen.fg == kPcGrey && pen.bg == kPcBlack);
  }
  RowView ShownRow(int r) const { return RowView(&display_.cells[CellIndex(r, 1)], kColumns); }

  void PaintRow(int r) {
    const bool mayHaveForeign = wanted_.Changes().MayHaveForeignCells();
    const bool asHeld = DrawnAsHeld(r);
    int first = 0, last = 0;
    bool asFound = false;
    for (int from = 1; from <= kColumns; from += kCompareChunk) {
      if (!mayHaveForeign &&
          std::memcmp(&wanted_.At(r, from), &Shown(r, from), kCompareChunk * sizeof(Cell)) == 0) {
        continue;
      }
      for (int c = from; c < from + kCompareChunk; ++c) {
        const Cell want = Want(r, c);
        asFound = asFound || want.foreign;
        if (!want.foreign && !Looks(Shown(r, c), want)) {
          if (!first) first = c;
          last = c;
        }
      }
    }
    // A shift moves the rest of the row too: all of it is looked at again.
    // A row with cells as found is never shifted, as they must stay put.
    if (first && !asFound && asHeld && ShiftRow(r, first, last)) last = kColumns;
    for (int c = first; first && c <= last;) {
      const Cell want = Want(r, c);
      if (want.foreign || Looks(Shown(r, c), want)) {
        ++c;
        continue;
      }
      c += Paint(r, c);
    }
    // Every known cell now looks as wanted; holding the wanted bytes lets
    // the next frame pass over the row with one comparison.
    if (!mayHaveForeign && asHeld) {
      std::copy(wanted_.Row(r).begin(), wanted_.Row(r).end(), &Shown(r, 1));
    } else {
      for (int c = 1; c <= kColumns; ++c) {
        if (!wanted_.At(r, c).foreign) Shown(r, c) = Want(r, c);
      }
    }
  }

  // Only on a terminal exactly as wide as the screen: on a wider one a shift
  // would move cells beyond column 80 in or out.
  bool ShiftRow(int r, int first, int last) {
    // The blanks a shift brings in would not take the pen's colour either.
    if (options_.terminalColumns != kColumns || !display_.pen || !options_.backColourErase) {
      return false;
    }
    std::optional<RowShift> best =
        ChooseShift(wanted_.Row(r), ShownRow(r), first, last, *display_.pen, options_.utf8);
    if (!best) return false;
    MoveTo(r, first);
    SetPen(best->fill);
    out_ += Csi(best->shift < 0 ? -best->shift : best->shift,
                best->shift < 0 ? kDeleteCharacters : kInsertCharacters);
    std::copy(best->row.begin() + (first - 1), best->row.end(), &Shown(r, first));
    return true;
  }

  // Paints from (r, c) and returns how many cells it covered.
  int Paint(int r, int c) {
    const Cell want = Want(r, c);
    if (int run = BlankRun(r, c); run > 0) {
      MoveTo(r, c);
      SetPen(PenOf(want));
      bool toEnd = c + run - 1 == kColumns && options_.terminalColumns == kColumns;
      out_ += toEnd ? std::string(kEraseToEndOfLine) : Csi(run, kEraseCharacters);
      for (int i = 0; i < run; ++i) Shown(r, c + i) = want;
      return run;
    }
    MoveTo(r, c);
    SetPen(PenOf(want));
    AppendGlyph(out_, want.ch, options_.utf8);
    Shown(r, c) = want;
    Advance();
    // The glyphs that follow in the same pen go out as they are: the cursor
    // is already there. Blanks and colour changes take the long way.
    int n = 1;
    for (; c + n <= kColumns && display_.column == c + n; ++n) {
      const Cell next = Want(r, c + n);
      Cell& shown = Shown(r, c + n);
      if (next.ch == ' ' || next.foreign || Looks(shown, next) || PenOf(next) != *display_.pen) {
        break;
      }
      AppendGlyph(out_, next.ch, options_.utf8);
      shown = next;
      Advance();
    }
    return n;
  }

  // Length of a run of plain blanks in one colour worth erasing with one
  // command instead of writing them; 0 if there is none.
  int BlankRun(int r, int c) {
    const Cell want = Want(r, c);
    if (want.ch != ' ' || want.blink || !ErasesIn(PenOf(want))) return 0;
    int run = 0;
    int changed = 0;
    while (c + run <= kColumns && SameCell(Want(r, c + run), want)) {
      if (!Looks(Shown(r, c + run), want)) changed = run + 1;
      ++run;
    }
    bool toEnd = c + run - 1 == kColumns && options_.terminalColumns == kColumns;
    if (toEnd && run >= kMinEraseToEnd) return run;
    if (!options_.extendedCsi) return 0;  // no ECH: the blanks are written
    run = changed;                        // do not erase matching cells past the last changed one
    return run >= kMinEraseRun ? run : 0;
  }

  void Advance() {
    if (display_.column >= options_.terminalColumns) {
      display_.row = display_.column = 0;  // pending wrap: position unknown
    } else {
      ++display_.column;
    }
  }

  // Writing the cells between the cursor and the target again costs their
  // bytes and must not change how they look in the current pen.
  std::optional<std::size_t> WriteThroughCost(int r, int from, int to) {
    if (!display_.pen) return std::nullopt;
    std::size_t cost = 0;
    for (int c = from; c < to; ++c) {
      const Cell& shown = Shown(r, c);
      if (!Looks(shown, Want(r, c)) || !Looks(WithPen(shown.ch, *display_.pen), shown)) {
        return std::nullopt;
      }
      cost += GlyphLength(shown.ch, options_.utf8);
      if (cost > kMaxWriteThrough) return std::nullopt;
    }
    return cost;
  }

  void WriteThrough(int r, int from, int to) {
    for (int c = from; c < to; ++c) {
      AppendGlyph(out_, Shown(r, c).ch, options_.utf8);
      Shown(r, c) = WithPen(Shown(r, c).ch, *display_.pen);
    }
    display_.column = to;
  }

  enum class Motion { kPosition, kReturn, kColumn, kForward, kBack, kReturnForward, kUp, kDown };

  void MoveTo(int r, int c) {
    if (display_.row != r || display_.column != c) Travel(r, c);
  }

  void Travel(int r, int c) {
    // The cheapest of the motions that get there, by their lengths; only
    // the chosen one is built.
    Motion best = Motion::kPosition;
    std::size_t bestLength = CursorPositionLength(r, c);
    auto consider = [&](Motion motion, std::size_t length) {
      if (length < bestLength) {
        best = motion;
        bestLength = length;
      }
    };
    int from = display_.column;
    if (display_.row == r && from > 0) {
      if (c == 1) consider(Motion::kReturn, 1);
      if (options_.extendedCsi) consider(Motion::kColumn, CsiLength(c));
      if (c > from) {
        consider(Motion::kForward, CsiLength(c - from));
        if (auto cost = WriteThroughCost(r, from, c); cost && *cost < bestLength) {
          WriteThrough(r, from, c);
          return;
        }
      } else {
        consider(Motion::kBack, CsiLength(from - c));
        if (c > 1) consider(Motion::kReturnForward, 1 + CsiLength(c - 1));
      }
    } else if (from == c && display_.row > 0 && !CrossesBottomMargin(display_.row, r)) {
      consider(display_.row < r ? Motion::kDown : Motion::kUp,
               CsiLength(display_.row < r ? r - display_.row : display_.row - r));
    }
    Move(best, r, c);
  }

  void Move(Motion motion, int r, int c) {
    switch (motion) {
      case Motion::kPosition:
        out_ += CursorPosition(r, c);
        break;
      case Motion::kReturn:
        out_ += '\r';
        break;
      case Motion::kColumn:
        out_ += Csi(c, kCursorColumn);
        break;
      case Motion::kForward:
        out_ += Csi(c - display_.column, kCursorForward);
        break;
      case Motion::kBack:
        out_ += Csi(display_.column - c, kCursorBack);
        break;
      case Motion::kReturnForward:
        out_ += '\r' + Csi(c - 1, kCursorForward);
        break;
      case Motion::kUp:
        out_ += Csi(display_.row - r, kCursorUp);
        break;
      case Motion::kDown:
        out_ += Csi(r - display_.row, kCursorDown);
        break;
    }
    display_.row = r;
    display_.column = c;
  }

  void SetPen(Pen pen) {
    if (display_.pen == pen) return;
    ColourStyle style = options_.colours;
    style.brightIsBold = options_.linuxConsole;
    AppendSgr(out_, display_.pen, pen, style);
    display_.pen = pen;
  }

  // Whether it set the colour.
  bool SetCursorColour() {
    if (!options_.cursorColour) return false;
    int column = std::min(wanted_.CursorColumn(), kColumns);
    int colour = CursorColourFor(Want(wanted_.CursorRow(), column));
    if (display_.cursorColour == colour) return false;
    // The default foreground too: mlterm and alacritty draw the cursor in
    // it, whatever the cursor's own colour. Nothing else is drawn in it
    // while the program runs.
    const Rgb rgb = kPcRgb[static_cast<std::size_t>(colour)];
    AppendSetColour(out_, OscColour::kCursor, rgb);
    if (options_.cursorForeground) AppendSetColour(out_, OscColour::kForeground, rgb);
    display_.cursorColour = colour;
    return true;
  }

  const Screen& wanted_;
  Display& display_;
  const RenderOptions& options_;
  std::string& out_;
};

}  // namespace

int CursorColourFor(const Cell& under) {
  int fg = under.fg & 15, bg = under.bg & 7;
  if (fg != bg) return fg;
  return bg == kPcGrey ? kPcBlack : kPcBrightWhite;
}

Display::Display() {
  Cell unknown;
  unknown.foreign = true;
  cells.fill(unknown);
}

void Invalidate(Display& display) {
  // The cells and modes are unknown now; the counters only say which clears
  // and scrolls were already replayed.
  std::uint32_t clears = display.clears, scrolls = display.scrolls;
  display = Display();
  display.clears = clears;
  display.scrolls = scrolls;
}

void CursorHomed(Display& display) {
  display.row = display.column = 1;
}

CursorChanges Render(const Screen& wanted, Display& display, const RenderOptions& options,
                     std::string& out) {
  // Blinking cells drawn another way now: their rows are looked at again.
  if (display.blink != options.blink) {
    display.blink = options.blink;
    display.rowsKnown = false;
  }
  Painter painter(wanted, display, options, out);
  std::size_t start = out.size();
  bool cursorShown = display.cursorVisible;
  painter.ReplayClear();
  painter.ReplayScrolls();
  painter.PaintCells();
  if (cursorShown && out.size() > start) {
    // Nobody sees the cursor jump about while the frame is drawn.
    out.insert(start, DecReset(DecMode::kCursorVisible));
    display.cursorVisible = false;
  }
  CursorChanges changes = painter.PlaceCursor();
  for (int r = 1; r <= kRows; ++r) {
    display.rowVersions[static_cast<std::size_t>(r - 1)] = wanted.Changes().RowVersion(r);
  }
  display.rowsKnown = true;
  return changes;
}

}  // namespace colordemo
