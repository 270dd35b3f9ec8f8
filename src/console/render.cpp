#include "console/render.h"

#include <algorithm>
#include <string_view>

#include "console/cp437.h"

namespace colordemo {

namespace {

// PC colour numbers swap bits 0 and 2 of the ANSI ones.
int AnsiIndex(int pc) {
  return (pc & 0b1010) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

int ForegroundSgr(int pc) {
  int ansi = AnsiIndex(pc);
  return ansi < 8 ? 30 + ansi : 90 + ansi - 8;
}

int BackgroundSgr(int pc) {
  return 40 + AnsiIndex(pc & 7);
}

Pen PenOf(const Cell& cell) {
  return Pen{cell.fg, cell.bg, cell.blink};
}

Cell WithPen(std::uint8_t ch, const Pen& pen) {
  return Cell{ch, pen.fg, pen.bg, pen.blink, false};
}

// Two cells that look the same: a blank shows only its background.
bool Looks(const Cell& shown, const Cell& wanted) {
  if (shown.foreign) return false;
  if (shown == wanted) return true;
  return shown.ch == ' ' && wanted.ch == ' ' && shown.bg == wanted.bg && !wanted.foreign;
}

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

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

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

std::string CursorPosition(int row, int column) {
  std::string s = "\x1b[";
  if (row != 1) AppendNumber(s, row);
  if (column != 1) {
    s += ';';
    AppendNumber(s, column);
  }
  s += 'H';
  return s;
}

class Painter {
 public:
  Painter(const Screen& wanted, Display& display, const RenderOptions& options, std::string& out)
      : wanted_(wanted), display_(display), options_(options), out_(out) {}

  void ReplayClear() {
    if (wanted_.Clears() == display_.clears) return;
    Cell blank = wanted_.ClearCell();
    SetPen(PenOf(blank));
    out_ += "\x1b[2J";  // also blanks whatever lies beside the 80 x 25 screen
    display_.cells.fill(blank);
    display_.clears = wanted_.Clears();
    display_.scrolls = wanted_.Scrolls();
  }

  void ReplayScrolls() {
    std::uint32_t n = wanted_.Scrolls() - display_.scrolls;
    display_.scrolls = wanted_.Scrolls();
    if (n == 0 || n >= static_cast<std::uint32_t>(kTextAreaRows)) return;
    // The scroll region is rows 1-24, so row 25 stays.
    out_ += Csi(static_cast<int>(n), 'S');
    auto row = [this](int r) { return display_.cells.begin() + (r - 1) * kColumns; };
    std::copy(row(static_cast<int>(n) + 1), row(kTextAreaRows + 1), row(1));
    Cell blank;
    if (display_.pen) {
      blank.fg = display_.pen->fg;
      blank.bg = display_.pen->bg;
      blank.blink = display_.pen->blink;
    } else {
      blank.foreign = true;
    }
    std::fill(row(kTextAreaRows - static_cast<int>(n) + 1), row(kTextAreaRows + 1), blank);
  }

  void PaintCells() {
    for (int r = 1; r <= kRows; ++r) {
      ShiftRow(r);
      for (int c = 1; c <= kColumns;) {
        const Cell& want = wanted_.At(r, c);
        if (want.foreign || Looks(Shown(r, c), want)) {
          ++c;
          continue;
        }
        c += Paint(r, c);
      }
    }
  }

  void PlaceCursor() {
    bool visible = wanted_.cursorVisible;
    if (visible) {
      if (display_.insertShape != wanted_.insertCursor) {
        if (options_.linuxConsole) {
          out_ += wanted_.insertCursor ? "\x1b[?4c" : "\x1b[?2c";
        } else {
          out_ += wanted_.insertCursor ? "\x1b[2 q" : "\x1b[4 q";
        }
        display_.insertShape = wanted_.insertCursor;
      }
      int column = std::min(wanted_.CursorColumn(), kColumns);
      MoveTo(wanted_.CursorRow(), column);
    }
    if (visible != display_.cursorVisible) {
      out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
      display_.cursorVisible = visible;
    }
  }

  void HideCursorWhileDrawing() {
    if (!display_.cursorVisible) return;
    out_ += "\x1b[?25l";
    display_.cursorVisible = false;
  }

 private:
  Cell& Shown(int r, int c) { return display_.cells[(r - 1) * kColumns + (c - 1)]; }

  // A row whose content moved sideways (a frame one column-step over) is
  // cheaper to shift with one delete or insert than to write again. Only
  // on a terminal exactly as wide as the screen: a wider one would shift
  // cells beyond column 80 in or out.
  void ShiftRow(int r) {
    if (options_.terminalColumns != kColumns || !display_.pen) return;
    int first = 0;
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& want = wanted_.At(r, c);
      if (want.foreign) return;  // cells as found must stay where they are
      if (!first && !Looks(Shown(r, c), want)) first = c;
    }
    if (first == 0) return;
    struct Choice {
      int shift;
      Pen fill;  // the pen the entering blanks take
      std::size_t cost;
    };
    Choice best{0, *display_.pen, RepaintCost(r, first, 0, *display_.pen)};
    for (int k = 1; k <= 8 && first + k <= kColumns; ++k) {
      for (int shift : {-k, k}) {
        if (GlyphsMoved(r, first, shift) < 3) continue;
        // The blanks that enter take the pen's colour: the current one, or
        // the one they should have, at the price of changing it.
        const Cell& entering = wanted_.At(r, shift < 0 ? kColumns : first);
        std::string sgr;
        AppendSgr(sgr, display_.pen, PenOf(entering));
        for (auto [fill, penCost] :
             {std::pair{*display_.pen, std::size_t{0}}, std::pair{PenOf(entering), sgr.size()}}) {
          std::size_t cost = RepaintCost(r, first, shift, fill) + penCost + 5;
          if (cost < best.cost) best = Choice{shift, fill, cost};
        }
      }
    }
    if (best.shift == 0) return;
    MoveTo(r, first);
    SetPen(best.fill);
    out_ += Csi(best.shift < 0 ? -best.shift : best.shift, best.shift < 0 ? 'P' : '@');
    std::array<Cell, kColumns + 1> row;
    for (int c = first; c <= kColumns; ++c) row[c] = Shifted(r, first, best.shift, best.fill, c);
    for (int c = first; c <= kColumns; ++c) Shown(r, c) = row[c];
  }

  // How many glyphs that are wrong where they stand would be right after
  // the shift: a shift is for content that moved, not for blank space.
  int GlyphsMoved(int r, int first, int shift) {
    int moved = 0;
    for (int c = first; c <= kColumns; ++c) {
      const Cell& want = wanted_.At(r, c);
      int from = c - shift;
      if (want.ch == ' ' || from < first || from > kColumns) continue;
      moved += !Looks(Shown(r, c), want) && Looks(Shown(r, from), want);
    }
    return moved;
  }

  // What column c shows once the row is shifted from `first` on (negative:
  // characters deleted, the row moves left; the cells that enter are blank).
  Cell Shifted(int r, int first, int shift, const Pen& fill, int c) {
    if (shift == 0) return Shown(r, c);
    int from = c - shift;
    if (from < first || from > kColumns) return WithPen(' ', fill);
    return Shown(r, from);
  }

  // Roughly the bytes that the cells still differing would take: for each
  // run of them a move, a colour change unless the fill pen fits, and the
  // glyphs (a run of blanks: one erase).
  std::size_t RepaintCost(int r, int first, int shift, const Pen& fill) {
    auto differs = [&](int c) {
      return !Looks(Shifted(r, first, shift, fill, c), wanted_.At(r, c));
    };
    std::size_t cost = 0;
    for (int c = first; c <= kColumns;) {
      if (!differs(c)) {
        ++c;
        continue;
      }
      const Cell& want = wanted_.At(r, c);
      cost += 5 + (PenOf(want) == fill ? 0 : 8);
      if (want.ch == ' ') {
        for (; c <= kColumns && wanted_.At(r, c) == want && differs(c); ++c) {
        }
        cost += 3;
      } else {
        for (; c <= kColumns && differs(c); ++c) {
          cost += GlyphLength(wanted_.At(r, c).ch, options_.utf8);
        }
      }
    }
    return cost;
  }

  // Paints from (r, c) and returns how many cells it covered.
  int Paint(int r, int c) {
    const Cell& want = wanted_.At(r, c);
    if (int run = BlankRun(r, c); run > 0) {
      MoveTo(r, c);
      SetPen(PenOf(want));
      bool toEnd = c + run - 1 == kColumns && options_.terminalColumns == kColumns;
      out_ += toEnd ? std::string("\x1b[K") : Csi(run, 'X');
      for (int i = 0; i < run; ++i) Shown(r, c + i) = want;
      return run;
    }
    MoveTo(r, c);
    SetPen(PenOf(want));
    AppendGlyph(out_, want.ch, options_.utf8);
    Shown(r, c) = want;
    Advance();
    return 1;
  }

  // Length of a run of plain blanks in one colour worth erasing with one
  // command instead of writing them; 0 if there is none.
  int BlankRun(int r, int c) {
    const Cell& want = wanted_.At(r, c);
    if (want.ch != ' ' || want.blink) return 0;
    int run = 0;
    int changed = 0;
    while (c + run <= kColumns && wanted_.At(r, c + run) == want) {
      if (!Looks(Shown(r, c + run), want)) changed = run + 1;
      ++run;
    }
    bool toEnd = c + run - 1 == kColumns && options_.terminalColumns == kColumns;
    if (toEnd && run >= 4) return run;
    run = changed;  // do not erase matching cells past the last changed one
    return run >= 6 ? run : 0;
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
      if (!Looks(shown, wanted_.At(r, c)) || !Looks(WithPen(shown.ch, *display_.pen), shown)) {
        return std::nullopt;
      }
      cost += GlyphLength(shown.ch, options_.utf8);
      if (cost > 8) return std::nullopt;
    }
    return cost;
  }

  void MoveTo(int r, int c) {
    if (display_.row == r && display_.column == c) return;
    std::string best = CursorPosition(r, c);
    auto consider = [&best](std::string candidate) {
      if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (display_.row == r && display_.column > 0) {
      int from = display_.column;
      if (c == 1) consider("\r");
      consider(Csi(c, 'G'));
      if (c > from) {
        consider(Csi(c - from, 'C'));
        if (auto cost = WriteThroughCost(r, from, c); cost && *cost < best.size()) {
          best.clear();
          for (int i = from; i < c; ++i) {
            AppendGlyph(best, Shown(r, i).ch, options_.utf8);
            Shown(r, i) = WithPen(Shown(r, i).ch, *display_.pen);
          }
        }
      } else {
        consider(Csi(from - c, 'D'));
        if (c > 1) consider("\r" + Csi(c - 1, 'C'));
      }
    } else if (display_.column == c && display_.row > 0) {
      consider(display_.row < r ? Csi(r - display_.row, 'B') : Csi(display_.row - r, 'A'));
    }
    out_ += best;
    display_.row = r;
    display_.column = c;
  }

  void SetPen(Pen pen) {
    if (display_.pen == pen) return;
    AppendSgr(out_, display_.pen, pen);
    display_.pen = pen;
  }

  const Screen& wanted_;
  Display& display_;
  const RenderOptions& options_;
  std::string& out_;
};

}  // namespace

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

void AppendSgr(std::string& out, const std::optional<Pen>& from, Pen to) {
  out += "\x1b[";
  bool first = true;
  auto add = [&](int n) {
    if (!first) out += ';';
    AppendNumber(out, n);
    first = false;
  };
  if (!from) add(0);
  if (!from || from->fg != to.fg) add(ForegroundSgr(to.fg));
  if (!from || from->bg != to.bg) add(BackgroundSgr(to.bg));
  if (from ? from->blink != to.blink : to.blink) add(to.blink ? 5 : 25);
  out += 'm';
}

void Render(const Screen& wanted, Display& display, const RenderOptions& options,
            std::string& out) {
  Painter painter(wanted, display, options, out);
  bool drawing = wanted.Clears() != display.clears || wanted.Scrolls() != display.scrolls;
  if (!drawing) {
    for (int r = 1; r <= kRows && !drawing; ++r) {
      for (int c = 1; c <= kColumns && !drawing; ++c) {
        const Cell& want = wanted.At(r, c);
        drawing = !want.foreign && !Looks(display.cells[(r - 1) * kColumns + (c - 1)], want);
      }
    }
  }
  if (drawing) painter.HideCursorWhileDrawing();
  painter.ReplayClear();
  painter.ReplayScrolls();
  painter.PaintCells();
  painter.PlaceCursor();
}

}  // namespace colordemo
