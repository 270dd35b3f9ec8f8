// An independent terminal emulator (libvterm) that reads back what our
// bytes draw, cell by cell, in the program's own terms.
#pragma once

#include <string>
#include <string_view>

#include "console/screen/screen.h"

struct VTerm;
struct VTermScreen;

namespace colordemo::test_support {

struct EmulatedCell {
  char32_t ch = ' ';
  int fg = 7;  // PC colour numbers; -1 = the terminal's default
  int bg = 0;
  bool blink = false;
  // Some colour of the cell is one of the terminal's sixteen, which its
  // palette sets; one of the fixed 256-colour indexes.
  bool paletteColour = false;
  bool fixedColour = false;
};

class Emulator {
 public:
  Emulator(int rows = kRows, int columns = kColumns);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  int Rows() const;
  int Columns() const;
  // What the emulator answers to queries (cursor position, attributes).
  std::string TakeReplies();

  EmulatedCell At(int row, int column) const;  // 1-based
  std::string RowText(int row, int fromColumn = 1, int toColumn = kColumns) const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }

  // The cell as the screen model would hold it; false if the glyph has no
  // code page 437 code.
  bool AsCell(int row, int column, Cell& cell) const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  std::string replies_;
  bool cursorVisible_ = true;
};

}  // namespace colordemo::test_support
