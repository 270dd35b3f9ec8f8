/*
 * Prices the repainting of one row without building any output, taking its differing cells run by
 * run.
 */
#include "console/render/render_cost.h"

#include <cstring>

#include "console/render/glyphs.h"

namespace colordemo {

std::size_t RepaintCost(RowView wanted, RowView shown, int first, int last, const Pen& pen,
                        bool utf8, std::size_t limit) {
  auto want = [&](int c) -> const Cell& { return wanted[static_cast<std::size_t>(c - 1)]; };
  auto differs = [&](int c) {
    const Cell& s = shown[static_cast<std::size_t>(c - 1)];
    return !SameCell(s, want(c)) && !Looks(s, want(c));
  };
  static_assert(sizeof(Cell) == 5, "cells compare as bytes");
  std::size_t cost = 0;
  // `limit` is tested between runs only, so the result can end up above it.
  for (int c = first; c <= last && cost < limit;) {
    // Where the rest of the row is byte for byte right (a blank tail, say),
    // one comparison settles it.
    if (c % kTailCheckColumns == 0 &&
        std::memcmp(&shown[static_cast<std::size_t>(c - 1)], &want(c),
                    static_cast<std::size_t>(last - c + 1) * sizeof(Cell)) == 0) {
      break;
    }
    if (!differs(c)) {
      ++c;
      continue;
    }
    // Charged once per run, by its first cell: colour changes further along add nothing. Three
    // differing ASCII letters in another pen cost 5 + 8 + 3 = 16.
    cost += kMoveEstimate + (PenOf(want(c)) == pen ? 0 : kPenEstimate);
    if (want(c).ch == ' ') {
      const Cell blank = want(c);
      // A change of the blank's colour ends the run, as one erase paints one colour.
      for (; c <= last && SameCell(want(c), blank) && differs(c); ++c) {
      }
      cost += kEraseEstimate;
    } else {
      for (; c <= last && differs(c); ++c) cost += GlyphLength(want(c).ch, utf8);
    }
  }
  return cost;
}

}  // namespace colordemo
