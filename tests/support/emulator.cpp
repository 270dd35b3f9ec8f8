/*
 * Feeds program output to libvterm and reads the resulting screen back in the program's own terms:
 * 1-based positions, PC colour numbers and code page 437 characters. Bytes go in through Feed;
 * libvterm's callbacks collect its answers and the cursor's visibility in members as it parses. At
 * translates one cell, and RowText and AsCell build on it, so the colour mapping lives in one
 * place.
 */
#include "support/emulator.h"

#include <vterm.h>

#include <array>

#include "console/screen/cp437.h"
#include "console/sequences/sgr.h"

namespace colordemo::test_support {

namespace {

// ANSI numbers have red in bit 0 and blue in bit 2, PC numbers the reverse, so those bits swap
// while green and bright stay. ANSI 12 (1100) gives PC 9 (1001).
int PcOfAnsi(int ansi) {
  return (ansi & 0b1010) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
}

int PcColour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return PcOfAnsi(colour.indexed.idx);
  }
  // The fixed 256-colour index that stands for a PC colour where the
  // palette does not take.
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    static const std::array<int, 16> nearest = [] {
      std::array<int, 16> indexes{};
      for (int pc = 0; pc < 16; ++pc) indexes[static_cast<std::size_t>(pc)] = Nearest256(pc);
      return indexes;
    }();
    // If two PC colours share a nearest index, the lower number is returned.
    for (int pc = 0; pc < 16; ++pc) {
      if (nearest[static_cast<std::size_t>(pc)] == colour.indexed.idx) return pc;
    }
  }
  return -2;  // a colour the program never sets
}

void OnOutput(const char* bytes, size_t length, void* user) {
  static_cast<std::string*>(user)->append(bytes, length);
}

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = value->boolean;
  return 1;
}

}  // namespace

// libvterm keeps the addresses of the callback table, replies_ and cursorVisible_. The table is
// therefore static, shared by all emulators, with the per-object state passed as the user pointer;
// a copied or moved object would leave those pointers at the old one.
Emulator::Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, OnOutput, &replies_);
  screen_ = vterm_obtain_screen(vt_);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = OnTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks, &cursorVisible_);
  // As a terminal has it: a program that asks for the alternate screen gets it.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() {
  vterm_free(vt_);
}

void Emulator::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void Emulator::Resize(int rows, int columns) {
  vterm_set_size(vt_, rows, columns);
}

int Emulator::Rows() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  return rows;
}

int Emulator::Columns() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  return columns;
}

// The swap empties the store, so each answer is handed out once.
std::string Emulator::TakeReplies() {
  std::string replies;
  replies.swap(replies_);
  return replies;
}

EmulatedCell Emulator::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  EmulatedCell out;
  out.ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
  out.fg = PcColour(cell.fg, true);
  out.bg = PcColour(cell.bg, false);
  out.blink = cell.attrs.blink;
  // Text and background are judged separately, so one cell can set both flags: text index 4 sets
  // paletteColour, background index 60 sets fixedColour.
  for (const VTermColor* colour : {&cell.fg, &cell.bg}) {
    if (!VTERM_COLOR_IS_INDEXED(colour)) continue;
    // The default colours come as indexed too, flagged as such.
    if (colour == &cell.fg ? VTERM_COLOR_IS_DEFAULT_FG(colour)
                           : VTERM_COLOR_IS_DEFAULT_BG(colour)) {
      continue;
    }
    (colour->indexed.idx < 16 ? out.paletteColour : out.fixedColour) = true;
  }
  return out;
}

std::string Emulator::RowText(int row, int fromColumn, int toColumn) const {
  std::string text;
  for (int c = fromColumn; c <= toColumn; ++c) {
    char32_t ch = At(row, c).ch;
    auto code = UnicodeToCp437(ch);
    text += code ? static_cast<char>(*code) : '?';
  }
  return text;
}

int Emulator::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int Emulator::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// On false, `cell` is left as it was. Negative colours, -1 and -2 alike, become 7 on 0 here; a
// test that must tell them apart needs At.
bool Emulator::AsCell(int row, int column, Cell& cell) const {
  EmulatedCell e = At(row, column);
  auto code = UnicodeToCp437(e.ch);
  if (!code) return false;
  cell = Cell{*code, static_cast<std::uint8_t>(e.fg < 0 ? 7 : e.fg),
              static_cast<std::uint8_t>(e.bg < 0 ? 0 : e.bg), e.blink, false};
  return true;
}

}  // namespace colordemo::test_support
