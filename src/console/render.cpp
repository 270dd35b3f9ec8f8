#include "console/render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Whether row r needs a closer look: its version moved and its cells are
// not byte for byte what the display holds.
bool RowChanged(const Screen& wanted, const Display& display, int r) {
  if (display.rowsKnown &&
      display.rowVersions[static_cast<std::size_t>(r - 1)] == wanted.RowVersion(r)) {
    return false;
  }
  static_assert(sizeof(Cell) == 5, "cells compare as bytes");
  return std::memcmp(&wanted.At(r, 1), &display.cells[static_cast<std::size_t>(r - 1) * kColumns],
                     kColumns * sizeof(Cell)) != 0;
}

Cell WithPen(std::uint8_t ch, const Pen& pen) {
  return Cell{ch, pen.fg, pen.bg, pen.blink, false};
}

// Two cells that look the same: a blank shows only its background.
inline bool Looks(const Cell& shown, const Cell& wanted) {
  if (shown.foreign) return false;
  if (std::memcmp(&shown, &wanted, sizeof(Cell)) == 0) return true;
  return shown.ch == ' ' && wanted.ch == ' ' && shown.bg == wanted.bg && !wanted.foreign;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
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

std::size_t Digits(int n) {
  return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

// Length of CSI n X, where n = 1 is left out.
std::size_t CsiLength(int n) {
  return 3 + (n != 1 ? Digits(n) : 0);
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

// One row of cells, indexed by column 1-80.
using Row = std::array<Cell, kColumns + 1>;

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
      if (!RowChanged(wanted_, display_, r)) continue;
      int first = 0, last = 0;
      bool asFound = false;
      // Eight cells at a time while they are byte for byte the same.
      constexpr int kChunk = 8;
      for (int from = 1; from <= kColumns; from += kChunk) {
        if (!wanted_.MayHaveForeignCells() &&
            std::memcmp(&wanted_.At(r, from), &Shown(r, from), kChunk * sizeof(Cell)) == 0) {
          continue;
        }
        for (int c = from; c < from + kChunk; ++c) {
          const Cell& want = wanted_.At(r, c);
          asFound = asFound || want.foreign;
          if (!want.foreign && !Looks(Shown(r, c), want)) {
            if (!first) first = c;
            last = c;
          }
        }
      }
      // A shift moves the rest of the row too: all of it is looked at again.
      if (first && !asFound && ShiftRow(r, first, last)) last = kColumns;
      for (int c = first; first && c <= last;) {
        const Cell& want = wanted_.At(r, c);
        if (want.foreign || Looks(Shown(r, c), want)) {
          ++c;
          continue;
        }
        c += Paint(r, c);
      }
      // Every known cell now looks as wanted; holding the wanted bytes lets
      // the next frame pass over the row with one comparison.
      if (!wanted_.MayHaveForeignCells()) {
        std::memcpy(&Shown(r, 1), &wanted_.At(r, 1), kColumns * sizeof(Cell));
      } else {
        for (int c = 1; c <= kColumns; ++c) {
          if (!wanted_.At(r, c).foreign) Shown(r, c) = wanted_.At(r, c);
        }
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

 private:
  Cell& Shown(int r, int c) { return display_.cells[(r - 1) * kColumns + (c - 1)]; }

  // A row whose content moved sideways (a frame one column-step over) is
  // cheaper to shift with one delete or insert than to write again. Only
  // on a terminal exactly as wide as the screen: a wider one would shift
  // cells beyond column 80 in or out.
  // `first` is the row's first cell that differs; a row with cells as found
  // is never shifted, as they must stay where they are.
  bool ShiftRow(int r, int first, int last) {
    if (options_.terminalColumns != kColumns || !display_.pen) return false;
    // The glyphs that are wrong where they stand; a shift must set some of
    // them right to be worth its bytes. Glyphs that only changed colour stay
    // where they are.
    std::array<int, kColumns> misplaced;
    int misplacedCount = 0;
    for (int c = first; c <= last; ++c) {
      const Cell& want = wanted_.At(r, c);
      if (want.ch != ' ' && Shown(r, c).ch != want.ch) misplaced[misplacedCount++] = c;
    }
    if (misplacedCount < 3) return false;
    struct Choice {
      int shift;
      Pen fill;  // the pen the entering blanks take
      std::size_t cost;
    };
    // Only the shifts that set the most glyphs right are worth costing.
    std::array<int, 16> candidates;
    int candidateCount = 0, mostMoved = 2;
    for (int k = 1; k <= 8 && first + k <= kColumns; ++k) {
      for (int shift : {-k, k}) {
        int moved = 0;
        for (int i = 0; i < misplacedCount; ++i) {
          int from = misplaced[i] - shift;
          moved += from >= first && from <= kColumns &&
                   Looks(Shown(r, from), wanted_.At(r, misplaced[i]));
        }
        if (moved > mostMoved) {
          mostMoved = moved;
          candidateCount = 0;
        }
        if (moved == mostMoved) candidates[candidateCount++] = shift;
      }
    }
    if (candidateCount == 0) return false;
    Choice best{0, *display_.pen,
                RepaintCost(r, first, &Shown(r, 1) - 1, *display_.pen, SIZE_MAX, last)};
    // Scratch rows, kept between frames: setting them up is not free.
    static thread_local Row shifted, bestRow;
    for (int i = 0; i < candidateCount; ++i) {
      int shift = candidates[i];
      // The blanks that enter take the pen's colour: the current one, or
      // the one they should have, at the price of changing it.
      const Cell& entering = wanted_.At(r, shift < 0 ? kColumns : first);
      Pen pens[2] = {*display_.pen, PenOf(entering)};
      std::size_t penCosts[2] = {0, 0};
      bool currentFits = Looks(WithPen(' ', pens[0]), entering);
      if (!currentFits) {
        std::string sgr;
        AppendSgr(sgr, display_.pen, pens[1]);
        penCosts[1] = sgr.size();
      }
      for (int p = 0; p < (currentFits ? 1 : 2); ++p) {
        if (penCosts[p] + 5 >= best.cost) continue;
        Shift(r, first, shift, pens[p], shifted);
        std::size_t cost =
            RepaintCost(r, first, shifted.data(), pens[p], best.cost - penCosts[p] - 5) +
            penCosts[p] + 5;
        if (cost < best.cost) {
          best = Choice{shift, pens[p], cost};
          bestRow = shifted;
        }
      }
    }
    if (best.shift == 0) return false;
    MoveTo(r, first);
    SetPen(best.fill);
    out_ += Csi(best.shift < 0 ? -best.shift : best.shift, best.shift < 0 ? 'P' : '@');
    std::copy(bestRow.begin() + first, bestRow.end(), &Shown(r, first));
    return true;
  }

  // Row r as it would show once shifted from `first` on (negative: characters
  // deleted, the row moves left; the cells that enter are blanks in `fill`).
  void Shift(int r, int first, int shift, const Pen& fill, Row& row) {
    const Cell* shown = &Shown(r, 1) - 1;  // 1-based
    int k = shift < 0 ? -shift : shift;
    Cell blank = WithPen(' ', fill);
    if (shift < 0) {
      std::copy(shown + first + k, shown + kColumns + 1, row.begin() + first);
      std::fill(row.begin() + (kColumns - k + 1), row.end(), blank);
    } else {
      std::fill(row.begin() + first, row.begin() + first + k, blank);
      std::copy(shown + first, shown + kColumns - k + 1, row.begin() + first + k);
    }
  }

  // Roughly the bytes that the cells of `row` that still differ would take:
  // for each run of them a move, a colour change unless the pen fits, and
  // the glyphs (a run of blanks: one erase). Stops once past `limit`.
  // `row` is indexed by column, 1-80.
  std::size_t RepaintCost(int r, int first, const Cell* row, const Pen& pen,
                          std::size_t limit = SIZE_MAX, int end = kColumns) {
    const Cell* want = &wanted_.At(r, 1) - 1;  // 1-based
    auto differs = [&](int c) {
      return std::memcmp(&row[c], &want[c], sizeof(Cell)) != 0 && !Looks(row[c], want[c]);
    };
    std::size_t cost = 0;
    for (int c = first; c <= end && cost < limit;) {
      // Where the rest of the row is byte for byte right (a blank tail, say),
      // one comparison settles it.
      if (c % 16 == 0 && std::memcmp(&row[c], &want[c], (end - c + 1) * sizeof(Cell)) == 0) break;
      if (!differs(c)) {
        ++c;
        continue;
      }
      cost += 5 + (PenOf(want[c]) == pen ? 0 : 8);
      if (want[c].ch == ' ') {
        const Cell blank = want[c];
        for (; c <= end && want[c] == blank && differs(c); ++c) {
        }
        cost += 3;
      } else {
        for (; c <= end && differs(c); ++c) cost += GlyphLength(want[c].ch, options_.utf8);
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
    // The cheapest of the motions that get there, by their lengths; only
    // the chosen one is built.
    enum class Motion { kPosition, kReturn, kColumn, kForward, kBack, kReturnForward, kUp, kDown };
    Motion best = Motion::kPosition;
    std::size_t bestLength = 3 + (r != 1 ? Digits(r) : 0) + (c != 1 ? 1 + Digits(c) : 0);
    auto consider = [&](Motion motion, std::size_t length) {
      if (length < bestLength) {
        best = motion;
        bestLength = length;
      }
    };
    int from = display_.column;
    if (display_.row == r && from > 0) {
      if (c == 1) consider(Motion::kReturn, 1);
      consider(Motion::kColumn, CsiLength(c));
      if (c > from) {
        consider(Motion::kForward, CsiLength(c - from));
        if (auto cost = WriteThroughCost(r, from, c); cost && *cost < bestLength) {
          for (int i = from; i < c; ++i) {
            AppendGlyph(out_, Shown(r, i).ch, options_.utf8);
            Shown(r, i) = WithPen(Shown(r, i).ch, *display_.pen);
          }
          display_.column = c;
          return;
        }
      } else {
        consider(Motion::kBack, CsiLength(from - c));
        if (c > 1) consider(Motion::kReturnForward, 1 + CsiLength(c - 1));
      }
    } else if (from == c && display_.row > 0) {
      consider(display_.row < r ? Motion::kDown : Motion::kUp,
               CsiLength(display_.row < r ? r - display_.row : display_.row - r));
    }
    switch (best) {
      case Motion::kPosition:
        out_ += CursorPosition(r, c);
        break;
      case Motion::kReturn:
        out_ += '\r';
        break;
      case Motion::kColumn:
        out_ += Csi(c, 'G');
        break;
      case Motion::kForward:
        out_ += Csi(c - from, 'C');
        break;
      case Motion::kBack:
        out_ += Csi(from - c, 'D');
        break;
      case Motion::kReturnForward:
        out_ += '\r' + Csi(c - 1, 'C');
        break;
      case Motion::kUp:
        out_ += Csi(display_.row - r, 'A');
        break;
      case Motion::kDown:
        out_ += Csi(r - display_.row, 'B');
        break;
    }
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
  std::size_t start = out.size();
  bool cursorShown = display.cursorVisible;
  painter.ReplayClear();
  painter.ReplayScrolls();
  painter.PaintCells();
  if (cursorShown && out.size() > start) {
    // Nobody sees the cursor jump about while the frame is drawn.
    out.insert(start, "\x1b[?25l");
    display.cursorVisible = false;
  }
  painter.PlaceCursor();
  for (int r = 1; r <= kRows; ++r) {
    display.rowVersions[static_cast<std::size_t>(r - 1)] = wanted.RowVersion(r);
  }
  display.rowsKnown = true;
}

}  // namespace colordemo
