// The 80 x 25 colour text screen as plain data, with the console's writing,
// line-break, wrapping, scrolling and clearing rules. No I/O happens here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/fatal_error.h"

namespace colordemo {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kTextAreaRows = 24;  // rows that line breaks scroll
inline constexpr int kPastEnd = kColumns + 1;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;  // 0-15
  std::uint8_t bg = 0;  // 0-7
  bool blink = false;
  // Still shows whatever the terminal held when the program started.
  bool foreign = false;

  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  // Positions are 1-based here and everywhere outside this class.
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  // Access for writing: counts as a change of the row.
  Cell& At(int row, int column) {
    ++rowVersions_[static_cast<std::size_t>(row - 1)];
    return cells_[Index(row, column)];
  }
  // Changes whenever a cell of the row may have changed: a renderer looks
  // only at the rows that did.
  std::uint32_t RowVersion(int row) const {
    return rowVersions_[static_cast<std::size_t>(row - 1)];
  }

  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }  // 1-81; 81 = past the end of the row
  int Foreground() const { return fg_; }              // 0-31
  int Background() const { return bg_; }              // 0-15
  Cell ColourCell(std::uint8_t ch) const;             // ch in the current colour

  // Start state of a real terminal: cells as found, cursor where found. A
  // terminal that cannot show colour text is switched at the first operation.
  void AdoptTerminal(int cursorRow, int cursorColumn, bool inTextMode);

  void SetTextMode();
  void ClearScreen();
  void SetColor(std::optional<int> fg, std::optional<int> bg, CallSite site = CallSite::Here());
  void Locate(std::optional<int> row, std::optional<int> column, CallSite site = CallSite::Here());
  void PutText(std::string_view text, CallSite site = CallSite::Here());
  void PutLine(std::string_view text, CallSite site = CallSite::Here());
  void LineBreak();

  // How often the whole screen was cleared and the text area scrolled: lets
  // a renderer replay those as single terminal commands.
  std::uint32_t Clears() const { return clears_; }
  Cell ClearCell() const { return clearCell_; }
  std::uint32_t Scrolls() const { return scrolls_; }
  // False once no cell can still be foreign (after a clear).
  bool MayHaveForeignCells() const { return mayHaveForeign_; }

  // Cursor shown (line input only) and its shape.
  bool cursorVisible = false;
  bool insertCursor = false;

  bool operator==(const Screen&) const = default;

 private:
  static int Index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  void BeginOperation();
  void ScrollTextArea();
  void Blank(Cell cell);

  std::array<Cell, kRows * kColumns> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  bool inTextMode_ = true;
  bool scrollPending_ = false;
  std::uint32_t clears_ = 0;
  Cell clearCell_;
  std::uint32_t scrolls_ = 0;
  std::array<std::uint32_t, kRows> rowVersions_{};
  bool mayHaveForeign_ = false;
};

}  // namespace colordemo
