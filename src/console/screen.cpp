/*
 * Keeps the cells, cursor and colours that the writing operations change. Those operations pass
 * through BeginOperation first, which settles what AdoptTerminal left open: a switch to text mode
 * or a postponed scroll. Changes to cells also raise row versions, and clears and scrolls are
 * counted, so that a renderer can tell what happened since it last looked.
 */
#include "console/screen.h"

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

Cell Screen::ColourCell(std::uint8_t ch) const {
  // Foregrounds 16-31 are the blinking forms of 0-15, and backgrounds wrap at 8: 20 on 9 becomes a
  // blinking 4 on 1.
  return Cell{ch, static_cast<std::uint8_t>(fg_ % 16), static_cast<std::uint8_t>(bg_ % 8),
              fg_ >= 16, false};
}

void Screen::AdoptTerminal(int cursorRow, int cursorColumn, bool inTextMode) {
  // Every row counts as changed, since all its cells are replaced below.
  for (auto& version : rowVersions_) ++version;
  Cell foreign;
  foreign.foreign = true;
  cells_.fill(foreign);
  mayHaveForeign_ = true;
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
  if (!inTextMode_) {
    inTextMode_ = true;
    // The blanking makes a postponed scroll pointless, so it is dropped rather than carried out.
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
  mayHaveForeign_ = false;
  for (auto& version : rowVersions_) ++version;
  cells_.fill(cell);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  clearCell_ = cell;
  ++clears_;
}

void Screen::SetTextMode() {
  BeginOperation();
}

void Screen::ClearScreen() {
  BeginOperation();
  // The colour is read after BeginOperation, which may have reset it to 7 on 0.
  Blank(ColourCell(' '));
}

void Screen::SetColor(std::optional<int> fg, std::optional<int> bg, CallSite site) {
  // The arguments are checked before BeginOperation, so a refused call has not touched the screen.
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
  // Runs even when both arguments are absent, so such a call can still switch the mode or scroll.
  BeginOperation();
  if (row) cursorRow_ = *row;
  if (column) cursorColumn_ = *column;
}

void Screen::PutText(std::string_view text, CallSite) {
  BeginOperation();
  if (text.empty()) return;
  // A text that does not fit in the rest of the row starts on a new one.
  if (cursorColumn_ != 1 && text.size() > static_cast<std::size_t>(kPastEnd - cursorColumn_)) {
    LineBreak();
  }
  Cell cell = ColourCell(' ');
  for (char byte : text) {
    // The wrap waits for the next character: a text that exactly fills the row leaves the cursor
    // at 81 and scrolls nothing.
    if (cursorColumn_ == kPastEnd) LineBreak();
    cell.ch = static_cast<std::uint8_t>(byte);
    At(cursorRow_, cursorColumn_) = cell;
    ++cursorColumn_;
  }
}

void Screen::PutLine(std::string_view text, CallSite site) {
  PutText(text, site);
  LineBreak();
}

void Screen::LineBreak() {
  BeginOperation();
  cursorColumn_ = 1;
  // Locate can put the cursor on row 25; a break there scrolls the rows above and brings it back
  // to row 24.
  if (cursorRow_ >= kTextAreaRows) {
    ScrollTextArea();
    cursorRow_ = kTextAreaRows;
  } else {
    ++cursorRow_;
  }
}

void Screen::ScrollTextArea() {
  auto rowStart = [this](int row) { return cells_.begin() + Index(row, 1); };
  // Rows 2-24 move to 1-23; copying forwards is right for this overlap because the target lies
  // before the source.
  std::copy(rowStart(2), rowStart(kTextAreaRows + 1), rowStart(1));
  std::fill(rowStart(kTextAreaRows), rowStart(kTextAreaRows + 1), ColourCell(' '));
  for (int row = 1; row <= kTextAreaRows; ++row) ++rowVersions_[static_cast<std::size_t>(row - 1)];
  ++scrolls_;
}

}  // namespace colordemo
