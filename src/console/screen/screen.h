// The 80 x 25 colour text screen as plain data, with the console's writing,
// line-break, wrapping, scrolling and clearing rules. No I/O happens here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/screen/cell.h"
#include "console/screen/damage.h"
#include "console/screen/fatal_error.h"

namespace colordemo {

class Screen {
 public:
  Screen();

  // Positions are 1-based here and everywhere outside this class.
  const Cell& At(int row, int column) const { return cells_[CellIndex(row, column)]; }
  std::span<const Cell, kColumns> Row(int row) const {
    return std::span<const Cell, kColumns>(&cells_[CellIndex(row, 1)], kColumns);
  }
  void Set(int row, int column, Cell cell) {
    damage_.RowChanged(row);
    cells_[CellIndex(row, column)] = cell;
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

  // What changed, for a renderer; not something the screen shows.
  const Damage& Changes() const { return damage_; }

  // Cursor shown (line input only) and its shape.
  bool cursorVisible = false;
  bool insertCursor = false;

  // Same cells, cursor, colours and mode; how each got there does not count.
  bool operator==(const Screen& other) const;

 private:
  void BeginOperation();
  void ScrollTextArea();
  void Blank(Cell cell);

  std::array<Cell, kCells> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  bool inTextMode_ = true;
  bool scrollPending_ = false;
  Damage damage_;
};

}  // namespace colordemo
