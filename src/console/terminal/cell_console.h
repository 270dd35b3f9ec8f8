// A console that has no escape sequences of its own (the Windows console
// before it took them, and Wine's): the console's output bytes played onto
// a grid of character cells with the console's colour attributes, to be
// written to it as cells. Pure: it reads no console and keeps what a write
// changed, the answers to queries and the looks asked for, for the caller
// to carry out. It knows the sequences this program sends, and skips the
// rest whole.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/sequences/colours.h"

namespace colordemo {

// A cell as the console's buffer holds it: a UTF-16 character and the
// attribute, foreground in bits 0-3 and background in bits 4-7, both in PC
// colour numbers (which are the console's own).
struct ConsoleCell {
  char16_t ch = u' ';
  std::uint16_t attributes = 0x07;
  bool operator==(const ConsoleCell&) const = default;
};

class CellConsole {
 public:
  // `cells`: the window as found, row by row (`columns` wide); the
  // attribute the console writes in by default.
  CellConsole(int rows, int columns, std::vector<ConsoleCell> cells,
              std::uint16_t defaultAttributes);

  void Feed(std::string_view bytes);
  // The window changed size: the cells keep their place from the top left.
  void Resize(int rows, int columns);
  // Where the console's cursor is (1-based), when it moved by other means.
  void PlaceCursor(int row, int column);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  const ConsoleCell& At(int row, int column) const;  // 1-based
  int CursorRow() const { return row_; }
  int CursorColumn() const { return std::min(column_, columns_); }

  // The rows changed since the last call (first, last; 1-based), if any.
  std::optional<std::pair<int, int>> TakeChangedRows();
  // Answers to the queries the bytes held, as a terminal sends them.
  std::string TakeReplies();

  // The looks the bytes asked for, which the caller owns and gives back:
  // none means as found.
  bool CursorVisible() const { return cursorVisible_; }
  std::optional<int> CursorSize() const { return cursorSize_; }  // percent of the cell
  bool AlternateScreen() const { return alternate_; }
  // Colour table entries set (by PC colour number), none: as found.
  const std::array<std::optional<Rgb>, 16>& ColourTable() const { return table_; }
  // Counts the changes to any of the looks above, so the caller can tell
  // when to carry them out.
  std::uint64_t LooksVersion() const { return looksVersion_; }

 private:
  enum class State { kGround, kEscape, kCsi, kOsc, kOscEscape, kString, kStringEscape };

  void Ground(unsigned char byte);
  void Print(char32_t ch);
  void Control(unsigned char byte);
  void Escape(unsigned char byte);
  void Csi(unsigned char final);
  void Osc();
  void Sgr();
  void LineFeed();
  void ScrollUp(int top, int bottom, int count);
  void ScrollDown(int top, int bottom, int count);
  void Erase(int row, int from, int to);  // columns from-to, in the pen's background
  void Changed(int first, int last);
  void Looks() { ++looksVersion_; }
  int Param(std::size_t i, int fallback) const;
  ConsoleCell& Cell(int row, int column);
  std::uint16_t Attributes() const;
  ConsoleCell Blank() const { return ConsoleCell{u' ', Attributes()}; }

  int rows_, columns_;
  std::vector<ConsoleCell> cells_;
  std::vector<ConsoleCell> saved_;  // the main screen while the alternate one shows
  std::uint16_t defaultAttributes_;
  int row_ = 1, column_ = 1;  // column_ is columns_ + 1 while a wrap is pending
  int savedRow_ = 1, savedColumn_ = 1;
  int top_ = 1, bottom_ = 0;  // the scroll region; bottom_ 0: the last row
  int fg_, bg_;
  bool reverse_ = false;
  std::optional<std::pair<int, int>> changed_;
  std::string replies_;
  bool cursorVisible_ = true;
  std::optional<int> cursorSize_;
  bool alternate_ = false;
  std::array<std::optional<Rgb>, 16> table_{};
  std::uint64_t looksVersion_ = 0;

  State state_ = State::kGround;
  std::string sequence_;  // the parameter and intermediate bytes, or the string's
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
};

}  // namespace colordemo
