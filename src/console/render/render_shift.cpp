#include "console/render/render_shift.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/sequences/sgr.h"

namespace colordemo {

namespace {

// A shift must set at least this many glyphs right to be worth costing.
constexpr int kMinMovedGlyphs = 3;
// The farthest shift tried, either way.
constexpr int kMaxShift = 8;
// Bytes of the move and the delete or insert the shift itself takes.
constexpr std::size_t kShiftEstimate = 5;

// Row `shown` as it would show once shifted from `first` on; the cells that
// enter are blanks in `fill`.
void Shift(RowView shown, int first, int shift, const Pen& fill, RowCells& row) {
  auto at = [](int column) { return static_cast<std::ptrdiff_t>(column - 1); };
  int k = shift < 0 ? -shift : shift;
  Cell blank = WithPen(' ', fill);
  if (shift < 0) {
    std::copy(shown.begin() + at(first + k), shown.end(), row.begin() + at(first));
    std::fill(row.begin() + at(kColumns - k + 1), row.end(), blank);
  } else {
    std::fill(row.begin() + at(first), row.begin() + at(first + k), blank);
    std::copy(shown.begin() + at(first), shown.begin() + at(kColumns - k + 1),
              row.begin() + at(first + k));
  }
}

struct Candidates {
  std::array<int, 2 * kMaxShift> shifts;
  int count = 0;
};

// The shifts that set the most wrongly placed glyphs right, if any sets
// enough of them. Glyphs that only changed colour stay where they are.
Candidates MostMoving(RowView wanted, RowView shown, int first, int last) {
  auto cell = [](RowView row, int column) -> const Cell& {
    return row[static_cast<std::size_t>(column - 1)];
  };
  std::array<int, kColumns> misplaced;
  int misplacedCount = 0;
  for (int c = first; c <= last; ++c) {
    const Cell& want = cell(wanted, c);
    if (want.ch != ' ' && cell(shown, c).ch != want.ch) {
      misplaced[static_cast<std::size_t>(misplacedCount++)] = c;
    }
  }
  Candidates candidates;
  if (misplacedCount < kMinMovedGlyphs) return candidates;
  // Only glyphs the terminal is known to show can be moved into place: a
  // row just cleared or never drawn has none, so a full paint costs no search.
  int movable = 0;
  for (int c = first; c <= kColumns && movable < kMinMovedGlyphs; ++c) {
    const Cell& have = cell(shown, c);
    movable += !have.foreign && have.ch != ' ';
  }
  if (movable < kMinMovedGlyphs) return candidates;
  // How many glyphs each shift sets right, counted glyph by glyph over the
  // cells it could come from: most of them differ in the character alone.
  int farthest = std::min(kMaxShift, kColumns - first);
  std::array<int, 2 * kMaxShift + 1> moved{};  // index: shift + kMaxShift
  for (int i = 0; i < misplacedCount; ++i) {
    int to = misplaced[static_cast<std::size_t>(i)];
    const Cell& want = cell(wanted, to);
    int from = std::max(first, to - farthest), end = std::min(kColumns, to + farthest);
    for (; from <= end; ++from) {
      const Cell& have = cell(shown, from);
      if (have.ch == want.ch && Looks(have, want)) {
        ++moved[static_cast<std::size_t>(to - from + kMaxShift)];
      }
    }
  }
  int mostMoved = kMinMovedGlyphs - 1;
  for (int k = 1; k <= farthest; ++k) {
    for (int shift : {-k, k}) {
      int count = moved[static_cast<std::size_t>(shift + kMaxShift)];
      if (count > mostMoved) {
        mostMoved = count;
        candidates.count = 0;
      }
      if (count == mostMoved)
        candidates.shifts[static_cast<std::size_t>(candidates.count++)] = shift;
    }
  }
  return candidates;
}

}  // namespace

std::optional<RowShift> ChooseShift(RowView wanted, RowView shown, int first, int last,
                                    const Pen& pen, bool utf8) {
  Candidates candidates = MostMoving(wanted, shown, first, last);
  if (candidates.count == 0) return std::nullopt;
  std::size_t bestCost = RepaintCost(wanted, shown, first, last, pen, utf8, SIZE_MAX);
  // Scratch rows, kept between frames: setting them up is not free.
  static thread_local RowShift best, shifted;
  best.shift = 0;
  for (int i = 0; i < candidates.count; ++i) {
    int shift = candidates.shifts[static_cast<std::size_t>(i)];
    // The blanks that enter take the pen's colour: the current one, or
    // the one they should have, at the price of changing it.
    const Cell& entering = wanted[static_cast<std::size_t>((shift < 0 ? kColumns : first) - 1)];
    Pen pens[2] = {pen, PenOf(entering)};
    std::size_t penCosts[2] = {0, 0};
    bool currentFits = Looks(WithPen(' ', pen), entering);
    if (!currentFits) {
      std::string sgr;
      AppendSgr(sgr, pen, pens[1]);
      penCosts[1] = sgr.size();
    }
    for (int p = 0; p < (currentFits ? 1 : 2); ++p) {
      std::size_t fixed = penCosts[p] + kShiftEstimate;
      if (fixed >= bestCost) continue;
      Shift(shown, first, shift, pens[p], shifted.row);
      std::size_t cost =
          RepaintCost(wanted, shifted.row, first, kColumns, pens[p], utf8, bestCost - fixed) +
          fixed;
      if (cost < bestCost) {
        bestCost = cost;
        shifted.shift = shift;
        shifted.fill = pens[p];
        best = shifted;
      }
    }
  }
  if (best.shift == 0) return std::nullopt;
  return best;
}

}  // namespace colordemo
