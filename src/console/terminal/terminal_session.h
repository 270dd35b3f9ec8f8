// The terminal as the console holds it, from take-over to hand-back: sets
// its modes and gives the signal path their undo, draws the screen model
// one frame at a time, draws everything again after a resize or a resume,
// and puts the terminal back as it was found. The palette, the cursor and
// each mode set their own undo as they change the terminal.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console/render/blink_reveal.h"
#include "console/render/render.h"
#include "console/screen/screen.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/console_modes.h"
#include "console/terminal/cursor.h"
#include "console/terminal/palette.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_modes.h"

namespace colordemo {

class TerminalSession {
 public:
  explicit TerminalSession(Terminal& terminal, const SessionOptions& options = {});

  const TerminalInfo& Info() const { return info_; }

  // For the start-up write, after the queries for the user's colours: the
  // bytes that set ours and ask them back, to tell what took (none on the
  // Linux console). Until the user's colours are reported, every end resets
  // what was set.
  std::string ColourCheck();
  // Switches the modes on; the screen takes the terminal as found, with the
  // cursor where the terminal reported it, if it has yet.
  void TakeOver(const Capabilities& capabilities, Screen& screen);
  // What the terminal has answered so far, however late: each answer takes
  // effect when it comes, and its undo goes into the modes with it.
  void TakeAnswers(const Capabilities& capabilities);
  // The start-up answers are over: whatever did not come will not. A
  // terminal that answered no palette query gets the colours it is known to
  // draw, everything drawn again.
  void AnswersEnded(const Capabilities& capabilities);
  // The attributes requests the session has sent since the last call (with
  // ours, where they wait for the first answers): their answers are
  // awaited as the start-up queries' are.
  int TakeAttributesRequests() { return std::exchange(attributesRequests_, 0); }
  bool TakenOver() const { return takenOver_; }
  // The end has begun: answers still coming are taken into what is given
  // back, but nothing more is set or asked.
  void BeginHandBack() { handingBack_ = true; }
  // What the terminal shows is unknown: the next frame draws everything.
  void RequestRepaint() { repaintPending_ = true; }
  // The next frame draws everything, and finds out whether the notice shows.
  bool RepaintPending() const { return repaintPending_; }
  // Sends what changed since the last frame in one write.
  void Present(const Screen& screen, bool bell);
  // Mouse reports on or off, from the next frame on; never on a terminal
  // that is not interactive, or after AllowMouse(false).
  void ReportMouse(bool on) { mouseWanted_ = on && mouseAllowed_ && info_.Interactive(); }
  void AllowMouse(bool allowed) { mouseAllowed_ = allowed; }
  // Whether mouse reports are asked for: a report that comes otherwise was
  // not.
  bool MouseReported() const { return mouseWanted_; }
  // The modes back as found; the last screen stays on view, and the shell's
  // prompt comes on a row of its own below it. With the screen restored,
  // what it showed before comes back instead, the cursor where it was.
  void HandBack(const Screen& screen);
  // When the next frame is due for the blink to go on; none while nothing
  // blinks on view.
  std::optional<std::chrono::steady_clock::time_point> NextBlink() const {
    return blink_.NextToggle();
  }
  // The window is too small for the screen, and a notice shows instead.
  bool ShowsNotice() const { return tooSmall_; }

 private:
  bool NeedsNotice(const Screen& screen) const;
  void AdoptPromptRow(const Capabilities& capabilities);
  void SetPaletteOnceAnswered(const Capabilities& capabilities);
  void TakeEmulator(const Capabilities& capabilities);
  void DrawColoursAsPaletteSays();
  void Repaint(std::string& out, const Screen& screen);
  void PlacePrompt(const Screen& screen);
  void PassModesOn();
  void SwitchMouse(std::string& out);
  BlinkDrawing BlinkFor(const Screen& screen);
  void DropReveal();
  int PromptRow(const Screen& screen, int lastDrawn) const;
  int LastDrawnRow(const Screen& screen);

  Terminal& terminal_;
  TerminalInfo info_;
  SessionOptions options_;
  TerminalModes modes_;
  CursorLooks cursor_;
  RenderOptions renderOptions_;
  Display display_;
  std::string frame_;  // kept between frames: no allocation per key
  bool repaintPending_ = false;
  bool tooSmall_ = false;
  TerminalPalette palette_;
  BlinkTimer blink_;
  // What shows hidden blinking text again on a way out by signal, and
  // whether the terminal holds it.
  BlinkReveal reveal_;
  bool revealHeld_ = false;
  bool takenOver_ = false;
  bool answersEnded_ = false;
  bool handingBack_ = false;
  int attributesRequests_ = 0;
  bool keyboardFlagsPushed_ = false;
  bool synchronizedOutput_ = false;
  bool cursorReported_ = false;
  // Where the shell's prompt goes as the leave bytes stand, and the rows
  // they were made for.
  int promptRow_ = 0, promptRows_ = 0;
  int erasedFrom_ = 0;        // the first row the leave bytes erase; 0: none
  int adoptedPromptRow_ = 1;  // below the terminal's cursor at the start
  // Which rows hold something drawn, as of the row versions noted.
  std::array<bool, kRows> rowDrawn_{};
  std::array<std::uint32_t, kRows> drawnVersions_{};
  std::array<bool, kRows> drawnKnown_{};
  bool mouseAllowed_ = true;
  bool mouseWanted_ = false;
  bool mouseOn_ = false;  // as the terminal has it
};

}  // namespace colordemo
