#include "console/terminal/terminal_session.h"

#include <algorithm>

#include "console/sequences/colours.h"
#include "console/sequences/csi.h"
#include "console/sequences/dec_modes.h"
#include "console/sequences/escape.h"
#include "console/sequences/sgr.h"

namespace colordemo {

namespace {

constexpr int kNoticeRows = 4;

std::string NoticeText(int rowsWanted) {
  return "Please make this window\r\nat least 80 columns wide\r\nand " +
         std::to_string(rowsWanted) + " rows high,\r\nor press Ctrl+C to quit.";
}

// What a read-back says of a colour that was set: it took unless the
// terminal names another colour.
bool NotRefused(const std::optional<std::string>& readBack, Rgb wanted) {
  if (!readBack) return true;
  std::optional<Rgb> rgb = ParseColourValue(*readBack);
  return !rgb || *rgb == wanted;
}

// The palette took unless a read-back names other colours: then the PC
// colours go as 24-bit colour. Such a read-back comes from a terminal that
// answers the palette queries, and each one measured draws 24-bit colour.
ColourStyle ColoursThatTook(const Capabilities& capabilities) {
  bool paletteTook = true;
  for (int ansi = 0; ansi < 16; ++ansi) {
    paletteTook =
        paletteTook && NotRefused(capabilities.readBack.palette[static_cast<std::size_t>(ansi)],
                                  kPcRgb[static_cast<std::size_t>(SwapRedBlue(ansi))]);
  }
  ColourStyle style;
  style.directColour = !paletteTook;
  return style;
}

bool Blank(const Cell& cell) {
  return cell.ch == ' ' || cell.ch == 0 || cell.ch == 255;
}

}  // namespace

TerminalSession::TerminalSession(Terminal& terminal)
    : terminal_(terminal),
      info_(terminal.Info()),
      renderOptions_{info_.utf8, info_.linuxConsole, info_.columns, info_.rows, {}, false} {}

std::string TerminalSession::ColourCheck() {
  if (info_.linuxConsole) return {};
  coloursSent_ = true;
  std::string colours = PaletteSequence(false);
  terminal_.SetModeSequences(colours, PaletteRestore(false, {}));
  return colordemo::ColourCheck(colours);
}

bool TerminalSession::NeedsNotice(const Screen& screen) const {
  if (!info_.outputIsTerminal) return false;
  if (info_.columns < kColumns || info_.rows < kTextAreaRows) return true;
  if (info_.rows > kTextAreaRows) return false;
  // 24 rows show the whole screen while the bottom row holds nothing.
  const auto bottom = screen.Row(kRows);
  return !std::all_of(bottom.begin(), bottom.end(),
                      [](const Cell& cell) { return cell.foreign || Blank(cell); });
}

void TerminalSession::TakeOver(const Capabilities& capabilities, Screen& screen) {
  capabilities_ = capabilities;
  modes_ = ConsoleModes(info_.linuxConsole, capabilities);
  renderOptions_.colours = ColoursThatTook(capabilities);
  renderOptions_.cursorColour = !info_.linuxConsole;
  // A terminal that does not say where its cursor is is taken to have it on
  // the bottom row, where a shell's prompt usually is, so nothing above gets
  // overwritten. Output to a file starts at the top.
  int bottom = std::min(info_.rows, kRows);
  auto [row, column] =
      capabilities.cursor.value_or(std::pair{info_.outputIsTerminal ? bottom : 1, 1});
  adoptedPromptRow_ = std::min(row, bottom) + (column != 1 ? 1 : 0);
  bool fits = info_.columns >= kColumns && info_.rows >= kTextAreaRows;
  screen.AdoptTerminal(row, column, fits || !info_.outputIsTerminal);
  tooSmall_ = false;
  RegisterLateModes(screen);
  // Colours set with the queries are not set twice.
  terminal_.Write(coloursSent_ ? modes_.Enter({Mode::kPalette}) : modes_.Enter());
  repaintPending_ = NeedsNotice(screen);  // shows the notice instead
  display_.row = 1;                       // the scroll region sends the cursor home
  display_.column = 1;
}

void TerminalSession::Repaint(std::string& out, const Screen& screen) {
  // The window changed or the program was resumed: what the terminal shows
  // is unknown, so everything is drawn again from the model.
  repaintPending_ = false;
  info_ = terminal_.Info();
  renderOptions_.terminalColumns = info_.columns;
  renderOptions_.terminalRows = info_.rows;
  Invalidate(display_);
  if (NeedsNotice(screen)) {
    tooSmall_ = true;
    out = std::string(kSgrReset) + std::string(kResetScrollRegion) + std::string(kEraseScreen) +
          std::string(kCursorHome);
    out += NoticeText(info_.columns >= kColumns && info_.rows == kTextAreaRows ? kRows
                                                                               : kTextAreaRows);
    return;
  }
  out = modes_.EnterAgain();
  if (tooSmall_) {  // takes the notice away
    out += kSgrReset;
    out += kEraseScreen;
  }
  tooSmall_ = false;
  display_.row = display_.column = 1;
}

int TerminalSession::LastDrawnRow(const Screen& screen) {
  // A row counts once it holds something other than blanks on black; the
  // rows are looked at again only when they changed.
  int last = 0;
  for (int r = 1; r <= kRows; ++r) {
    auto slot = static_cast<std::size_t>(r - 1);
    std::uint32_t version = screen.Changes().RowVersion(r);
    if (!drawnKnown_ || drawnVersions_[slot] != version) {
      const auto row = screen.Row(r);
      rowDrawn_[slot] = std::any_of(row.begin(), row.end(), [](const Cell& cell) {
        return !cell.foreign && !(Blank(cell) && cell.bg == 0);
      });
      drawnVersions_[slot] = version;
    }
    if (rowDrawn_[slot]) last = r;
  }
  drawnKnown_ = true;
  return last;
}

int TerminalSession::PromptRow(const Screen& screen) {
  if (tooSmall_) return kNoticeRows + 1;
  int row =
      std::max(screen.CursorRow() + (screen.CursorColumn() != 1 ? 1 : 0), LastDrawnRow(screen) + 1);
  // Below the shell's own output while some of it may still show.
  if (screen.Changes().MayHaveForeignCells()) row = std::max(row, adoptedPromptRow_);
  return row;
}

void TerminalSession::RegisterLateModes(const Screen& screen) {
  // What was changed since the last frame gets its undo, in the list the
  // signal path uses as well.
  bool changed = false;
  if (display_.insertShape && !shapeRestored_) {
    shapeRestored_ = changed = true;
    modes_.Set(Mode::kCursorShape, "",
               CursorShapeRestore(info_.linuxConsole, capabilities_.cursorShape));
  }
  if (display_.cursorColour && !cursorColourRestored_) {
    cursorColourRestored_ = changed = true;
    modes_.Set(Mode::kCursorColour, "", CursorColourRestore(capabilities_.found));
  }
  int row = PromptRow(screen);
  if (row != promptRow_ || info_.rows != promptRows_) {
    promptRow_ = row;
    promptRows_ = info_.rows;
    changed = true;
    modes_.Set(Mode::kPromptRow, "", PromptPlacement(row, info_.rows));
  }
  if (changed) terminal_.SetModeSequences(modes_.Enter(), modes_.Leave());
}

void TerminalSession::SwitchMouse(std::string& out) {
  if (mouseWanted_ == mouseOn_) return;
  // Switched with the frame it goes with, and in the list the signal path
  // and a resume use, like every other mode.
  mouseOn_ = mouseWanted_;
  modes_.Set(Mode::kMouse, mouseOn_ ? MouseOn() : "", mouseOn_ ? MouseOff() : "");
  out += mouseOn_ ? MouseOn() : MouseOff();
  terminal_.SetModeSequences(modes_.Enter(), modes_.Leave());
}

void TerminalSession::Present(const Screen& screen, bool bell) {
  std::string& out = frame_;
  out.clear();
  if (NeedsNotice(screen) != tooSmall_) repaintPending_ = true;
  if (repaintPending_) Repaint(out, screen);
  // In a window too small for the screen the model goes on changing, and
  // is drawn in full once the window is large enough.
  if (!tooSmall_) Render(screen, display_, renderOptions_, out);
  SwitchMouse(out);
  RegisterLateModes(screen);
  if (bell) out += kBel;
  if (out.empty()) return;
  if (capabilities_.synchronizedOutput) {
    // The terminal shows the frame only once it is whole.
    out.insert(0, DecSet(DecMode::kSynchronizedOutput));
    out += DecReset(DecMode::kSynchronizedOutput);
  }
  terminal_.Write(out);
}

void TerminalSession::HandBack(const Screen& screen) {
  Present(screen, false);
  if (info_.outputIsTerminal && !tooSmall_) {
    // Cells in the PC's black and grey are drawn again in the terminal's
    // default colours, so that once the palette is given back what stays on
    // view has no blocks of palette black around the shell's background.
    // (Changing the default colours while running instead would stop xterm
    // from ever showing blinking text.)
    renderOptions_.colours.defaultColours = true;
    Invalidate(display_);
    Present(screen, false);
  }
  terminal_.Write(modes_.Leave());
  terminal_.RestoreModes();
}

}  // namespace colordemo
