#include "console/console_state.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "console/input/line_input.h"
#include "console/screen/text.h"
#include "console/terminal/start_up_queries.h"

namespace colordemo {

namespace {

using std::chrono::milliseconds;

// How long after the start-up queries their answers may still come, and
// how long the hand-back waits at most for those still on their way.
constexpr milliseconds kAnswerWindow{500};
constexpr milliseconds kHandBackWait{200};
// The pause before "Hit any key to return to system" waits.
constexpr milliseconds kHitAnyKeyPause{250};

Console* gCurrent = nullptr;

DecodeOptions DecodeOptionsFor(const TerminalInfo& info) {
  DecodeOptions options;
  options.utf8 = info.utf8;
  options.lfIsEnter = !info.inputIsTerminal;
  // Only a terminal that was asked answers.
  options.stringReplies = info.Interactive();
  return options;
}

// A wait until `deadline`, rounded up so that it does not end just short.
milliseconds Until(std::chrono::steady_clock::time_point deadline,
                   std::chrono::steady_clock::time_point now) {
  return std::max(milliseconds{0},
                  std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds{1});
}

SessionOptions SessionOptionsFor(const ConsoleOptions& options) {
  return {.setPalette = options.palette == Palette::kPc,
          .restoreScreen = options.restoreScreen,
          .blink = options.blink};
}

}  // namespace

Console::Console(Terminal& terminal, const ConsoleOptions& options)
    : terminal_(terminal),
      session_(terminal, SessionOptionsFor(options)),
      input_(DecodeOptionsFor(session_.Info())) {
  if (session_.Info().Interactive()) AskTerminal();
  session_.TakeOver(capabilities_, screen_);
  TakeAnswers();  // what the take-over asked, and the answers' end if all are in
}

Console::~Console() {
  try {
    HandBack();
  } catch (...) {
    // A destructor never throws; the terminal's own modes are restored by it.
  }
}

void Console::AskTerminal() {
  // Our colours and their read-back go in the same write, after the queries
  // for the user's: an attributes request between tells the reports apart.
  const TerminalInfo& info = session_.Info();
  bool paired = info.insideTmux && !info.linuxConsole;
  std::string check = session_.ColourCheck();
  std::string queries = StartUpQueries(info, check, paired);
  capabilities_.paletteQueriesPaired = paired;
  capabilities_.attributesAsked = AttributesRequests(queries);
  if (!check.empty()) capabilities_.readBackAfter = ReadBackAfter(queries, check);
  DropWaitingAnswers();
  terminal_.Write(queries);
  askedAt_ = terminal_.Now();
  awaitingAnswers_ = true;
  input_.ExpectReplies(true);
  // Answers already there are taken; none is waited for: each takes effect
  // when it comes.
  ReadInput();
}

void Console::DropWaitingAnswers() {
  // What is in the input before anything is asked answers none of it: an
  // earlier program's late answers, which would be taken for ours (inside
  // tmux, shifting every colour to the wrong entry). Keys typed ahead stay.
  readBuffer_.clear();
  ReadStatus status = terminal_.Read(readBuffer_, input_.Room());
  input_.Feed(readBuffer_, terminal_.Now());
  if (status == ReadStatus::kClosed) input_.EndOfInput();
  input_.TakeReplies();
}

void Console::AwaitAttributes(std::chrono::steady_clock::time_point deadline) {
  while (awaitingAnswers_ && !input_.InputEnded()) {
    auto now = terminal_.Now();
    if (now >= deadline) break;
    terminal_.Wait(Until(deadline, now));
    ReadInput();
  }
}

void Console::ReadInput(std::optional<std::size_t> most) {
  TerminalEvents events = terminal_.TakeEvents();
  if (events.interrupt) input_.Interrupt();
  if (events.repaint) session_.RequestRepaint();
  if (events.hangUp) input_.EndOfInput();
  if (!input_.InputEnded()) {
    readBuffer_.clear();
    ReadStatus status = terminal_.Read(readBuffer_, most.value_or(input_.Room()));
    input_.Feed(readBuffer_, terminal_.Now());
    if (status == ReadStatus::kClosed) input_.EndOfInput();
  }
  TakeAnswers();
}

void Console::TakeAnswers() {
  std::vector<Keystroke> replies = input_.TakeReplies();
  for (const Keystroke& reply : replies) TakeReply(capabilities_, reply.reply);
  if (!replies.empty()) session_.TakeAnswers(capabilities_);
  if (int asked = session_.TakeAttributesRequests(); asked > 0) {
    // Ours and their read-back, sent once the first answers were in: their
    // answers are awaited within the same limits as the first.
    capabilities_.readBackAfter = capabilities_.attributesAsked;
    capabilities_.attributesAsked += asked;
    capabilities_.answered = false;
    askedAt_ = terminal_.Now();
    awaitingAnswers_ = true;
  }
  if (awaitingAnswers_ && session_.TakenOver() &&
      (capabilities_.answered || terminal_.Now() >= askedAt_ + kAnswerWindow)) {
    awaitingAnswers_ = false;
    capabilities_.answersEnded = true;
    input_.ExpectReplies(false);
    session_.AnswersEnded(capabilities_);
  }
}

std::optional<milliseconds> Console::WakeTimeout() const {
  auto wake = input_.WakeAt();
  // The answers' window's end may change the colours: it ends a wait too.
  if (awaitingAnswers_)
    wake = std::min(wake.value_or(askedAt_ + kAnswerWindow), askedAt_ + kAnswerWindow);
  // Blinking text on view is drawn again at each toggle; with none the
  // wait has no end of its own.
  if (auto blink = session_.NextBlink()) wake = std::min(wake.value_or(*blink), *blink);
  if (wake) return Until(*wake, terminal_.Now());
  return std::nullopt;
}

void Console::WaitForInput() {
  Flush();
  terminal_.Wait(WakeTimeout());
}

void Console::Flush() {
  session_.Present(screen_, bell_);
  bell_ = false;
}

void Console::FlushUnlessBehind() {
  // Keys that wait will change the screen again, and a frame behind one the
  // terminal has not taken would show late: either way the next frame, with
  // the newest state, shows this one's changes too.
  if (input_.Empty() && !terminal_.OutputPending()) Flush();
}

std::string Console::PollKey() {
  return Poll(false).key;
}

Input Console::PollInput() {
  return Poll(true);
}

Input Console::Poll(bool withMouse) {
  // The input first: in a burst of keys only the last one's frame is drawn.
  ReadInput();
  // After a resize the frame comes first: it tells whether the notice shows.
  if (session_.RepaintPending()) {
    Flush();
  } else {
    FlushUnlessBehind();
  }
  while (!input_.Empty()) {
    Keystroke key = input_.Pop();
    CheckCtrlC(key);
    // Nobody sees the screen behind the size notice: what is typed there
    // must not choose anything.
    if (session_.ShowsNotice()) continue;
    if (key.event == KeyEvent::kKey && !key.keyString.empty()) return Input{key.keyString, {}};
    // A report the program did not ask for is swallowed.
    if (withMouse && key.event == KeyEvent::kMouse && session_.MouseReported() &&
        key.mouse.action == Mouse::Action::kPress)
      return Input{{}, key.mouse};
  }
  if (input_.Exhausted()) EndProgram();
  return {};
}

void Console::IdleUntilInput() {
  if (!input_.Empty()) return;  // the next poll draws
  if (!input_.InputEnded() && terminal_.OutputPending()) {
    // The frame waits until the terminal has taken the last one, unless a
    // key comes first: the poll that reads it draws instead.
    terminal_.WaitForOutput(WakeTimeout());
    if (terminal_.OutputPending()) return;
  }
  Flush();
  if (input_.InputEnded()) return;
  terminal_.Wait(WakeTimeout());
}

void Console::WaitForNewKeyPress(std::uint64_t before) {
  while (input_.KeyPresses() == before && !input_.InputEnded()) {
    WaitForInput();
    // Even with a full queue the next key press must be seen: a byte at a
    // time, so the queue grows by one key at most.
    ReadInput(std::max<std::size_t>(input_.Room(), 1));
  }
}

void Console::WaitAnyKey() {
  // Keys typed before the wait began do not end it; the count is taken
  // before the prompt shows, so a key pressed once it shows always does.
  ReadInput();
  std::uint64_t before = input_.KeyPresses();
  Flush();
  WaitForNewKeyPress(before);
}

Keystroke Console::NextLineKey() {
  for (;;) {
    while (!input_.Empty()) {
      Keystroke key = input_.Pop();
      CheckCtrlC(key);
      if (session_.ShowsNotice()) continue;  // an answer nobody could see
      if (key.event == KeyEvent::kBreak) return key;
      if (key.event == KeyEvent::kKey && !key.keyString.empty()) return key;
    }
    if (input_.Exhausted()) EndProgram();
    WaitForInput();
    ReadInput();
  }
}

std::string Console::AskLine(std::string_view prompt) {
  for (;;) {
    PromptedLine line(screen_, prompt);
    for (bool done = false; !done;) {
      line.Show();
      switch (line.Take(NextLineKey())) {
        case EditResult::kBeep:
          Beep();
          break;
        case EditResult::kChanged:
          break;
        case EditResult::kEnter:
          done = true;
          break;
        case EditResult::kBreak: {
          auto [row, column] = line.End();
          Break(row, column);
        }
      }
    }
    if (auto answer = line.Finish()) return *answer;
  }
}

void Console::Break(int row, int column) {
  screen_.Locate(row, column);
  input_.Clear();
  screen_.PutText("*Break*");
  if (session_.Info().Interactive()) HitAnyKeyToReturn();
  EndProgram();
}

void Console::HitAnyKeyToReturn() {
  screen_.LineBreak();
  screen_.PutText("Hit any key to return to system");
  Flush();
  auto deadline = terminal_.Now() + kHitAnyKeyPause;
  while (!input_.InputEnded()) {
    auto now = terminal_.Now();
    if (now >= deadline) break;
    terminal_.Wait(Until(deadline, now));
    ReadInput();
  }
  ReadInput();
  input_.Clear();
  WaitForNewKeyPress(input_.KeyPresses());
  screen_.LineBreak();
}

void Console::CheckCtrlC(const Keystroke& key) {
  // The notice says Ctrl+C quits: nobody can see a Break's report there.
  bool ctrlC =
      key.event == KeyEvent::kBreak || (key.event == KeyEvent::kKey && key.keyString == "\x03");
  if (!ctrlC || !(quitOnCtrlC_ || session_.ShowsNotice())) return;
  endedByCtrlC_ = true;
  EndProgram();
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
  if (session_.Info().Interactive()) HitAnyKeyToReturn();
}

void Console::HandBack() {
  if (handedBack_) return;
  handedBack_ = true;
  session_.BeginHandBack();
  screen_.cursorVisible = false;
  Flush();
  // Answers still on their way would land in the shell's input: they are
  // waited for a little while they may still come, and taken.
  if (awaitingAnswers_) {
    AwaitAttributes(std::min(terminal_.Now() + kHandBackWait, askedAt_ + kAnswerWindow));
  }
  session_.HandBack(screen_);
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

}  // namespace colordemo
