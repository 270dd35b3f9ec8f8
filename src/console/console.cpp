#include "console/console.h"

#include <algorithm>
#include <stdexcept>

#include "console/line_input.h"
#include "console/text.h"

namespace colordemo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A terminal writes a key's whole sequence at once; a lone ESC that stays
// alone this long is the Esc key.
constexpr milliseconds kEscTimeout{25};
// How long start-up waits for the terminal to say where its cursor is.
constexpr milliseconds kQueryTimeout{100};
// The pause before "Hit any key to return to system" waits.
constexpr milliseconds kHitAnyKeyPause{250};

Console* gCurrent = nullptr;

constexpr const char* kPcRgb[16] = {
    "00/00/00", "00/00/aa", "00/aa/00", "00/aa/aa", "aa/00/00", "aa/00/aa", "aa/55/00", "aa/aa/aa",
    "55/55/55", "55/55/ff", "55/ff/55", "55/ff/ff", "ff/55/55", "ff/55/ff", "ff/ff/55", "ff/ff/ff"};

// ANSI palette entry n shows the PC colour whose bits 0 and 2 are swapped.
int PcOfAnsi(int ansi) {
  return (ansi & 0b1010) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
}

std::string PaletteSequence(bool linuxConsole) {
  std::string out;
  if (linuxConsole) {
    for (int ansi = 0; ansi < 16; ++ansi) {
      std::string rgb = kPcRgb[PcOfAnsi(ansi)];
      rgb.erase(std::remove(rgb.begin(), rgb.end(), '/'), rgb.end());
      out += "\x1b]P";
      out += "0123456789abcdef"[ansi];
      out += rgb;
    }
    return out;
  }
  out = "\x1b]4";
  for (int ansi = 0; ansi < 16; ++ansi) {
    out += ';' + std::to_string(ansi) + ";rgb:" + kPcRgb[PcOfAnsi(ansi)];
  }
  out += "\x1b\\";
  return out;
}

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

constexpr const char* kTooSmallNotice =
    "Please make this window\r\nat least 80 columns wide\r\nand 25 rows high.";

}  // namespace

bool Console::TooSmall(const TerminalInfo& info) {
  return info.outputIsTerminal && (info.rows < kRows || info.columns < kColumns);
}

Console::Console(Terminal& terminal) : terminal_(terminal) {
  TakeOver();
}

Console::~Console() {
  try {
    HandBack();
  } catch (...) {
    // A destructor never throws; the terminal's own modes are restored by it.
  }
}

void Console::TakeOver() {
  info_ = terminal_.Info();
  renderOptions_ = RenderOptions{info_.utf8, info_.linuxConsole, info_.columns};
  decodeOptions_.utf8 = info_.utf8;
  decodeOptions_.lfIsEnter = !info_.inputIsTerminal;

  modes_ = "\x1b[?25l";
  modes_ += PaletteSequence(info_.linuxConsole);
  modes_ += "\x1b[1;24r";  // line feeds scroll the text area only
  enter_ = modes_;
  restore_ = "\x1b[r\x1b[0m";
  restore_ += info_.linuxConsole ? "\x1b]R" : "\x1b]104\x1b\\";
  restore_ += "\x1b[?25h";
  terminal_.SetModeSequences(enter_, restore_);

  // Where is the cursor? A terminal that does not say is taken to have it on
  // the bottom row, where a shell's prompt usually is, so nothing above gets
  // overwritten. Output to a file starts at the top.
  int row = info_.outputIsTerminal ? kRows : 1, column = 1;
  if (info_.Interactive()) {
    // The cursor's place, the kitty keyboard protocol, the cursor's shape
    // (not on the Linux console, which would show the string), synchronized
    // output; the attributes request last, which every terminal answers.
    std::string queries = "\x1b[6n\x1b[?u";
    if (!info_.linuxConsole) queries += "\x1bP$q q\x1b\\";
    queries += "\x1b[?2026$p\x1b[c";
    terminal_.Write(queries);
    QueryTerminal();
    if (cursorReport_) {
      row = cursorReport_->first;
      column = cursorReport_->second;
    }
  }
  if (kittyKeyboard_) {
    // Every key as an escape code with its text, modifiers alone included.
    enter_ += "\x1b[>27u";
    restore_.insert(0, "\x1b[<u");
  }
  if (synchronizedOutput_) restore_.insert(0, "\x1b[?2026l");
  terminal_.SetModeSequences(enter_, restore_);
  bool textMode = !TooSmall(info_);
  screen_.AdoptTerminal(row, column, textMode);
  terminal_.Write(enter_);
  repaintPending_ = !textMode;  // shows the notice instead
  display_.row = 1;             // the scroll region sends the cursor home
  display_.column = 1;
}

void Console::QueryTerminal() {
  decodeOptions_.expectCursorReport = true;
  decodeOptions_.expectStringReply = true;
  auto deadline = Clock::now() + kQueryTimeout;
  while (!deviceAttributesSeen_ && !closed_) {
    auto now = Clock::now();
    if (now >= deadline) break;
    terminal_.Wait(std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds{1});
    ReadInput();
  }
  decodeOptions_.expectCursorReport = false;
  decodeOptions_.expectStringReply = false;
}

void Console::ReadInput() {
  TerminalEvents events = terminal_.TakeEvents();
  if (events.interrupt) Accept(Keystroke{KeyEvent::kBreak, {}});
  if (events.repaint) repaintPending_ = true;
  if (events.hangUp) closed_ = true;

  std::size_t before = pending_.size();
  if (!closed_ && terminal_.Read(pending_) == ReadStatus::kClosed) closed_ = true;
  auto now = Clock::now();
  if (pending_.size() > before) pendingDeadline_ = now + kEscTimeout;
  bool expired = pendingDeadline_ && now >= *pendingDeadline_;
  DecodePending(closed_ || expired);
  if (pending_.empty()) pendingDeadline_.reset();
}

void Console::DecodePending(bool noMoreBytes) {
  std::size_t offset = 0;
  while (offset < pending_.size()) {
    Decoded d = DecodeKey(std::string_view(pending_).substr(offset), noMoreBytes, decodeOptions_);
    if (d.consumed == 0) break;
    offset += d.consumed;
    Accept(std::move(d.keystroke));
  }
  pending_.erase(0, offset);
}

void Console::Accept(Keystroke keystroke) {
  switch (keystroke.event) {
    case KeyEvent::kCursorReport:
      cursorReport_ = {keystroke.row, keystroke.column};
      return;
    case KeyEvent::kReply:
      TakeReply(keystroke.keyString);
      return;
    case KeyEvent::kRelease:
      return;
    default:
      ++keyPresses_;
      queue_.Push(std::move(keystroke));
  }
}

void Console::TakeReply(std::string_view reply) {
  auto endsWith = [&](std::string_view tail) { return reply.ends_with(tail); };
  if (reply.starts_with("\x1b[?") && endsWith("c")) {
    deviceAttributesSeen_ = true;
  } else if (reply.starts_with("\x1b[?") && endsWith("u")) {
    kittyKeyboard_ = true;
  } else if (reply.starts_with("\x1b[?2026;") && endsWith("$y")) {
    char state = reply.size() > 10 ? reply[10] : '0';
    synchronizedOutput_ = state == '1' || state == '2';
  } else if (reply.starts_with("\x1bP1$r") && endsWith(" q\x1b\\")) {
    // The shape is the number just before " q" (tmux puts " q" first too).
    std::string_view body = reply.substr(0, reply.size() - 4);
    std::size_t digits = body.find_last_not_of("0123456789");
    std::string_view shape = body.substr(digits + 1);
    if (!shape.empty() && shape.size() <= 2) cursorShape_ = std::string(shape);
  }
}

void Console::WaitForInput() {
  Flush();
  std::optional<milliseconds> timeout;
  if (pendingDeadline_) {
    auto left = *pendingDeadline_ - Clock::now();
    timeout =
        std::max(milliseconds{0}, std::chrono::duration_cast<milliseconds>(left) + milliseconds{1});
  }
  terminal_.Wait(timeout);
}

void Console::Flush() {
  std::string& out = frame_;  // kept between frames: no allocation per key
  out.clear();
  if (repaintPending_) {
    // The window changed or the program was resumed: what the terminal
    // shows is unknown, so everything is drawn again from the model.
    repaintPending_ = false;
    info_ = terminal_.Info();
    renderOptions_.terminalColumns = info_.columns;
    Invalidate(display_);
    if (TooSmall(info_)) {
      tooSmall_ = true;
      out = "\x1b[0m\x1b[r\x1b[2J\x1b[H";
      out += kTooSmallNotice;
    } else {
      out = modes_;  // the keyboard flags stay pushed: pushing again would stack them
      if (tooSmall_) out += "\x1b[0m\x1b[2J";  // takes the notice away
      tooSmall_ = false;
      display_.row = display_.column = 1;
    }
  }
  // In a window too small for the screen the model goes on changing, and
  // is drawn in full once the window is large enough.
  if (!tooSmall_) Render(screen_, display_, renderOptions_, out);
  if (display_.insertShape && !shapeRestored_) {
    // The cursor's shape was changed: give the terminal its own back.
    shapeRestored_ = true;
    if (info_.linuxConsole) {
      restore_ += "\x1b[?0c";
    } else {
      restore_ += "\x1b[" + cursorShape_.value_or("0") + " q";  // as found, or the default
    }
    terminal_.SetModeSequences(enter_, restore_);
  }
  if (bell_) {
    out += '\a';
    bell_ = false;
  }
  if (!out.empty()) {
    if (synchronizedOutput_) {
      // The terminal shows the frame only once it is whole.
      out.insert(0, "\x1b[?2026h");
      out += "\x1b[?2026l";
    }
    terminal_.Write(out);
  }
}

std::string Console::PollKey() {
  Flush();
  ReadInput();
  while (!queue_.Empty()) {
    Keystroke key = queue_.Pop();
    if (key.event == KeyEvent::kKey && !key.keyString.empty()) return key.keyString;
  }
  if (closed_ && pending_.empty()) EndProgram();
  return {};
}

void Console::IdleUntilInput() {
  Flush();
  if (!queue_.Empty() || closed_) return;
  WaitForInput();
}

void Console::WaitAnyKey() {
  Flush();
  ReadInput();  // keys typed before the wait began do not end it
  std::uint64_t before = keyPresses_;
  while (keyPresses_ == before && !closed_) {
    WaitForInput();
    ReadInput();
  }
}

Keystroke Console::NextLineKey() {
  for (;;) {
    while (!queue_.Empty()) {
      Keystroke key = queue_.Pop();
      if (key.event == KeyEvent::kBreak) return key;
      if (key.event == KeyEvent::kKey && !key.keyString.empty()) return key;
    }
    if (closed_ && pending_.empty()) EndProgram();
    Flush();
    WaitForInput();
    ReadInput();
  }
}

namespace {

// Where character `index` of a line typed from (row, column) stands.
std::pair<int, int> LinePosition(int startRow, int startColumn, std::size_t index) {
  int offset = startColumn - 1 + static_cast<int>(index);
  return {startRow + offset / kColumns, offset % kColumns + 1};
}

}  // namespace

void Console::ShowLine(const std::string& line, std::size_t cursor, std::size_t& shownLength,
                       int& startRow, int startColumn) {
  // The line continues on the following rows and scrolls like any output.
  std::size_t last = std::max(line.size(), cursor);
  while (LinePosition(startRow, startColumn, last).first > kTextAreaRows && startRow > 1) {
    screen_.Locate(kTextAreaRows, 1);
    screen_.LineBreak();
    --startRow;
  }
  for (std::size_t i = 0; i < std::max(line.size(), shownLength); ++i) {
    auto [row, column] = LinePosition(startRow, startColumn, i);
    if (row > kRows) break;
    screen_.Set(row, column, screen_.ColourCell(i < line.size() ? line[i] : ' '));
  }
  shownLength = line.size();
  auto [row, column] = LinePosition(startRow, startColumn, cursor);
  screen_.Locate(std::min(row, kRows), column);
}

std::string Console::AskLine(std::string_view prompt) {
  for (;;) {
    screen_.PutText(prompt);
    screen_.PutText("? ");
    int startRow = screen_.CursorRow();
    int startColumn = screen_.CursorColumn();
    LineEditor editor;
    std::size_t shownLength = 0;
    for (bool done = false; !done;) {
      ShowLine(editor.Line(), editor.Cursor(), shownLength, startRow, startColumn);
      screen_.cursorVisible = true;
      screen_.insertCursor = editor.InsertMode();
      Keystroke key = NextLineKey();
      screen_.cursorVisible = false;
      EditResult result =
          key.event == KeyEvent::kBreak ? EditResult::kBreak : editor.Apply(key.keyString);
      switch (result) {
        case EditResult::kBeep:
          Beep();
          break;
        case EditResult::kChanged:
          break;
        case EditResult::kEnter:
          done = true;
          break;
        case EditResult::kBreak: {
          auto [row, column] = LinePosition(startRow, startColumn, editor.Line().size());
          Break(std::min(row, kRows), column);
        }
      }
    }
    screen_.LineBreak();
    if (auto answer = TakeAnswer(editor.Line())) return *answer;
    screen_.LineBreak();
    screen_.PutText("Redo from start");
    screen_.LineBreak();
  }
}

void Console::Break(int row, int column) {
  screen_.Locate(row, column);
  queue_.Clear();
  screen_.PutText("*Break*");
  if (info_.Interactive()) HitAnyKeyToReturn();
  EndProgram();
}

void Console::HitAnyKeyToReturn() {
  screen_.LineBreak();
  screen_.PutText("Hit any key to return to system");
  Flush();
  auto deadline = Clock::now() + kHitAnyKeyPause;
  while (!closed_) {
    auto now = Clock::now();
    if (now >= deadline) break;
    terminal_.Wait(std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds{1});
    ReadInput();
  }
  ReadInput();
  queue_.Clear();
  std::uint64_t before = keyPresses_;
  while (keyPresses_ == before && !closed_) {
    WaitForInput();
    ReadInput();
  }
  screen_.LineBreak();
}

void Console::EndProgram() {
  throw ProgramEnd{};
}

void Console::PutNumber(int value, int lineBreak, CallSite site) {
  if (value < -32768 || value > 32767) IllegalFunctionCall(Operation::kPutNumber, site);
  // The text goes to a new row unless it ends by column 80: the same rule
  // as for any text.
  screen_.PutText(NumberText(static_cast<std::int16_t>(value)), site);
  if (lineBreak != 0) screen_.LineBreak();
}

void Console::ReportFatalError(const FatalError& error) {
  screen_.LineBreak();
  screen_.PutText(error.what());
  screen_.PutText(" in ");
  screen_.PutText("module ");
  screen_.PutText(error.ModuleName());
  screen_.PutText(" at address ");
  screen_.PutText(error.Address());
  screen_.LineBreak();
  if (info_.Interactive()) HitAnyKeyToReturn();
}

void Console::HandBack() {
  if (handedBack_) return;
  handedBack_ = true;
  screen_.cursorVisible = false;
  Flush();
  // The shell's prompt comes on a row of its own below the last output.
  std::string out = restore_;
  out += CursorTo(screen_.CursorRow(), 1);
  if (screen_.CursorColumn() != 1) out += "\r\n";
  terminal_.Write(out);
  terminal_.RestoreModes();
}

int RunProgram(Terminal& terminal, const std::function<void()>& program) {
  Console console(terminal);
  ConsoleInstallation installation(console);
  try {
    program();
  } catch (const ProgramEnd&) {
  } catch (const FatalError& error) {
    try {
      console.ReportFatalError(error);
    } catch (const ProgramEnd&) {
    }
  }
  console.HandBack();
  return 0;
}

ConsoleInstallation::ConsoleInstallation(Console& console) : previous_(gCurrent) {
  gCurrent = &console;
}

ConsoleInstallation::~ConsoleInstallation() {
  gCurrent = previous_;
}

Console& CurrentConsole() {
  if (!gCurrent) throw std::logic_error("console operation without an installed console");
  return *gCurrent;
}

void SetTextMode(CallSite) {
  CurrentConsole().MutableModel().SetTextMode();
}
void ClearScreen(CallSite) {
  CurrentConsole().MutableModel().ClearScreen();
}
void SetColor(std::optional<int> fg, std::optional<int> bg, CallSite site) {
  CurrentConsole().MutableModel().SetColor(fg, bg, site);
}
void Locate(std::optional<int> row, std::optional<int> column, CallSite site) {
  CurrentConsole().MutableModel().Locate(row, column, site);
}
void PutText(std::string_view text, CallSite site) {
  CurrentConsole().MutableModel().PutText(text, site);
}
void PutLine(std::string_view text, CallSite site) {
  CurrentConsole().MutableModel().PutLine(text, site);
}
std::string PollKey() {
  return CurrentConsole().PollKey();
}
void IdleUntilInput() {
  CurrentConsole().IdleUntilInput();
}
void PutNumber(int value, int lineBreak, CallSite site) {
  CurrentConsole().PutNumber(value, lineBreak, site);
}
void WaitAnyKey() {
  CurrentConsole().WaitAnyKey();
}
std::string AskLine(std::string_view prompt) {
  return CurrentConsole().AskLine(prompt);
}

}  // namespace colordemo
