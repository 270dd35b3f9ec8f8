#include "console/terminal_session.h"

namespace colordemo {

namespace {

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

constexpr const char* kTooSmallNotice =
    "Please make this window\r\nat least 80 columns wide\r\nand 25 rows high.";

}  // namespace

TerminalSession::TerminalSession(Terminal& terminal)
    : terminal_(terminal),
      info_(terminal.Info()),
      renderOptions_{info_.utf8, info_.linuxConsole, info_.columns} {}

bool TerminalSession::TooSmall(const TerminalInfo& info) {
  return info.outputIsTerminal && (info.rows < kRows || info.columns < kColumns);
}

void TerminalSession::TakeOver(const Capabilities& capabilities, Screen& screen) {
  capabilities_ = capabilities;
  modes_ =
      ConsoleModes(info_.linuxConsole, capabilities.kittyKeyboard, capabilities.synchronizedOutput);
  terminal_.SetModeSequences(modes_.Enter(), modes_.Leave());
  // A terminal that does not say where its cursor is is taken to have it on
  // the bottom row, where a shell's prompt usually is, so nothing above gets
  // overwritten. Output to a file starts at the top.
  auto [row, column] =
      capabilities.cursor.value_or(std::pair{info_.outputIsTerminal ? kRows : 1, 1});
  bool textMode = !TooSmall(info_);
  screen.AdoptTerminal(row, column, textMode);
  terminal_.Write(modes_.Enter());
  repaintPending_ = !textMode;  // shows the notice instead
  display_.row = 1;             // the scroll region sends the cursor home
  display_.column = 1;
}

void TerminalSession::Repaint(std::string& out) {
  // The window changed or the program was resumed: what the terminal shows
  // is unknown, so everything is drawn again from the model.
  repaintPending_ = false;
  info_ = terminal_.Info();
  renderOptions_.terminalColumns = info_.columns;
  Invalidate(display_);
  if (TooSmall(info_)) {
    tooSmall_ = true;
    out = "\x1b[0m\x1b[r\x1b[2J\x1b[H";
    out += kTooSmallNotice;
    return;
  }
  out = modes_.EnterAgain();
  if (tooSmall_) out += "\x1b[0m\x1b[2J";  // takes the notice away
  tooSmall_ = false;
  display_.row = display_.column = 1;
}

void TerminalSession::RegisterShapeRestore() {
  // The cursor's shape was changed: the terminal gets its own back.
  shapeRestored_ = true;
  modes_.Set(Mode::kCursorShape, "",
             CursorShapeRestore(info_.linuxConsole, capabilities_.cursorShape));
  terminal_.SetModeSequences(modes_.Enter(), modes_.Leave());
}

void TerminalSession::Present(const Screen& screen, bool bell) {
  std::string& out = frame_;
  out.clear();
  if (repaintPending_) Repaint(out);
  // In a window too small for the screen the model goes on changing, and
  // is drawn in full once the window is large enough.
  if (!tooSmall_) Render(screen, display_, renderOptions_, out);
  if (display_.insertShape && !shapeRestored_) RegisterShapeRestore();
  if (bell) out += '\a';
  if (out.empty()) return;
  if (capabilities_.synchronizedOutput) {
    // The terminal shows the frame only once it is whole.
    out.insert(0, "\x1b[?2026h");
    out += "\x1b[?2026l";
  }
  terminal_.Write(out);
}

void TerminalSession::HandBack(const Screen& screen) {
  Present(screen, false);
  // The shell's prompt comes on a row of its own below the last output.
  std::string out = modes_.Leave();
  out += CursorTo(screen.CursorRow(), 1);
  if (screen.CursorColumn() != 1) out += "\r\n";
  terminal_.Write(out);
  terminal_.RestoreModes();
}

}  // namespace colordemo
