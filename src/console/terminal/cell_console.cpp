/*
 * Plays a terminal on a grid of character cells. Feed runs the bytes through a state machine:
 * plain text goes to Print, and finished sequences go to Csi or Osc, which change the cells,
 * cursor, colours and palette. The state, the sequence so far and a half-read UTF-8 character last
 * between calls, so input may be cut anywhere. Changed rows and the answers to queries pile up
 * until TakeChangedRows and TakeReplies fetch them. Rows and columns count from 1, and column_
 * stands one past the last column while a wrap is pending.
 */
#include "console/terminal/cell_console.h"

#include <algorithm>
#include <charconv>

#include "console/sequences/colours.h"
#include "console/sequences/escape.h"

namespace colordemo {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr std::size_t kSequenceCap = 1024;  // longer ones are skipped, not kept

// The cursor sizes of the PC's two shapes, in percent of the cell: the
// underline and the insert mode's lower half block.
constexpr int kUnderline = 25, kLowerHalf = 50;

// The PC colour nearest to an RGB value.
int NearestPc(int r, int g, int b) {
  int best = 0;
  // Minus one means nothing measured yet, so the first colour is taken; on a tie the lower number
  // stays.
  long bestDistance = -1;
  for (int pc = 0; pc < 16; ++pc) {
    const long dr = r - kPcRgb[pc].r, dg = g - kPcRgb[pc].g, db = b - kPcRgb[pc].b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = pc;
      bestDistance = distance;
    }
  }
  return best;
}

// Gives one number for each field, -1 for one that is empty, malformed or too big for an int:
// "5;;x" becomes 5, -1, -1. Even empty text gives one entry, so callers may read [0] without a
// check.
std::vector<int> Numbers(std::string_view text, char separator) {
  std::vector<int> numbers;
  while (true) {
    const std::size_t end = std::min(text.find(separator), text.size());
    const std::string_view part = text.substr(0, end);
    int n = -1;  // empty or not a number
    if (!part.empty()) {
      const auto result = std::from_chars(part.data(), part.data() + part.size(), n);
      if (result.ec != std::errc{} || result.ptr != part.data() + part.size()) n = -1;
    }
    numbers.push_back(n);
    if (end == text.size()) return numbers;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

CellConsole::CellConsole(int rows, int columns, std::vector<ConsoleCell> cells,
                         std::uint16_t defaultAttributes)
    : rows_(rows),
      columns_(columns),
      cells_(std::move(cells)),
      defaultAttributes_(defaultAttributes),
      fg_(defaultAttributes & 0x0F),
      bg_((defaultAttributes >> 4) & 0x0F) {
  // Cells lie row after row. A vector too short is filled up with spaces in the default
  // attributes, one too long is cut.
  cells_.resize(static_cast<std::size_t>(rows_) * columns_, ConsoleCell{u' ', defaultAttributes});
}

// Both numbers count from 1 and must lie on the screen, as nothing is checked here: with 80
// columns, row 2, column 1 is index 80. Print wraps a pending column before it calls this.
ConsoleCell& CellConsole::Cell(int row, int column) {
  return cells_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)];
}

const ConsoleCell& CellConsole::At(int row, int column) const {
  return cells_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)];
}

// Keeps the top left part that fits both sizes and does not rewrap lines; new room is filled with
// Blank(). A size below 1, or the present one, changes nothing.
void CellConsole::Resize(int rows, int columns) {
  if (rows < 1 || columns < 1 || (rows == rows_ && columns == columns_)) return;
  std::vector<ConsoleCell> resized(static_cast<std::size_t>(rows) * columns, Blank());
  for (int r = 1; r <= std::min(rows, rows_); ++r) {
    for (int c = 1; c <= std::min(columns, columns_); ++c) {
      resized[static_cast<std::size_t>(r - 1) * columns + (c - 1)] = At(r, c);
    }
  }
  // At() finds its cells by the old columns_, so the size fields may change only after the copy.
  cells_ = std::move(resized);
  // The screen kept for the alternate one's end has the old size. With it gone, leaving the
  // alternate screen keeps the cells shown then.
  saved_.clear();
  rows_ = rows;
  columns_ = columns;
  // The scrolling region is the whole screen again; a bottom_ of 0 stands for the last row,
  // whatever rows_ is.
  top_ = 1;
  bottom_ = 0;
  row_ = std::min(row_, rows_);
  column_ = std::min(column_, columns_);
  Changed(1, rows_);
}

// The clamp also drops a pending wrap, as column_ can no longer be past the last column.
void CellConsole::PlaceCursor(int row, int column) {
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
}

std::optional<std::pair<int, int>> CellConsole::TakeChangedRows() {
  auto changed = changed_;
  // Each change is handed out once; an empty result means no row changed since the last call.
  changed_.reset();
  return changed;
}

std::string CellConsole::TakeReplies() {
  std::string replies;
  replies.swap(replies_);
  return replies;
}

// Keeps one range that covers all changes: rows 2 and 20 give 2 to 20, with the untouched rows
// between them.
void CellConsole::Changed(int first, int last) {
  if (!changed_) {
    changed_ = std::pair{first, last};
  } else {
    changed_->first = std::min(changed_->first, first);
    changed_->second = std::max(changed_->second, last);
  }
}

// The foreground is in the low four bits, the background in the next four: 7 on 0 is 0x07,
// reversed 0x70. The swap is made only here, so fg_ and bg_ keep their own values and SGR 27 can
// undo it.
std::uint16_t CellConsole::Attributes() const {
  const int fg = reverse_ ? bg_ : fg_, bg = reverse_ ? fg_ : bg_;
  return static_cast<std::uint16_t>((fg & 0x0F) | ((bg & 0x0F) << 4));
}

void CellConsole::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kGround:
        Ground(byte);
        break;
      case State::kEscape:
        Escape(byte);
        break;
      case State::kCsi:
        // Final bytes are 0x40 to 0x7E; parameters and intermediates lie below them and are
        // collected.
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kGround;
          // A sequence that reached the cap may have lost its end, so it is dropped whole rather
          // than run in part.
          if (sequence_.size() < kSequenceCap) Csi(byte);
        } else if (byte == kEsc) {
          // An ESC inside a sequence gives it up and starts the next one.
          state_ = State::kEscape;
        } else if (sequence_.size() < kSequenceCap) {
          sequence_ += static_cast<char>(byte);
        }
        break;
      case State::kOsc:
      case State::kString:
        if (byte == 0x07 || byte == kEsc) {
          // Read before state_ changes, as both the next state and the call to Osc depend on it.
          // The text of the other strings is never acted on.
          const bool osc = state_ == State::kOsc;
          state_ = byte == kEsc ? (osc ? State::kOscEscape : State::kStringEscape) : State::kGround;
          if (byte == 0x07 && osc && sequence_.size() < kSequenceCap) Osc();
        } else if (sequence_.size() < kSequenceCap) {
          sequence_ += static_cast<char>(byte);
        }
        break;
      case State::kOscEscape:
      case State::kStringEscape:
        // ESC \ ends the string; any other ESC starts a new sequence.
        if (state_ == State::kOscEscape && byte == '\\' && sequence_.size() < kSequenceCap) Osc();
        state_ = State::kGround;
        // The ESC is already consumed, so this byte is the second of the new sequence. Escape
        // clears sequence_, and an OSC broken off this way has no effect.
        if (byte != '\\') Escape(byte);
        break;
    }
  }
}

void CellConsole::Ground(unsigned char byte) {
  // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, and is printed
  // when none is left to come.
  if (utf8Left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--utf8Left_ == 0) Print(codePoint_);
      return;
    }
    // A character cut short shows as U+FFFD, and the byte that broke it is still handled below, so
    // an ESC there is not lost.
    utf8Left_ = 0;
    Print(0xFFFD);
  }
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte < 0x20 || byte == 0x7F) {
    Control(byte);
  } else if (byte < 0x80) {
    Print(byte);
  } else if ((byte & 0xE0) == 0xC0) {
    codePoint_ = byte & 0x1F;
    utf8Left_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    codePoint_ = byte & 0x0F;
    utf8Left_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    codePoint_ = byte & 0x07;
    utf8Left_ = 3;
  } else {
    // A continuation byte with no lead before it, or 0xF8 and above, which starts no character.
    Print(0xFFFD);
  }
}

void CellConsole::Print(char32_t ch) {
  // The wrap waits for the next character, so filling the last cell of the bottom row does not
  // scroll by itself.
  if (column_ > columns_) {  // the wrap the last column left pending
    column_ = 1;
    LineFeed();
  }
  // A cell holds a single UTF-16 unit, so a character above U+FFFF is replaced.
  Cell(row_, column_) =
      ConsoleCell{ch > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(ch), Attributes()};
  Changed(row_, row_);
  ++column_;
}

void CellConsole::Control(unsigned char byte) {
  switch (byte) {
    case '\r':
      column_ = 1;
      break;
    case '\n':
      LineFeed();
      break;
    case '\b':
      // A pending wrap counts as the last column: at 81 of 80, backspace goes to 79.
      column_ = std::max(1, std::min(column_, columns_) - 1);
      break;
    default:
      break;  // the bell and the rest: nothing to show
  }
}

// Scrolls only from the region's bottom row; below the region the cursor moves down until the last
// row and stays there. The column is kept, so a line feed without a carriage return goes straight
// down.
void CellConsole::LineFeed() {
  const int bottom = bottom_ == 0 ? rows_ : bottom_;
  if (row_ == bottom) {
    ScrollUp(top_, bottom, 1);
  } else if (row_ < rows_) {
    ++row_;
  }
}

void CellConsole::ScrollUp(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  // Top to bottom, so that each row is read before it is overwritten. With rows 1 to 5 and a count
  // of 2, row 1 takes row 3, and rows 4 and 5 become blank.
  for (int r = top; r <= bottom; ++r) {
    for (int c = 1; c <= columns_; ++c) {
      Cell(r, c) = r + count <= bottom ? Cell(r + count, c) : Blank();
    }
  }
  Changed(top, bottom);
}

void CellConsole::ScrollDown(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  // Bottom to top for the same reason, as the rows here come from above.
  for (int r = bottom; r >= top; --r) {
    for (int c = 1; c <= columns_; ++c) {
      Cell(r, c) = r - count >= top ? Cell(r - count, c) : Blank();
    }
  }
  Changed(top, bottom);
}

// Both ends are included and cut to the row; a range left empty marks no change.
void CellConsole::Erase(int row, int from, int to) {
  from = std::max(from, 1);
  to = std::min(to, columns_);
  for (int c = from; c <= to; ++c) Cell(row, c) = Blank();
  if (from <= to) Changed(row, row);
}

void CellConsole::Escape(unsigned char byte) {
  sequence_.clear();
  switch (byte) {
    case '[':
      state_ = State::kCsi;
      return;
    case ']':
      state_ = State::kOsc;
      return;
    case 'P':  // device control, and the strings nothing here reads
    case '_':
    case '^':
    case 'X':
      state_ = State::kString;
      return;
    case '7':
      // The alternate screen saves its cursor in the same two fields, so switching to it replaces
      // what ESC 7 kept.
      savedRow_ = row_;
      savedColumn_ = column_;
      break;
    case '8':
      row_ = savedRow_;
      column_ = savedColumn_;
      break;
    default:
      break;
  }
  state_ = State::kGround;
}

// Skips a leading marker such as '?'. A missing, empty, malformed or zero parameter gives the
// fallback, so CSI 0 A moves by one just as CSI A does.
int CellConsole::Param(std::size_t i, int fallback) const {
  std::string_view params = sequence_;
  if (!params.empty() && params.front() >= '<' && params.front() <= '?') params.remove_prefix(1);
  const std::vector<int> numbers = Numbers(params, ';');
  return i < numbers.size() && numbers[i] > 0 ? numbers[i] : fallback;
}

void CellConsole::Csi(unsigned char final) {
  const char marker =
      !sequence_.empty() && sequence_.front() >= '<' && sequence_.front() <= '?' ? sequence_[0] : 0;
  // With an intermediate the final byte means another command, so all but the cursor's shape stop
  // here: CSI 2 SP @ must not insert two cells.
  const std::size_t intermediate = sequence_.find_first_of(" !\"#$%&'()*+,-./");
  if (intermediate != std::string::npos) {
    if (final == 'q' && sequence_[intermediate] == ' ' && marker == 0) {
      // DECSCUSR: the block the PC shows as its insert cursor, the lower half.
      const int shape =
          std::max(0, Numbers(std::string_view(sequence_).substr(0, intermediate), ';')[0]);
      // Shape 0 or none gives the size back to the default, 1 and 2 are the block, and the rest,
      // bars included, become the underline.
      cursorSize_ = shape == 0 ? std::nullopt : std::optional{shape <= 2 ? kLowerHalf : kUnderline};
      Looks();
    }
    return;
  }
  const int bottom = bottom_ == 0 ? rows_ : bottom_;
  if (marker == '?') {
    if (final == 'h' || final == 'l') {
      const bool on = final == 'h';
      // One sequence may carry several modes, taken in order: ?25;1049h shows the cursor, then
      // switches the screen.
      for (int mode : Numbers(std::string_view(sequence_).substr(1), ';')) {
        if (mode == 25) {
          cursorVisible_ = on;
          Looks();
        } else if ((mode == 1049 || mode == 1047 || mode == 47) && on != alternate_) {
          alternate_ = on;
          if (on) {
            // Reached only on a real switch: a second set would otherwise save the alternate
            // screen over the normal one.
            saved_ = cells_;
            savedRow_ = row_;
            savedColumn_ = column_;
            std::fill(cells_.begin(), cells_.end(), Blank());
          } else {
            if (saved_.size() == cells_.size()) cells_ = saved_;
            saved_.clear();
            row_ = savedRow_;
            column_ = savedColumn_;
          }
          Changed(1, rows_);
          Looks();
        }
      }
    } else if (final == 'c') {  // the Linux console's cursor size
      // Only the low four bits of the first parameter count: 2 and 3 give the underline, 4 and
      // above the lower half, 0 and 1 the default.
      const int size = Param(0, 0) & 0x0F;
      cursorSize_ = size == 0 || size == 1 ? std::nullopt
                                           : std::optional{size >= 4 ? kLowerHalf : kUnderline};
      Looks();
    }
    return;
  }
  if (marker != 0) return;  // the kitty keyboard's, XTVERSION and the like
  const int n = Param(0, 1);
  // Moves and erasures count from the last column while a wrap is pending, not from the one beyond
  // it.
  const int column = std::min(column_, columns_);
  switch (final) {
    case 'A':
      row_ = std::max(1, row_ - n);
      column_ = column;
      break;
    case 'B':
      row_ = std::min(rows_, row_ + n);
      column_ = column;
      break;
    case 'C':
      column_ = std::min(columns_, column + n);
      break;
    case 'D':
      column_ = std::max(1, column - n);
      break;
    case 'G':
      column_ = std::clamp(n, 1, columns_);
      break;
    case 'd':
      row_ = std::clamp(n, 1, rows_);
      column_ = column;
      break;
    case 'H':
    case 'f':
      row_ = std::clamp(n, 1, rows_);
      column_ = std::clamp(Param(1, 1), 1, columns_);
      break;
    case 'J': {
      // Read again because `n` turns 0 into 1, and here they differ: 0 erases from the cursor on,
      // 1 up to and including it, anything else the whole screen. The cursor stays.
      const int how = Param(0, 0);
      if (how == 0) {
        Erase(row_, column, columns_);
        for (int r = row_ + 1; r <= rows_; ++r) Erase(r, 1, columns_);
      } else if (how == 1) {
        for (int r = 1; r < row_; ++r) Erase(r, 1, columns_);
        Erase(row_, 1, column);
      } else {
        for (int r = 1; r <= rows_; ++r) Erase(r, 1, columns_);
      }
      break;
    }
    case 'K': {
      const int how = Param(0, 0);
      Erase(row_, how == 0 ? column : 1, how == 1 ? column : columns_);
      break;
    }
    case 'X':
      Erase(row_, column, column + n - 1);
      column_ = column;
      break;
    case 'P':    // delete: the rest of the row moves left
    case '@': {  // insert: it moves right
      // No more than the cells from the cursor to the edge. Each loop runs so that a cell is read
      // before it is overwritten: deleting 2 at column 4 of 10 moves 6 into 4 and blanks 9 and 10.
      const int count = std::min(n, columns_ - column + 1);
      if (final == 'P') {
        for (int c = column; c <= columns_; ++c) {
          Cell(row_, c) = c + count <= columns_ ? Cell(row_, c + count) : Blank();
        }
      } else {
        for (int c = columns_; c >= column; --c) {
          Cell(row_, c) = c - count >= column ? Cell(row_, c - count) : Blank();
        }
      }
      column_ = column;
      Changed(row_, row_);
      break;
    }
    case 'S':
      ScrollUp(top_, bottom, n);
      break;
    case 'T':
      ScrollDown(top_, bottom, n);
      break;
    case 'r': {
      const int top = Param(0, 1), last = Param(1, rows_);
      // A region needs two rows or more and must end on the screen; anything else brings back the
      // whole screen. The cursor goes to the top left either way.
      if (top < last && last <= rows_) {
        top_ = top;
        bottom_ = last == rows_ ? 0 : last;
      } else {
        top_ = 1;
        bottom_ = 0;
      }
      row_ = 1;
      column_ = 1;
      break;
    }
    case 'm':
      Sgr();
      break;
    case 'n':
      if (Param(0, 0) == 6) {
        // Replies are added in the order asked, so the attributes reply comes after those to
        // earlier queries.
        replies_ += std::string(kCsi) + std::to_string(row_) + ";" + std::to_string(column) + "R";
      } else if (Param(0, 0) == 5) {
        replies_ += std::string(kCsi) + "0n";
      }
      break;
    case 'c':
      if (Param(0, 0) == 0) replies_ += std::string(kCsi) + "?1;0c";  // a VT100 with no options
      break;
    default:
      break;
  }
}

void CellConsole::Sgr() {
  std::string_view params = sequence_;
  std::vector<int> numbers = Numbers(params, ';');
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // An empty parameter counts as 0, which makes a bare CSI m a reset.
    const int p = std::max(numbers[i], 0);
    if (p == 0) {
      fg_ = defaultAttributes_ & 0x0F;
      bg_ = (defaultAttributes_ >> 4) & 0x0F;
      reverse_ = false;
    } else if (p == 7 || p == 27) {
      reverse_ = p == 7;
    } else if (p >= 30 && p <= 37) {
      // SGR has the ANSI order and the cells the PC's: 31, red, is ANSI 1 and PC 4.
      fg_ = SwapRedBlue(p - 30);
    } else if (p >= 90 && p <= 97) {
      fg_ = SwapRedBlue(p - 90) + 8;
    } else if (p >= 40 && p <= 47) {
      bg_ = SwapRedBlue(p - 40);
    } else if (p >= 100 && p <= 107) {
      bg_ = SwapRedBlue(p - 100) + 8;
    } else if (p == 39) {
      fg_ = defaultAttributes_ & 0x0F;
    } else if (p == 49) {
      bg_ = (defaultAttributes_ >> 4) & 0x0F;
    } else if ((p == 38 || p == 48) && i + 1 < numbers.size()) {
      // Stays -1 for an index above 15, which leaves the colour as it was. Its parameters are
      // skipped all the same: the 44 of 38;5;44 must not be read as a background.
      int pc = -1;
      if (numbers[i + 1] == 5 && i + 2 < numbers.size()) {
        const int index = numbers[i + 2];
        pc = index >= 0 && index < 16
                 ? (index < 8 ? SwapRedBlue(index) : SwapRedBlue(index - 8) + 8)
                 : -1;
        i += 2;
      } else if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
        // The cells know only sixteen colours, so a 24-bit one becomes the nearest of them.
        pc = NearestPc(numbers[i + 2], numbers[i + 3], numbers[i + 4]);
        i += 4;
      }
      if (pc >= 0) (p == 38 ? fg_ : bg_) = pc;
    }
    // Blink, bold and the rest: the console's cells have no such attribute.
  }
}

void CellConsole::Osc() {
  const std::vector<std::string_view> parts = [this] {
    std::vector<std::string_view> split;
    std::string_view rest = sequence_;
    while (true) {
      const std::size_t end = std::min(rest.find(';'), rest.size());
      split.push_back(rest.substr(0, end));
      if (end == rest.size()) return split;
      rest.remove_prefix(end + 1);
    }
  }();
  const std::string_view command = parts[0];
  // Turns an ANSI entry number into the PC's index for table_, or -1 for anything but 0 to 15.
  auto entry = [](std::string_view text) {
    int n = -1;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), n);
    return result.ec == std::errc{} && result.ptr == text.data() + text.size() && n >= 0 && n < 16
               ? SwapRedBlue(n)
               : -1;
  };
  if (command == "4") {
    // Entries and values come in pairs, and an entry at the end without a value is left out.
    for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
      const int pc = entry(parts[i]);
      const auto colour = ParseColourValue(parts[i + 1]);
      if (pc >= 0 && colour) {
        table_[pc] = *colour;
        Looks();
      }
    }
  } else if (command == "104") {
    // With no entry, or just an empty one, the whole table is cleared; otherwise only the entries
    // named, so 104;3 leaves the rest as set.
    if (parts.size() == 1 || (parts.size() == 2 && parts[1].empty())) {
      table_.fill(std::nullopt);
    } else {
      for (std::size_t i = 1; i < parts.size(); ++i) {
        if (const int pc = entry(parts[i]); pc >= 0) table_[pc].reset();
      }
    }
    Looks();
  }
}

}  // namespace colordemo
