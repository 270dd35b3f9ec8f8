// How the renderer weighs ways of drawing a row: which cells look alike, and
// roughly how many bytes repainting the cells that differ would take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "console/screen/cell.h"
#include "console/sequences/sgr.h"

namespace colordemo {

// A row of cells, column c at index c - 1.
using RowView = std::span<const Cell, kColumns>;
using RowCells = std::array<Cell, kColumns>;

// Estimates, in bytes, of what repainting a run of cells costs. They only
// rank choices against each other, so they need not be exact.
inline constexpr std::size_t kMoveEstimate = 5;   // a cursor move to the run
inline constexpr std::size_t kPenEstimate = 8;    // a colour change
inline constexpr std::size_t kEraseEstimate = 3;  // one erase for a run of blanks
// How often the repaint cost checks whether the rest of the row is right.
inline constexpr int kTailCheckColumns = 16;

inline Pen PenOf(const Cell& cell) {
  return Pen{cell.fg, cell.bg, cell.blink};
}
inline Cell WithPen(std::uint8_t ch, const Pen& pen) {
  return Cell{ch, pen.fg, pen.bg, pen.blink, false};
}

// The same cell, compared as its five bytes at once rather than field by
// field: the renderer compares cells more than anything else.
inline bool SameCell(const Cell& a, const Cell& b) {
  static_assert(sizeof(Cell) == 5, "cells compare as bytes");
  return std::memcmp(&a, &b, sizeof(Cell)) == 0;
}

// Two cells that look the same: a blank shows only its background.
inline bool Looks(const Cell& shown, const Cell& wanted) {
  if (shown.foreign) return false;
  if (SameCell(shown, wanted)) return true;
  return shown.ch == ' ' && wanted.ch == ' ' && shown.bg == wanted.bg && !wanted.foreign;
}

// Roughly the bytes that the cells of `shown` from `first` to `last` that do
// not look like `wanted` would take with `pen` current: for each run of them
// a move, a colour change unless the pen fits, and the glyphs (a run of
// blanks: one erase). Stops once past `limit`.
std::size_t RepaintCost(RowView wanted, RowView shown, int first, int last, const Pen& pen,
                        bool utf8, std::size_t limit);

}  // namespace colordemo
