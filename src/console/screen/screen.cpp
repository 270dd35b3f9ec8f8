/*
 * Keeps the cells, cursor and colours of the text screen in memory and applies the console's
 * operations to them. An operation checks its arguments first, then runs BeginOperation, which
 * settles a mode switch or scroll left pending by AdoptTerminal, and then changes state. PutText
 * wraps through LineBreak, which scrolls the text area once the cursor is at its bottom. Changes
 * to cells are also noted in damage_, so cells must not be written without it.
 */
#include "console/screen/screen.h"

#include <algorithm>

namespace colordemo {

namespace {

bool InByteRange(int value) {
  return value >= 0 && value <= 255;
}

}  // namespace

Screen::Screen() {
  cells_.fill(Cell{});
}

// Foregrounds 16-31 repeat 0-15 with the fourth member set, and backgrounds 8-15 fold onto 0-7: 20
// on 9 becomes 4 on 1 with that member true.
Cell Screen::ColourCell(std::uint8_t ch) const {
  return Cell{ch, static_cast<std::uint8_t>(fg_ % 16), static_cast<std::uint8_t>(bg_ % 8),
              fg_ >= 16, false};
}

bool Screen::operator==(const Screen& other) const {
  return cells_ == other.cells_ && cursorRow_ == other.cursorRow_ &&
         cursorColumn_ == other.cursorColumn_ && fg_ == other.fg_ && bg_ == other.bg_ &&
         inTextMode_ == other.inTextMode_ && scrollPending_ == other.scrollPending_ &&
         cursorVisible == other.cursorVisible && insertCursor == other.insertCursor;
}

void Screen::AdoptTerminal(int cursorRow, int cursorColumn, bool inTextMode) {
  Cell foreign;
  foreign.foreign = true;
  cells_.fill(foreign);
  damage_.Adopted();
  cursorRow_ = std::clamp(cursorRow, 1, kRows);
  cursorColumn_ = std::clamp(cursorColumn, 1, kColumns);
  // The bottom row never scrolls, so a cursor found there moves into the
  // text area and the rows above make room for it.
  scrollPending_ = cursorRow >= kRows;
  if (scrollPending_) cursorRow_ = kTextAreaRows;
  fg_ = 7;
  bg_ = 0;
  inTextMode_ = inTextMode;
}

void Screen::BeginOperation() {
  // The switch blanks the whole screen, so a pending scroll is dropped: there is nothing left to
  // move.
  if (!inTextMode_) {
    inTextMode_ = true;
    scrollPending_ = false;
    fg_ = 7;
    bg_ = 0;
    Blank(Cell{});
    return;
  }
  if (scrollPending_) {
    scrollPending_ = false;
    ScrollTextArea();
  }
}

void Screen::Blank(Cell cell) {
  cells_.fill(cell);
  damage_.Cleared(cell);
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Screen::SetTextMode() {
  BeginOperation();
}

void Screen::ClearScreen() {
  BeginOperation();
  Blank(ColourCell(' '));
}

void Screen::SetColor(std::optional<int> fg, std::optional<int> bg, CallSite site) {
  // The checks come before BeginOperation, so a rejected call leaves the screen as it was.
  if (!fg && !bg) IllegalFunctionCall(Operation::kSetColor, site);
  if (fg && (!InByteRange(*fg) || *fg > 31)) IllegalFunctionCall(Operation::kSetColor, site);
  if (bg && (!InByteRange(*bg) || *bg > 15)) IllegalFunctionCall(Operation::kSetColor, site);
  BeginOperation();
  if (fg) fg_ = *fg;
  if (bg) bg_ = *bg;
}

void Screen::Locate(std::optional<int> row, std::optional<int> column, CallSite site) {
  if (row && (*row < 1 || *row > kRows)) IllegalFunctionCall(Operation::kLocate, site);
  if (column && (*column < 1 || *column > kColumns)) IllegalFunctionCall(Operation::kLocate, site);
  BeginOperation();
  if (row) cursorRow_ = *row;
  if (column) cursorColumn_ = *column;
}

void Screen::PutText(std::string_view text, CallSite) {
  BeginOperation();
  if (text.empty()) return;
  // A text that does not fit in the rest of the row starts on a new one.
  if (cursorColumn_ != 1 && text.size() > static_cast<std::size_t>(kPastEnd - cursorColumn_)) {
    // At column 71 ten bytes still fit, while eleven start on the next row.
    LineBreak();
  }
  Cell cell = ColourCell(' ');
  for (char byte : text) {
    // The break waits for the next byte, so a text that ends in the last column leaves the cursor
    // past the end and does not scroll yet.
    if (cursorColumn_ == kPastEnd) LineBreak();
    cell.ch = static_cast<std::uint8_t>(byte);
    Set(cursorRow_, cursorColumn_, cell);
    ++cursorColumn_;
  }
}

void Screen::PutLine(std::string_view text, CallSite site) {
  PutText(text, site);
  // After a row filled to its end this is the first break, so no blank row follows.
  LineBreak();
}

void Screen::LineBreak() {
  BeginOperation();
  cursorColumn_ = 1;
  // A cursor that Locate put below the text area also scrolls it and comes back to its last row.
  if (cursorRow_ >= kTextAreaRows) {
    ScrollTextArea();
    cursorRow_ = kTextAreaRows;
  } else {
    ++cursorRow_;
  }
}

void Screen::ScrollTextArea() {
  auto rowStart = [this](int row) { return cells_.begin() + CellIndex(row, 1); };
  // The ranges overlap, but the copy runs forward to lower addresses, so each row is read before
  // it is overwritten.
  std::copy(rowStart(2), rowStart(kTextAreaRows + 1), rowStart(1));
  std::fill(rowStart(kTextAreaRows), rowStart(kTextAreaRows + 1), ColourCell(' '));
  damage_.TextAreaScrolled();
}

}  // namespace colordemo
