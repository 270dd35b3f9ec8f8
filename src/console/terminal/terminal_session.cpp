#include "console/terminal/terminal_session.h"

#include <algorithm>

#include "console/sequences/csi.h"
#include "console/sequences/escape.h"
#include "console/sequences/sgr.h"
#include "console/terminal/palette.h"
#include "console/terminal/start_up_queries.h"

namespace colordemo {

namespace {

constexpr int kNoticeRows = 4;

std::string NoticeText(int rowsWanted) {
  return "Please make this window\r\nat least 80 columns wide\r\nand " +
         std::to_string(rowsWanted) + " rows high,\r\nor press Ctrl+C to quit.";
}

// The row below a cursor at (row, column) on a terminal of `bottom` rows.
int RowBelow(std::pair<int, int> cursor, int bottom) {
  return std::min(cursor.first, bottom) + (cursor.second != 1 ? 1 : 0);
}

bool Blank(const Cell& cell) {
  return cell.ch == ' ' || cell.ch == 0 || cell.ch == 255;
}

// The rows from `row` down to the bottom in the terminal's default colours:
// they show the palette black of the first clear, a bar on a light theme.
std::string EraseFrom(int row) {
  return std::string(kSgrReset) + CursorPositionInFull(row, 1) + std::string(kEraseBelow);
}

}  // namespace

TerminalSession::TerminalSession(Terminal& terminal, const SessionOptions& options)
    : terminal_(terminal),
      info_(terminal.Info()),
      // Output to a file or a pipe has no screen to give back: it ends as
      // the last screen drawn, with what follows on a row of its own.
      options_{options.setPalette, options.restoreScreen && info_.outputIsTerminal, options.blink},
      cursor_(info_.linuxConsole, info_.takesOsc, info_.setsDefaultForeground),
      renderOptions_{.utf8 = info_.utf8,
                     .linuxConsole = info_.linuxConsole,
                     .terminalColumns = info_.columns,
                     .terminalRows = info_.rows,
                     .colours = {},
                     .cursorColour = false,
                     .cursorForeground = info_.setsDefaultForeground,
                     .backColourErase = info_.backColourErase,
                     .extendedCsi = info_.extendedCsi},
      palette_(info_.linuxConsole,
               !options.setPalette || !info_.takesOsc ? PaletteSetting::kNone
               : info_.colours256                     ? PaletteSetting::kIgnored  // GNU screen
               : info_.answersOnceAllRead             ? PaletteSetting::kOnceAnswered
                                                      : PaletteSetting::kWithQueries,
               UnansweredColours(info_), info_.consoleDefaultPalette, info_.indexes256),
      blink_(options.blink) {}

std::string TerminalSession::ColourCheck() {
  std::string check = palette_.SetWithReadBack(modes_, info_.insideTmux);
  PassModesOn();
  return check;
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
  synchronizedOutput_ = capabilities.synchronizedOutput;
  keyboardFlagsPushed_ = capabilities.kittyKeyboard;
  modes_ = ConsoleModes(info_.linuxConsole, capabilities, options_);
  palette_.Register(modes_);
  palette_.Take(capabilities, modes_);
  if (answersEnded_) palette_.AnswersEnded(capabilities);
  cursor_.Reported(capabilities, modes_);
  renderOptions_.colours = palette_.Colours();
  renderOptions_.cursorColour = cursor_.Coloured();
  renderOptions_.cursorForeground = cursor_.ColoursForeground();
  // A terminal that does not say where its cursor is (or not yet) is taken
  // to have it on the bottom row, where a shell's prompt usually is, so
  // nothing above gets overwritten. Output to a file starts at the top.
  int bottom = std::min(info_.rows, kRows);
  auto [row, column] =
      capabilities.cursor.value_or(std::pair{info_.outputIsTerminal ? bottom : 1, 1});
  adoptedPromptRow_ = RowBelow({row, column}, bottom);
  cursorReported_ = capabilities.cursor.has_value();
  bool fits = info_.columns >= kColumns && info_.rows >= kTextAreaRows;
  screen.AdoptTerminal(row, column, fits || !info_.outputIsTerminal);
  tooSmall_ = false;
  PlacePrompt(screen);
  PassModesOn();
  // Colours set with the queries are not set twice.
  terminal_.Write(palette_.Sent() ? modes_.Enter({Mode::kPalette}) : modes_.Enter());
  repaintPending_ = NeedsNotice(screen);  // shows the notice instead
  CursorHomed(display_);                  // by the scroll region
  takenOver_ = true;
  SetPaletteOnceAnswered(capabilities);
  TakeEmulator(capabilities);
}

void TerminalSession::TakeEmulator(const Capabilities& capabilities) {
  // TERM=linux is no proof: an emulator may be set up with it. Such a
  // terminal gets what any emulator gets from here on; the screen's
  // give-back stays as set up for the console, which works there too. A
  // late answer is no answer: the palette's read-back would reach the shell.
  if (answersEnded_ || handingBack_) return;
  if (!info_.linuxConsole || !AnsweredAsEmulator(capabilities)) return;
  info_.linuxConsole = false;
  renderOptions_.linuxConsole = false;
  cursor_.NotTheLinuxConsole(modes_);
  renderOptions_.cursorColour = cursor_.Coloured();
  std::string palette = palette_.NotTheLinuxConsole(modes_);
  PassModesOn();  // the give-back is there before ours go out
  if (!palette.empty()) {
    ++attributesRequests_;
    terminal_.Write(palette);
  }
  Invalidate(display_);
}

void TerminalSession::SetPaletteOnceAnswered(const Capabilities& capabilities) {
  // Its read-back would be answered once nobody reads any more.
  if (answersEnded_ || handingBack_) return;
  std::string palette = palette_.SetOnceAnswered(capabilities, modes_);
  if (palette.empty()) return;
  PassModesOn();  // the give-back is there before ours go out
  terminal_.Write(palette);
  attributesRequests_ += AttributesRequests(palette);
}

void TerminalSession::TakeAnswers(const Capabilities& capabilities) {
  if (!takenOver_) return;  // the take-over takes what came before it
  std::string push;
  if (capabilities.kittyKeyboard && !keyboardFlagsPushed_ && !handingBack_) {
    keyboardFlagsPushed_ = true;
    push = UseKeyboardFlags(modes_);
  }
  if (capabilities.synchronizedOutput && !synchronizedOutput_ && !handingBack_) {
    synchronizedOutput_ = true;
    UseSynchronizedOutput(modes_);
  }
  TakeEmulator(capabilities);
  cursor_.Reported(capabilities, modes_);
  // Ours did not take: everything is drawn again in 24-bit colour.
  if (palette_.Take(capabilities, modes_)) DrawColoursAsPaletteSays();
  AdoptPromptRow(capabilities);
  // The signal path has the pop before the push goes out.
  PassModesOn();
  if (!push.empty()) terminal_.Write(push);
  SetPaletteOnceAnswered(capabilities);
}

void TerminalSession::AnswersEnded(const Capabilities& capabilities) {
  answersEnded_ = true;
  // The take-over takes it where it comes first.
  if (takenOver_ && palette_.AnswersEnded(capabilities)) DrawColoursAsPaletteSays();
}

void TerminalSession::DrawColoursAsPaletteSays() {
  renderOptions_.colours.directColour = palette_.Colours().directColour;
  renderOptions_.colours.indexed256 = palette_.Colours().indexed256;
  Invalidate(display_);
}

void TerminalSession::AdoptPromptRow(const Capabilities& capabilities) {
  // The shell's output ends where the terminal's cursor was: the prompt
  // goes below it, from the next frame's placement on.
  if (cursorReported_ || !capabilities.cursor) return;
  cursorReported_ = true;
  adoptedPromptRow_ = RowBelow(*capabilities.cursor, std::min(info_.rows, kRows));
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
    out = kSgrReset;
    out += kResetScrollRegion;
    out += kEraseScreen;
    out += kCursorHome;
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
  CursorHomed(display_);
}

int TerminalSession::LastDrawnRow(const Screen& screen) {
  // A row counts once it holds something other than blanks on black. The
  // search stops at the lowest such row, and a row is looked at again only
  // once it changed: mostly the bottom row settles it unchanged.
  for (int r = kRows; r >= 1; --r) {
    auto slot = static_cast<std::size_t>(r - 1);
    std::uint32_t version = screen.Changes().RowVersion(r);
    if (!drawnKnown_[slot] || drawnVersions_[slot] != version) {
      const auto row = screen.Row(r);
      rowDrawn_[slot] = std::any_of(row.begin(), row.end(), [](const Cell& cell) {
        return !cell.foreign && !(Blank(cell) && cell.bg == 0);
      });
      drawnVersions_[slot] = version;
      drawnKnown_[slot] = true;
    }
    if (rowDrawn_[slot]) return r;
  }
  return 0;
}

int TerminalSession::PromptRow(const Screen& screen, int lastDrawn) const {
  if (tooSmall_) return kNoticeRows + 1;
  int row = std::max(screen.CursorRow() + (screen.CursorColumn() != 1 ? 1 : 0), lastDrawn + 1);
  // Below the shell's own output while some of it may still show.
  if (screen.Changes().MayHaveForeignCells()) row = std::max(row, adoptedPromptRow_);
  return row;
}

void TerminalSession::PlacePrompt(const Screen& screen) {
  // A screen restored brings the cursor back with it.
  if (options_.restoreScreen) return;
  // The prompt goes below what the frames drew, as they drew it. The rows
  // below what was drawn are given the default colours first; where the
  // shell's output may still show, only from the prompt's row down.
  int lastDrawn = LastDrawnRow(screen);
  int row = PromptRow(screen, lastDrawn);
  int erased = tooSmall_ ? 0 : screen.Changes().MayHaveForeignCells() ? row : lastDrawn + 1;
  if (row == promptRow_ && info_.rows == promptRows_ && erased == erasedFrom_) return;
  promptRow_ = row;
  promptRows_ = info_.rows;
  erasedFrom_ = erased;
  std::string leave = erased >= 1 && erased <= info_.rows ? EraseFrom(erased) : std::string();
  modes_.Set(Mode::kPromptRow, "", leave + PromptPlacement(row, info_.rows));
}

void TerminalSession::PassModesOn() {
  if (modes_.TakeChanged()) terminal_.SetModeSequences(modes_.Enter(), modes_.Leave());
}

void TerminalSession::SwitchMouse(std::string& out) {
  if (mouseWanted_ == mouseOn_) return;
  // Switched with the frame it goes with.
  mouseOn_ = mouseWanted_;
  SetMouseReports(modes_, mouseOn_, out);
}

BlinkDrawing TerminalSession::BlinkFor(const Screen& screen) {
  BlinkDrawing drawing =
      blink_.Frame(screen, tooSmall_ ? 0 : std::min(kRows, info_.rows), terminal_.Now());
  // Text is hidden only while a signal that ends or stops the program
  // would show it again; where what shows it is too long for that, it stays
  // shown. A restored screen takes it off view at every end anyway.
  if (drawing != BlinkDrawing::kHidden || options_.restoreScreen) return drawing;
  if (reveal_.Update(screen, renderOptions_)) {
    revealHeld_ = terminal_.SetRevealSequence(reveal_.Bytes());
  }
  return revealHeld_ ? drawing : BlinkDrawing::kShown;
}

void TerminalSession::DropReveal() {
  // Only once the frame that shows the text is out.
  if (renderOptions_.blink == BlinkDrawing::kHidden) return;
  if (!revealHeld_) return;
  terminal_.SetRevealSequence({});
  revealHeld_ = false;
  reveal_.Forget();
}

void TerminalSession::Present(const Screen& screen, bool bell) {
  std::string& out = frame_;
  out.clear();
  if (NeedsNotice(screen) != tooSmall_) repaintPending_ = true;
  if (repaintPending_) Repaint(out, screen);
  renderOptions_.blink = BlinkFor(screen);
  // In a window too small for the screen the model goes on changing, and
  // is drawn in full once the window is large enough.
  if (!tooSmall_) cursor_.Drawn(Render(screen, display_, renderOptions_, out), modes_);
  SwitchMouse(out);
  PlacePrompt(screen);
  PassModesOn();
  if (bell) out += kBel;
  if (!out.empty()) {
    if (synchronizedOutput_) SynchronizeFrame(out);
    terminal_.Write(out);
  }
  DropReveal();
}

void TerminalSession::HandBack(const Screen& screen) {
  // Blinking text stays on view in its colours, and without SGR 5: xterm
  // would hide it at the shell's next cursor sequence.
  blink_.Stop();
  Present(screen, false);
  // A restored screen takes the last one off view: nothing to draw again.
  if (info_.outputIsTerminal && !tooSmall_ && !options_.restoreScreen) {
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
