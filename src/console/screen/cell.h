// One character cell of the 80 x 25 colour text screen, and where cells sit
// in a row-major array of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace colordemo {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kTextAreaRows = 24;  // rows that line breaks scroll
inline constexpr int kPastEnd = kColumns + 1;
inline constexpr std::size_t kCells = static_cast<std::size_t>(kRows) * kColumns;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;  // 0-15
  std::uint8_t bg = 0;  // 0-7
  bool blink = false;
  // Still shows whatever the terminal held when the program started.
  bool foreign = false;

  bool operator==(const Cell&) const = default;
};

// Position of (row, column), both 1-based, in an array of kCells cells.
constexpr std::size_t CellIndex(int row, int column) {
  return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
}

}  // namespace colordemo
