// What may have changed on a screen, kept beside its cells for a renderer:
// which rows changed, and how often the screen was cleared and the text area
// scrolled, so those can be replayed as single terminal commands.
#pragma once

#include <array>
#include <cstdint>

#include "console/screen/cell.h"

namespace colordemo {

class Damage {
 public:
  // Moves whenever a cell of the row may have changed: a renderer looks only
  // at the rows that did.
  std::uint32_t RowVersion(int row) const { return rowVersions_[Slot(row)]; }
  std::uint32_t Clears() const { return clears_; }
  Cell ClearCell() const { return clearCell_; }  // what the last clear left
  std::uint32_t Scrolls() const { return scrolls_; }
  // False once no cell can still be foreign (after a clear).
  bool MayHaveForeignCells() const { return mayHaveForeign_; }

  void RowChanged(int row) { ++rowVersions_[Slot(row)]; }
  // Every cell now shows what the terminal held at the start.
  void Adopted() {
    AllRowsChanged();
    mayHaveForeign_ = true;
  }
  void Cleared(Cell blank) {
    AllRowsChanged();
    mayHaveForeign_ = false;
    clearCell_ = blank;
    ++clears_;
  }
  void TextAreaScrolled() {
    for (int row = 1; row <= kTextAreaRows; ++row) RowChanged(row);
    ++scrolls_;
  }

 private:
  static std::size_t Slot(int row) { return static_cast<std::size_t>(row - 1); }
  void AllRowsChanged() {
    for (auto& version : rowVersions_) ++version;
  }

  std::array<std::uint32_t, kRows> rowVersions_{};
  std::uint32_t clears_ = 0;
  Cell clearCell_;
  std::uint32_t scrolls_ = 0;
  bool mayHaveForeign_ = false;
};

}  // namespace colordemo
